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

// How long the window waits for the desktop's opener to say whether it
// found a program; one still running then has (a browser it waits for).
constexpr int kOpenerAnswerMs = 2000;

// xdg-open's own exit statuses.
LaunchResult openerResult(int status)
{
    switch (status) {
    case 0: return Started;
    case 2: return FileNotFound;
    case 5: return AccessDenied;
    default: return NoAssociation;  // no program for it (3), or it failed (4)
    }
}

// Hands an address to xdg-open and waits for its answer, so that a missing
// program is reported and not taken for success (Qt's opener only starts it).
// Without xdg-open, Qt's own search for a browser.
LaunchResult openWithDesktop(const QUrl &url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url) ? Started : NoAssociation;
    // Not parented and never killed: an opener still running is the user's
    // browser's (generic mode waits for it); it is reaped when it ends.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return NoAssociation;
    }
    if (!process->waitForFinished(kOpenerAnswerMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return Started;
    }
    const LaunchResult result =
        process->exitStatus() == QProcess::NormalExit ? openerResult(process->exitCode()) : NoAssociation;
    delete process;
    return result;
}

// The file's address with its part (#Set) kept: xdg-open's generic mode
// opens a file address as a bare path and drops the part. A small page that
// sends the browser on to the whole address is opened in its place. Empty
// when there is no such page to make.
QString forwardingPage(const QUrl &url)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString path = dir + QStringLiteral("/open-page.html");
    // Escaped: the address may come from a row's URL.
    const QString target = QString::fromLatin1(url.toEncoded()).toHtmlEscaped();
    const QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                            "<meta http-equiv=\"refresh\" content=\"0; url="
        + target.toUtf8() + "\"></head>\n<body><a href=\"" + target.toUtf8() + "\">" + target.toUtf8()
        + "</a></body></html>\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page) != page.size())
        return {};
    return path;
}

LaunchResult openAddress(const QUrl &url)
{
    if (url.isLocalFile() && (url.hasFragment() || url.hasQuery()) && QFileInfo(url.toLocalFile()).isFile()) {
        if (const QString page = forwardingPage(url); !page.isEmpty())
            return openWithDesktop(QUrl::fromLocalFile(page));
    }
    return openWithDesktop(url);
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
            return openAddress(url);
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
        return openWithDesktop(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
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
