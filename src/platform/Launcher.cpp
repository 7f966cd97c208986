#include "Launcher.h"

#include "Backends.h"

namespace Platform {
namespace {
Launcher *testLauncher = nullptr;
}  // namespace

Launcher &currentLauncher() { return testLauncher ? *testLauncher : Detail::systemLauncher(); }

void setLauncherForTests(Launcher *launcher) { testLauncher = launcher; }

}  // namespace Platform
