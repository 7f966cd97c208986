// Windows writes no core file of a crashed program unless the user set up
// crash dumps; other processes of the same user may read its memory, which
// only a change of the process's access rights would stop: not done, so say so.
#include "ProcessGuard.h"

namespace Platform {
bool protectProcessMemory() { return false; }
// The Windows starter keeps the system's allocator.
void wipeFreedMemoryFromNow() {}
}  // namespace Platform
