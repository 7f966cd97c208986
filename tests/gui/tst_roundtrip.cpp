// The window keeps the bytes of the files it is given: the round-trip files
// (tests/fixtures/roundtrip) opened, used as the row says and closed come
// back as the program that made them wrote them.
// With VORPASS_ROUNDTRIP_OUT set to a folder, the files written are also
// copied there (to make the *.saved.sec files with a known good build).
#include <QDir>
#include <QScreen>

#include "Fixture.h"
#include "RoundTripFiles.h"
#include "Util.h"

class TstRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SetTickSourceForTests({}); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");        // of the files given: NAME.ini, NAME.sec
        QTest::addColumn<QByteArray>("password");  // empty: the account view opens at once
        QTest::addColumn<bool>("moveRow");        // a row down and back up: all rows are saved
        QTest::addColumn<QString>("ini");         // expected files
        QTest::addColumn<QString>("sec");
        QTest::newRow("a user's files") << "user" << QByteArray("first-pass") << false << "user.ini" << "user.sec";
        QTest::newRow("a user's files, all rows saved")
            << "user" << QByteArray("first-pass") << true << "user.ini" << "user.saved.sec";
        QTest::newRow("odd files") << "odd" << QByteArray() << false << "odd.out.ini" << "odd.out.sec";
        QTest::newRow("odd files, all rows saved") << "odd" << QByteArray() << true << "odd.out.ini"
                                                   << "odd.saved.sec";
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, password);
        QFETCH(bool, moveRow);
        QFETCH(QString, ini);
        QFETCH(QString, sec);
        // The stored place must be shown whole, or the window moves it.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(QRect(40, 30, 702, 485)));

        SetTickSourceForTests([] { return RoundTripTick; });
        TWindowFixture f;
        QVERIFY(CopyRoundTripFile(name + QStringLiteral(".ini"), f.Ini));
        QVERIFY(CopyRoundTripFile(name + QStringLiteral(".sec"), f.Sec));
        MainWindow *w = f.Start();
        if (!password.isEmpty()) {
            LoginEdit(w)->setText(QString::fromLatin1(password));
            LogIn(w);
        }
        QVERIFY(w->accountViewOpen());
        if (moveRow) {
            AccountGrid *g = Grid(w, Tabs(w)->currentIndex() + 1);
            const int row = g->Row();
            QVERIFY(row < g->RowCount() - 1);
            Action(w, "moveRowDownAction")->trigger();
            g->SetRow(row + 1);
            Action(w, "moveRowUpAction")->trigger();
            g->SetRow(row);
            QVERIFY(w->hasUnsavedRows());
        }
        f.Close();

        if (const QByteArray out = qgetenv("VORPASS_ROUNDTRIP_OUT"); !out.isEmpty()) {
            const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
            QFile::remove(QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".ini"));
            QFile::remove(QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".sec"));
            QFile::copy(f.Ini, QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".ini"));
            QFile::copy(f.Sec, QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".sec"));
        }
        QCOMPARE(TWindowFixture::ReadFile(f.Ini), RoundTripFile(ini));
        QCOMPARE(TWindowFixture::ReadFile(f.Sec), RoundTripFile(sec));
        // Text the program does not write back was kept as it was, and said so.
        const bool dropsLines = name == QStringLiteral("odd");
        QCOMPARE(QFile::exists(f.Ini + QStringLiteral(".orig")), dropsLines);
        if (dropsLines) {
            QCOMPARE(TWindowFixture::ReadFile(f.Ini + QStringLiteral(".orig")), RoundTripFile(QStringLiteral("odd.ini")));
            QCOMPARE(TWindowFixture::ReadFile(f.Sec + QStringLiteral(".orig")), RoundTripFile(QStringLiteral("odd.sec")));
        }
    }
};

QTEST_MAIN(TstRoundTrip)
#include "tst_roundtrip.moc"
