// The Windows launcher and data-file folders with the real Windows API (run
// under Wine): the shell's results as reasons, arguments that reach the
// program as they were given, files beside the program or in %APPDATA%.
// The program is also the started one: "args FILE" writes its arguments.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "DataFiles.h"
#include "DataFilesRule.h"
#include "Launcher.h"

using Platform::LaunchResult;
Q_DECLARE_METATYPE(Platform::LaunchResult)

static QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TestWindowsShell : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void results_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<LaunchResult>>("results");
        using enum LaunchResult;
        QTest::newRow("no such file") << dir.filePath(QStringLiteral("missing.txt")) << QList{FileNotFound};
        // Windows says path not found; Wine 8 says file not found.
        QTest::newRow("no such folder") << dir.filePath(QStringLiteral("missing/file.txt"))
                                        << QList{PathNotFound, FileNotFound};
        QTest::newRow("no program for the type") << dir.filePath(QStringLiteral("note.vorpass-none"))
                                                 << QList{NoAssociation};
    }
    void results()
    {
        QFETCH(QString, target);
        QFETCH(QList<LaunchResult>, results);
        if (target.endsWith(QStringLiteral(".vorpass-none"))) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const LaunchResult result = Platform::currentLauncher().openDocument(QDir::toNativeSeparators(target));
        QVERIFY2(results.contains(result), qPrintable(QString::number(int(result))));
    }

    // A file address made of UTF-8 escapes, as Qt and browsers make them,
    // reaches the file in a folder with a Japanese name and a blank: the
    // shell's answer is then about the file's type, not a missing file.
    void fileAddressInAJapaneseFolder()
    {
        const QString folder = dir.filePath(QStringLiteral("ボルト パス"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/note.vorpass-none");
        {
            QFile note(file);
            QVERIFY(note.open(QIODevice::WriteOnly));
        }
        const QString address = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
        QVERIFY(address.contains(QStringLiteral("%E3%83%9C")));
        const LaunchResult result = Platform::currentLauncher().openDocument(address);
        QVERIFY2(result == LaunchResult::NoAssociation, qPrintable(QString::number(int(result))));
    }

    void argumentsArriveAsGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << QStringList{QStringLiteral("-a"), QStringLiteral("b")};
        QTest::newRow("blank inside") << QStringList{QStringLiteral("two words"), QStringLiteral("x")};
        QTest::newRow("quote inside") << QStringList{QStringLiteral("say \"hi\"")};
        QTest::newRow("backslashes before a quote") << QStringList{QStringLiteral("C:\\dir\\"), QStringLiteral("a\\\"b")};
        QTest::newRow("empty") << QStringList{QString(), QStringLiteral("z")};
    }
    void argumentsArriveAsGiven()
    {
        QFETCH(QStringList, arguments);
        const QString out = dir.filePath(QStringLiteral("args.txt"));
        QFile::remove(out);
        const LaunchResult result = Platform::currentLauncher().startProgram(
            QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
            QStringList{QStringLiteral("args"), QDir::toNativeSeparators(out)} + arguments);
        QVERIFY2(result == LaunchResult::Started, qPrintable(QString::number(int(result))));
        QByteArray written;
        QTRY_VERIFY_WITH_TIMEOUT((written = contents(out)).endsWith("END\n"), 30000);
        QStringList got = QString::fromUtf8(written).split(u'\n');
        got.removeLast();  // after END
        got.removeLast();  // END
        QCOMPARE(got, arguments);
    }

    void dataFolders()
    {
        // A folder that can be written: beside the program, named after it.
        const QString exe = dir.filePath(QStringLiteral("VorPass.exe"));
        const Platform::DataFiles beside = Platform::locateDataFiles(exe);
        QCOMPARE(beside.ini, dir.filePath(QStringLiteral("VorPass.ini")));
        QCOMPARE(beside.sec, dir.filePath(QStringLiteral("VorPass.sec")));
        QVERIFY2(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("probe")).isEmpty(),
                 "the write probe stayed behind");
        // Otherwise the user's roaming application data.
        qputenv("APPDATA", QDir::toNativeSeparators(dir.filePath(QStringLiteral("Roaming"))).toLocal8Bit());
        QCOMPARE(Platform::Detail::userDataFolder(), dir.filePath(QStringLiteral("Roaming/VorPass")));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && !qstrcmp(argv[1], "args")) {
        // Started by the launcher: each argument on a line, then END.
        const QStringList arguments = QCoreApplication::arguments();
        QFile file(arguments.at(2));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        for (const QString &argument : arguments.mid(3))
            file.write(argument.toUtf8() + '\n');
        file.write("END\n");
        return 0;
    }
    TestWindowsShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_shell.moc"
