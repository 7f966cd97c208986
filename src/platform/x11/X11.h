#pragma once
// What the X11 backends share: Qt's connection and the window manager's
// active window.
#include <xcb/xcb.h>

#include "Foreground.h"
#include "XcbProperties.h"

namespace Platform::X11 {
// nullptr unless Qt runs on a real X connection.
xcb_connection_t *connection();
// The root window of the screen DISPLAY names.
xcb_window_t rootWindow(xcb_connection_t *c);
xcb_atom_t activeWindowAtom(xcb_connection_t *c);
// _NET_ACTIVE_WINDOW as the root holds it now, 0 when none.
WindowId readActiveWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom);
}  // namespace Platform::X11
