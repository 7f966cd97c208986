/*
 * Chooses one folder for both the .ini and the .sec path, so the pair is never split. The
 * program's own folder is considered first, then the user's data folder, which is made if missing.
 * Neither file is created here.
 */
#include "DataFiles.h"

#include "Backends.h"
#include "DataFilesRule.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {
namespace Detail {

QString programBaseName(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place starts no extension: .vorpass stays whole, while a.b.exe gives a.b.
    return dot > 0 ? name.left(dot) : name;
}

bool isInstallFolder(const QString &folder)
{
    // An installed program keeps its files with the user even where it could
    // write (root in /usr/bin, a user's own ~/.local/bin prefix).
#ifdef VORPASS_INSTALL_BINDIR
    return QDir::cleanPath(folder) == QDir::cleanPath(QStringLiteral(VORPASS_INSTALL_BINDIR));
#else
    Q_UNUSED(folder);
    return false;
#endif
}

}  // namespace Detail

DataFiles locateDataFiles(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    const QString folder = exe.absolutePath();
    const bool installed = Detail::isInstallFolder(folder);
    const QString base = Detail::programBaseName(executablePath);
    const QString ini = folder + u'/' + base + QStringLiteral(".ini");
    const QString sec = folder + u'/' + base + QStringLiteral(".sec");
    // An install folder counts as one that cannot be written, yet a single file already there
    // keeps both paths in it.
    if (Detail::useFolderBesideProgram(!installed && Detail::folderWritable(folder), QFileInfo::exists(ini),
                                       QFileInfo::exists(sec)))
        return {ini, sec};

    const QString data = Detail::userDataFolder();
    if (!QFileInfo::exists(data))
        Detail::makeUserDataFolder(data);
    return {data + u'/' + base + QStringLiteral(".ini"), data + u'/' + base + QStringLiteral(".sec")};
}

}  // namespace Platform
