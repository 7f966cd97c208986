#pragma once
// The Wayland backend is a private library of its own, loaded only in a
// Wayland session: on X11 the program maps neither it nor libwayland-client.
// The window part and this library come from one build; the entry's name
// changes with this table.
#include <QString>

#include <memory>

#include "Foreground.h"

namespace Platform::Wayland {

// The library's own, behind the table.
std::unique_ptr<Foreground> makeForeground();
std::unique_ptr<Foreground> makeToplevelForeground();
bool eraseFromClipboard(bool native, bool ownSelection, const QString &secret, bool atExit);

struct Part {
    std::unique_ptr<Foreground> (*makeForeground)();
    // nullptr where the compositor announces no foreign toplevels.
    std::unique_ptr<Foreground> (*makeToplevelForeground)();
    // native: the program is a Wayland client, not an X11 one on XWayland.
    bool (*eraseFromClipboard)(bool native, bool ownSelection, const QString &secret, bool atExit);
};

}  // namespace Platform::Wayland

// The library's entry; its name as the loader asks for it.
#define VORPASS_WAYLAND_ENTRY_FUNCTION vorpassWaylandPart1
#define VORPASS_WAYLAND_ENTRY QT_STRINGIFY(VORPASS_WAYLAND_ENTRY_FUNCTION)
