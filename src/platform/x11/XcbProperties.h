#pragma once
// Plain xcb, no Qt: what the X11 backends and the X test tools ask the
// server alike.
#include <xcb/xcb.h>

namespace Platform::X11 {
// XCB_ATOM_NONE when the server gives no answer.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name);
// The root window of screen number screen; XCB_WINDOW_NONE when there is no such screen.
xcb_window_t screenRoot(xcb_connection_t *c, int screen);
// The window a root's window property holds (_NET_ACTIVE_WINDOW); XCB_WINDOW_NONE when none.
xcb_window_t windowProperty(xcb_connection_t *c, xcb_window_t root, xcb_atom_t property);
}  // namespace Platform::X11
