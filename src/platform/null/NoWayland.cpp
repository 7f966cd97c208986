// A build without Wayland (Windows): no Wayland backend to choose.
#include "ForegroundBackends.h"
#include "SecretClipboard.h"

namespace Platform {

std::unique_ptr<Foreground> MakeWaylandForeground() { return MakeNullForeground(); }
std::unique_ptr<Foreground> MakeWaylandToplevelForeground() { return nullptr; }

bool EraseFromClipboard(bool, const QString &, bool) { return false; }

}  // namespace Platform
