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
    zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
    uint64_t id = 0;
    QString title, appId;
    bool activated = false;
    // What the compositor sends before its "done".
    QString pendingTitle, pendingAppId;
    bool pendingActivated = false;
    // When it was last activated, in the order of activations; 0: never seen so.
    uint64_t activatedAt = 0;
};

class Client {
public:
    // nullptr when there is no compositor to connect to.
    static Client *instance();
    ~Client();

    bool hasDataControl() const { return m_dataControl != nullptr; }
    bool hasToplevels() const { return m_toplevelManager != nullptr; }

    // Data control: the text of the current selection in mimeType, read
    // with a time limit; empty when there is none or no answer came.
    bool selectionOffers(const char *mimeType);
    bool hasSelection();
    QByteArray readSelection(const char *mimeType, int timeoutMs, qsizetype maxBytes);
    // Withdraws the selection, whoever holds it.
    void clearSelection();

    // Foreign toplevels.
    const Toplevel *findToplevel(uint64_t id) const;
    const Toplevel *activeToplevel() const;
    // The toplevel activated most recently of those that pass.
    const Toplevel *lastActivated(const std::function<bool(const Toplevel &)> &pass) const;
    void activate(uint64_t id);
    // changed runs after every change of the activated toplevel while context lives.
    void watchActivation(QObject *context, std::function<void()> changed);

    // Flushes requests and waits for the compositor to have handled them.
    bool roundtrip();

    // Called from the protocol listeners.
    void onGlobal(wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    void onGlobalRemove(uint32_t name);
    void onDataOffer(zwlr_data_control_offer_v1 *offer);
    void onOfferMime(zwlr_data_control_offer_v1 *offer, const char *mimeType);
    void onSelection(zwlr_data_control_offer_v1 *offer);
    void onDataDeviceFinished();
    void onToplevel(zwlr_foreign_toplevel_handle_v1 *handle);
    Toplevel *toplevelOf(zwlr_foreign_toplevel_handle_v1 *handle);
    void onToplevelDone(Toplevel &toplevel);
    void onToplevelClosed(zwlr_foreign_toplevel_handle_v1 *handle);
    void onManagerFinished();

private:
    Client() = default;
    bool connect();
    void dispatch();
    void dropOffer(zwlr_data_control_offer_v1 *offer);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    uint32_t m_seatName = 0;
    zwlr_data_control_manager_v1 *m_dataControl = nullptr;
    zwlr_data_control_device_v1 *m_dataDevice = nullptr;
    // Offers announced by the device, each with its mime types.
    struct Offer {
        zwlr_data_control_offer_v1 *object;
        QStringList mimeTypes;
    };
    std::vector<Offer> m_offers;
    zwlr_data_control_offer_v1 *m_selection = nullptr;
    zwlr_foreign_toplevel_manager_v1 *m_toplevelManager = nullptr;
    std::vector<std::unique_ptr<Toplevel>> m_toplevels;
    uint64_t m_nextToplevelId = 1;
    uint64_t m_activations = 0;
    struct Watcher {
        QObject *context;
        std::function<void()> Changed;
    };
    std::vector<std::shared_ptr<Watcher>> m_watchers;
    QPointer<QSocketNotifier> m_notifier;  // goes with the application object
};

}  // namespace Platform::Wayland
