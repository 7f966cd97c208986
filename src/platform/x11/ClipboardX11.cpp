// The clipboard on X11 with a clipboard history manager in mind (parcellite,
// diodon, xfce4-clipman, gpaste, copyq: the defaults of many desktops).
// - They answer a clipboard without owner with their last item: a withdrawn
//   password would come back. The program's selection is replaced by the
//   empty text instead, which they take as the newest item.
// - They read every new selection at once, from a window of their own
//   process, while another program has the focus. A secret is served only
//   to the X client whose window is active: the program the user pastes
//   into. Browsers ask from hidden windows, but on the same connection, so
//   the client is compared, not the window.
#include "ForegroundBackends.h"
#include "X11.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Platform {
namespace {

using X11::internAtom;

// Whether the requestor's X client is the one whose window has the focus.
bool asksForFocusedClient(xcb_connection_t *c, xcb_window_t requestor)
{
    const xcb_window_t root = X11::rootWindow(c);
    const xcb_atom_t active = X11::activeWindowAtom(c);
    xcb_window_t focused = root != XCB_WINDOW_NONE && active != XCB_ATOM_NONE
        ? xcb_window_t(X11::readActiveWindow(c, root, active)) : xcb_window_t(XCB_WINDOW_NONE);
    if (focused == XCB_WINDOW_NONE) {
        // No window manager says it: the server's input focus.
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        if (reply && reply->focus != root && reply->focus > 1 /* None, PointerRoot */) focused = reply->focus;
        std::free(reply);
    }
    // Nothing to compare with: refusing would make every paste fail.
    if (focused == XCB_WINDOW_NONE) return true;
    // Every resource id of a client carries the client's base in the bits
    // outside the server's resource mask, the same for all clients.
    const uint32_t clientBits = ~xcb_get_setup(c)->resource_id_mask;
    return (requestor & clientBits) == (focused & clientBits);
}

class SecretGuard : public QAbstractNativeEventFilter {
public:
    explicit SecretGuard(xcb_connection_t *c)
        : m_clipboard(internAtom(c, "CLIPBOARD")), m_targets(internAtom(c, "TARGETS")),
          m_timestamp(internAtom(c, "TIMESTAMP"))
    {
        qGuiApp->installNativeEventFilter(this);
    }
    ~SecretGuard() override
    {
        if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    }

    void setOn(bool on) { m_on = on; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_on || type != "xcb_generic_event_t") return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) return false;
        const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
        // What the clipboard offers is no secret; the text is.
        if (request->selection != m_clipboard || request->target == m_targets || request->target == m_timestamp)
            return false;
        xcb_connection_t *c = X11::connection();
        if (!c || asksForFocusedClient(c, request->requestor)) return false;
        // Refused as a conversion that failed: the asker gets no text.
        xcb_selection_notify_event_t refusal = {};
        refusal.response_type = XCB_SELECTION_NOTIFY;
        refusal.time = request->time;
        refusal.requestor = request->requestor;
        refusal.selection = request->selection;
        refusal.target = request->target;
        refusal.property = XCB_ATOM_NONE;
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&refusal));
        xcb_flush(c);
        return true;
    }

private:
    xcb_atom_t m_clipboard, m_targets, m_timestamp;
    bool m_on = false;
};

// One guard per application object: tests make several.
SecretGuard *currentGuard = nullptr;

SecretGuard *guard(bool make)
{
    if (!currentGuard && make) {
        xcb_connection_t *c = X11::connection();
        if (!c) return nullptr;
        currentGuard = new SecretGuard(c);
        QObject::connect(qGuiApp, &QObject::destroyed, [] { delete std::exchange(currentGuard, nullptr); });
    }
    return currentGuard;
}

// A manager reads the new owner's text (the empty one) and then holds it
// itself; an owner gone before that leaves the clipboard without owner, and
// the manager would put its last item back.
void answerForAMoment()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500 && clipboard->ownsClipboard())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

void replaceWithEmptyText(bool atExit)
{
    guardX11SecretOffer(false);
    auto *empty = new QMimeData;
    empty->setText(QString());
    QGuiApplication::clipboard()->setMimeData(empty, QClipboard::Clipboard);
    if (atExit) answerForAMoment();
}

}  // namespace

void guardX11SecretOffer(bool secret)
{
    if (SecretGuard *g = guard(secret)) g->setOn(secret);
}

bool eraseFromX11Clipboard(bool ownSelection, const QString &secret, bool atExit)
{
    if (!X11::connection()) return false;
    if (ownSelection) {
        replaceWithEmptyText(atExit);
        return true;
    }
    // Another owner: a manager that took the secret over, or another
    // program's own text, which stays.
    const QMimeData *now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!secret.isEmpty() && now && now->hasText() && now->text() == secret) replaceWithEmptyText(atExit);
    return true;
}

}  // namespace Platform
