// Qt does not tell who owns a symbolic link: no link is followed.
#include "WriteTarget.h"

#include <QFileInfo>

namespace Platform {

bool resolveWriteTarget(const QString &fileName, QString *target, QString *reason)
{
    if (QFileInfo(fileName).isSymLink()) {
        if (reason) *reason = QStringLiteral("リンクを通しては書き込みません。\r") + fileName;
        return false;
    }
    *target = fileName;
    return true;
}

}  // namespace Platform
