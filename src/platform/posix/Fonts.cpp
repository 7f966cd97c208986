// The designed fonts are Windows fonts; map them onto installed Japanese
// fonts so that fontconfig does not fall back to a proportional Latin font.
#include "Fonts.h"

#include <QFont>
#include <QHash>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace Platform {

// Qt tries the names of a substitution list in order when the requested family is missing, so each
// list runs from the closest match to the last resort.
void installFontSubstitutions()
{
    // The Mono face stands before plain Noto Sans CJK JP, whose Latin letters are proportional and
    // would break column alignment.
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("TakaoGothic"), QStringLiteral("VL Gothic")};
    // Proportional faces come first here; fixed-width IPAGothic is only the last resort.
    const QStringList pgothic = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                 QStringLiteral("Noto Sans CJK JP"), QStringLiteral("TakaoPGothic"),
                                 QStringLiteral("IPAGothic")};
    const QStringList mincho = {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                QStringLiteral("Noto Serif CJK JP")};
    // Substitutions are looked up by the requested name, so the Japanese and the English spelling
    // each need an entry.
    for (const char *name : {"ＭＳ ゴシック", "MS Gothic"})
        QFont::insertSubstitutions(QString::fromUtf8(name), gothic);
    for (const char *name : {"ＭＳ Ｐゴシック", "MS PGothic", "MS UI Gothic"})
        QFont::insertSubstitutions(QString::fromUtf8(name), pgothic);
    for (const char *name : {"ＭＳ 明朝", "MS Mincho"})
        QFont::insertSubstitutions(QString::fromUtf8(name), mincho);
}

// Looks the name up without regard to case; a family that has no Japanese name, or is not
// installed, comes back unchanged.
QString japaneseFamilyName(const QString &family)
{
    // Every name of each installed family, to the one fontconfig marks as
    // Japanese. Fonts are not installed while the dialog is used: read once.
    static const QHash<QString, QString> japanese = [] {
        QHash<QString, QString> names;
        // An empty pattern matches every font, and the object set limits the result to the two
        // properties read below.
        FcPattern *pattern = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
        FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            QStringList all;
            QString ja;
            FcChar8 *name = nullptr, *lang = nullptr;
            // Index k pairs a name with its language. With "MS Gothic" (en) at 0 and "ＭＳ ゴシック"
            // (ja) at 1, both become keys for the second.
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
                all << QString::fromUtf8(reinterpret_cast<const char *>(name));
                if (ja.isEmpty() && FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, k, &lang) == FcResultMatch
                    && qstrcmp(reinterpret_cast<const char *>(lang), "ja") == 0)
                    ja = all.last();
            }
            if (!ja.isEmpty())
                for (const QString &n : all) names.insert(n.toCaseFolded(), ja);
        }
        // The names were copied into QStrings above, since fontconfig's pointers die with the set.
        if (fonts) FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return names;
    }();
    return japanese.value(family.toCaseFolded(), family);
}

}  // namespace Platform
