// The foreground window of Windows: read it while another program is in
// front, give it the focus back after a copy (allowed: this program is then
// the foreground one).
#include "ForegroundBackends.h"

#include <windows.h>

namespace Platform {
namespace {

HWND handle(WindowId window) { return reinterpret_cast<HWND>(static_cast<quintptr>(window)); }
WindowId id(HWND window) { return WindowId(reinterpret_cast<quintptr>(window)); }

bool own(HWND window)
{
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

class WindowsForeground : public Foreground {
public:
    WindowId activeWindow() override { return id(GetForegroundWindow()); }
    bool activateWindow(WindowId window) override
    {
        const HWND w = handle(window);
        return w && IsWindow(w) && SetForegroundWindow(w);
    }
    bool isOwnWindow(WindowId window) override { return own(handle(window)); }
    WindowId noteForeignWindow(WindowId last) override
    {
        const HWND w = GetForegroundWindow();
        return w && !own(w) ? id(w) : last;
    }
    // A window that has closed since is not activated (nor anything else).
    void handOff(WindowId last, QWidget *) override
    {
        if (last && !own(handle(last)))
            activateWindow(last);
    }
};

}  // namespace

std::unique_ptr<Foreground> makeWindowsForeground() { return std::make_unique<WindowsForeground>(); }

}  // namespace Platform
