// Picks the foreground backend for the Qt platform in use, so one program
// serves X11, XWayland and Wayland sessions (and Windows in a Windows build).
#include "ForegroundBackends.h"

#include <QGuiApplication>
#include <QWidget>

namespace Platform {
namespace {

// XWayland: an X11 client whose session is Wayland.
bool onXWayland()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1StringView("wayland");
}

struct Chosen {
    std::unique_ptr<Foreground> backend;
    QString name;
};

Chosen choose()
{
    const QString platform = qGuiApp ? QGuiApplication::platformName() : QString();
    if (platform == QLatin1StringView("xcb")) {
        const bool xwayland = onXWayland();
        // Compositors that ignore X11 activation requests (sway) may still
        // activate any window through their own protocol.
        if (xwayland)
            if (auto toplevels = makeWaylandToplevelForeground())
                return {std::move(toplevels), QStringLiteral("xwayland")};
        if (auto x11 = makeX11Foreground(xwayland))
            return {std::move(x11), xwayland ? QStringLiteral("xwayland") : QStringLiteral("x11")};
    }
    if (platform == QLatin1StringView("wayland"))
        return {makeWaylandForeground(), QStringLiteral("wayland")};
    if (platform == QLatin1StringView("windows")) {
        if (auto windows = makeWindowsForeground())
            return {std::move(windows), QStringLiteral("windows")};
    }
    return {makeNullForeground(), QStringLiteral("null")};
}

// Chosen again when the application object is another one (tests make several).
Chosen &current()
{
    static Chosen chosen;
    static const QGuiApplication *madeFor = nullptr;
    if (!chosen.backend || madeFor != qGuiApp) {
        chosen = choose();
        madeFor = qGuiApp;
    }
    return chosen;
}

}  // namespace

Foreground &currentForeground() { return *current().backend; }
QString foregroundBackendName() { return current().name; }

WindowId activeWindow() { return currentForeground().activeWindow(); }
bool activateWindow(WindowId window) { return currentForeground().activateWindow(window); }
bool isOwnWindow(WindowId window) { return currentForeground().isOwnWindow(window); }
WindowId noteForeignWindow(WindowId last) { return currentForeground().noteForeignWindow(last); }
void handOff(WindowId last, QWidget *own) { currentForeground().handOff(last, own); }

void askFrameBeforeMap(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1StringView("xcb")) x11FrameBeforeMap(window, false);
}

QMargins frameBeforeMap(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1StringView("xcb")) return x11FrameBeforeMap(window, true);
    return {};
}

bool compositorPlacesWindows() { return QGuiApplication::platformName() == QLatin1StringView("wayland"); }

void bringForward(QWidget *window, const QByteArray &activationToken)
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
    // Qt asks as a program does, which window managers may refuse while a
    // launcher or terminal has the focus.
    if (QGuiApplication::platformName() == QLatin1StringView("xcb")) x11ComeForward(window, activationToken);
}

}  // namespace Platform
