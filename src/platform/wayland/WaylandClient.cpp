/*
 * Holds one connection to the Wayland compositor and keeps a local picture of the clipboard
 * selection and the open toplevels. Protocol events reach the static listener tables, which hand
 * them to the client's on... methods; these keep the offers and toplevels that the queries read.
 * Events are handled only while dispatch() or roundtrip() runs: the first when the notifier sees
 * the socket readable, the second at connection and wherever an up-to-date answer is needed.
 * Requests are merely buffered until a flush or a roundtrip, so methods that send one end with
 * either, or flush before they wait for the answer.
 */
#include "WaylandClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace Platform::Wayland {
namespace {

// Each add_listener call here passes the client itself as data, which makes this cast valid.
Client *self(void *data) { return static_cast<Client *>(data); }

// The entries of this and the following tables are matched by position to the protocol's events,
// so their order must not change; events of no interest still need an empty entry.
const wl_registry_listener RegistryListener = {
    [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
        self(data)->onGlobal(registry, name, interface, version);
    },
    [](void *data, wl_registry *, uint32_t name) { self(data)->onGlobalRemove(name); },
};

const zwlr_data_control_offer_v1_listener OfferListener = {
    [](void *data, zwlr_data_control_offer_v1 *offer, const char *mimeType) {
        self(data)->onOfferMime(offer, mimeType);
    },
};

const zwlr_data_control_device_v1_listener DeviceListener = {
    [](void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        self(data)->onDataOffer(offer);
    },
    [](void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        self(data)->onSelection(offer);
    },
    [](void *data, zwlr_data_control_device_v1 *) { self(data)->onDataDeviceFinished(); },
    // The primary selection: not ours to look after here, but its offer is
    // made all the same and has to go.
    [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        if (offer) zwlr_data_control_offer_v1_destroy(offer);
    },
};

QString text(const char *s) { return QString::fromUtf8(s ? s : ""); }

const zwlr_foreign_toplevel_handle_v1_listener ToplevelListener = {
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h, const char *title) {
        if (Toplevel *t = self(data)->toplevelOf(h)) t->pendingTitle = text(title);
    },
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h, const char *appId) {
        if (Toplevel *t = self(data)->toplevelOf(h)) t->pendingAppId = text(appId);
    },
    [](void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {},
    [](void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {},
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h, wl_array *states) {
        Toplevel *t = self(data)->toplevelOf(h);
        if (!t) return;
        // Each state event carries the full list of states, so losing activation shows only as its
        // absence; without this reset a toplevel would stay activated for good. The array size is
        // in bytes: 8 bytes are two states.
        t->pendingActivated = false;
        const auto *state = static_cast<const uint32_t *>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t->pendingActivated = true;
    },
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h) {
        if (Toplevel *t = self(data)->toplevelOf(h)) self(data)->onToplevelDone(*t);
    },
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h) { self(data)->onToplevelClosed(h); },
    [](void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {},
};

const zwlr_foreign_toplevel_manager_v1_listener ToplevelManagerListener = {
    [](void *data, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *h) {
        self(data)->onToplevel(h);
    },
    [](void *data, zwlr_foreign_toplevel_manager_v1 *) { self(data)->onManagerFinished(); },
};

std::unique_ptr<Client> &current()
{
    static std::unique_ptr<Client> client;
    return client;
}

}  // namespace

Client *Client::instance()
{
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed connection is not tried again and later calls return
        // nullptr. The failed client is destroyed on leaving the block, so the destructor has to
        // cope with a half-made connection.
        tried = true;
        std::unique_ptr<Client> client(new Client);
        if (client->connect()) current() = std::move(client);
    }
    return current().get();
}

Client::~Client()
{
    // The notifier goes first, so that it does not watch a descriptor that the disconnect below
    // closes. The QPointer is null if the application object has already deleted it.
    delete m_notifier;
    if (!m_display) return;
    // Drops the selected offer and its entry in m_offers, so the loop below destroys only the
    // offers that remain and none twice.
    onDataDeviceFinished();
    for (const Offer &o : m_offers) zwlr_data_control_offer_v1_destroy(o.object);
    if (m_dataControl) zwlr_data_control_manager_v1_destroy(m_dataControl);
    if (m_toplevelManager) onManagerFinished();
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

bool Client::connect()
{
    m_display = wl_display_connect(nullptr);
    if (!m_display) return false;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &RegistryListener, this);
    // The globals, then what binding them sent (the selection, the toplevels).
    if (!roundtrip() || !roundtrip()) return false;
    // Without an application object there is no event loop to watch the socket; events are then
    // handled only inside roundtrip().
    if (QCoreApplication::instance()) {
        m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { dispatch(); });
    }
    return true;
}

void Client::dispatch()
{
    if (wl_display_dispatch(m_display) < 0) {
        // The compositor is gone: nothing more will come.
        if (m_notifier) m_notifier->setEnabled(false);
        return;
    }
    // Handlers may have sent requests during the dispatch, such as binding a global or destroying
    // an offer; they would otherwise sit in the buffer.
    wl_display_flush(m_display);
}

bool Client::roundtrip()
{
    if (wl_display_roundtrip(m_display) < 0) {
        if (m_notifier) m_notifier->setEnabled(false);
        return false;
    }
    return true;
}

void Client::onGlobal(wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    const QByteArray kind(interface);
    if (kind == wl_seat_interface.name && !m_seat) {
        m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        m_seatName = name;
    } else if (kind == zwlr_data_control_manager_v1_interface.name && !m_dataControl) {
        m_dataControl = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (kind == zwlr_foreign_toplevel_manager_v1_interface.name && !m_toplevelManager) {
        // Binds at most version 2, and no more than the compositor announced, which would be a
        // protocol error: announced 1 gives 1, announced 3 gives 2.
        m_toplevelManager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, qMin<uint32_t>(version, 2)));
        zwlr_foreign_toplevel_manager_v1_add_listener(m_toplevelManager, &ToplevelManagerListener, this);
    }
    // Globals come in any order, so this test follows every one: the device is made when the
    // second of seat and manager turns up.
    if (m_seat && m_dataControl && !m_dataDevice) {
        m_dataDevice = zwlr_data_control_manager_v1_get_data_device(m_dataControl, m_seat);
        zwlr_data_control_device_v1_add_listener(m_dataDevice, &DeviceListener, this);
    }
}

void Client::onGlobalRemove(uint32_t name)
{
    if (name == m_seatName && m_dataDevice) onDataDeviceFinished();
}

void Client::onDataOffer(zwlr_data_control_offer_v1 *offer)
{
    // The offer's mime types follow as events right after it, so the listener must be attached
    // before this handler returns.
    zwlr_data_control_offer_v1_add_listener(offer, &OfferListener, this);
    m_offers.push_back({offer, {}});
}

void Client::onOfferMime(zwlr_data_control_offer_v1 *offer, const char *mimeType)
{
    for (Offer &o : m_offers)
        if (o.object == offer) o.mimeTypes.append(text(mimeType));
}

void Client::dropOffer(zwlr_data_control_offer_v1 *offer)
{
    if (!offer) return;
    std::erase_if(m_offers, [offer](const Offer &o) { return o.object == offer; });
    zwlr_data_control_offer_v1_destroy(offer);
}

void Client::onSelection(zwlr_data_control_offer_v1 *offer)
{
    // A repeated event for the same offer must not destroy it, since m_selection would then
    // dangle. A null offer means there is no selection: the old one is dropped and m_selection
    // becomes null.
    if (m_selection != offer) dropOffer(m_selection);
    m_selection = offer;
}

void Client::onDataDeviceFinished()
{
    dropOffer(m_selection);
    m_selection = nullptr;
    if (m_dataDevice) zwlr_data_control_device_v1_destroy(m_dataDevice);
    m_dataDevice = nullptr;
}

// The order matters: the roundtrip brings in selection events still under way, and only then is
// m_selection looked at.
bool Client::hasSelection() { return m_dataDevice && roundtrip() && m_selection; }

bool Client::selectionOffers(const char *mimeType)
{
    if (!hasSelection()) return false;
    for (const Offer &o : m_offers)
        if (o.object == m_selection) return o.mimeTypes.contains(QLatin1StringView(mimeType));
    return false;
}

QByteArray Client::readSelection(const char *mimeType, int timeoutMs, qsizetype maxBytes)
{
    if (!selectionOffers(mimeType)) return {};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    zwlr_data_control_offer_v1_receive(m_selection, mimeType, fds[1]);
    // The request holds its own duplicate of the write end. Ours must be closed, or the read below
    // would not see the end of the data once the owner closes its copy.
    close(fds[1]);
    wl_display_flush(m_display);
    // The owner writes straight into the pipe; an owner that never answers
    // (or never closes) is given up on.
    QByteArray data;
    QDeadlineTimer deadline(timeoutMs);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The deadline covers the whole transfer, not each chunk: with 500 ms given and 450 ms
        // spent, this poll waits at most 50 ms.
        const int ready = poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) continue;
        // Zero is the time limit, negative an error; either way what has arrived so far is
        // returned, so the result can be incomplete.
        if (ready <= 0) break;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, n);
        // The limit is tested after appending, so the result can exceed it by up to one buffer.
        // With maxBytes 10000 and full reads, it stops at 12288; a size above maxBytes tells the
        // caller the text was cut off.
        if (data.size() > maxBytes) break;
    }
    close(fds[0]);
    return data;
}

void Client::clearSelection()
{
    if (!m_dataDevice) return;
    zwlr_data_control_device_v1_set_selection(m_dataDevice, nullptr);
    roundtrip();
}

Toplevel *Client::toplevelOf(zwlr_foreign_toplevel_handle_v1 *handle)
{
    for (auto &t : m_toplevels)
        if (t->handle == handle) return t.get();
    return nullptr;
}

const Toplevel *Client::findToplevel(uint64_t id) const
{
    for (const auto &t : m_toplevels)
        if (t->id == id) return t.get();
    return nullptr;
}

const Toplevel *Client::activeToplevel() const
{
    for (const auto &t : m_toplevels)
        if (t->activated) return t.get();
    return nullptr;
}

const Toplevel *Client::lastActivated(const std::function<bool(const Toplevel &)> &pass) const
{
    const Toplevel *last = nullptr;
    // pass is asked only about toplevels newer than the best so far. With activatedAt 0, 3, 5, 4
    // the first is skipped and 3 and 5 are asked; 4 is asked only if 5 was refused, and then wins
    // if it passes.
    for (const auto &t : m_toplevels)
        if (t->activatedAt && (!last || t->activatedAt > last->activatedAt) && pass(*t)) last = t.get();
    return last;
}

void Client::onToplevel(zwlr_foreign_toplevel_handle_v1 *handle)
{
    auto t = std::make_unique<Toplevel>();
    t->handle = handle;
    // Ids count up and are not reused, so a caller may keep one after the toplevel closes;
    // findToplevel() then returns nullptr. Pointers to a Toplevel last only until it closes.
    t->id = m_nextToplevelId++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &ToplevelListener, this);
    m_toplevels.push_back(std::move(t));
}

void Client::onToplevelDone(Toplevel &t)
{
    // Compared before the pending values are copied over, as the difference is gone afterwards. A
    // new title alone wakes no watcher.
    const bool changed = t.activated != t.pendingActivated;
    t.title = t.pendingTitle;
    t.appId = t.pendingAppId;
    t.activated = t.pendingActivated;
    if (!changed) return;
    if (t.activated) t.activatedAt = ++m_activations;
    // A watcher whose context is gone erases itself from m_watchers while it runs. The copy keeps
    // this loop valid and the running function alive until it returns.
    const auto current = m_watchers;
    for (const auto &w : current) w->Changed();
}

void Client::onToplevelClosed(zwlr_foreign_toplevel_handle_v1 *handle)
{
    // Closing calls no watcher, even if this toplevel was the activated one.
    std::erase_if(m_toplevels, [handle](const auto &t) { return t->handle == handle; });
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

// Also run by the destructor. m_toplevelManager must not be null here; afterwards hasToplevels()
// is false and every id is unknown.
void Client::onManagerFinished()
{
    for (auto &t : m_toplevels) zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    m_toplevels.clear();
    zwlr_foreign_toplevel_manager_v1_destroy(m_toplevelManager);
    m_toplevelManager = nullptr;
}

void Client::activate(uint64_t id)
{
    const Toplevel *t = findToplevel(id);
    // An id whose toplevel has closed is ignored. Nothing waits for the outcome, which arrives
    // later through onToplevelDone().
    if (!t || !m_seat) return;
    zwlr_foreign_toplevel_handle_v1_activate(t->handle, m_seat);
    wl_display_flush(m_display);
}

void Client::watchActivation(QObject *context, std::function<void()> changed)
{
    auto watcher = std::make_shared<Watcher>(Watcher{context, {}});
    QPointer<QObject> guard(context);
    // The function is stored inside the watcher it refers to; a shared pointer captured here would
    // keep the watcher alive for ever, so a plain one serves to find the entry.
    Watcher *raw = watcher.get();
    watcher->Changed = [this, guard, raw, changed = std::move(changed)] {
        // A dead context is noticed only at the next change of activation, and its watcher is
        // removed then.
        if (!guard) {
            std::erase_if(m_watchers, [raw](const auto &w) { return w.get() == raw; });
            return;
        }
        // Queued: the listener is not the place to run the window's code.
        QMetaObject::invokeMethod(guard.data(), changed, Qt::QueuedConnection);
    };
    m_watchers.push_back(std::move(watcher));
}

}  // namespace Platform::Wayland
