/*
 * Tells addresses from paths, builds a shipped page's file address and picks the launcher in use.
 */
#include "Launcher.h"

#include "Backends.h"

#include <QRegularExpression>
#include <QUrl>

namespace Platform {
namespace {
// Not owned: the object must outlive its use here.
Launcher *testLauncher = nullptr;
}  // namespace

bool Detail::isAddress(const QString &text)
{
    // At least two characters must precede the colon, so "mailto:" matches but a drive such as
    // "C:" does not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(text).hasMatch();
}

QString Launcher::pageText(const QString &path, const QString &part) const
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!part.isEmpty()) url.setFragment(part);
    return QString::fromLatin1(url.toEncoded());
}

Launcher &currentLauncher() { return testLauncher ? *testLauncher : Detail::systemLauncher(); }

void setLauncherForTests(Launcher *launcher) { testLauncher = launcher; }

}  // namespace Platform
