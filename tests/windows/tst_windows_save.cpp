// The safe save on Windows while another process holds the old file open
// without sharing delete or write, as virus scanners and sync clients do for
// a moment: released in time, the save goes through; never released, the
// write-error box is reported once and the old file stays whole. The program
// is also the holder: "hold FILE MILLISECONDS".
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

#include "LineFile.h"

class TestWindowsSave : public QObject {
    Q_OBJECT
private slots:
    void heldFile_data()
    {
        QTest::addColumn<int>("holdMilliseconds");
        QTest::addColumn<bool>("saved");
        QTest::newRow("released in time") << 400 << true;
        QTest::newRow("never released") << 120000 << false;
    }
    void heldFile()
    {
        QFETCH(int, holdMilliseconds);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
        const QByteArray old("[A1]\r\nName=old\r\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        QStringList reported;
        LineFile::setWriteErrorHandler([&reported](const QString &fileName) { reported.append(fileName); });

        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("hold"), QDir::toNativeSeparators(path), QString::number(holdMilliseconds)});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));

        LineFile lines;
        lines.lines = {"[A1]", "Name=new"};
        QCOMPARE(lines.saveToFile(path), saved);
        holder.kill();
        holder.waitForFinished();
        LineFile::setWriteErrorHandler({});

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved ? lines.text() : old);
        QCOMPARE(reported, saved ? QStringList() : QStringList{path});
        // No temporary file is left beside it either way.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vorpass.sec")});
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && !qstrcmp(argv[1], "hold")) {
        // Shares reading only, as a scanner's open does: no rename over it.
        const int length = MultiByteToWideChar(CP_ACP, 0, argv[2], -1, nullptr, 0);
        std::wstring path(size_t(length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, argv[2], -1, path.data(), length);
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        std::puts("held");
        std::fflush(stdout);
        Sleep(DWORD(std::atoi(argv[3])));
        CloseHandle(file);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestWindowsSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_save.moc"
