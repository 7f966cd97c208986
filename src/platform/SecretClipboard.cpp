// The clipboard's secret, by the window system the foreground backend serves.
#include "SecretClipboard.h"

#include "ForegroundBackends.h"

namespace Platform {

bool eraseFromClipboard(bool ownSelection, const QString &secret, bool atExit)
{
    const QString backend = foregroundBackendName();
    if (backend == QLatin1StringView("x11")) return eraseFromX11Clipboard(ownSelection, secret, atExit);
    const bool native = backend == QLatin1StringView("wayland");
    if (!native && backend != QLatin1StringView("xwayland")) return false;
    return eraseFromWaylandClipboard(native, ownSelection, secret, atExit);
}

void guardSecretOffer(bool secret)
{
    // On XWayland the compositor asks for the selection in the name of every
    // Wayland program: only plain X11 tells who asks.
    if (foregroundBackendName() == QLatin1StringView("x11")) guardX11SecretOffer(secret);
}

}  // namespace Platform
