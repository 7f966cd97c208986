/*
 * Picks the launcher afresh at each call, a test's before the system's, and tells addresses by
 * their scheme.
 */
#include "Launcher.h"

#include "Backends.h"

#include <QRegularExpression>

namespace Platform {
namespace {
// Not owned: whoever sets it keeps it alive until it is replaced.
Launcher *testLauncher = nullptr;
}  // namespace

bool Detail::isAddress(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(text).hasMatch();
}

Launcher &currentLauncher() { return testLauncher ? *testLauncher : Detail::systemLauncher(); }

void setLauncherForTests(Launcher *launcher) { testLauncher = launcher; }

}  // namespace Platform
