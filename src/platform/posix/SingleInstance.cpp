// One running instance per user. A lock file held with flock decides who is
// first; a local socket only carries the "come forward" request to it. Qt
// Core only (no Qt Network): a later start makes this check and nothing else.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {
namespace {

// The program's fixed 13-character name, as its Windows mutex was named.
constexpr char kInstanceName[] = "VorPassMtx018";
static_assert(sizeof kInstanceName - 1 == 13);
constexpr char kRaiseMessage[] = "raise";
// "raise", a space and the later start's activation token: one line, bounded.
constexpr qsizetype kMaxRequestBytes = 512;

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

// The lock this instance holds, until exit; the file goes with it.
struct HeldLock {
    QString Folder;
    QByteArray Path;
    int Fd = -1;
    ~HeldLock()
    {
        if (Fd < 0) return;
        ::unlink(Path.constData());
        ::close(Fd);
    }
};
HeldLock &Held()
{
    static HeldLock lock;
    return lock;
}

enum class LockResult { Taken, Held, Failed };

// Takes the lock file, whatever a crashed or foreign program left in it: a
// running instance keeps its file locked (flock) for as long as it runs, and
// the content means nothing. An unreadable file is no instance's of ours.
LockResult TakeLock(const QByteArray &path, int *fdOut)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            if (errno == EACCES && ::unlink(path.constData()) == 0) continue;
            return LockResult::Failed;
        }
        struct stat st = {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return LockResult::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return errno == EWOULDBLOCK ? LockResult::Held : LockResult::Failed;
        }
        // The holder before us may have removed the file between our open
        // and our lock: the lock is only good on the file the path names now.
        struct stat now = {};
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            *fdOut = fd;
            return LockResult::Taken;
        }
        ::close(fd);
    }
    return LockResult::Failed;
}

bool SocketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray p = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (p.size() >= qsizetype(sizeof address->sun_path)) return false;
    std::memcpy(address->sun_path, p.constData(), size_t(p.size()));
    return true;
}

// Asks the first instance to come forward. It may still be starting (lock
// taken, socket not yet listening), so give it a moment.
bool AskFirstToComeForward(const QString &socketPath)
{
    sockaddr_un address;
    if (!SocketAddress(socketPath, &address)) return false;
    QByteArray line = kRaiseMessage;
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (IsActivationToken(token)) line += ' ' + token;
    line += '\n';
    QDeadlineTimer deadline(1500);
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            // A few hundred bytes fit the socket's buffer: one write.
            const ssize_t n = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
            ::close(fd);
            return n == line.size();
        }
        ::close(fd);
        QThread::msleep(50);
    }
    return false;
}

// One connection of a later start: one bounded line, then closed.
class Request : public QObject {
public:
    Request(int fd, std::function<void(const QByteArray &)> raise, QObject *parent)
        : QObject(parent), FFd(fd), FRaise(std::move(raise)), FNotifier(fd, QSocketNotifier::Read, this)
    {
        connect(&FNotifier, &QSocketNotifier::activated, this, &Request::Read);
    }
    ~Request() override { ::close(FFd); }

private:
    void Read()
    {
        char chunk[kMaxRequestBytes];
        const ssize_t n = ::recv(FFd, chunk, size_t(kMaxRequestBytes - FLine.size()), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) return Done();
        FLine.append(chunk, n);
        const qsizetype end = FLine.indexOf('\n');
        if (end < 0) {
            // Whatever else a peer sends is dropped with the connection,
            // never gathered in memory.
            if (FLine.size() >= kMaxRequestBytes) Done();
            return;
        }
        QByteArray line = FLine.left(end);
        if (line.endsWith('\r')) line.chop(1);
        Done();
        if (!FRaise) return;
        if (line == kRaiseMessage)
            FRaise({});
        else if (line.startsWith(QByteArray(kRaiseMessage) + ' ')) {
            const QByteArray token = line.mid(sizeof kRaiseMessage);
            FRaise(IsActivationToken(token) ? token : QByteArray());
        }
    }

    void Done()
    {
        FNotifier.setEnabled(false);
        deleteLater();
    }

    int FFd;
    std::function<void(const QByteArray &)> FRaise;
    QSocketNotifier FNotifier;
    QByteArray FLine;
};

}  // namespace

InstanceStart BecomeFirstInstance(QString *message)
{
    if (Held().Fd >= 0) return InstanceStart::First;
    QString tried;
    const QString folder = RuntimeFolder(&tried);
    if (folder.isEmpty()) {
        if (message)
            *message = QStringLiteral("以下のフォルダーはほかのユーザーのものか、ほかのユーザーも使えるため、"
                                      "二重起動の確認に使えません。\r\r") + tried;
        return InstanceStart::Blocked;
    }
    const QString path = InstancePath(folder, ".lock");
    int fd = -1;
    const LockResult result = TakeLock(QFile::encodeName(path), &fd);
    if (result == LockResult::Taken) {
        Held().Folder = folder;
        Held().Path = QFile::encodeName(path);
        Held().Fd = fd;
        return InstanceStart::First;
    }
    const bool held = result == LockResult::Held;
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
    const QString folder = Held().Folder.isEmpty() ? RuntimeFolder() : Held().Folder;
    if (folder.isEmpty()) return;
    const QString name = InstancePath(folder, ".socket");
    sockaddr_un address;
    if (!SocketAddress(name, &address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // A crashed instance leaves its socket file behind; the lock says it is ours.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    // The folder is this user's alone; the socket too.
    ::chmod(address.sun_path, 0600);
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QObject::destroyed, [fd, path = QByteArray(address.sun_path)] {
        ::unlink(path.constData());
        ::close(fd);
    });
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, notifier, raise] {
        for (;;) {
            const int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) return;
            new Request(peer, raise, notifier);
        }
    });
}

}  // namespace Platform
