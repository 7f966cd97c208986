// Qt does not tell who owns a symbolic link: no link is followed.
#include "WriteTarget.h"

#include "PlatformMessages.h"

#include <QFileInfo>

namespace Platform {

bool resolveWriteTarget(const QString &fileName, QString *target, QString *reason)
{
    if (QFileInfo(fileName).isSymLink()) {
        if (reason) *reason = Messages::noWriteThroughLink(fileName);
        return false;
    }
    *target = fileName;
    return true;
}

}  // namespace Platform
