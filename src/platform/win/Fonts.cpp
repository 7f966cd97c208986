// Windows has the designed fonts: nothing to substitute.
#include "Fonts.h"

namespace Platform {
void InstallFontSubstitutions() {}
QString JapaneseFamilyName(const QString &family) { return family; }
}  // namespace Platform
