// The foreground window of Windows: read it while another program is in
// front, give it the focus back after a copy (allowed: this program is then
// the foreground one).
#include "ForegroundBackends.h"

#include <windows.h>

namespace Platform {
namespace {

HWND Handle(WindowId window) { return reinterpret_cast<HWND>(static_cast<quintptr>(window)); }
WindowId Id(HWND window) { return WindowId(reinterpret_cast<quintptr>(window)); }

bool Own(HWND window)
{
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

class WindowsForeground : public Foreground {
public:
    WindowId ActiveWindow() override { return Id(GetForegroundWindow()); }
    bool ActivateWindow(WindowId window) override
    {
        const HWND w = Handle(window);
        return w && IsWindow(w) && SetForegroundWindow(w);
    }
    bool IsOwnWindow(WindowId window) override { return Own(Handle(window)); }
    WindowId NoteForeignWindow(WindowId last) override
    {
        const HWND w = GetForegroundWindow();
        return w && !Own(w) ? Id(w) : last;
    }
    // A window that has closed since is not activated (nor anything else).
    void HandOff(WindowId last, QWidget *) override
    {
        if (last && !Own(Handle(last)))
            ActivateWindow(last);
    }
};

}  // namespace

std::unique_ptr<Foreground> MakeWindowsForeground() { return std::make_unique<WindowsForeground>(); }

}  // namespace Platform
