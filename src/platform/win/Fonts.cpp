// Windows has the designed fonts: nothing to substitute.
#include "Fonts.h"

namespace Platform {
void InstallFontSubstitutions() {}
}  // namespace Platform
