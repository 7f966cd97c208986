// One running instance per user. A lock file held with flock decides who is
// first; a local socket only carries the "come forward" request to it. Qt
// Core only (no Qt Network): a later start makes this check and nothing else.
#include "SingleInstance.h"

#include "PlatformMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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
// The first instance's answer: "ok", a space and where it shows its window.
constexpr char kAnsweredMessage[] = "ok";
// How long a later start waits for the first to answer, all told.
constexpr int kAnswerDeadlineMs = 1500;
// Connections served at a time, and how long one may take to send its line:
// a flood of idle connections never pins the program's files or its loop.
constexpr int kMaxConnections = 8;
constexpr int kRequestDeadlineMs = 1000;

// Tokens are opaque printable text; anything else is not passed on.
bool isActivationToken(const QByteArray &token)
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
bool isPrivateFolder(const QString &folder, bool create)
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
QString runtimeFolder(QString *tried = nullptr)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime, false)) return runtime;
    const QString temp = QDir::tempPath() + QStringLiteral("/vorpass-") + QString::number(::geteuid());
    if (tried) *tried = temp;
    if (isPrivateFolder(temp, true)) return temp;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    cache += QStringLiteral("/vorpass");
    if (isPrivateFolder(cache, true)) return cache;
    return {};
}

// The uid keeps users apart even in a shared folder.
QString instancePath(const QString &folder, const char *suffix)
{
    return folder + u'/' + QLatin1StringView(kInstanceName) + u'-' + QString::number(::getuid())
        + QLatin1StringView(suffix);
}

// The lock this instance holds, until exit; the file goes with it.
struct HeldLock {
    QString folder;
    QByteArray path;
    int fd = -1;
    ~HeldLock()
    {
        if (fd < 0) return;
        ::unlink(path.constData());
        ::close(fd);
    }
};
HeldLock &held()
{
    static HeldLock lock;
    return lock;
}

enum class LockResult { Taken, Held, Failed };

// Takes the lock file, whatever a crashed or foreign program left in it: a
// running instance keeps its file locked (flock) for as long as it runs, and
// the content means nothing. An unreadable file is no instance's of ours.
LockResult takeLock(const QByteArray &path, int *fdOut)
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

bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray p = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (p.size() >= qsizetype(sizeof address->sun_path)) return false;
    std::memcpy(address->sun_path, p.constData(), size_t(p.size()));
    return true;
}

// Where this process shows its window: the display servers it would use. A
// second start on another one would hand over to a window the user cannot see.
QByteArray sessionPlace()
{
    QByteArray place;
    QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!wayland.isEmpty() && !wayland.startsWith('/'))
        wayland = qgetenv("XDG_RUNTIME_DIR") + '/' + wayland;
    if (!wayland.isEmpty()) place += "WAYLAND_DISPLAY=" + wayland;
    const QByteArray x11 = qgetenv("DISPLAY");
    if (!x11.isEmpty()) place += QByteArray(place.isEmpty() ? "" : " ") + "DISPLAY=" + x11;
    // One line of printable text, bounded, whatever the environment holds.
    for (char &c : place)
        if (c < ' ' || c > '~') c = '?';
    return place.left(200);
}

// The process id the first instance wrote into its lock file; 0 when unknown.
qint64 lockHolder(const QByteArray &lockPath)
{
    const int fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 0;
    char text[24] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, n).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

enum class Answer { ComesForward, Elsewhere, Silent };

// Asks the first instance to come forward and waits for its answer, all within
// one deadline: a stopped or hung first instance (its socket's queue full, or
// never read) must not hold this start, nor may it pass for a success.
// The first may still be starting (lock taken, socket not yet listening).
Answer askFirstToComeForward(const QString &socketPath, QByteArray *firstPlace)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, &address)) return Answer::Silent;
    QByteArray line = kRaiseMessage;
    // A Wayland launcher's token, or an X11 launcher's startup id (GLib's
    // launches pass the Wayland token there too).
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!isActivationToken(token)) token = qgetenv("DESKTOP_STARTUP_ID");
    if (isActivationToken(token)) line += ' ' + token;
    line += '\n';
    QDeadlineTimer deadline(kAnswerDeadlineMs);
    const auto waitFor = [&deadline](int fd, short events) {
        pollfd p = {fd, events, 0};
        for (;;) {
            const int ms = int(qMax<qint64>(0, deadline.remainingTime()));
            const int r = ::poll(&p, 1, ms);
            if (r > 0) return true;
            if (r == 0 || errno != EINTR) return false;
        }
    };
    int fd = -1;
    while (fd < 0) {
        if (deadline.hasExpired()) return Answer::Silent;
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Answer::Silent;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) break;
        // A full queue (EAGAIN) or no listener yet: try again shortly.
        ::close(fd);
        fd = -1;
        QThread::msleep(50);
    }
    // A few hundred bytes fit the socket's buffer: one write.
    bool sent = ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size();
    QByteArray reply;
    bool closedByPeer = false;
    while (sent && !reply.contains('\n') && reply.size() < kMaxRequestBytes && waitFor(fd, POLLIN)) {
        char chunk[kMaxRequestBytes];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            closedByPeer = n == 0;
            break;
        }
        reply.append(chunk, n);
    }
    ::close(fd);
    if (!sent) return Answer::Silent;
    const qsizetype end = reply.indexOf('\n');
    if (end >= 0 && (reply.startsWith(QByteArray(kAnsweredMessage) + ' ') || reply.left(end) == kAnsweredMessage)) {
        const QByteArray place = reply.left(end).mid(qsizetype(sizeof kAnsweredMessage));
        const QByteArray here = sessionPlace();
        if (!place.isEmpty() && !here.isEmpty() && place != here) {
            if (firstPlace) *firstPlace = place;
            return Answer::Elsewhere;
        }
        return Answer::ComesForward;
    }
    // An instance of an earlier version reads the request and closes without
    // a word; only a first instance that read it closes the connection.
    return closedByPeer && reply.isEmpty() ? Answer::ComesForward : Answer::Silent;
}

// Accepts later starts' connections, a bounded number at a time.
class Listener : public QObject {
public:
    Listener(int fd, QByteArray path, std::function<void(const QByteArray &)> raise)
        : QObject(QCoreApplication::instance()), m_fd(fd), m_path(std::move(path)), m_raise(std::move(raise)),
          m_place(sessionPlace()), m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Listener::accept);
        // Out of files (EMFILE): look again later rather than spin on a
        // connection that cannot be taken.
        m_retry.setSingleShot(true);
        m_retry.setInterval(200);
        connect(&m_retry, &QTimer::timeout, this, [this] { m_notifier.setEnabled(m_active < kMaxConnections); });
    }
    ~Listener() override
    {
        ::unlink(m_path.constData());
        ::close(m_fd);
    }

    void finished()
    {
        --m_active;
        if (!m_retry.isActive()) m_notifier.setEnabled(true);
    }
    const QByteArray &place() const { return m_place; }
    const std::function<void(const QByteArray &)> &raiseWindow() const { return m_raise; }

private:
    void accept();

    int m_fd;
    QByteArray m_path;
    std::function<void(const QByteArray &)> m_raise;
    QByteArray m_place;
    QSocketNotifier m_notifier;
    QTimer m_retry;
    int m_active = 0;
};

// One connection of a later start: one bounded line within a deadline,
// answered, then closed.
class Request : public QObject {
public:
    Request(int fd, Listener *listener)
        : QObject(listener), m_fd(fd), m_listener(listener), m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Request::read);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &Request::done);
        m_deadline.start(kRequestDeadlineMs);
    }
    ~Request() override { ::close(m_fd); }

private:
    void read()
    {
        char chunk[kMaxRequestBytes];
        const ssize_t n = ::recv(m_fd, chunk, size_t(kMaxRequestBytes - m_line.size()), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) return done();
        m_line.append(chunk, n);
        const qsizetype end = m_line.indexOf('\n');
        if (end < 0) {
            // Whatever else a peer sends is dropped with the connection,
            // never gathered in memory.
            if (m_line.size() >= kMaxRequestBytes) done();
            return;
        }
        QByteArray line = m_line.left(end);
        if (line.endsWith('\r')) line.chop(1);
        QByteArray token;
        const bool raise = line == kRaiseMessage;
        const bool raiseWithToken = line.startsWith(QByteArray(kRaiseMessage) + ' ');
        if (raiseWithToken) {
            token = line.mid(sizeof kRaiseMessage);
            if (!isActivationToken(token)) token.clear();
        }
        if (raise || raiseWithToken) {
            // The answer first: the later start waits for it, not for the window.
            QByteArray answer = kAnsweredMessage;
            if (!m_listener->place().isEmpty()) answer += ' ' + m_listener->place();
            answer += '\n';
            ::send(m_fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        done();
        if ((raise || raiseWithToken) && m_listener->raiseWindow()) m_listener->raiseWindow()(token);
    }

    void done()
    {
        if (m_done) return;
        m_done = true;
        m_notifier.setEnabled(false);
        m_deadline.stop();
        m_listener->finished();
        deleteLater();
    }

    int m_fd;
    Listener *m_listener;
    QSocketNotifier m_notifier;
    QTimer m_deadline;
    QByteArray m_line;
    bool m_done = false;
};

void Listener::accept()
{
    while (m_active < kMaxConnections) {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
                m_notifier.setEnabled(false);
                m_retry.start();
            }
            return;
        }
        ++m_active;
        new Request(peer, this);
    }
    // Full: the rest wait in the socket's queue until a connection ends.
    m_notifier.setEnabled(false);
}

}  // namespace

InstanceStart becomeFirstInstance(QString *message)
{
    if (held().fd >= 0) return InstanceStart::First;
    QString tried;
    const QString folder = runtimeFolder(&tried);
    if (folder.isEmpty()) {
        if (message) *message = Messages::instanceFolderNotPrivate(tried);
        return InstanceStart::Blocked;
    }
    const QString path = instancePath(folder, ".lock");
    int fd = -1;
    const LockResult result = takeLock(QFile::encodeName(path), &fd);
    if (result == LockResult::Taken) {
        held().folder = folder;
        held().path = QFile::encodeName(path);
        held().fd = fd;
        // Named in a later start's message when this one stops answering.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
            // The id is only for that message; the lock holds without it.
        }
        return InstanceStart::First;
    }
    if (result == LockResult::Held) {
        QByteArray place;
        switch (askFirstToComeForward(instancePath(folder, ".socket"), &place)) {
        case Answer::ComesForward: return InstanceStart::Other;
        case Answer::Elsewhere:
            if (message) *message = Messages::instanceOnOtherDisplay(QString::fromLatin1(place));
            return InstanceStart::Elsewhere;
        case Answer::Silent: break;
        }
        if (message) *message = Messages::instanceNotAnswering(lockHolder(QFile::encodeName(path)), path);
        return InstanceStart::Blocked;
    }
    if (message) *message = Messages::instanceFileUncreatable(path);
    return InstanceStart::Blocked;
}

void listenForLaterStarts(std::function<void(const QByteArray &)> raise)
{
    const QString folder = held().folder.isEmpty() ? runtimeFolder() : held().folder;
    if (folder.isEmpty()) return;
    const QString name = instancePath(folder, ".socket");
    sockaddr_un address;
    if (!socketAddress(name, &address)) return;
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
    new Listener(fd, QByteArray(address.sun_path), std::move(raise));
}

}  // namespace Platform
