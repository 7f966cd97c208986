#include "DataFilesRule.h"
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace Detail {

QString ProgramBaseName(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString UserDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rule: a relative value is invalid and is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/vorpass"));
}

}  // namespace Detail

namespace {

bool FolderWritable(const QString &folder)
{
    // QFileInfo alone says yes to root everywhere; access() also sees
    // read-only mounts and the like.
    return QFileInfo(folder).isWritable()
        && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

}  // namespace

DataFiles LocateDataFiles(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    const QString folder = exe.absolutePath();
    // An installed program keeps its files with the user even where it could
    // write (root in /usr/bin, a user's own ~/.local/bin prefix).
#ifdef VORPASS_INSTALL_BINDIR
    const bool installed = QDir::cleanPath(folder) == QDir::cleanPath(QStringLiteral(VORPASS_INSTALL_BINDIR));
#else
    const bool installed = false;
#endif
    const QString base = Detail::ProgramBaseName(executablePath);
    const QString ini = folder + u'/' + base + QStringLiteral(".ini");
    const QString sec = folder + u'/' + base + QStringLiteral(".sec");
    if (Detail::UseFolderBesideProgram(!installed && FolderWritable(folder), QFileInfo::exists(ini),
                                       QFileInfo::exists(sec)))
        return {ini, sec};

    const QString data = Detail::UserDataFolder();
    if (!QFileInfo::exists(data)) {
        QDir().mkpath(QFileInfo(data).absolutePath());
        // The account file is private: its folder is the user's alone.
        ::mkdir(QFile::encodeName(data).constData(), 0700);
    }
    return {data + u'/' + base + QStringLiteral(".ini"), data + u'/' + base + QStringLiteral(".sec")};
}

}  // namespace Platform
