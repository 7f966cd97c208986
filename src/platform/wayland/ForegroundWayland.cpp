// Wayland lets no client read or activate another's window, except where the
// compositor offers the foreign toplevel protocol (wlroots: sway and others).
// There the window the user came from is activated, as on X11; elsewhere the
// window minimises and gives the focus back to the one below it.
#include "ForegroundBackends.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "WaylandClient.h"

namespace Platform {
namespace {

using Wayland::Client;
using Wayland::Toplevel;

// The app_id Qt gives this program's windows; on XWayland the compositor
// takes the X11 window class instead.
bool IsOwnAppId(const QString &appId)
{
    QString desktop = QGuiApplication::desktopFileName();
    if (desktop.endsWith(QLatin1StringView(".desktop"))) desktop.chop(8);
    if (!desktop.isEmpty() && appId == desktop) return true;
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    return appId.compare(base, Qt::CaseInsensitive) == 0
        || appId.compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) == 0
        || appId.endsWith(QLatin1Char('.') + base);
}

bool IsOwn(const Toplevel &t)
{
    if (!IsOwnAppId(t.AppId)) return false;
    for (const QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == t.Title) return true;
    return false;
}

class WaylandForeground : public Foreground {
public:
    WaylandForeground()
    {
        Client *client = Client::Instance();
        if (client && client->HasToplevels()) Toplevels = client;
    }
    WindowId ActiveWindow() override
    {
        const Toplevel *t = Toplevels ? Toplevels->ActiveToplevel() : nullptr;
        return t ? t->Id : 0;
    }
    bool ActivateWindow(WindowId window) override
    {
        if (!Toplevels || !Toplevels->FindToplevel(window)) return false;
        Toplevels->Activate(window);
        return true;
    }
    bool IsOwnWindow(WindowId window) override
    {
        const Toplevel *t = Toplevels ? Toplevels->FindToplevel(window) : nullptr;
        return t && IsOwn(*t);
    }
    // The compositor tells of every activation, also those before this
    // program's window came: the last other window is known without a look
    // at the right moment.
    WindowId NoteForeignWindow(WindowId) override
    {
        const Toplevel *t = LastForeign();
        return t ? t->Id : 0;
    }
    void HandOff(WindowId, QWidget *own) override
    {
        if (const Toplevel *t = LastForeign()) {
            Toplevels->Activate(t->Id);
            return;
        }
        if (own) own->showMinimized();
    }
    bool WatchActiveWindow(QObject *context, std::function<void()> changed) override
    {
        if (!Toplevels || !context) return false;
        Toplevels->WatchActivation(context, std::move(changed));
        return true;
    }

private:
    const Toplevel *LastForeign() const
    {
        return Toplevels ? Toplevels->LastActivated([](const Toplevel &t) { return !IsOwn(t); }) : nullptr;
    }

    Client *Toplevels = nullptr;
};
}  // namespace

std::unique_ptr<Foreground> MakeWaylandForeground() { return std::make_unique<WaylandForeground>(); }

std::unique_ptr<Foreground> MakeWaylandToplevelForeground()
{
    Client *client = Client::Instance();
    if (!client || !client->HasToplevels()) return nullptr;
    return std::make_unique<WaylandForeground>();
}

}  // namespace Platform
