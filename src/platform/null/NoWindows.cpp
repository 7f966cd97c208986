// A build for another system: the Windows platform gets the null backend.
#include "ForegroundBackends.h"

namespace Platform {
std::unique_ptr<Foreground> makeWindowsForeground() { return nullptr; }
}  // namespace Platform
