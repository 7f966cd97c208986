// The process's memory holds every password while it runs: no core file of it
// and no debugger attach by the user's other programs.
#include "ProcessGuard.h"
#include "SystemParts.h"

#include <sys/resource.h>

namespace Platform {

bool protectProcessMemory()
{
    bool ok = Detail::forbidProcessAccess();
    const struct rlimit none = {0, 0};
    ok = ::setrlimit(RLIMIT_CORE, &none) == 0 && ok;
    return ok;
}

}  // namespace Platform
