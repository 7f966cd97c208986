// Pastes the X clipboard's text as the program with the focus does: a small
// window of its own is made active first, then the text is asked for from
// it. (VorPass serves a password only to the client whose window is active,
// so a background reader such as `xclip -o` gets nothing.) Prints the text.
// Exit 0: the owner gave text (perhaps empty); 1: no owner, or it gave no
// text; 2: the window did not become active, or no X server.
#include "x11/XcbProperties.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Platform::X11::internAtom;
using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char **argv)
{
    const char *selectionName = argc > 1 ? argv[1] : "CLIPBOARD";
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem && screenNumber > 0; --screenNumber) xcb_screen_next(&it);
    if (!it.rem) return 2;
    xcb_screen_t *screen = it.data;

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 120, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    static const char title[] = "vorpass-test-paste";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    xcb_map_window(c, window);

    // Activated as a pager would (source 2), then asked until it is.
    const xcb_atom_t active = internAtom(c, "_NET_ACTIVE_WINDOW");
    const auto focusBy = Clock::now() + std::chrono::seconds(5);
    auto nextAsk = Clock::now();
    while (Platform::X11::windowProperty(c, screen->root, active) != window) {
        if (Clock::now() > focusBy) return 2;
        if (Clock::now() >= nextAsk) {
            xcb_client_message_event_t m = {};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = window;
            m.type = active;
            m.data.data32[0] = 2;
            m.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&m));
            xcb_flush(c);
            nextAsk = Clock::now() + std::chrono::milliseconds(300);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const xcb_atom_t selection = internAtom(c, selectionName), utf8 = internAtom(c, "UTF8_STRING"),
                     property = internAtom(c, "VORPASS_TEST_PASTE");
    xcb_convert_selection(c, window, selection, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto answerBy = Clock::now() + std::chrono::seconds(5);
    int result = 2;
    std::string text;
    while (Clock::now() < answerBy && result == 2) {
        xcb_generic_event_t *e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if ((e->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
            const auto *n = reinterpret_cast<xcb_selection_notify_event_t *>(e);
            if (n->property == XCB_ATOM_NONE) {
                result = 1;
            } else {
                xcb_get_property_reply_t *r = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
                if (r) text.assign(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
                std::free(r);
                result = 0;
            }
        }
        std::free(e);
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return result;
}
