#include "xpointer.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace tav::test {

namespace {

xcb_connection_t* connectToDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

// The server's pixel for a logical point of the primary screen.
QPoint onDevice(QPoint global)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return {int(std::lround(global.x() * ratio)), int(std::lround(global.y() * ratio))};
}

} // namespace

XPointer::XPointer() : c_(connectToDisplay())
{
    if (c_)
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

XPointer::~XPointer()
{
    if (c_)
        xcb_disconnect(c_);
}

void XPointer::sync()
{
    // A round trip: the server has taken every request before it answers.
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XPointer::moveTo(QPoint global)
{
    if (!c_)
        return;
    const QPoint at = onDevice(global);
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()), int16_t(at.y()), 0);
    sync();
}

void XPointer::button(int number, bool press)
{
    xcb_test_fake_input(c_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(number), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    sync();
}

void XPointer::click(QPoint global)
{
    if (!c_)
        return;
    moveTo(global);
    button(1, true);
    button(1, false);
}

void XPointer::turnWheel(QPoint global, bool down)
{
    if (!c_)
        return;
    moveTo(global);
    button(down ? 5 : 4, true);
    button(down ? 5 : 4, false);
}

XPanel::XPanel(int height) : c_(connectToDisplay())
{
    if (!c_)
        return;
    bottomBefore_ = QGuiApplication::primaryScreen()->availableGeometry().bottom();
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const uint32_t back = s->black_pixel;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, s->root, 0, int16_t(s->height_in_pixels - height),
                      s->width_in_pixels, uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                      XCB_CW_BACK_PIXEL, &back);
    const xcb_atom_t dock = atom(c_, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom(c_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    // left, right, top, bottom, then the strips' ends along each edge.
    const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0, uint32_t(s->width_in_pixels - 1)};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom(c_, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom(c_, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
    // Where it asked to be, at its size: else the window manager places it
    // as it places a new window. flags (user's and program's position and
    // size, least and greatest size), x, y, width, height, least and
    // greatest width and height, then steps, aspects, base and gravity.
    const uint32_t w = s->width_in_pixels, h = uint32_t(height);
    const uint32_t hints[18] = {1 | 2 | 4 | 8 | 16 | 32, 0, uint32_t(s->height_in_pixels - height), w, h, w, h, w, h,
                                0, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_map_window(c_, window_);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

XPanel::~XPanel()
{
    if (c_)
        xcb_disconnect(c_);
}

bool XPanel::placed() const
{
    return c_ && QGuiApplication::primaryScreen()->availableGeometry().bottom() < bottomBefore_;
}

} // namespace tav::test
