// The Linux parts of the POSIX backend.
#include "posix/SystemParts.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace Platform::Detail {

std::string programFolder(const char *)
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    path.resize(size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

bool isNativeProgram(const QByteArray &head) { return head.startsWith("\x7F" "ELF"); }

bool forbidProcessAccess()
{
    // Also makes /proc/<pid>/mem, environ and the like root's alone.
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace Platform::Detail
