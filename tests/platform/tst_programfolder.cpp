// The program's folder where the system does not tell it: from argv[0]
// before any application object exists, as the starter asks.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramPart.h"

// Each row builds its own temporary tree with an executable bin/vorpass, an empty folder and a
// link to bin, then looks the argument up under a PATH made for that row.
class TestProgramFolder : public QObject {
    Q_OBJECT

    static void row(const char *name, const char *argument, const char *path, const char *folder)
    {
        QTest::newRow(name) << QString::fromUtf8(argument) << QString::fromUtf8(path) << QString::fromUtf8(folder);
    }

private slots:
    void fromArgument_data()
    {
        QTest::addColumn<QString>("argument");  // relative to the temporary folder; %1 stands for it
        QTest::addColumn<QString>("path");      // PATH while it is looked up
        QTest::addColumn<QString>("folder");    // the answer, relative to the temporary folder; empty: none
        row("absolute path", "%1/bin/vorpass", "", "bin/");
        // The answer names the real folder, "bin/", not the link it was reached through.
        row("path through a link", "%1/link/vorpass", "", "bin/");
        // The first folder in PATH lacks the program, so the search has to go on to the second.
        row("bare name in PATH", "vorpass", "%1/empty:%1/bin", "bin/");
        row("bare name nowhere", "vorpass", "%1/empty", "");
        row("missing file", "%1/bin/other", "", "");
        row("folder, not a file", "%1/bin", "", "");
        row("empty", "", "%1/bin", "");
    }

    void fromArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The answer has its links resolved, so the expected root must be too; on some systems the
        // temporary folder itself lies behind a link.
        const QString root = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir(root).mkpath(QStringLiteral("bin")) && QDir(root).mkpath(QStringLiteral("empty")));
        QFile program(root + QStringLiteral("/bin/vorpass"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(root + QStringLiteral("/bin"), root + QStringLiteral("/link")));

        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", path.arg(root).toLocal8Bit());
        const std::string got = Platform::Detail::folderFromProgramArgument(argument.arg(root).toLocal8Bit().constData());
        // Put back before the comparison, because a failed QCOMPARE returns at once and would
        // leave the changed PATH behind.
        qputenv("PATH", savedPath);
        QCOMPARE(QString::fromStdString(got), folder.isEmpty() ? QString() : root + u'/' + folder);
    }

    void nullArgument() { QCOMPARE(Platform::Detail::folderFromProgramArgument(nullptr), std::string()); }
};

// Another main macro would create an application object first, and the test would no longer show
// that the lookup works without one.
QTEST_APPLESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
