// Where the system does not tell a program its own folder: Qt knows it once
// an application object exists; before that (the starter makes none) the
// program is found as the shell found it.
#include "ProgramPart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform::Detail {

std::string folderFromProgramArgument(const char *programArgument)
{
    QString folder;
    if (QCoreApplication::instance()) {
        folder = QCoreApplication::applicationDirPath();
    } else if (programArgument && *programArgument) {
        const QString argument = QFile::decodeName(programArgument);
        // A bare name was looked up in PATH; never in the current folder.
        const QString path = argument.contains(u'/') ? argument : QStandardPaths::findExecutable(argument);
        const QFileInfo program(path);
        if (!path.isEmpty() && program.isFile()) folder = program.canonicalPath();
    }
    if (folder.isEmpty()) return {};
    return QFile::encodeName(QDir::cleanPath(folder)).toStdString() + '/';
}

}  // namespace Platform::Detail
