// The entry of the Wayland library.
#include "WaylandPart.h"

extern "C" Q_DECL_EXPORT const Platform::Wayland::Part *VORPASS_WAYLAND_ENTRY_FUNCTION()
{
    // The entries are positional and follow Part's field order; being static, the table outlives
    // the call.
    static const Platform::Wayland::Part part = {
        Platform::Wayland::makeForeground,
        Platform::Wayland::makeToplevelForeground,
        Platform::Wayland::eraseFromClipboard,
    };
    return &part;
}
