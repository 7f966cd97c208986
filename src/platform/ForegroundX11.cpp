// The foreground window on X11, through the window manager's EWMH
// _NET_ACTIVE_WINDOW: read from the root window, asked for by a client message.
#include "Platform.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {
namespace {

// Offscreen has the native interface but no connection: X11 only when real.
xcb_connection_t *Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void *ScreenResource(const char *name)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    return native && screen ? native->nativeResourceForScreen(name, screen) : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t *c)
{
    if (const auto root = xcb_window_t(reinterpret_cast<quintptr>(ScreenResource("rootwindow"))))
        return root;
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The time of the last user event (the key press or click that asked for the
// hand-off), so the window manager sees a request the user made.
xcb_timestamp_t UserTime()
{
    if (const auto t = xcb_timestamp_t(reinterpret_cast<quintptr>(ScreenResource("appusertime"))))
        return t;
    if (const auto t = xcb_timestamp_t(reinterpret_cast<quintptr>(ScreenResource("apptime"))))
        return t;
    return XCB_CURRENT_TIME;
}

xcb_atom_t ActiveWindowAtom(xcb_connection_t *c)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        static const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (reply) {
            atom = reply->atom;
            std::free(reply);
        }
    }
    return atom;
}

WindowId ReadActiveWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return 0;
    WindowId window = 0;
    if (reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

// The window manager announces every change of the active window on the
// root window, so the 200 ms poll asks the X server only after a change: an
// idle poll then costs no round trip (and no wake-up of Qt's X reader thread).
class ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter {
public:
    ActiveWindowWatch(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
        : QObject(qGuiApp), FRoot(root), FAtom(atom)
    {
        // Qt selects property changes on the root window already; make sure.
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        qGuiApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
            if (notify->window == FRoot && notify->atom == FAtom)
                FKnown = false;
        }
        return false;
    }

    WindowId Value(xcb_connection_t *c)
    {
        if (!FKnown) {
            FValue = ReadActiveWindow(c, FRoot, FAtom);
            FKnown = true;
        }
        return FValue;
    }

    bool Watches(xcb_window_t root, xcb_atom_t atom) const { return root == FRoot && atom == FAtom; }

private:
    xcb_window_t FRoot;
    xcb_atom_t FAtom;
    bool FKnown = false;
    WindowId FValue = 0;
};

}  // namespace

WindowId ActiveWindow()
{
    xcb_connection_t *c = Connection();
    if (!c)
        return 0;
    const xcb_atom_t atom = ActiveWindowAtom(c);
    const xcb_window_t root = RootWindow(c);
    if (atom == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return 0;
    // One watch per application object: it goes with it.
    static QPointer<ActiveWindowWatch> watch;
    if (!watch || !watch->Watches(root, atom))
        watch = new ActiveWindowWatch(c, root, atom);
    return watch->Value(c);
}

bool ActivateWindow(WindowId window)
{
    xcb_connection_t *c = Connection();
    if (!c || window == 0)
        return false;
    const xcb_atom_t atom = ActiveWindowAtom(c);
    const xcb_window_t root = RootWindow(c);
    if (atom == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return false;

    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom;
    // Source 2 (a pager-like tool acting for the user): window managers
    // honour it without their focus-stealing guard.
    event.data.data32[0] = 2;
    event.data.data32[1] = UserTime();
    event.data.data32[2] = xcb_window_t(ReadActiveWindow(c, root, atom));
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    return true;
}

bool IsOwnWindow(WindowId window)
{
    if (window == 0 || !qGuiApp)
        return false;
    // Only windows that exist natively: winId() would create the others.
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->handle() && WindowId(w->winId()) == window)
            return true;
    }
    return false;
}

}  // namespace Platform
