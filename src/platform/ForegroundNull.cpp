// Where no foreground window can be asked for (offscreen, Wayland without
// a protocol for it): nothing is recorded and nothing is activated.
#include "Platform.h"

namespace Platform {

WindowId ActiveWindow() { return 0; }
bool ActivateWindow(WindowId) { return false; }
bool IsOwnWindow(WindowId) { return false; }

}  // namespace Platform
