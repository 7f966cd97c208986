#pragma once
// Taking what the program copied off the system clipboard where Qt's clear
// is not enough: a clipboard history manager or a compositor that keeps its
// own copy of a withdrawn selection and puts it back, or that lets only the
// window with the keyboard focus change the selection. And keeping a secret
// out of those histories where the window system lets the owner choose whom
// it serves.
#include <QString>

namespace Platform {

// ownSelection: the clipboard holds this program's selection and it is to
// go. secret: text to take off also when another program holds it (a
// clipboard manager's copy); another program's other text stays. atExit:
// the program ends next, the last chance. false where the window system
// needs nothing beyond Qt's clear: the caller then clears through Qt.
bool eraseFromClipboard(bool ownSelection, const QString &secret, bool atExit);

// The program's selection is now a secret (or no longer one). On X11 a
// secret is then served only to a paste asked by the program whose window
// has the focus: a history manager asks from a process of its own, in the
// background. Elsewhere nothing changes.
void guardSecretOffer(bool secret);

}  // namespace Platform
