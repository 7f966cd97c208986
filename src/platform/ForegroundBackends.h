#pragma once
// The foreground backends; Foreground.cpp picks one for the Qt platform.
#include "Platform.h"

#include <memory>

namespace Platform {
// nullptr when Qt has no X connection.
std::unique_ptr<Foreground> MakeX11Foreground(bool xwayland);
std::unique_ptr<Foreground> MakeWaylandForeground();
std::unique_ptr<Foreground> MakeNullForeground();
}  // namespace Platform
