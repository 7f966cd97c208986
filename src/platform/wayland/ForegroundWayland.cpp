// Wayland lets no client read or activate another's window, except where the
// compositor offers the foreign toplevel protocol (wlroots: sway and others).
// There the window the user came from is activated, as on X11; elsewhere the
// window minimises and gives the focus back to the one below it.
#include "WaylandPart.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "WaylandClient.h"

namespace Platform::Wayland {
namespace {

// The app_id Qt gives this program's windows; on XWayland the compositor
// takes the X11 window class instead.
bool isOwnAppId(const QString &appId)
{
    QString desktop = QGuiApplication::desktopFileName();
    if (desktop.endsWith(QLatin1StringView(".desktop"))) desktop.chop(8);
    if (!desktop.isEmpty() && appId == desktop) return true;
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    return appId.compare(base, Qt::CaseInsensitive) == 0
        || appId.compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) == 0
        || appId.endsWith(QLatin1Char('.') + base);
}

bool isOwn(const Toplevel &t)
{
    if (!isOwnAppId(t.appId)) return false;
    for (const QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->title() == t.title) return true;
    return false;
}

class WaylandForeground : public Foreground {
public:
    WaylandForeground()
    {
        Client *client = Client::instance();
        if (client && client->hasToplevels()) m_toplevels = client;
    }
    WindowId activeWindow() override
    {
        const Toplevel *t = m_toplevels ? m_toplevels->activeToplevel() : nullptr;
        return t ? t->id : 0;
    }
    bool activateWindow(WindowId window) override
    {
        if (!m_toplevels || !m_toplevels->findToplevel(window)) return false;
        m_toplevels->activate(window);
        return true;
    }
    bool isOwnWindow(WindowId window) override
    {
        const Toplevel *t = m_toplevels ? m_toplevels->findToplevel(window) : nullptr;
        return t && isOwn(*t);
    }
    // The compositor tells of every activation, also those before this
    // program's window came: the last other window is known without a look
    // at the right moment.
    WindowId noteForeignWindow(WindowId) override
    {
        const Toplevel *t = lastForeign();
        return t ? t->id : 0;
    }
    void handOff(WindowId, QWidget *own) override
    {
        if (const Toplevel *t = lastForeign()) {
            m_toplevels->activate(t->id);
            return;
        }
        if (own) own->showMinimized();
    }
    bool watchActiveWindow(QObject *context, std::function<void()> changed) override
    {
        if (!m_toplevels || !context) return false;
        m_toplevels->watchActivation(context, std::move(changed));
        return true;
    }

private:
    const Toplevel *lastForeign() const
    {
        return m_toplevels ? m_toplevels->lastActivated([](const Toplevel &t) { return !isOwn(t); }) : nullptr;
    }

    Client *m_toplevels = nullptr;
};
}  // namespace

std::unique_ptr<Foreground> makeForeground() { return std::make_unique<WaylandForeground>(); }

std::unique_ptr<Foreground> makeToplevelForeground()
{
    Client *client = Client::instance();
    if (!client || !client->hasToplevels()) return nullptr;
    return std::make_unique<WaylandForeground>();
}

}  // namespace Platform::Wayland
