// The process's memory holds every password while it runs: no core file of it
// and no debugger attach by the user's other programs.
#include "ProcessGuard.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace Platform {

bool protectProcessMemory()
{
    bool ok = true;
#ifdef Q_OS_LINUX
    // Also makes /proc/<pid>/mem, environ and the like root's alone.
    ok = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
#ifdef Q_OS_UNIX
    const struct rlimit none = {0, 0};
    ok = ::setrlimit(RLIMIT_CORE, &none) == 0 && ok;
#endif
    return ok;
}

}  // namespace Platform
