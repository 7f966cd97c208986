// Prints every startup notification message (_NET_STARTUP_INFO) that is sent
// to the root window, one line each, until it is ended: what a launcher
// hears from a program it started.
#include "x11/XcbProperties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using Platform::X11::internAtom;

int main()
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_window_t root = Platform::X11::screenRoot(c, screenNumber);
    if (root == XCB_WINDOW_NONE) return 2;
    const xcb_atom_t begin = internAtom(c, "_NET_STARTUP_INFO_BEGIN"), more = internAtom(c, "_NET_STARTUP_INFO");
    // Added to what the server has for this client: none yet.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);
    std::map<xcb_window_t, std::string> pieces;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
            if (m->format == 8 && (m->type == begin || m->type == more)) {
                std::string &text = pieces[m->window];
                if (m->type == begin) text.clear();
                const char *data = reinterpret_cast<const char *>(m->data.data8);
                const size_t n = strnlen(data, 20);
                text.append(data, n);
                if (n < 20) {
                    std::printf("%s\n", text.c_str());
                    std::fflush(stdout);
                    pieces.erase(m->window);
                }
            }
        }
        std::free(e);
    }
    return 0;
}
