#pragma once
// The real pointer and a panel on the tests' private X server
// (privatedisplay.h). Pointer moves, clicks and wheel turns made through the
// server's test extension reach the program as a user's do: from the
// server, past the window manager, to whatever window is at that point of
// the screen. A panel reserves a strip along an edge of the screen, as a
// desktop's does, which the window manager keeps windows out of.

#include <QPoint>

struct xcb_connection_t;

namespace tav::test {

class XPointer {
public:
    // On the application's display; ok() false where there is none.
    XPointer();
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;
    bool ok() const { return c_ != nullptr; }

    // At a point of the screen in the application's logical pixels.
    void moveTo(QPoint global);
    void click(QPoint global);
    // One notch of the wheel, down (towards the page's end) or up.
    void turnWheel(QPoint global, bool down);

private:
    void button(int number, bool press);
    void sync();
    xcb_connection_t* c_ = nullptr;
    unsigned root_ = 0;
};

// A panel of `height` device pixels along the screen's bottom for its
// lifetime. ok() once the application's screen has shrunk its available
// area by it.
class XPanel {
public:
    explicit XPanel(int height);
    ~XPanel();
    XPanel(const XPanel&) = delete;
    XPanel& operator=(const XPanel&) = delete;
    bool placed() const;

private:
    xcb_connection_t* c_ = nullptr;
    unsigned window_ = 0;
    int bottomBefore_ = 0;
};

} // namespace tav::test
