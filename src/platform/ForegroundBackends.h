#pragma once
// The foreground backends; Foreground.cpp picks one for the Qt platform.
#include "Foreground.h"

#include <memory>

namespace Platform {
// nullptr when Qt has no X connection, or the build has no X11 backend.
std::unique_ptr<Foreground> makeX11Foreground(bool xwayland);
std::unique_ptr<Foreground> makeWaylandForeground();
// Where the compositor announces every toplevel, X11 ones too (wlroots'
// foreign toplevels), for a program on XWayland; else nullptr.
std::unique_ptr<Foreground> makeWaylandToplevelForeground();
// nullptr outside a Windows build.
std::unique_ptr<Foreground> makeWindowsForeground();
std::unique_ptr<Foreground> makeNullForeground();
}  // namespace Platform
