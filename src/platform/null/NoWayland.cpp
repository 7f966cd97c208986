// A build without Wayland (Windows): no Wayland backend to choose.
#include "ForegroundBackends.h"
#include "SecretClipboard.h"

namespace Platform {

std::unique_ptr<Foreground> MakeWaylandForeground() { return MakeNullForeground(); }

bool EraseFromClipboard(bool, const QString &, bool) { return false; }

}  // namespace Platform
