#pragma once
// Helpers of the fault tests: a small tmpfs of our own, the immutable flag,
// read-only mounts, the program's write-error box, and the file rules as a
// plain model to compare files with.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "Dialogs.h"
#include "LineFile.h"
#include "CoreMessages.h"

namespace Faults {

inline bool isRoot() { return ::geteuid() == 0; }

inline QByteArray path8(const QString &path) { return QFile::encodeName(path); }

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// Names in a folder, hidden ones included: a failed save must leave no
// temporary file behind.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A tmpfs of the given size on a fresh folder, unmounted on destruction.
class Tmpfs {
public:
    explicit Tmpfs(const char *size)
    {
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::mount("tmpfs", path8(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(path8(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool setReadOnly(bool on)
    {
        const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
        return ::mount("tmpfs", path8(m_dir.path()).constData(), "tmpfs", flags, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

// Sets or clears the immutable flag (chattr +i); errno tells why not.
inline bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(path8(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Writes filler until the file system has no room left.
inline qint64 fillUp(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return -1;
    const QByteArray block(4096, 'f');
    qint64 total = 0;
    while (f.write(block) == block.size() && f.flush())
        total += block.size();
    return total;
}

// The write-error box as the program shows it (src/app/main.cpp).
inline void installWriteErrorBox()
{
    LineFile::setWriteErrorHandler([](const QString &fileName) {
        Dialogs::tell(nullptr, CoreMessages::fileUnwritable(fileName), QString::fromUtf8("確認"), Dialogs::BoxIcon::Error);
    });
}

// The file rules, written out on their own: sections with their raw lines.
struct Section {
    QByteArray name;
    QList<QByteArray> lines;
    bool operator==(const Section &) const = default;
};

inline QList<Section> readSections(const QByteArray &file)
{
    QList<Section> sections;
    for (const QByteArray &line : LineFile::splitLines(file)) {
        if (line.isEmpty() || line[0] == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (!sections.isEmpty())
            sections.back().lines.append(line);
    }
    return sections;
}

}  // namespace Faults
