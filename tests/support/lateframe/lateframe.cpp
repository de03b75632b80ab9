// A small window manager of the tests' own, for the private display: it
// frames each window it maps, but says a frame of none
// (_NET_FRAME_EXTENTS) as it maps it and the frame it drew only once told
// to, after the window has shown, as some desktops' managers tell it late.
// Asked beforehand (_NET_REQUEST_FRAME_EXTENTS), it answers at once and
// says nothing else until told, unless started with --no-early-answer,
// which leaves the request out of what it supports.
//
// Its work area leaves a 44-pixel panel at the screen's bottom. A client
// message _TAVRELO_SAY_FRAME to the root, data[0] a client window, makes it
// tell that window's frame.
//
// Usage: lateframe [--no-early-answer]; DISPLAY names the display.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Border sizes of each frame. A client sits at its frame corner plus (kLeft, kTop): frame at 0,0
// puts the client at 4,28, and a 100x100 client gets a 108x132 frame.
constexpr int kLeft = 4, kRight = 4, kTop = 28, kBottom = 4;
// Rows taken from the screen's bottom for the work area.
constexpr int kPanel = 44;

// Connection and root shared by every function; set once in main before any event is handled.
xcb_connection_t* c = nullptr;
xcb_window_t root = 0;
// The whole screen less kPanel rows; its corner is where unpositioned windows are framed.
xcb_rectangle_t screenArea{};
// Cleared by --no-early-answer; gates both the advertised support and the answer to
// _NET_REQUEST_FRAME_EXTENTS.
bool earlyAnswer = true;

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Replaces the property with 32-bit items, as many as the vector holds.
void setCardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::vector<uint32_t>& values)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, uint32_t(values.size()), values.data());
}

// State per managed client, kept in clients under the client window's id from manage until
// unmanage.
struct Client {
    xcb_window_t frame = 0;
    int x = 0, y = 0; // the client's own corner on the root
    int width = 0, height = 0;
    int gravity = XCB_GRAVITY_NORTH_WEST;
    // Set once _TAVRELO_SAY_FRAME has stated the real extents, so later messages for the client
    // change nothing.
    bool told = false;
};
std::map<xcb_window_t, Client> clients;

// The window gravity and whether a position was given, from WM_NORMAL_HINTS.
void readHints(xcb_window_t w, int* gravity, bool* positioned)
{
    *gravity = XCB_GRAVITY_NORTH_WEST;
    *positioned = false;
    // Reads up to 18 32-bit words; hints that are missing or shorter leave north-west and not
    // positioned.
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    if (p && p->format == 32 && xcb_get_property_value_length(p) >= 18 * 4) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p));
        *positioned = (v[0] & (1 | 4)) != 0;
        // The gravity is taken from the 18th word only when this flag bit is set.
        if (v[0] & 512)
            *gravity = int(v[17]);
    }
    free(p);
}

// The frame's corner for a client corner asked at (x, y) under `gravity`.
void frameCorner(int gravity, int x, int y, int* fx, int* fy)
{
    // Static gravity means the corner given is the client's own, so the frame lies kLeft, kTop
    // above and left of it: a client at 100,100 gives a frame at 96,72. Every other gravity puts
    // the frame's corner at the point given.
    if (gravity == XCB_GRAVITY_STATIC) {
        *fx = x - kLeft;
        *fy = y - kTop;
    } else {
        *fx = x;
        *fy = y;
    }
}

// A sent ConfigureNotify giving the client's corner on the root and its size; the server marks it
// as sent, which FrameWatch uses to ignore it.
void notifyClient(xcb_window_t w, const Client& cl)
{
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = w;
    e.window = w;
    e.x = int16_t(cl.x);
    e.y = int16_t(cl.y);
    e.width = uint16_t(cl.width);
    e.height = uint16_t(cl.height);
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
}

// The atom is interned on the first call only. Values go in left, right, top, bottom order; none
// writes zeros.
void tellFrame(xcb_window_t w, bool none = false)
{
    static const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    if (none)
        setCardinals(w, extents, XCB_ATOM_CARDINAL, {0, 0, 0, 0});
    else
        setCardinals(w, extents, XCB_ATOM_CARDINAL, {kLeft, kRight, kTop, kBottom});
}

// The windows that asked their frame before they were mapped.
std::map<xcb_window_t, bool> asked;

// A window whose geometry cannot be read is left unmanaged and unmapped.
void manage(xcb_window_t w)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g)
        return;
    Client cl;
    cl.width = g->width;
    cl.height = g->height;
    bool positioned = false;
    readHints(w, &cl.gravity, &positioned);
    // Unpositioned windows go to the work area's corner, whatever their requested place.
    int fx = screenArea.x, fy = screenArea.y;
    if (positioned)
        frameCorner(cl.gravity, g->x, g->y, &fx, &fy);
    free(g);
    cl.x = fx + kLeft;
    cl.y = fy + kTop;
    cl.frame = xcb_generate_id(c);
    // Gray background; the frame selects SUBSTRUCTURE_REDIRECT so the client's later map and
    // configure requests, now on a child of the frame, still reach this manager.
    const uint32_t values[] = {0x808080, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cl.frame, root, int16_t(fx), int16_t(fy),
                      uint16_t(cl.width + kLeft + kRight), uint16_t(cl.height + kTop + kBottom), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const uint32_t clientEvents[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, clientEvents);
    // In the save set, the client goes back to the root should this connection close while it is
    // framed.
    xcb_change_save_set(c, XCB_SET_MODE_INSERT, w);
    xcb_reparent_window(c, w, cl.frame, kLeft, kTop);
    // Zero extents are stated before mapping unless the window asked early; the real frame stays
    // unsaid until a _TAVRELO_SAY_FRAME.
    if (!asked.count(w))
        tellFrame(w, true);
    xcb_map_window(c, w);
    xcb_map_window(c, cl.frame);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    // Recorded before notifyClient so the client's own position is stored first.
    clients[w] = cl;
    notifyClient(w, cl);
    static const xcb_atom_t state = atom("WM_STATE");
    // Sets WM_STATE on the client, with the property's own atom as its type.
    setCardinals(w, state, state, {1, 0});
}

// Only windows in clients are handled; others are ignored.
void unmanage(xcb_window_t w, bool destroyed)
{
    auto it = clients.find(w);
    if (it == clients.end())
        return;
    // After an unmap the client returns to the root at its current corner, leaves the save set and
    // loses its extents; after a destroy none of this applies.
    if (!destroyed) {
        xcb_reparent_window(c, w, root, int16_t(it->second.x), int16_t(it->second.y));
        xcb_change_save_set(c, XCB_SET_MODE_DELETE, w);
        static const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(c, w, extents);
    }
    xcb_destroy_window(c, it->second.frame);
    clients.erase(it);
    // Forgets an early ask too, so a window mapped again starts with zero extents.
    asked.erase(w);
}

void configure(const xcb_configure_request_event_t* e)
{
    auto it = clients.find(e->window);
    // A window not managed gets the requested position, size and border as asked; sibling and
    // stacking fields are dropped.
    if (it == clients.end()) {
        std::vector<uint32_t> values;
        const uint16_t mask = e->value_mask
            & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
               | XCB_CONFIG_WINDOW_BORDER_WIDTH);
        if (mask & XCB_CONFIG_WINDOW_X)
            values.push_back(uint32_t(int32_t(e->x)));
        if (mask & XCB_CONFIG_WINDOW_Y)
            values.push_back(uint32_t(int32_t(e->y)));
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values.push_back(e->width);
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values.push_back(e->height);
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values.push_back(e->border_width);
        xcb_configure_window(c, e->window, mask, values.data());
        return;
    }
    Client& cl = it->second;
    int gravity = cl.gravity;
    bool positioned = false;
    // Hints are read again on each request, since the client may have changed its gravity.
    readHints(e->window, &gravity, &positioned);
    cl.gravity = gravity;
    int fx = cl.x - kLeft, fy = cl.y - kTop;
    if (e->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
        // A coordinate not requested keeps its current value: the client's own under static
        // gravity, the frame's otherwise. Example, north-west with only X=50: the frame moves to
        // 50,fy and the client to 54,fy+28.
        const int x = e->value_mask & XCB_CONFIG_WINDOW_X ? e->x : (gravity == XCB_GRAVITY_STATIC ? cl.x : fx);
        const int y = e->value_mask & XCB_CONFIG_WINDOW_Y ? e->y : (gravity == XCB_GRAVITY_STATIC ? cl.y : fy);
        frameCorner(gravity, x, y, &fx, &fy);
    }
    if (e->value_mask & XCB_CONFIG_WINDOW_WIDTH)
        cl.width = e->width;
    if (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT)
        cl.height = e->height;
    cl.x = fx + kLeft;
    cl.y = fy + kTop;
    const uint32_t frame[] = {uint32_t(int32_t(fx)), uint32_t(int32_t(fy)), uint32_t(cl.width + kLeft + kRight),
                              uint32_t(cl.height + kTop + kBottom)};
    // The frame gets the new corner and the client's size plus the borders.
    xcb_configure_window(c, cl.frame,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         frame);
    const uint32_t size[] = {uint32_t(cl.width), uint32_t(cl.height)};
    // The client's position within the frame stays at kLeft, kTop; only its size changes.
    xcb_configure_window(c, e->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    // Sent on every managed request, even one that changed nothing.
    notifyClient(e->window, cl);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-early-answer")
            earlyAnswer = false;
    // A null display name makes xcb read DISPLAY.
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "lateframe: cannot connect to the display\n");
        return 1;
    }
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root = s->root;
    // For a 1920x1080 screen the work area is 0,0 1920x1036.
    screenArea = {0, 0, s->width_in_pixels, uint16_t(s->height_in_pixels - kPanel)};
    const uint32_t rootEvents[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    // Checked, because selecting SUBSTRUCTURE_REDIRECT on the root fails while another client
    // holds it.
    if (xcb_generic_error_t* err = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, rootEvents))) {
        free(err);
        fprintf(stderr, "lateframe: another window manager is running\n");
        return 1;
    }
    const xcb_atom_t requestFrame = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t sayFrame = atom("_TAVRELO_SAY_FRAME");
    // An input-only window, never mapped, that carries the manager's name and points to itself
    // through _NET_SUPPORTING_WM_CHECK.
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    std::vector<uint32_t> supported{atom("_NET_SUPPORTED"), atom("_NET_SUPPORTING_WM_CHECK"), atom("_NET_WORKAREA"),
                                    atom("_NET_FRAME_EXTENTS")};
    // Without the early answer the request is left out of _NET_SUPPORTED, so clients know not to
    // send it.
    if (earlyAnswer)
        supported.push_back(requestFrame);
    setCardinals(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, supported);
    const char name[] = "lateframe";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        sizeof name - 1, name);
    setCardinals(check, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, {check});
    setCardinals(root, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL,
                 {uint32_t(screenArea.x), uint32_t(screenArea.y), screenArea.width, screenArea.height});
    // Said last: the display counts as ready once it is there.
    setCardinals(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, {check});
    xcb_flush(c);

    // Runs until the connection breaks and the wait returns null.
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        switch (ev->response_type & 0x7f) {
        case XCB_MAP_REQUEST: {
            const auto* e = reinterpret_cast<xcb_map_request_event_t*>(ev);
            // A window already framed is mapped again without a second frame.
            if (clients.count(e->window))
                xcb_map_window(c, e->window);
            else
                manage(e->window);
            break;
        }
        case XCB_CONFIGURE_REQUEST:
            configure(reinterpret_cast<xcb_configure_request_event_t*>(ev));
            break;
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
            // Unmaps reported through the root's selection are skipped; others end management of a
            // managed client.
            if (clients.count(e->window) && e->event != root)
                unmanage(e->window, false);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            unmanage(reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window, true);
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<xcb_client_message_event_t*>(ev);
            // With --no-early-answer the request is ignored altogether.
            if (e->type == requestFrame && earlyAnswer) {
                // Recorded so manage does not overwrite these extents with zeros.
                asked[e->window] = true;
                tellFrame(e->window);
            } else if (e->type == sayFrame) {
                const xcb_window_t w = e->data.data32[0];
                // Any other window is told too: a test's mark that what
                // came before it has been handled.
                auto it = clients.find(w);
                if (it == clients.end()) {
                    tellFrame(w);
                } else if (!it->second.told) {
                    it->second.told = true;
                    tellFrame(w);
                }
            }
            break;
        }
        default:
            break;
        }
        free(ev);
        // Flushed after each event, so requests made while handling it go out before the next
        // blocking wait.
        xcb_flush(c);
    }
    return 0;
}
