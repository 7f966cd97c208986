#pragma once
// The designed fonts are Windows fonts.

namespace Platform {

// Where the Windows gothic fonts are missing, maps their names onto an
// installed Japanese gothic font (nothing to do on Windows).
void InstallFontSubstitutions();

}  // namespace Platform
