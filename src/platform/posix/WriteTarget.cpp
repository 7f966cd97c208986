/*
 * Follows the last part of a file name through symbolic links to the path a write would land on,
 * and refuses links owned by anyone but the effective user or root.
 */
#include "WriteTarget.h"

#include "PlatformMessages.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

bool resolveWriteTarget(const QString &fileName, QString *target, QString *reason)
{
    // Link by link, as the system would follow them (at most as many).
    QString path = fileName;
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st = {};
        // A failing lstat also ends the walk with success, so a file that does not exist yet is a
        // valid target.
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            if (reason) *reason = Messages::noWriteThroughOtherUsersLink(path);
            return false;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(name.constData(), link, sizeof link);
        if (n < 0 || n >= ssize_t(sizeof link)) {
            if (reason) *reason = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        const QString next = QFile::decodeName(QByteArray(link, n));
        // A relative link counts from its own folder: /a/b/l pointing to c/d gives /a/b/c/d.
        path = QFileInfo(next).isAbsolute() ? next : QFileInfo(path).absolutePath() + u'/' + next;
    }
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(ELOOP));
    return false;
}

}  // namespace Platform
