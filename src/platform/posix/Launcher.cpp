// The shell's place on POSIX desktops: addresses and documents go to the
// desktop's opener, programs start detached with an argument list (never a
// shell). A failure says why, from what the file system tells.
#include "Backends.h"
#include "Launcher.h"
#include "SystemParts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

using enum LaunchResult;

// The address the Windows shell makes of a text without a scheme that starts
// with "www." or "ftp."; empty for any other text.
QString guessedAddress(const QString &text)
{
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + text;
    if (text.startsWith(QStringLiteral("ftp."), Qt::CaseInsensitive))
        return QStringLiteral("ftp://") + text;
    return {};
}

// Why a path cannot be reached; nothing when it exists.
std::optional<LaunchResult> pathError(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return std::nullopt;
    switch (errno) {
    case EACCES: return AccessDenied;
    case ENOTDIR: return PathNotFound;
    case ENOENT: {
        const QFileInfo info(path);
        return QFileInfo(info.absolutePath()).isDir() ? FileNotFound : PathNotFound;
    }
    default: return FileNotFound;
    }
}

// Runnable: an executable regular file that is a binary or a script. Files
// on a FAT stick carry the execute bit whatever they are; those are documents.
bool isProgramFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || Detail::isNativeProgram(head);
}

LaunchResult start(const QString &program, const QStringList &arguments)
{
    if (QProcess::startDetached(program, arguments))
        return Started;
    return ::access(QFile::encodeName(program).constData(), X_OK) == 0 ? NotAProgram : AccessDenied;
}

class DesktopLauncher final : public Launcher {
public:
    LaunchResult openDocument(const QString &target) override
    {
        if (target.isEmpty())
            return FileNotFound;
        // Unless such a file exists, "www.…" and "ftp.…" name a site, as the
        // Windows shell guesses ("www.example.com:8080" would read as a scheme).
        if (const QString guessed = guessedAddress(target); !guessed.isEmpty() && pathError(target))
            return openDocument(guessed);
        if (Detail::isAddress(target)) {
            const QUrl url(target, QUrl::TolerantMode);
            if (!url.isValid())
                return FileNotFound;
            return QDesktopServices::openUrl(url) ? Started : NoAssociation;
        }
        QString path = expandHome(target);
        // Windows ignores blanks after a path; a row's URL may well end in one.
        if (path.endsWith(u' ') && pathError(path)) {
            QString trimmed = path;
            while (trimmed.endsWith(u' '))
                trimmed.chop(1);
            if (!trimmed.isEmpty() && !pathError(trimmed))
                path = trimmed;
        }
        if (const auto error = pathError(path)) {
            // A bare program name is looked up on PATH, as the shell does.
            if (!path.contains(u'/')) {
                const QString found = QStandardPaths::findExecutable(path);
                if (!found.isEmpty())
                    return start(found, {});
            }
            return *error;
        }
        if (isProgramFile(path))
            return start(QFileInfo(path).absoluteFilePath(), {});
        if (!QFileInfo(path).isReadable())
            return AccessDenied;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))
            ? Started : NoAssociation;
    }

    LaunchResult startProgram(const QString &program, const QStringList &arguments) override
    {
        if (program.isEmpty())
            return FileNotFound;
        QString path = expandHome(program);
        if (!path.contains(u'/')) {
            const QString found = QStandardPaths::findExecutable(path);
            if (found.isEmpty())
                return QFileInfo::exists(path) ? startExisting(QFileInfo(path).absoluteFilePath(), arguments)
                                               : FileNotFound;
            path = found;
        }
        if (const auto error = pathError(path))
            return *error;
        return startExisting(path, arguments);
    }

private:
    static QString expandHome(const QString &path)
    {
        if (path == u'~')
            return QDir::homePath();
        if (path.startsWith(QStringLiteral("~/")))
            return QDir::homePath() + path.mid(1);
        return path;
    }

    static LaunchResult startExisting(const QString &path, const QStringList &arguments)
    {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isExecutable())
            return AccessDenied;
        return start(info.absoluteFilePath(), arguments);
    }
};

}  // namespace

Launcher &Detail::systemLauncher()
{
    static DesktopLauncher real;
    return real;
}

}  // namespace Platform
