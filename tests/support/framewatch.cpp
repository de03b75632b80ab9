/*
 * Records, on an X connection of its own, the structure events the server reports for the root's
 * children and optionally for one widget's native window, so a test can tell how a window's frame
 * moved or resized after it was first shown. Construction opens that connection and selects the
 * events. framesOf and changes each first drain pending events into events_, then find the frame
 * as the window's ancestor just below the root, then replay the list in order. managerCaughtUp and
 * sayFrame work on the application's own connection instead, to wait for the window manager or to
 * prompt the test manager to state a frame.
 */
#include "framewatch.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <optional>
#include <cstring>
#include <xcb/xcb.h>

namespace tav::test {

namespace {

// Null unless the application runs on the X11 platform plugin; each caller then skips its work.
xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// With only_if_exists 0 the atom is created if needed; XCB_ATOM_NONE comes back only when no reply
// arrived, and the reply is freed here so callers own nothing.
xcb_atom_t atomOn(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The window is named both as the event's window and in data32[0]; sent to the root with the
// substructure masks, only a client selecting those on the root, as a window manager does,
// receives it.
void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t about, xcb_atom_t type)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = about;
    m.type = type;
    m.data.data32[0] = about;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

// For example QRect(10, 20, 300, 200) gives "10,20 300x200", the form used in every message of
// changes().
QString described(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

FrameWatch::FrameWatch() { watchRoot(); }

// winId() creates the native window, so its id is fixed before any frame exists; STRUCTURE_NOTIFY
// on it adds the window's own configure events, which changes() compares by size.
FrameWatch::FrameWatch(QWidget* w)
{
    window_ = quint32(w->winId());
    watchRoot();
    if (!c_)
        return;
    const uint32_t ownEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, ownEvents);
    // A round trip, so the event selection is in force on the server before the test shows the
    // window.
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void FrameWatch::watchRoot()
{
    // A connection separate from Qt's, so Qt never consumes these events; if it fails, c_ stays
    // null, ok() is false and every query returns empty.
    c_ = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    // The native window is made on the application's connection: there
    // before this one names it.
    if (xcb_connection_t* qt = qtConnection())
        free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    // Only the first screen's root is watched.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t rootEvents[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    // SUBSTRUCTURE_NOTIFY on the root reports create, configure, map, unmap and destroy for each
    // of its children, which are the frames once a manager reparents.
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, rootEvents);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

quint32 FrameWatch::frameOf(quint32 window)
{
    // The window's ancestor that is a child of the root (the window itself
    // where the manager does not reparent it).
    xcb_window_t frame = window;
    for (;;) {
        // A failed query, as for a window already gone, stops the walk and returns the last window
        // reached.
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, frame), nullptr);
        if (!t)
            break;
        const xcb_window_t parent = t->parent;
        free(t);
        if (parent == root_ || parent == XCB_WINDOW_NONE)
            break;
        frame = parent;
    }
    return frame;
}

// The geometry held before the first map is output once at the map, then each later create or
// configure adds one. Example: create 0,0 100x100, configure 10,10 100x100, map, configure 20,10
// 100x100 gives [10,10 100x100, 20,10 100x100]; a second map adds nothing.
QList<QRect> FrameWatch::framesOf(const QWidget* w)
{
    QList<QRect> out;
    if (!c_)
        return out;
    drain();
    // The frame is looked up now, so events of a parent the window had before a reparent are not
    // matched.
    const quint32 frame = frameOf(quint32(w->winId()));
    bool mapped = false;
    QRect at;
    for (const Event& e : std::as_const(events_)) {
        if (e.window != frame)
            continue;
        if (e.type == XCB_MAP_NOTIFY) {
            if (!mapped)
                out << at;
            mapped = true;
        } else {
            at = e.geometry;
            if (mapped)
                out << at;
        }
    }
    return out;
}

// The first four CARDINALs of the root's _NET_WORKAREA as x, y, width, height; an empty QRect when
// the property is missing, not 32-bit, or shorter than 16 bytes.
QRect FrameWatch::workArea()
{
    if (!c_)
        return {};
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, strlen("_NET_WORKAREA"), "_NET_WORKAREA"), nullptr);
    QRect area;
    if (a) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, a->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (p && p->format == 32 && xcb_get_property_value_length(p) >= 16) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(p));
            area = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        }
        free(p);
        free(a);
    }
    return area;
}

FrameWatch::~FrameWatch()
{
    if (c_)
        xcb_disconnect(c_);
}

void FrameWatch::drain()
{
    // Polls without blocking, so only what the server has already delivered is recorded.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
        // Sent by a client (the window manager's word on where the window
        // is), not a change the server made.
        const bool sent = ev->response_type & 0x80;
        switch (ev->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
            events_.append({XCB_CREATE_NOTIFY, e->window, QRect(e->x, e->y, e->width, e->height)});
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
            // A sent ConfigureNotify is skipped, so only geometry the server itself reported is
            // kept.
            if (!sent)
                events_.append({XCB_CONFIGURE_NOTIFY, e->window, QRect(e->x, e->y, e->width, e->height)});
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
            events_.append({XCB_MAP_NOTIFY, e->window, QRect()});
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            // A frame taken down (or its number given to another later):
            // what it went through before is forgotten, but for where it
            // last was, should it be shown again as it is.
            const xcb_window_t gone = (ev->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                ? reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window
                : reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window;
            // The window's last create or configure, that is where it last was.
            std::optional<Event> last;
            for (const Event& e : std::as_const(events_))
                if (e.window == gone && e.type != XCB_MAP_NOTIFY)
                    last = e;
            events_.removeIf([&](const Event& e) { return e.window == gone; });
            // Only an unmap puts it back; after a destroy the id may be reused, so nothing carries
            // over.
            if (last && (ev->response_type & 0x7f) == XCB_UNMAP_NOTIFY)
                events_.append(*last);
            break;
        }
        default:
            break;
        }
        free(ev);
    }
}

// Changes are listed in event order; a move of the window inside its frame is not reported.
// Example: frame configured 0,0 108x132, mapped, then configured 0,0 208x132 gives "frame 0,0
// 108x132 -> 0,0 208x132".
QStringList FrameWatch::changes()
{
    QStringList out;
    if (!c_)
        return {QStringLiteral("no connection of the test's own to the display")};
    drain();
    const xcb_window_t frame = frameOf(window_);
    bool mapped = false;
    QRect frameAt, windowAt;
    for (const Event& e : std::as_const(events_)) {
        // Geometry seen before the map only sets the baseline.
        if (e.window == frame && e.type != XCB_MAP_NOTIFY) {
            if (mapped && e.geometry != frameAt)
                out << QStringLiteral("frame %1 -> %2").arg(described(frameAt), described(e.geometry));
            frameAt = e.geometry;
        }
        // The window is compared only when it has a frame distinct from itself; otherwise frame
        // events already cover it.
        if (e.window == window_ && e.type == XCB_CONFIGURE_NOTIFY && frame != window_) {
            // The first configure after the map with no earlier one only sets the baseline.
            if (mapped && windowAt.isValid() && e.geometry.size() != windowAt.size())
                out << QStringLiteral("window %1 -> %2").arg(described(windowAt), described(e.geometry));
            windowAt = e.geometry;
        }
        // mapped is set after the checks above, so the map event itself never yields a change.
        if (e.window == frame && e.type == XCB_MAP_NOTIFY)
            mapped = true;
    }
    // An empty result also requires the frame to have mapped, so never seeing it does not pass.
    if (!mapped)
        out << QStringLiteral("the frame was never seen mapped");
    return out;
}

bool managerCaughtUp(int limitMs)
{
    xcb_connection_t* c = qtConnection();
    // Not on X11: there is nothing to wait for, so it reports caught up.
    if (!c)
        return true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // A window of its own, never shown, that the manager is asked to frame
    // in words: asked after every request before, answered after them.
    const xcb_window_t mark = xcb_generate_id(c);
    // Made on the application's connection, so its requests queue behind everything the
    // application sent; placed at -10,-10, 1x1, and never mapped.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, mark, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = atomOn(c, "_NET_FRAME_EXTENTS");
    // Two asks: a manager supporting the early request answers the first, and the test manager
    // answers the second even with --no-early-answer, as the window is not one it manages. Either
    // sets _NET_FRAME_EXTENTS on the mark.
    sendToRoot(c, root, mark, atomOn(c, "_NET_REQUEST_FRAME_EXTENTS"));
    sendToRoot(c, root, mark, atomOn(c, "_TAVRELO_SAY_FRAME"));
    xcb_flush(c);
    const QDeadlineTimer limit(limitMs);
    bool answered = false;
    // qWait keeps the Qt event loop running between polls, 5 ms apart.
    while (!answered && !limit.hasExpired()) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, mark, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        // Four 32-bit values present counts as an answer, whatever the values.
        answered = p && p->value_len == 4;
        free(p);
        if (!answered)
            QTest::qWait(5);
    }
    // The mark is destroyed whether or not an answer came.
    xcb_destroy_window(c, mark);
    xcb_flush(c);
    // What the answers to the application's requests made it do in turn.
    QCoreApplication::processEvents();
    return answered;
}

void sayFrame(QWidget* w)
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Returns without waiting for the manager to act on the message.
    sendToRoot(c, root, xcb_window_t(w->winId()), atomOn(c, "_TAVRELO_SAY_FRAME"));
    xcb_flush(c);
}

} // namespace tav::test
