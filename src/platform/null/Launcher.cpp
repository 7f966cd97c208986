// Opening through Qt alone: addresses and documents go to the desktop's
// handler, programs start detached with an argument list (never a shell).
#include "Backends.h"
#include "Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace Platform {
namespace {

using enum LaunchResult;

// For a path already known not to exist: its parent decides. With /a/b.txt the answer is
// FileNotFound when /a is a folder, PathNotFound otherwise.
LaunchResult missing(const QFileInfo &info)
{
    return QFileInfo(info.absolutePath()).isDir() ? FileNotFound : PathNotFound;
}

class QtLauncher final : public Launcher {
public:
    LaunchResult openDocument(const QString &target) override
    {
        if (target.isEmpty()) return FileNotFound;
        const QFileInfo info(target);
        // An existing file wins over the address reading, so a file whose name looks like an
        // address still opens as a file.
        if (!info.exists() && Detail::isAddress(target)) {
            const QUrl url(target, QUrl::TolerantMode);
            if (!url.isValid()) return FileNotFound;
            return QDesktopServices::openUrl(url) ? Started : NoAssociation;
        }
        if (!info.exists()) return missing(info);
        if (!info.isReadable()) return AccessDenied;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? Started : NoAssociation;
    }

    LaunchResult startProgram(const QString &program, const QStringList &arguments) override
    {
        if (program.isEmpty()) return FileNotFound;
        QString path = program;
        // Only a bare name that does not exist in the working directory is searched for on PATH;
        // one with a separator is taken as it stands.
        if (!QFileInfo::exists(path) && !path.contains(u'/') && !path.contains(u'\\')) {
            path = QStandardPaths::findExecutable(program);
            if (path.isEmpty()) return FileNotFound;
        }
        const QFileInfo info(path);
        if (!info.exists()) return missing(info);
        // A folder passes the test above and ends here, as does a file without execute permission.
        if (!info.isFile() || !info.isExecutable()) return AccessDenied;
        // The absolute path keeps QProcess from searching PATH again for a bare name.
        return QProcess::startDetached(info.absoluteFilePath(), arguments) ? Started : NotAProgram;
    }
};

}  // namespace

Launcher &Detail::systemLauncher()
{
    static QtLauncher real;
    return real;
}

}  // namespace Platform
