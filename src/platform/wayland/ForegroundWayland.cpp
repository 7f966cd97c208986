// Wayland lets no client read or activate another's window. A minimised
// window gives the focus back to the one below it: where the user came from.
#include "ForegroundBackends.h"

#include <QWidget>

namespace Platform {
namespace {
class WaylandForeground : public Foreground {
public:
    WindowId ActiveWindow() override { return 0; }
    bool ActivateWindow(WindowId) override { return false; }
    bool IsOwnWindow(WindowId) override { return false; }
    WindowId NoteForeignWindow(WindowId) override { return 0; }
    void HandOff(WindowId, QWidget *own) override
    {
        if (own) own->showMinimized();
    }
};
}  // namespace

std::unique_ptr<Foreground> MakeWaylandForeground() { return std::make_unique<WaylandForeground>(); }

}  // namespace Platform
