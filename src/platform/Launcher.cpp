#include "Launcher.h"

#include "Backends.h"

namespace Platform {
namespace {
Launcher *TestLauncher = nullptr;
}  // namespace

Launcher &CurrentLauncher() { return TestLauncher ? *TestLauncher : Detail::SystemLauncher(); }

void SetLauncherForTests(Launcher *launcher) { TestLauncher = launcher; }

}  // namespace Platform
