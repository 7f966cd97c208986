// No font system to ask: the families keep their names, and Qt's own
// fallback stands in for the Windows fonts.
#include "Fonts.h"

namespace Platform {
void installFontSubstitutions() {}
QString japaneseFamilyName(const QString &family) { return family; }
}  // namespace Platform
