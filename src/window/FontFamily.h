#pragma once
// The family a font is drawn in.
#include <QString>

// The family itself where it is installed, else its first installed
// substitute; any other name as given, for Qt to match. Widgets given the
// installed family draw the same letters, and Qt skips its fallback search
// for a name it does not have: a seventh of the account view's start.
QString installedFamily(const QString &family);
