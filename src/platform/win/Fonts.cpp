// Windows has the designed fonts: nothing to substitute.
#include "Fonts.h"

namespace Platform {
void installFontSubstitutions() {}
QString japaneseFamilyName(const QString &family) { return family; }
}  // namespace Platform
