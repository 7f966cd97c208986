// The Wayland backend, from its own library on first use: in a Wayland
// session, or an X11 one on XWayland. A plain X11 session never loads it.
#include <QtGlobal>

#include <string>

#include "ForegroundBackends.h"
#include "ProgramPart.h"
#include "WaylandPart.h"

namespace Platform {
namespace {

const Wayland::Part *waylandPart()
{
    static const Wayland::Part *const part = [] {
        std::string errors;
        using Entry = const Wayland::Part *(*)();
        const auto entry = reinterpret_cast<Entry>(
            loadProgramPart(nullptr, VORPASS_WAYLAND_FILE, VORPASS_PARTS_FROM_BINDIR, VORPASS_WAYLAND_ENTRY, &errors));
        if (!entry) {
            // The window still works; what it cannot do here is said once.
            qWarning("vorpass: the Wayland part %s cannot be loaded: the focus does not go back after a copy, "
                     "and the clipboard is cleared through Qt alone:%s",
                     VORPASS_WAYLAND_FILE, errors.c_str());
            return static_cast<const Wayland::Part *>(nullptr);
        }
        return entry();
    }();
    return part;
}

}  // namespace

std::unique_ptr<Foreground> makeWaylandForeground()
{
    const Wayland::Part *part = waylandPart();
    return part ? part->makeForeground() : makeNullForeground();
}

std::unique_ptr<Foreground> makeWaylandToplevelForeground()
{
    const Wayland::Part *part = waylandPart();
    return part ? part->makeToplevelForeground() : nullptr;
}

bool eraseFromWaylandClipboard(bool native, bool ownSelection, const QString &secret, bool atExit)
{
    const Wayland::Part *part = waylandPart();
    return part && part->eraseFromClipboard(native, ownSelection, secret, atExit);
}

}  // namespace Platform
