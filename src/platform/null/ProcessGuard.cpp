// Nothing the system offers is known here: not done, so say so.
#include "ProcessGuard.h"

namespace Platform {
bool protectProcessMemory() { return false; }
void wipeFreedMemoryFromNow() {}
}  // namespace Platform
