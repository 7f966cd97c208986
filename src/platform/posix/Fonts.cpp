// The designed fonts are Windows fonts; map them onto installed Japanese
// fonts so that fontconfig does not fall back to a proportional Latin font.
#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace Platform {

void InstallFontSubstitutions()
{
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("TakaoGothic"), QStringLiteral("VL Gothic")};
    const QStringList pgothic = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                 QStringLiteral("Noto Sans CJK JP"), QStringLiteral("TakaoPGothic"),
                                 QStringLiteral("IPAGothic")};
    const QStringList mincho = {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                QStringLiteral("Noto Serif CJK JP")};
    for (const char *name : {"ＭＳ ゴシック", "MS Gothic"})
        QFont::insertSubstitutions(QString::fromUtf8(name), gothic);
    for (const char *name : {"ＭＳ Ｐゴシック", "MS PGothic", "MS UI Gothic"})
        QFont::insertSubstitutions(QString::fromUtf8(name), pgothic);
    for (const char *name : {"ＭＳ 明朝", "MS Mincho"})
        QFont::insertSubstitutions(QString::fromUtf8(name), mincho);
}

}  // namespace Platform
