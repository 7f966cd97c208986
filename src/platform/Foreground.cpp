// Picks the foreground backend for the Qt platform in use, so one program
// serves X11, XWayland and Wayland sessions (and Windows in a Windows build).
#include "ForegroundBackends.h"
#include "SingleInstance.h"

#include <QGuiApplication>
#include <QWidget>

namespace Platform {
namespace {

// XWayland: an X11 client whose session is Wayland.
bool OnXWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1StringView("wayland");
}

struct Chosen {
    std::unique_ptr<Foreground> Backend;
    QString Name;
};

Chosen Choose()
{
    const QString platform = qGuiApp ? QGuiApplication::platformName() : QString();
    if (platform == QLatin1StringView("xcb")) {
        const bool xwayland = OnXWayland();
        // Compositors that ignore X11 activation requests (sway) may still
        // activate any window through their own protocol.
        if (xwayland)
            if (auto toplevels = MakeWaylandToplevelForeground())
                return {std::move(toplevels), QStringLiteral("xwayland")};
        if (auto x11 = MakeX11Foreground(xwayland))
            return {std::move(x11), xwayland ? QStringLiteral("xwayland") : QStringLiteral("x11")};
    }
    if (platform == QLatin1StringView("wayland"))
        return {MakeWaylandForeground(), QStringLiteral("wayland")};
    if (platform == QLatin1StringView("windows")) {
        if (auto windows = MakeWindowsForeground())
            return {std::move(windows), QStringLiteral("windows")};
    }
    return {MakeNullForeground(), QStringLiteral("null")};
}

// Chosen again when the application object is another one (tests make several).
Chosen &Current()
{
    static Chosen chosen;
    static const QGuiApplication *madeFor = nullptr;
    if (!chosen.Backend || madeFor != qGuiApp) {
        chosen = Choose();
        madeFor = qGuiApp;
    }
    return chosen;
}

}  // namespace

bool Foreground::WatchActiveWindow(QObject *, std::function<void()>) { return false; }

Foreground &CurrentForeground() { return *Current().Backend; }
QString ForegroundBackendName() { return Current().Name; }

WindowId ActiveWindow() { return CurrentForeground().ActiveWindow(); }
bool ActivateWindow(WindowId window) { return CurrentForeground().ActivateWindow(window); }
bool IsOwnWindow(WindowId window) { return CurrentForeground().IsOwnWindow(window); }
WindowId NoteForeignWindow(WindowId last) { return CurrentForeground().NoteForeignWindow(last); }
void HandOff(WindowId last, QWidget *own) { CurrentForeground().HandOff(last, own); }

void BringForward(QWidget *window, const QByteArray &activationToken)
{
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    // Qt's Wayland plugin (6.4) hands this variable to xdg_activation_v1 in
    // the next activation request, then unsets it.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1StringView("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window->activateWindow();
}

}  // namespace Platform
