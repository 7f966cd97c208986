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
    return dot > 0 ? name.left(dot) : name;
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
    if (Detail::useFolderBesideProgram(!installed && Detail::folderWritable(folder), QFileInfo::exists(ini),
                                       QFileInfo::exists(sec)))
        return {ini, sec};

    const QString data = Detail::userDataFolder();
    if (!QFileInfo::exists(data))
        Detail::makeUserDataFolder(data);
    return {data + u'/' + base + QStringLiteral(".ini"), data + u'/' + base + QStringLiteral(".sec")};
}

}  // namespace Platform
