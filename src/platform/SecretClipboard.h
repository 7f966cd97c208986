#pragma once
// Taking what the program copied off the system clipboard on desktops where
// Qt's clear is not enough: a compositor that keeps its own copy of a
// withdrawn selection and puts it back, or that lets only the window with the
// keyboard focus change the selection.
#include <QString>

namespace Platform {

// ownSelection: the clipboard holds this program's selection and it is to
// go. secret: text to take off also when another program holds it (a
// clipboard manager's copy); another program's other text stays. atExit:
// the program ends next, the last chance. false where the window system
// needs nothing beyond Qt's clear: the caller then clears through Qt.
bool eraseFromClipboard(bool ownSelection, const QString &secret, bool atExit);

}  // namespace Platform
