// Where no foreground window can be asked for (offscreen): nothing is
// recorded, nothing is activated, nothing is minimised.
#include "ForegroundBackends.h"

namespace Platform {
namespace {
class NullForeground : public Foreground {
public:
    WindowId ActiveWindow() override { return 0; }
    bool ActivateWindow(WindowId) override { return false; }
    bool IsOwnWindow(WindowId) override { return false; }
    WindowId NoteForeignWindow(WindowId last) override { return last; }
    void HandOff(WindowId, QWidget *) override {}
};
}  // namespace

std::unique_ptr<Foreground> MakeNullForeground() { return std::make_unique<NullForeground>(); }

}  // namespace Platform
