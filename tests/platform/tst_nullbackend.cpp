// The null system backend's own rules, built in from its sources: what code
// page 932 it cannot convert is refused or shown, never lost; a replace
// keeps the old file whole when the new one cannot take its place.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CodePage.h"
#include "FileSync.h"
#include "WriteTarget.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestNullBackend : public QObject {
    Q_OBJECT
private slots:
    void codePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<QString>("refused");
        QTest::newRow("ASCII") << QStringLiteral("user@example.com 1-2") << true << QString();
        QTest::newRow("Japanese") << QStringLiteral("ab日記") << false << QStringLiteral("日");
        QTest::newRow("Latin-1 letter") << QStringLiteral("café") << false << QStringLiteral("é");
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << false << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("control character") << QStringLiteral("a\tb") << true << QStringLiteral("\t");
    }
    void codePage()
    {
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(QString, refused);
        QByteArray out = "untouched";
        QCOMPARE(Platform::toCodePage(text, &out), converts);
        QCOMPARE(out, converts ? text.toLatin1() : QByteArray("untouched"));
        QCOMPARE(Platform::firstRefusedChar(text), refused);
    }

    // Each byte beyond ASCII shows as one replacement character: none is
    // dropped, none is merged with its neighbour.
    void bytesBeyondAsciiShow()
    {
        const QByteArray bytes("a\x93\xfa\x8b\x4c" "b\xb1", 7);
        QCOMPARE(Platform::fromCodePage(bytes), QStringLiteral("a\uFFFD\uFFFD\uFFFDLb\uFFFD"));
    }

    void replaceKeepsOldFileOnFailure()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("vorpass.sec"));
        const QString fresh = dir.filePath(QStringLiteral("vorpass.sec.saving-abcdef"));
        QVERIFY(writeAll(target, "old\n"));
        QVERIFY(writeAll(fresh, "new\n"));
        QString reason;
        QVERIFY(Platform::moveIntoPlace(fresh, target, &reason));
        QCOMPARE(readAll(target), QByteArray("new\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vorpass.sec")});

        // The new file went missing: the old one stays where it was.
        QVERIFY(!Platform::moveIntoPlace(fresh, target, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(readAll(target), QByteArray("new\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vorpass.sec")});

        // No old file: the new one simply takes the name.
        const QString other = dir.filePath(QStringLiteral("vorpass.ini"));
        QVERIFY(writeAll(fresh, "ini\n"));
        QVERIFY(Platform::moveIntoPlace(fresh, other, &reason));
        QCOMPARE(readAll(other), QByteArray("ini\n"));
    }

    void noLinkFollowed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.txt"));
        const QString link = dir.filePath(QStringLiteral("export.csv"));
        QVERIFY(writeAll(file, "notes\n"));
        QString target, reason;
        QVERIFY(Platform::resolveWriteTarget(file, &target, &reason));
        QCOMPARE(target, file);
        if (!QFile::link(file, link)) QSKIP("no symbolic links here");
        QVERIFY(!Platform::resolveWriteTarget(link, &target, &reason));
        QVERIFY(reason.contains(link));
    }
};

QTEST_GUILESS_MAIN(TestNullBackend)
#include "tst_nullbackend.moc"
