#pragma once
// What the window system does to a window once it has shown it, as the X
// server saw it, read on a connection of the test's own: every move or
// resize of its frame, and every resize of the window, after the frame was
// first mapped. A window that appears once, where it stays, has none.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;
struct xcb_connection_t;

namespace tav::test {

class FrameWatch {
public:
    // Watches `w` from now on; makes its native window, not shown yet.
    explicit FrameWatch(QWidget* w);
    // Watches every window's frame from now on, for windows not made yet.
    FrameWatch();
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    bool ok() const { return c_ != nullptr; }
    // The changes seen so far, since the frame was first mapped.
    QStringList changes();
    // Where `w`'s frame has been since it was first mapped, in device pixels,
    // as far as seen so far.
    QList<QRect> framesOf(const QWidget* w);
    // The work area the window manager sets, in device pixels.
    QRect workArea();

private:
    struct Event {
        int type; // ConfigureNotify, MapNotify, CreateNotify
        quint32 window;
        QRect geometry;
    };
    void drain();
    quint32 frameOf(quint32 window);
    void watchRoot();

    xcb_connection_t* c_ = nullptr;
    quint32 root_ = 0;
    quint32 window_ = 0;
    QList<Event> events_;
};

// Waits, up to `limitMs`, until the window manager has handled every request
// the application sent before this call: it answers one of its own after
// them. False if it did not.
bool managerCaughtUp(int limitMs = 20000);

// Tells the tests' own window manager (lateframe) to say `w`'s frame now.
void sayFrame(QWidget* w);

} // namespace tav::test
