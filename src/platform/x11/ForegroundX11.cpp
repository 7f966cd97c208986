// The foreground window on X11, through the window manager's EWMH
// _NET_ACTIVE_WINDOW: read from the root window, asked for by a client message.
#include "ForegroundBackends.h"
#include "X11.h"

#include <QWidget>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QVariant>
#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace Platform {
namespace X11 {

// Offscreen has the native interface but no connection: X11 only when real.
xcb_connection_t *connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Public API only (Qt's private native interface would tie the program to
// one exact Qt build): the root window of the screen DISPLAY names, as Qt
// opens it.
xcb_window_t rootWindow(xcb_connection_t *c)
{
    char *host = nullptr;
    int display = 0, screen = 0;
    // Every out pointer is written: none may be null.
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    else
        screen = 0;
    return screenRoot(c, screen);
}

xcb_atom_t activeWindowAtom(xcb_connection_t *c)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE)
        atom = internAtom(c, "_NET_ACTIVE_WINDOW");
    return atom;
}

WindowId readActiveWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
{
    return windowProperty(c, root, atom);
}

}  // namespace X11

namespace {

using namespace X11;

// The XInput 2 major opcode (Qt reads the mouse through it), 0 without it.
uint8_t xInputOpcode(xcb_connection_t *c)
{
    static const char name[] = "XInputExtension";
    xcb_query_extension_reply_t *reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
    const uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}


// The window manager announces every change of the active window on the
// root window: the value is asked of the X server only after a change, and
// whoever watches it is told then (no clock, no wake-up while idle).
// The same filter notes the time of the last key press or click, which the
// hand-off sends so the window manager sees a request the user made.
class ActiveWindowWatch : public QObject, public QAbstractNativeEventFilter {
public:
    ActiveWindowWatch(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
        : QObject(qGuiApp), m_root(root), m_atom(atom), m_xInput(xInputOpcode(c))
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
        switch (event->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
            if (notify->window == m_root && notify->atom == m_atom) {
                m_known = false;
                tellWatchers();
            }
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            // Same layout for all four: the time follows the detail byte.
            m_userTime = static_cast<const xcb_key_press_event_t *>(message)->time;
            break;
        case XCB_GE_GENERIC:
            noteXInputTime(static_cast<const xcb_ge_generic_event_t *>(message));
            break;
        }
        return false;
    }

    xcb_timestamp_t userTime() const { return m_userTime; }

    WindowId value(xcb_connection_t *c)
    {
        if (!m_known) {
            m_value = readActiveWindow(c, m_root, m_atom);
            m_known = true;
        }
        return m_value;
    }

    bool watches(xcb_window_t root, xcb_atom_t atom) const { return root == m_root && atom == m_atom; }

    void addWatcher(QObject *context, std::function<void()> changed)
    {
        m_watchers.push_back({context, std::move(changed)});
    }

private:
    // XInput 2 device events: event type at byte 8, device at 10, time at 12.
    void noteXInputTime(const xcb_ge_generic_event_t *event)
    {
        enum { KeyPress = 2, KeyRelease = 3, ButtonPress = 4, ButtonRelease = 5, TouchBegin = 18, TouchEnd = 20 };
        if (m_xInput == 0 || event->extension != m_xInput)
            return;
        switch (event->event_type) {
        case KeyPress: case KeyRelease: case ButtonPress: case ButtonRelease: case TouchBegin: case TouchEnd: {
            xcb_timestamp_t time;
            std::memcpy(&time, reinterpret_cast<const char *>(event) + 12, sizeof time);
            m_userTime = time;
            break;
        }
        default:
            break;
        }
    }

    // Queued: the watchers ask the X server, which must not happen inside
    // Qt's event dispatch.
    void tellWatchers()
    {
        std::erase_if(m_watchers, [](const Watcher &w) { return !w.context; });
        for (const Watcher &w : m_watchers)
            QMetaObject::invokeMethod(w.context.data(), w.Changed, Qt::QueuedConnection);
    }

    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> Changed;
    };
    std::vector<Watcher> m_watchers;
    xcb_window_t m_root;
    xcb_atom_t m_atom;
    uint8_t m_xInput;
    bool m_known = false;
    WindowId m_value = 0;
    xcb_timestamp_t m_userTime = XCB_CURRENT_TIME;
};

// One watch per application object: it goes with it.
ActiveWindowWatch *watch(xcb_connection_t *c, xcb_window_t root, xcb_atom_t atom)
{
    static QPointer<ActiveWindowWatch> watch;
    if (!watch || !watch->watches(root, atom))
        watch = new ActiveWindowWatch(c, root, atom);
    return watch;
}

WindowId x11ActiveWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return 0;
    const xcb_atom_t atom = activeWindowAtom(c);
    const xcb_window_t root = rootWindow(c);
    if (atom == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return 0;
    return watch(c, root, atom)->value(c);
}

bool x11ActivateWindow(WindowId window)
{
    xcb_connection_t *c = connection();
    if (!c || window == 0)
        return false;
    const xcb_atom_t atom = activeWindowAtom(c);
    const xcb_window_t root = rootWindow(c);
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
    event.data.data32[1] = watch(c, root, atom)->userTime();
    event.data.data32[2] = xcb_window_t(readActiveWindow(c, root, atom));
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    return true;
}

bool x11IsOwnWindow(WindowId window)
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


// On XWayland the root names X11 windows only: none while the user works in
// a Wayland window. The X11 window seen before is then stale.
class X11Foreground : public Foreground {
public:
    explicit X11Foreground(bool xwayland) : m_xWayland(xwayland) {}
    WindowId activeWindow() override { return x11ActiveWindow(); }
    bool activateWindow(WindowId window) override { return x11ActivateWindow(window); }
    bool isOwnWindow(WindowId window) override { return x11IsOwnWindow(window); }
    WindowId noteForeignWindow(WindowId last) override
    {
        const WindowId w = x11ActiveWindow();
        if (w && !x11IsOwnWindow(w)) return w;
        return w == 0 && m_xWayland ? 0 : last;
    }
    void handOff(WindowId last, QWidget *own) override
    {
        if (last && !x11IsOwnWindow(last))
            x11ActivateWindow(last);
        else if (m_xWayland && own)
            own->showMinimized();
    }
    bool watchActiveWindow(QObject *context, std::function<void()> changed) override
    {
        xcb_connection_t *c = connection();
        if (!c || !context || rootWindow(c) == XCB_WINDOW_NONE)
            return false;
        // The round trips to the X server once the event loop runs, not
        // while the first window is being made.
        QTimer::singleShot(0, context, [changed = std::move(changed), context] {
            xcb_connection_t *now = connection();
            const xcb_atom_t atom = now ? activeWindowAtom(now) : xcb_atom_t(XCB_ATOM_NONE);
            if (atom == XCB_ATOM_NONE)
                return;
            watch(now, rootWindow(now), atom)->addWatcher(context, changed);
            xcb_flush(now);
        });
        return true;
    }

private:
    bool m_xWayland;
};

}  // namespace

namespace {

// A launcher's startup id ends in "_TIME" and the time of the user's click.
xcb_timestamp_t startupTime(const QByteArray &startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0) return XCB_CURRENT_TIME;
    bool ok = false;
    const uint time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? xcb_timestamp_t(time) : xcb_timestamp_t(XCB_CURRENT_TIME);
}

// The startup notification's end ("remove"), so the launcher stops showing
// that a program is starting: a text in pieces of 20 bytes to the root.
void completeStartup(xcb_connection_t *c, xcb_window_t root, xcb_window_t from, const QByteArray &startupId)
{
    QByteArray value = startupId;
    if (value.contains('"') || value.contains('\\')) {
        value.replace('\\', "\\\\").replace('"', "\\\"");
        value = '"' + value + '"';
    }
    const QByteArray text = "remove: ID=" + value + '\0';
    const xcb_atom_t begin = internAtom(c, "_NET_STARTUP_INFO_BEGIN"), more = internAtom(c, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset, size_t(qMin<qsizetype>(20, text.size() - offset)));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
}

}  // namespace

void x11ComeForward(QWidget *window, const QByteArray &startupId)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->windowHandle()) return;
    const xcb_window_t root = rootWindow(c);
    const xcb_atom_t atom = activeWindowAtom(c);
    if (root == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE) return;
    const auto own = xcb_window_t(window->winId());
    // Asked for in the user's name, at the time of the launcher's click
    // where it says it: window managers guard against focus stealing from
    // programs, not from the user's own start of one.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = own;
    event.type = atom;
    event.data.data32[0] = 2;
    event.data.data32[1] = startupTime(startupId);
    event.data.data32[2] = xcb_window_t(readActiveWindow(c, root, atom));
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    if (!startupId.isEmpty()) completeStartup(c, root, own, startupId);
    xcb_flush(c);
}

QMargins x11FrameBeforeMap(QWidget *window, bool wait)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->windowHandle()) return {};
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE) return {};
    const auto own = xcb_window_t(window->winId());
    static const char asked[] = "vorpassFrameAsked";
    if (!window->property(asked).toBool()) {
        window->setProperty(asked, true);
        const xcb_window_t root = rootWindow(c);
        const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
        const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
        if (root == XCB_WINDOW_NONE || supported == XCB_ATOM_NONE || request == XCB_ATOM_NONE) return {};
        // Only a window manager that says it answers the request is asked.
        bool answers = false;
        if (xcb_get_property_reply_t *r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr)) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
            const int n = r->format == 32 ? xcb_get_property_value_length(r) / 4 : 0;
            answers = std::find(atoms, atoms + n, request) != atoms + n;
            std::free(r);
        }
        window->setProperty("vorpassFrameAnswered", answers);
        if (!answers) return {};
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = own;
        event.type = request;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(c);
    }
    if (!wait || !window->property("vorpassFrameAnswered").toBool()) return {};
    // The answer is a property on the window; a window manager answers in
    // a few milliseconds (asked early, it has mostly done so), a busy one is
    // not waited for long.
    QElapsedTimer clock;
    clock.start();
    do {
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, own, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            // left, right, top, bottom
            const QMargins frame{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
            std::free(r);
            return frame;
        }
        std::free(r);
        QThread::usleep(500);
    } while (clock.elapsed() < 100);
    return {};
}

std::unique_ptr<Foreground> makeX11Foreground(bool xwayland)
{
    if (!connection()) return nullptr;
    return std::make_unique<X11Foreground>(xwayland);
}

}  // namespace Platform
