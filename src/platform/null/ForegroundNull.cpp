// Where no foreground window can be asked for (offscreen): nothing is
// recorded, nothing is activated, nothing is minimised.
#include "ForegroundBackends.h"

namespace Platform {
namespace {
class NullForeground : public Foreground {
public:
    WindowId activeWindow() override { return 0; }
    bool activateWindow(WindowId) override { return false; }
    bool isOwnWindow(WindowId) override { return false; }
    WindowId noteForeignWindow(WindowId last) override { return last; }
    void handOff(WindowId, QWidget *) override {}
};
}  // namespace

std::unique_ptr<Foreground> makeNullForeground() { return std::make_unique<NullForeground>(); }

}  // namespace Platform
