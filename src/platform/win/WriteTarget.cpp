#include "WriteTarget.h"

#include <QFileInfo>

namespace Platform {

// Only administrators (or developer mode) make links on Windows, and folders
// are not shared as /tmp is: the link's target is written.
bool resolveWriteTarget(const QString &fileName, QString *target, QString *)
{
    const QFileInfo info(fileName);
    *target = info.isSymLink() ? info.symLinkTarget() : fileName;
    return true;
}

}  // namespace Platform
