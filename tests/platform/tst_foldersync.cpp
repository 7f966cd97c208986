// The POSIX safe save syncs the folder after the rename, so a power cut
// cannot bring back the old file (or none) after a save that said it was done.
// fsync is interposed here: each call on a folder is recorded with what the
// target held at that moment.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSync.h"

namespace {
struct FolderSync {
    QString folder;
    QByteArray targetBytes;
};
QList<FolderSync> folderSyncs;
QString watchedTarget;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char link[4096];
        const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link, sizeof link - 1);
        folderSyncs.append({n > 0 ? QString::fromLocal8Bit(link, int(n)) : QString(), readAll(watchedTarget)});
    }
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

class TstFolderSync : public QObject {
    Q_OBJECT
private slots:
    void renameThenFolder()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("vorpass.sec")), temp = dir.filePath(QStringLiteral("new"));
        for (const auto &[path, bytes] : {std::pair{target, QByteArray("old")}, {temp, QByteArray("new")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        watchedTarget = target;
        folderSyncs.clear();
        QString reason;
        QVERIFY2(Platform::moveIntoPlace(temp, target, &reason), qPrintable(reason));
        QCOMPARE(folderSyncs.size(), 1);
        QCOMPARE(folderSyncs[0].folder, QDir(dir.path()).canonicalPath());
        QCOMPARE(folderSyncs[0].targetBytes, QByteArray("new"));  // after the rename, not before

        // A failed rename syncs nothing.
        folderSyncs.clear();
        QVERIFY(!Platform::moveIntoPlace(dir.filePath(QStringLiteral("none")), target, &reason));
        QVERIFY(folderSyncs.isEmpty());
    }

    void newName()
    {
        QTemporaryDir dir;
        watchedTarget = dir.filePath(QStringLiteral("vorpass.sec.orig"));
        folderSyncs.clear();
        Platform::syncFolderOf(watchedTarget);
        QCOMPARE(folderSyncs.size(), 1);
        QCOMPARE(folderSyncs[0].folder, QDir(dir.path()).canonicalPath());
    }
};

QTEST_GUILESS_MAIN(TstFolderSync)
#include "tst_foldersync.moc"
