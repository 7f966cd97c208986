#pragma once
// The foreground window: the one the user came from, and giving it the focus
// back after a copy.
#include <QString>
#include <cstdint>

class QWidget;

namespace Platform {

// One interface, backends in x11/, wayland/, win/ and null/; the one for the
// Qt platform in use ("xcb", "wayland", "windows", else null) is picked on
// first use.
using WindowId = uint64_t;
class Foreground {
public:
    virtual ~Foreground() = default;
    // The active top-level window of the desktop (0 when unknown or unsupported).
    virtual WindowId ActiveWindow() = 0;
    // Asks the window manager to activate the window; false when unsupported.
    virtual bool ActivateWindow(WindowId window) = 0;
    // Whether the id belongs to a top-level window of this process.
    virtual bool IsOwnWindow(WindowId window) = 0;
    // The window the user came from, after a look at the active one while
    // this program is in the background; last is the one known so far.
    virtual WindowId NoteForeignWindow(WindowId last) = 0;
    // After a copy: gives the focus back to the window the user came from,
    // by activating it where that is sure, else by minimising own.
    virtual void HandOff(WindowId last, QWidget *own) = 0;
};
Foreground &CurrentForeground();
// The backend's name ("x11", "xwayland", "wayland", "windows", "null"), for tests.
QString ForegroundBackendName();

// Shorthands for the current backend.
WindowId ActiveWindow();
bool ActivateWindow(WindowId window);
bool IsOwnWindow(WindowId window);
WindowId NoteForeignWindow(WindowId last);
void HandOff(WindowId last, QWidget *own);

}  // namespace Platform
