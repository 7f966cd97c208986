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

Client *Self(void *data) { return static_cast<Client *>(data); }

const wl_registry_listener RegistryListener = {
    [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
        Self(data)->OnGlobal(registry, name, interface, version);
    },
    [](void *data, wl_registry *, uint32_t name) { Self(data)->OnGlobalRemove(name); },
};

const zwlr_data_control_offer_v1_listener OfferListener = {
    [](void *data, zwlr_data_control_offer_v1 *offer, const char *mimeType) {
        Self(data)->OnOfferMime(offer, mimeType);
    },
};

const zwlr_data_control_device_v1_listener DeviceListener = {
    [](void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        Self(data)->OnDataOffer(offer);
    },
    [](void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        Self(data)->OnSelection(offer);
    },
    [](void *data, zwlr_data_control_device_v1 *) { Self(data)->OnDataDeviceFinished(); },
    // The primary selection: not ours to look after here, but its offer is
    // made all the same and has to go.
    [](void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer) {
        if (offer) zwlr_data_control_offer_v1_destroy(offer);
    },
};

QString Text(const char *s) { return QString::fromUtf8(s ? s : ""); }

const zwlr_foreign_toplevel_handle_v1_listener ToplevelListener = {
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h, const char *title) {
        if (Toplevel *t = Self(data)->ToplevelOf(h)) t->PendingTitle = Text(title);
    },
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h, const char *appId) {
        if (Toplevel *t = Self(data)->ToplevelOf(h)) t->PendingAppId = Text(appId);
    },
    [](void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {},
    [](void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {},
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h, wl_array *states) {
        Toplevel *t = Self(data)->ToplevelOf(h);
        if (!t) return;
        t->PendingActivated = false;
        const auto *state = static_cast<const uint32_t *>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t->PendingActivated = true;
    },
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h) {
        if (Toplevel *t = Self(data)->ToplevelOf(h)) Self(data)->OnToplevelDone(*t);
    },
    [](void *data, zwlr_foreign_toplevel_handle_v1 *h) { Self(data)->OnToplevelClosed(h); },
    [](void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {},
};

const zwlr_foreign_toplevel_manager_v1_listener ToplevelManagerListener = {
    [](void *data, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *h) {
        Self(data)->OnToplevel(h);
    },
    [](void *data, zwlr_foreign_toplevel_manager_v1 *) { Self(data)->OnManagerFinished(); },
};

std::unique_ptr<Client> &Current()
{
    static std::unique_ptr<Client> client;
    return client;
}

}  // namespace

Client *Client::Instance()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<Client> client(new Client);
        if (client->Connect()) Current() = std::move(client);
    }
    return Current().get();
}

Client::~Client()
{
    delete Notifier;
    if (!Display) return;
    OnDataDeviceFinished();
    for (const Offer &o : Offers) zwlr_data_control_offer_v1_destroy(o.Object);
    if (DataControl) zwlr_data_control_manager_v1_destroy(DataControl);
    if (ToplevelManager) OnManagerFinished();
    if (Seat) wl_seat_destroy(Seat);
    if (Registry) wl_registry_destroy(Registry);
    wl_display_disconnect(Display);
}

bool Client::Connect()
{
    Display = wl_display_connect(nullptr);
    if (!Display) return false;
    Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, this);
    // The globals, then what binding them sent (the selection, the toplevels).
    if (!Roundtrip() || !Roundtrip()) return false;
    if (QCoreApplication::instance()) {
        Notifier = new QSocketNotifier(wl_display_get_fd(Display), QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(Notifier, &QSocketNotifier::activated, [this] { Dispatch(); });
    }
    return true;
}

void Client::Dispatch()
{
    if (wl_display_dispatch(Display) < 0) {
        // The compositor is gone: nothing more will come.
        if (Notifier) Notifier->setEnabled(false);
        return;
    }
    wl_display_flush(Display);
}

bool Client::Roundtrip()
{
    if (wl_display_roundtrip(Display) < 0) {
        if (Notifier) Notifier->setEnabled(false);
        return false;
    }
    return true;
}

void Client::OnGlobal(wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    const QByteArray kind(interface);
    if (kind == wl_seat_interface.name && !Seat) {
        Seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        SeatName = name;
    } else if (kind == zwlr_data_control_manager_v1_interface.name && !DataControl) {
        DataControl = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (kind == zwlr_foreign_toplevel_manager_v1_interface.name && !ToplevelManager) {
        ToplevelManager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, qMin<uint32_t>(version, 2)));
        zwlr_foreign_toplevel_manager_v1_add_listener(ToplevelManager, &ToplevelManagerListener, this);
    }
    if (Seat && DataControl && !DataDevice) {
        DataDevice = zwlr_data_control_manager_v1_get_data_device(DataControl, Seat);
        zwlr_data_control_device_v1_add_listener(DataDevice, &DeviceListener, this);
    }
}

void Client::OnGlobalRemove(uint32_t name)
{
    if (name == SeatName && DataDevice) OnDataDeviceFinished();
}

void Client::OnDataOffer(zwlr_data_control_offer_v1 *offer)
{
    zwlr_data_control_offer_v1_add_listener(offer, &OfferListener, this);
    Offers.push_back({offer, {}});
}

void Client::OnOfferMime(zwlr_data_control_offer_v1 *offer, const char *mimeType)
{
    for (Offer &o : Offers)
        if (o.Object == offer) o.MimeTypes.append(Text(mimeType));
}

void Client::DropOffer(zwlr_data_control_offer_v1 *offer)
{
    if (!offer) return;
    std::erase_if(Offers, [offer](const Offer &o) { return o.Object == offer; });
    zwlr_data_control_offer_v1_destroy(offer);
}

void Client::OnSelection(zwlr_data_control_offer_v1 *offer)
{
    if (Selection != offer) DropOffer(Selection);
    Selection = offer;
}

void Client::OnDataDeviceFinished()
{
    DropOffer(Selection);
    Selection = nullptr;
    if (DataDevice) zwlr_data_control_device_v1_destroy(DataDevice);
    DataDevice = nullptr;
}

bool Client::HasSelection() { return DataDevice && Roundtrip() && Selection; }

bool Client::SelectionOffers(const char *mimeType)
{
    if (!HasSelection()) return false;
    for (const Offer &o : Offers)
        if (o.Object == Selection) return o.MimeTypes.contains(QLatin1StringView(mimeType));
    return false;
}

QByteArray Client::ReadSelection(const char *mimeType, int timeoutMs, qsizetype maxBytes)
{
    if (!SelectionOffers(mimeType)) return {};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    zwlr_data_control_offer_v1_receive(Selection, mimeType, fds[1]);
    close(fds[1]);
    wl_display_flush(Display);
    // The owner writes straight into the pipe; an owner that never answers
    // (or never closes) is given up on.
    QByteArray data;
    QDeadlineTimer deadline(timeoutMs);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer, n);
        if (data.size() > maxBytes) break;
    }
    close(fds[0]);
    return data;
}

void Client::ClearSelection()
{
    if (!DataDevice) return;
    zwlr_data_control_device_v1_set_selection(DataDevice, nullptr);
    Roundtrip();
}

Toplevel *Client::ToplevelOf(zwlr_foreign_toplevel_handle_v1 *handle)
{
    for (auto &t : Toplevels)
        if (t->Handle == handle) return t.get();
    return nullptr;
}

const Toplevel *Client::FindToplevel(uint64_t id) const
{
    for (const auto &t : Toplevels)
        if (t->Id == id) return t.get();
    return nullptr;
}

const Toplevel *Client::ActiveToplevel() const
{
    for (const auto &t : Toplevels)
        if (t->Activated) return t.get();
    return nullptr;
}

const Toplevel *Client::LastActivated(const std::function<bool(const Toplevel &)> &pass) const
{
    const Toplevel *last = nullptr;
    for (const auto &t : Toplevels)
        if (t->ActivatedAt && (!last || t->ActivatedAt > last->ActivatedAt) && pass(*t)) last = t.get();
    return last;
}

void Client::OnToplevel(zwlr_foreign_toplevel_handle_v1 *handle)
{
    auto t = std::make_unique<Toplevel>();
    t->Handle = handle;
    t->Id = NextToplevelId++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &ToplevelListener, this);
    Toplevels.push_back(std::move(t));
}

void Client::OnToplevelDone(Toplevel &t)
{
    const bool changed = t.Activated != t.PendingActivated;
    t.Title = t.PendingTitle;
    t.AppId = t.PendingAppId;
    t.Activated = t.PendingActivated;
    if (!changed) return;
    if (t.Activated) t.ActivatedAt = ++Activations;
    const auto watchers = Watchers;
    for (const auto &w : watchers) w->Changed();
}

void Client::OnToplevelClosed(zwlr_foreign_toplevel_handle_v1 *handle)
{
    std::erase_if(Toplevels, [handle](const auto &t) { return t->Handle == handle; });
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

void Client::OnManagerFinished()
{
    for (auto &t : Toplevels) zwlr_foreign_toplevel_handle_v1_destroy(t->Handle);
    Toplevels.clear();
    zwlr_foreign_toplevel_manager_v1_destroy(ToplevelManager);
    ToplevelManager = nullptr;
}

void Client::Activate(uint64_t id)
{
    const Toplevel *t = FindToplevel(id);
    if (!t || !Seat) return;
    zwlr_foreign_toplevel_handle_v1_activate(t->Handle, Seat);
    wl_display_flush(Display);
}

void Client::WatchActivation(QObject *context, std::function<void()> changed)
{
    auto watcher = std::make_shared<Watcher>(Watcher{context, {}});
    QPointer<QObject> guard(context);
    Watcher *raw = watcher.get();
    watcher->Changed = [this, guard, raw, changed = std::move(changed)] {
        if (!guard) {
            std::erase_if(Watchers, [raw](const auto &w) { return w.get() == raw; });
            return;
        }
        // Queued: the listener is not the place to run the window's code.
        QMetaObject::invokeMethod(guard.data(), changed, Qt::QueuedConnection);
    };
    Watchers.push_back(std::move(watcher));
}

}  // namespace Platform::Wayland
