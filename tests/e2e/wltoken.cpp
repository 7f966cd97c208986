// A launcher's part in the Wayland tests: a small window that, once it has
// the keyboard focus, asks the compositor for an activation token, prints it
// and stays (the compositor may forget a token whose window is gone).
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The listeners get this struct's address as their data pointer and fill it in; main reads it
// between dispatches. It stands on main's stack and so outlasts every dispatch.
struct Launcher {
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    wl_seat *seat = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_surface *surface = nullptr;
    wl_buffer *buffer = nullptr;
    // The serial of the latest keyboard enter event, sent with the token request as the sign that
    // this client had the focus.
    uint32_t enterSerial = 0;
    bool focused = false;
    // Empty until the token comes; main's second wait tests just that.
    std::string token;
};

// Called once per announced global during main's roundtrip. Everything is bound at version 1, and
// of several seats the first is kept. What isn't announced stays null, which main checks before
// using it.
void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *l = static_cast<Launcher *>(data);
    const std::string kind(interface);
    if (kind == wl_compositor_interface.name)
        l->compositor = static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (kind == wl_shm_interface.name)
        l->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (kind == xdg_wm_base_interface.name)
        l->wmBase = static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (kind == wl_seat_interface.name && !l->seat)
        l->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (kind == xdg_activation_v1_interface.name)
        l->activation = static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
const wl_registry_listener RegistryListener = {onGlobal, [](void *, wl_registry *, uint32_t) {}};

// A ping is answered only while events are dispatched, so main has to keep dispatching as long as
// the window is to count as alive.
const xdg_wm_base_listener WmBaseListener = {
    [](void *, xdg_wm_base *base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};

// The entries stand in the protocol's order: keymap, enter, leave, key, modifiers, repeat info.
// The keymap's descriptor belongs to the receiver, so it is closed even though the keymap is not
// used.
const wl_keyboard_listener KeyboardListener = {
    [](void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); },
    [](void *data, wl_keyboard *, uint32_t serial, wl_surface *, wl_array *) {
        auto *l = static_cast<Launcher *>(data);
        l->enterSerial = serial;
        l->focused = true;
    },
    [](void *data, wl_keyboard *, uint32_t, wl_surface *) { static_cast<Launcher *>(data)->focused = false; },
    [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    [](void *, wl_keyboard *, int32_t, int32_t) {},
};

// The keyboard is asked for only once the seat says it has one; asking earlier is a protocol
// error. The Launcher is passed on as the keyboard listener's data.
const wl_seat_listener SeatListener = {
    [](void *data, wl_seat *seat, uint32_t caps) {
        if (caps & WL_SEAT_CAPABILITY_KEYBOARD)
            wl_keyboard_add_listener(wl_seat_get_keyboard(seat), &KeyboardListener, data);
    },
    [](void *, wl_seat *, const char *) {},
};

// A plain white buffer: a surface is shown, and can be focused, once it has one.
wl_buffer *whiteBuffer(wl_shm *shm, int width, int height)
{
    // Four bytes a pixel: 200 by 100 gives a stride of 800 and a size of 80000.
    const int stride = width * 4, size = stride * height;
    const int fd = memfd_create("wltoken", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    std::memset(pixels, 0xff, size);
    // The pixels stay in the memory file, which the compositor maps through the descriptor.
    munmap(pixels, size);
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor for
    // sending, so both can go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

const xdg_surface_listener SurfaceListener = {
    [](void *data, xdg_surface *surface, uint32_t serial) {
        auto *l = static_cast<Launcher *>(data);
        // The acknowledgement must come before the commit that answers this configure. The buffer
        // is made at the first configure and attached again at later ones.
        xdg_surface_ack_configure(surface, serial);
        if (!l->buffer) l->buffer = whiteBuffer(l->shm, 200, 100);
        wl_surface_attach(l->surface, l->buffer, 0, 0);
        wl_surface_commit(l->surface);
    }};

const xdg_toplevel_listener ToplevelListener = {
    [](void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {},
    [](void *, xdg_toplevel *) {},
    [](void *, xdg_toplevel *, int32_t, int32_t) {},
    [](void *, xdg_toplevel *, wl_array *) {},
};

// The string is valid only during the call, so it is copied.
const xdg_activation_token_v1_listener TokenListener = {
    [](void *data, xdg_activation_token_v1 *, const char *token) { static_cast<Launcher *>(data)->token = token; }};

// Dispatches until done() or the seconds have run out.
template <typename Pred> bool dispatchUntil(wl_display *display, int seconds, Pred done)
{
    // Only polls that end with nothing to read are counted: 10 seconds are 100 silent polls of 100
    // ms.
    for (int waited = 0; !done();) {
        // Requests are flushed before the poll, which would otherwise wait for answers to
        // something never sent.
        if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0) return false;
        // The events just dispatched may have met the condition; polling now could wait for
        // nothing.
        if (done()) break;
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready < 0) return false;
        if (ready == 0 && (waited += 100) >= seconds * 1000) return false;
        if (ready > 0 && wl_display_dispatch(display) < 0) return false;
    }
    return true;
}

}  // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wltoken: no compositor\n");
        return 1;
    }
    Launcher l;
    wl_registry_add_listener(wl_display_get_registry(display), &RegistryListener, &l);
    wl_display_roundtrip(display);
    if (!l.compositor || !l.shm || !l.wmBase || !l.seat) {
        std::fprintf(stderr, "wltoken: the compositor lacks a core global\n");
        return 1;
    }
    // A status of its own lets the caller tell a missing protocol from a failed run.
    if (!l.activation) {
        std::fprintf(stderr, "wltoken: the compositor has no xdg_activation_v1\n");
        return 2;
    }
    xdg_wm_base_add_listener(l.wmBase, &WmBaseListener, nullptr);
    wl_seat_add_listener(l.seat, &SeatListener, &l);
    l.surface = wl_compositor_create_surface(l.compositor);
    xdg_surface *surface = xdg_wm_base_get_xdg_surface(l.wmBase, l.surface);
    xdg_surface_add_listener(surface, &SurfaceListener, &l);
    xdg_toplevel *toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "launcher");
    // This first commit carries no buffer: it asks for the configure event, and SurfaceListener
    // then attaches one and shows the window.
    wl_surface_commit(l.surface);
    if (!dispatchUntil(display, 10, [&] { return l.focused; })) {
        std::fprintf(stderr, "wltoken: the window never had the focus\n");
        return 1;
    }
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(l.activation);
    xdg_activation_token_v1_add_listener(request, &TokenListener, &l);
    // Serial and surface must be set before the commit, which completes the request; the token
    // then comes to TokenListener.
    xdg_activation_token_v1_set_serial(request, l.enterSerial, l.seat);
    xdg_activation_token_v1_set_surface(request, l.surface);
    xdg_activation_token_v1_commit(request);
    if (!dispatchUntil(display, 10, [&] { return !l.token.empty(); })) {
        std::fprintf(stderr, "wltoken: no token came\n");
        return 1;
    }
    std::printf("%s\n", l.token.c_str());
    // Into a pipe the output is buffered, and the process stays on, so without the flush the
    // reader would wait.
    std::fflush(stdout);
    // The condition is never met: this keeps the window and answers pings until 600 silent seconds
    // have passed or the connection fails.
    dispatchUntil(display, 600, [] { return false; });
    return 0;
}
