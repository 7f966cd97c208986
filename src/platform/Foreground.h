#pragma once
// The foreground window: the one the user came from, and giving it the focus
// back after a copy.
#include <QByteArray>
#include <QMargins>
#include <QString>
#include <cstdint>
#include <functional>

class QObject;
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
    virtual WindowId activeWindow() = 0;
    // Asks the window manager to activate the window; false when unsupported.
    virtual bool activateWindow(WindowId window) = 0;
    // Whether the id belongs to a top-level window of this process.
    virtual bool isOwnWindow(WindowId window) = 0;
    // The window the user came from, after a look at the active one while
    // this program is in the background; last is the one known so far.
    virtual WindowId noteForeignWindow(WindowId last) = 0;
    // After a copy: gives the focus back to the window the user came from,
    // by activating it where that is sure, else by minimising own.
    virtual void handOff(WindowId last, QWidget *own) = 0;
    // Where the window system announces every change of the active window:
    // changed runs (queued, in context's thread) after each one for as long
    // as context lives, and the answer is true. false where nothing is
    // announced: the caller has to look on a clock. Defined here, so that a
    // backend in a library of its own needs nothing of this one.
    virtual bool watchActiveWindow(QObject *, std::function<void()>) { return false; }
};
Foreground &currentForeground();
// The backend's name ("x11", "xwayland", "wayland", "windows", "null"), for tests.
QString foregroundBackendName();

// Shorthands for the current backend.
WindowId activeWindow();
bool activateWindow(WindowId window);
bool isOwnWindow(WindowId window);
WindowId noteForeignWindow(WindowId last);
void handOff(WindowId last, QWidget *own);

// Where a program cannot place its own window (Wayland): the compositor
// places, or tiles, a window when it is shown.
bool compositorPlacesWindows();

// The frame the window manager will put round the window, asked for before
// the window is first mapped (where the window manager answers such a
// request, X11's _NET_REQUEST_FRAME_EXTENTS) and waited for a moment: a
// window sized from it needs no second size, and no second paint, once
// framed. Empty where unknown.
QMargins frameBeforeMap(QWidget *window);
// Asks early, so that the answer is mostly there when frameBeforeMap looks.
void askFrameBeforeMap(QWidget *window);

// Brings the window forward when a later start asks for it: un-minimised,
// raised and activated; on Wayland with the later start's token, where the
// compositor honours xdg-activation.
void bringForward(QWidget *window, const QByteArray &activationToken);

}  // namespace Platform
