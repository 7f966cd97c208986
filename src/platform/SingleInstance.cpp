// One running instance per user. The lock file decides who is first; the
// local socket only carries the "come forward" request to it.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// The program's fixed 13-character name, as its Windows mutex was named.
constexpr char kInstanceName[] = "VorPassMtx018";
static_assert(sizeof kInstanceName - 1 == 13);
constexpr char kRaiseMessage[] = "raise";
// "raise", a space and the later start's activation token: one line, bounded.
constexpr qint64 kMaxRequestBytes = 512;

// Tokens are opaque printable text; anything else is not passed on.
bool IsActivationToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > kMaxRequestBytes - 8) return false;
    for (char c : token)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// A folder that only this user can use: another user must not be able to
// plant a lock or socket in it. Ours when it is a real folder (no link) of
// this user with no access for others; a folder of ours that others may enter
// is closed first.
bool IsPrivateFolder(const QString &folder, bool create)
{
    if (folder.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(folder);
    if (create) ::mkdir(path.constData(), 0700);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// The session's runtime folder; without one a folder of our own in the
// temporary folder, then in the user's cache folder. Empty when none is
// private (the error names the one tried in the temporary folder).
QString RuntimeFolder(QString *tried = nullptr)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime, false)) return runtime;
    const QString temp = QDir::tempPath() + QStringLiteral("/vorpass-") + QString::number(::geteuid());
    if (tried) *tried = temp;
    if (IsPrivateFolder(temp, true)) return temp;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    cache += QStringLiteral("/vorpass");
    if (IsPrivateFolder(cache, true)) return cache;
    return {};
}

// The uid keeps users apart even in a shared folder.
QString InstancePath(const QString &folder, const char *suffix)
{
    return folder + u'/' + QLatin1StringView(kInstanceName) + u'-' + QString::number(::getuid())
        + QLatin1StringView(suffix);
}

// The folder of the lock this instance holds.
QString &HeldFolder()
{
    static QString folder;
    return folder;
}

std::unique_ptr<QLockFile> &HeldLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// Removes a lock file that no running instance holds: one left by a crash,
// an empty, garbage or unreadable one. A running instance keeps its lock
// file locked (flock) for as long as it runs. false when the file is held or
// cannot be removed.
bool RemoveLeftLock(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(p.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)  // unreadable: no instance of ours made it
        return errno == EACCES && ::unlink(p.constData()) == 0;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    const bool removed = !held && ::unlink(p.constData()) == 0;
    ::close(fd);
    return removed;
}

// Asks the first instance to come forward. It may still be starting (lock
// taken, server not yet listening), so give it a moment.
bool AskFirstToComeForward(const QString &server)
{
    QDeadlineTimer deadline(1500);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (socket.waitForConnected(200)) {
            QByteArray line = kRaiseMessage;
            const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
            if (IsActivationToken(token)) line += ' ' + token;
            socket.write(line + '\n');
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(200);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace

InstanceStart BecomeFirstInstance(QString *message)
{
    QString tried;
    const QString folder = RuntimeFolder(&tried);
    if (folder.isEmpty()) {
        if (message)
            *message = QStringLiteral("以下のフォルダーはほかのユーザーのものか、ほかのユーザーも使えるため、"
                                      "二重起動の確認に使えません。\r\r") + tried;
        return InstanceStart::Blocked;
    }
    const QString path = InstancePath(folder, ".lock");
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);  // a left lock is told by its flock, not its age
    if (lock->tryLock(0) || (lock->error() == QLockFile::LockFailedError && RemoveLeftLock(path) && lock->tryLock(0))) {
        HeldLock() = std::move(lock);
        HeldFolder() = folder;
        return InstanceStart::First;
    }
    struct stat st = {};
    const bool held = lock->error() == QLockFile::LockFailedError && ::lstat(QFile::encodeName(path).constData(), &st) == 0
        && S_ISREG(st.st_mode);
    if (held && AskFirstToComeForward(InstancePath(folder, ".socket")))
        return InstanceStart::Other;
    if (message)
        *message = held ? QStringLiteral("起動中の VorPass が応答しません。以下のファイルを使っているプログラムを"
                                         "終了してから、もう一度起動してください。\r\r") + path
                        : QStringLiteral("以下のファイルを作れないため、二重起動の確認ができません。\r\r") + path;
    return InstanceStart::Blocked;
}

void ListenForLaterStarts(std::function<void(const QByteArray &)> raise)
{
    const QString name = InstancePath(HeldFolder().isEmpty() ? RuntimeFolder() : HeldFolder(), ".socket");
    // A crashed instance leaves its socket file behind.
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, raise] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // One bounded line per connection: whatever else a peer sends is
            // dropped with the connection, never gathered in memory.
            socket->setReadBufferSize(kMaxRequestBytes);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, raise] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() >= kMaxRequestBytes)
                        socket->abort();
                    return;
                }
                QByteArray line = socket->readLine(kMaxRequestBytes + 1);
                line.chop(line.endsWith("\r\n") ? 2 : 1);
                socket->abort();
                if (!raise) return;
                if (line == kRaiseMessage)
                    raise({});
                else if (line.startsWith(QByteArray(kRaiseMessage) + ' ')) {
                    const QByteArray token = line.mid(sizeof kRaiseMessage);
                    raise(IsActivationToken(token) ? token : QByteArray());
                }
            });
        }
    });
}

}  // namespace Platform
