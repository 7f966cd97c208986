// One running instance per user. The lock file decides who is first; the
// local socket only carries the "come forward" request to it.
#include "Platform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>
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

QString RuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return folder;
}

// The uid keeps users apart even when the folder is the shared /tmp.
QString InstancePath(const char *suffix)
{
    return RuntimeFolder() + u'/' + QLatin1StringView(kInstanceName) + u'-'
        + QString::number(::getuid()) + QLatin1StringView(suffix);
}

std::unique_ptr<QLockFile> &HeldLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// A crashed instance leaves its lock behind; Qt clears it when the pid is
// gone, this clears what Qt left when the pid is gone but could not be read.
bool TakeLock(QLockFile &lock)
{
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app) && host == QSysInfo::machineHostName() && pid > 0
        && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
        lock.removeStaleLockFile();
        return lock.tryLock(0);
    }
    return false;
}

// Asks the first instance to come forward. It may still be starting (lock
// taken, server not yet listening), so give it a moment.
void AskFirstToComeForward()
{
    const QString server = InstancePath(".socket");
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
            return;
        }
        QThread::msleep(50);
    }
}

}  // namespace

bool BecomeFirstInstance()
{
    auto lock = std::make_unique<QLockFile>(InstancePath(".lock"));
    if (TakeLock(*lock)) {
        HeldLock() = std::move(lock);
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // No lock can be made at all (no writable folder): better one more
        // instance than none.
        return true;
    }
    AskFirstToComeForward();
    return false;
}

void ListenForLaterStarts(std::function<void(const QByteArray &)> raise)
{
    const QString name = InstancePath(".socket");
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
