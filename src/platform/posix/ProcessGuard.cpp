// The process's memory holds every password while it runs: no core file of it
// and no debugger attach by the user's other programs.
#include "ProcessGuard.h"
#include "SystemParts.h"

#include <dlfcn.h>
#include <sys/resource.h>

namespace Platform {

bool protectProcessMemory()
{
    bool ok = Detail::forbidProcessAccess();
    const struct rlimit none = {0, 0};
    ok = ::setrlimit(RLIMIT_CORE, &none) == 0 && ok;
    return ok;
}

void wipeFreedMemoryFromNow()
{
    // The starter's switch (linux/FreedMemory.cpp), looked up in the program
    // itself: a program without one (a test, a sanitizer build) has none.
    void *program = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!program) return;
    if (auto start = reinterpret_cast<void (*)()>(::dlsym(program, "vorpassWipeFreedMemory"))) start();
    ::dlclose(program);
}

}  // namespace Platform
