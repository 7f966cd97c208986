// The window keeps the bytes of the files it is given: the round-trip files
// (tests/fixtures/roundtrip) opened, used as the row says and closed come
// back as the program that made them wrote them.
// With VORPASS_ROUNDTRIP_OUT set to a folder, the files written are also
// copied there (to make the *.moved.sec files with a known good build).
#include <QDir>
#include <QScreen>

#include "Fixture.h"
#include "RoundTripFiles.h"
#include "Util.h"

class TstRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setTickSourceForTests({}); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");        // of the files given: NAME.ini, NAME.sec
        QTest::addColumn<QByteArray>("password");  // empty: the account view opens at once
        QTest::addColumn<bool>("moveRow");         // a row down and back up: the rows it moved are written anew
        QTest::addColumn<QString>("ini");         // expected files
        QTest::addColumn<QString>("sec");
        QTest::newRow("a user's files") << "user" << QByteArray("first-pass") << false << "user.ini" << "user.sec";
        QTest::newRow("a user's files, a row moved and back")
            << "user" << QByteArray("first-pass") << true << "user.ini"
            << "user.moved.sec";
        QTest::newRow("odd files") << "odd" << QByteArray() << false << "odd.out.ini" << "odd.out.sec";
        QTest::newRow("odd files, a row moved and back") << "odd" << QByteArray() << true << "odd.out.ini"
                                                         << "odd.moved.sec";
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

        setTickSourceForTests([] { return RoundTripTick; });
        WindowFixture f;
        QVERIFY(copyRoundTripFile(name + QStringLiteral(".ini"), f.ini));
        QVERIFY(copyRoundTripFile(name + QStringLiteral(".sec"), f.sec));
        MainWindow *w = f.start();
        if (!password.isEmpty()) {
            loginEdit(w)->setText(QString::fromLatin1(password));
            logIn(w);
        }
        QVERIFY(w->accountViewOpen());
        if (moveRow) {
            AccountGrid *g = gridOf(w, Tabs(w)->currentIndex() + 1);
            const int row = g->currentRow();
            QVERIFY(row < g->dataRowCount());
            action(w, "moveRowDownAction")->trigger();
            g->setCurrentRow(row + 1);
            action(w, "moveRowUpAction")->trigger();
            g->setCurrentRow(row);
            QVERIFY(w->hasUnsavedRows());
        }
        f.close();

        if (const QByteArray out = qgetenv("VORPASS_ROUNDTRIP_OUT"); !out.isEmpty()) {
            const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
            QFile::remove(QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".ini"));
            QFile::remove(QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".sec"));
            QFile::copy(f.ini, QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".ini"));
            QFile::copy(f.sec, QString::fromLocal8Bit(out) + QLatin1Char('/') + tag + QStringLiteral(".sec"));
        }
        QCOMPARE(WindowFixture::readFile(f.ini), roundTripFile(ini));
        QCOMPARE(WindowFixture::readFile(f.sec), roundTripFile(sec));
        // Text the program does not write back was kept as it was, and said so.
        const bool dropsLines = name == QStringLiteral("odd");
        QCOMPARE(QFile::exists(f.ini + QStringLiteral(".orig")), dropsLines);
        if (dropsLines) {
            QCOMPARE(WindowFixture::readFile(f.ini + QStringLiteral(".orig")), roundTripFile(QStringLiteral("odd.ini")));
            QCOMPARE(WindowFixture::readFile(f.sec + QStringLiteral(".orig")), roundTripFile(QStringLiteral("odd.sec")));
        }
    }
};

QTEST_MAIN(TstRoundTrip)
#include "tst_roundtrip.moc"
