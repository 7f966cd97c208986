#pragma once
// The program's own connection to the compositor, beside Qt's: for the
// protocols Qt does not speak (data control, foreign toplevels). Each is used
// only where the compositor announces its global.
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
class QObject;

namespace Platform::Wayland {

struct Toplevel {
    zwlr_foreign_toplevel_handle_v1 *Handle = nullptr;
    uint64_t Id = 0;
    QString Title, AppId;
    bool Activated = false;
    // What the compositor sends before its "done".
    QString PendingTitle, PendingAppId;
    bool PendingActivated = false;
    // When it was last activated, in the order of activations; 0: never seen so.
    uint64_t ActivatedAt = 0;
};

class Client {
public:
    // nullptr when there is no compositor to connect to.
    static Client *Instance();
    ~Client();

    bool HasDataControl() const { return DataControl != nullptr; }
    bool HasToplevels() const { return ToplevelManager != nullptr; }

    // Data control: the text of the current selection in mimeType, read
    // with a time limit; empty when there is none or no answer came.
    bool SelectionOffers(const char *mimeType);
    bool HasSelection();
    QByteArray ReadSelection(const char *mimeType, int timeoutMs, qsizetype maxBytes);
    // Withdraws the selection, whoever holds it.
    void ClearSelection();

    // Foreign toplevels.
    const Toplevel *FindToplevel(uint64_t id) const;
    const Toplevel *ActiveToplevel() const;
    // The toplevel activated most recently of those that pass.
    const Toplevel *LastActivated(const std::function<bool(const Toplevel &)> &pass) const;
    void Activate(uint64_t id);
    // changed runs after every change of the activated toplevel while context lives.
    void WatchActivation(QObject *context, std::function<void()> changed);

    // Flushes requests and waits for the compositor to have handled them.
    bool Roundtrip();

    // Called from the protocol listeners.
    void OnGlobal(wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    void OnGlobalRemove(uint32_t name);
    void OnDataOffer(zwlr_data_control_offer_v1 *offer);
    void OnOfferMime(zwlr_data_control_offer_v1 *offer, const char *mimeType);
    void OnSelection(zwlr_data_control_offer_v1 *offer);
    void OnDataDeviceFinished();
    void OnToplevel(zwlr_foreign_toplevel_handle_v1 *handle);
    Toplevel *ToplevelOf(zwlr_foreign_toplevel_handle_v1 *handle);
    void OnToplevelDone(Toplevel &toplevel);
    void OnToplevelClosed(zwlr_foreign_toplevel_handle_v1 *handle);
    void OnManagerFinished();

private:
    Client() = default;
    bool Connect();
    void Dispatch();
    void DropOffer(zwlr_data_control_offer_v1 *offer);

    wl_display *Display = nullptr;
    wl_registry *Registry = nullptr;
    wl_seat *Seat = nullptr;
    uint32_t SeatName = 0;
    zwlr_data_control_manager_v1 *DataControl = nullptr;
    zwlr_data_control_device_v1 *DataDevice = nullptr;
    // Offers announced by the device, each with its mime types.
    struct Offer {
        zwlr_data_control_offer_v1 *Object;
        QStringList MimeTypes;
    };
    std::vector<Offer> Offers;
    zwlr_data_control_offer_v1 *Selection = nullptr;
    zwlr_foreign_toplevel_manager_v1 *ToplevelManager = nullptr;
    std::vector<std::unique_ptr<Toplevel>> Toplevels;
    uint64_t NextToplevelId = 1;
    uint64_t Activations = 0;
    struct Watcher {
        QObject *Context;
        std::function<void()> Changed;
    };
    std::vector<std::shared_ptr<Watcher>> Watchers;
    QPointer<QSocketNotifier> Notifier;  // goes with the application object
};

}  // namespace Platform::Wayland
