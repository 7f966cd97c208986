#pragma once
// The designed fonts are Windows fonts.
#include <QString>

namespace Platform {

// The name a family has in Japanese where the system knows one (fontconfig's
// "IPAゴシック" for IPAGothic); the family as given otherwise. Windows
// already names its families so under a Japanese locale.
QString japaneseFamilyName(const QString &family);

// Where the Windows gothic fonts are missing, maps their names onto an
// installed Japanese gothic font (nothing to do on Windows).
void installFontSubstitutions();

}  // namespace Platform
