// A build without xcb (or for Windows): an X11 platform gets the null backend.
#include "ForegroundBackends.h"

namespace Platform {
std::unique_ptr<Foreground> makeX11Foreground(bool) { return nullptr; }
bool eraseFromX11Clipboard(bool, const QString &, bool) { return false; }
void guardX11SecretOffer(bool) {}
void x11ComeForward(QWidget *, const QByteArray &) {}
QMargins x11FrameBeforeMap(QWidget *, bool) { return {}; }
}  // namespace Platform
