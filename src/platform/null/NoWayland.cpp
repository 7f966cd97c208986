// A build without Wayland (Windows): no Wayland backend to choose.
#include "ForegroundBackends.h"

namespace Platform {

std::unique_ptr<Foreground> makeWaylandForeground() { return makeNullForeground(); }
std::unique_ptr<Foreground> makeWaylandToplevelForeground() { return nullptr; }

bool eraseFromWaylandClipboard(bool, bool, const QString &, bool) { return false; }

}  // namespace Platform
