#pragma once
// The window-system backends; Foreground.cpp picks one for the Qt platform.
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

// A later start came: the window is activated in the user's name, and the
// launcher's startup notification (startupId, when it gave one) completed.
void x11ComeForward(QWidget *window, const QByteArray &startupId);
// wait false: only asks (once); true: asks if not yet done and waits for the answer.
QMargins x11FrameBeforeMap(QWidget *window, bool wait);

// The clipboard of each window system (SecretClipboard.h says what they do).
bool eraseFromX11Clipboard(bool ownSelection, const QString &secret, bool atExit);
void guardX11SecretOffer(bool secret);
// native: a Wayland client, not an X11 one on XWayland. false without the
// Wayland part.
bool eraseFromWaylandClipboard(bool native, bool ownSelection, const QString &secret, bool atExit);
}  // namespace Platform
