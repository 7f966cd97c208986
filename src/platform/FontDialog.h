#pragma once
// The font dialog: a family and a size, nothing the program would drop.
#include <QFont>

class QWidget;

namespace Platform {
// Opens on font's family and point size; true and font set on OK.
bool ChooseFamilyAndSize(QWidget *parent, QFont &font);
}  // namespace Platform
