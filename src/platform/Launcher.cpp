#include "Launcher.h"

#include "Backends.h"

namespace Platform {
namespace {
Launcher *TestLauncher = nullptr;
}  // namespace

Launcher &currentLauncher() { return TestLauncher ? *TestLauncher : Detail::systemLauncher(); }

void setLauncherForTests(Launcher *launcher) { TestLauncher = launcher; }

}  // namespace Platform
