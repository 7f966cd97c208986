// libsodium cannot be loaded (a machine without libsodium23): the boxes say
// so, naming the library, and nothing is written. Needs root: the library is
// hidden behind an empty file in a mount namespace of the test's own.
#include <QProcess>
#include <QRegularExpression>

#include <sched.h>
#include <sys/mount.h>

#include "Faults.h"
#include "Fixture.h"
#include "WindowMessages.h"

using namespace Dialogs;

namespace {
// Where the loader finds the library by its name, as ldconfig lists it.
QString libraryPath(const QString &soname)
{
    QProcess ldconfig;
    ldconfig.start(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
    if (!ldconfig.waitForFinished(10000)) return {};
    const QRegularExpression line(QStringLiteral("^\\s*%1 .*=> (\\S+)$").arg(QRegularExpression::escape(soname)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLocal8Bit(ldconfig.readAllStandardOutput()));
    return m.hasMatch() ? QFileInfo(m.captured(1)).canonicalFilePath() : QString();
}
}  // namespace

class TstNoSodium : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString soname = SealedFile::libraryName();
        if (!soname.contains(QStringLiteral(".so")))
            QSKIP("libsodium is linked in: there is no library to hide");
        if (!Faults::isRoot()) QSKIP("needs root: hides the library with a bind mount in a mount namespace of its own");
        const QString path = libraryPath(soname);
        QVERIFY2(!path.isEmpty(), qPrintable(soname + QStringLiteral(" not found by ldconfig")));
        // This thread's own view of the files: nothing outside the test sees it.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("cannot make a mount namespace here");
        QVERIFY(::mount("/dev/null", QFile::encodeName(path).constData(), nullptr, MS_BIND, nullptr) == 0);
        QVERIFY(!SealedFile::init());
        MainWindow::setKdfParamsForTests(KdfParams::minimal());
    }

    // Ticking the box says the library is missing and takes the tick back;
    // the close writes the plain files only.
    void tickSaysSo()
    {
        WindowFixture f;
        {
            auto ini = SectionStore::create(f.ini);
            ini->writeScrambled("Config", "pPass", "Secret1");
            auto sec = SectionStore::create(f.sec);
            sec->writeString("A1", "U_ID", "yamadaTaro");
        }
        MainWindow *w = f.start();
        loginEdit(w)->setText(QStringLiteral("Secret1"));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
        QVERIFY(w->accountViewOpen());
        openSettingsPage(w);
        QCheckBox *box = check(w, "encryptCheck");
        Seams::pushBoxAnswer(Answer::Yes);
        Seams::pushPasswordAnswer(true, QStringLiteral("Secret1"));
        box->setChecked(true);
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::sodiumMissing(SealedFile::libraryName()));
        QVERIFY(boxes[0].text.contains(SealedFile::libraryName()));
        QVERIFY(!box->isChecked());
        Tabs(w)->setCurrentIndex(0);
        f.close();
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("vorpass.enc"))));
        QCOMPARE(f.value(f.sec, "A1", "U_ID"), QByteArray("yamadaTaro"));
    }

    // A sealed file at the start: the box names the library and the file,
    // and the program ends with nothing written.
    void sealedFileSaysSo()
    {
        WindowFixture f;
        const QString enc = f.dir.filePath(QStringLiteral("vorpass.enc"));
        const QByteArray sealed = QByteArray("VORPENC\x1a", 8) + QByteArray(1, '\x02') + QByteArray(1, '\x01')
            + QByteArray::fromHex("0100000008000000") + QByteArray(16 + 24, 'x') + QByteArray(8, '\0') + QByteArray(16, 't');
        f.writeFile(f.ini, "[Config]\r\nCrypt=1\r\n");
        f.writeFile(enc, sealed);
        MainWindow *w = f.start();
        loginEdit(w)->setText(QStringLiteral("Secret1"));
        QTest::keyClick(loginEdit(w), Qt::Key_Return);
        QVERIFY(!w->accountViewOpen());
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::sodiumMissingAtLogin(SealedFile::libraryName(), enc));
        QVERIFY(!w->isVisible());
        f.close();
        QCOMPARE(WindowFixture::readFile(enc), sealed);
        QCOMPARE(WindowFixture::readFile(f.ini), QByteArray("[Config]\r\nCrypt=1\r\n"));
    }
};

QTEST_MAIN(TstNoSodium)
#include "tst_nosodium.moc"
