#include "DataFiles.h"

#include "Backends.h"
#include "DataFilesRule.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {
namespace Detail {

QString ProgramBaseName(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace Detail

DataFiles LocateDataFiles(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    const QString folder = exe.absolutePath();
    const bool installed = Detail::IsInstallFolder(folder);
    const QString base = Detail::ProgramBaseName(executablePath);
    const QString ini = folder + u'/' + base + QStringLiteral(".ini");
    const QString sec = folder + u'/' + base + QStringLiteral(".sec");
    if (Detail::UseFolderBesideProgram(!installed && Detail::FolderWritable(folder), QFileInfo::exists(ini),
                                       QFileInfo::exists(sec)))
        return {ini, sec};

    const QString data = Detail::UserDataFolder();
    if (!QFileInfo::exists(data))
        Detail::MakeUserDataFolder(data);
    return {data + u'/' + base + QStringLiteral(".ini"), data + u'/' + base + QStringLiteral(".sec")};
}

}  // namespace Platform
