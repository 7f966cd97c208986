// One running instance per user with Qt Core alone: a lock file decides who
// is first (one left by a crashed instance is taken over). Without a local
// socket of Qt Core a later start cannot ask the first to come forward: it
// says that one runs and ends.
#include "SingleInstance.h"

#include "PlatformMessages.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace Platform {
namespace {

// The program's fixed 13-character name.
constexpr char kInstanceName[] = "VorPassMtx018";

std::unique_ptr<QLockFile> &held()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

}  // namespace

InstanceStart becomeFirstInstance(QString *message)
{
    if (held()) return InstanceStart::First;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QString path = folder + u'/' + QLatin1StringView(kInstanceName) + QStringLiteral(".lock");
    auto lock = std::make_unique<QLockFile>(path);
    // Stale only when its process has gone, however long it ran.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held() = std::move(lock);
        return InstanceStart::First;
    }
    if (message) {
        *message = lock->error() == QLockFile::LockFailedError ? Messages::instanceRunning(path)
                                                               : Messages::instanceFileUncreatable(path);
    }
    return InstanceStart::Blocked;
}

void listenForLaterStarts(std::function<void(const QByteArray &)>) {}

}  // namespace Platform
