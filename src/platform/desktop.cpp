#include "platform/desktop.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace tav {

QString Desktop::findProgram(const QStringList& names) const
{
    for (const QString& n : names) {
        const QString path = QStandardPaths::findExecutable(n);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool Desktop::startDetached(const QString& program) const
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {});
}

bool Desktop::openUrl(const QUrl& url) const { return QDesktopServices::openUrl(url); }

namespace {
Desktop* g_desktop = nullptr;
}

Desktop& desktop()
{
    static Desktop real;
    return g_desktop ? *g_desktop : real;
}

void setDesktop(Desktop* d) { g_desktop = d; }

namespace {

// How long the window manager may take to tell a frame: it answers at once,
// but a loaded machine may keep it from running for a while.
constexpr int kFrameAnswerMs = 500;

xcb_connection_t* applicationConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// A connection of our own to the display, whose events are read here and
// not by the application's reader: the answer is waited for on it alone.
xcb_connection_t* ownConnection()
{
    static xcb_connection_t* c = nullptr;
    if (c && xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        c = nullptr;
    }
    if (!c) {
        c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
        }
    }
    return c;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The 32-bit values of a property, at most `count`.
QList<quint32> values(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int count)
{
    QList<quint32> out;
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, uint32_t(count)), nullptr);
    if (p && p->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(p));
        for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i)
            out << v[i];
    }
    free(p);
    return out;
}

// The manager, known by its check window, that let a question go unanswered.
xcb_window_t g_silentManager = XCB_WINDOW_NONE;

} // namespace

std::optional<QMargins> frameToCome(QWindow* window)
{
    xcb_connection_t* app = applicationConnection();
    xcb_connection_t* c = app && window ? ownConnection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QList<quint32> check = values(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 1);
    if (check.isEmpty() || check.first() == g_silentManager)
        return std::nullopt;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024).contains(request))
        return std::nullopt;
    const auto w = xcb_window_t(window->winId());
    // The window is made on the application's connection: there by the
    // time its round trip returns.
    free(xcb_get_input_focus_reply(app, xcb_get_input_focus(app), nullptr));
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const uint32_t watched[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, watched);
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c);
    bool answered = false;
    const QDeadlineTimer limit(kFrameAnswerMs);
    while (!answered && !xcb_connection_has_error(c)) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                answered = answered || (p->window == w && p->atom == extents && p->state == XCB_PROPERTY_NEW_VALUE);
            }
            free(ev);
        }
        if (answered || limit.hasExpired())
            break;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, int(qMax<qint64>(1, limit.remainingTime())));
    }
    const uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, none);
    xcb_flush(c);
    if (!answered) {
        g_silentManager = check.first();
        return std::nullopt;
    }
    const QList<quint32> lrtb = values(c, w, extents, XCB_ATOM_CARDINAL, 4);
    if (lrtb.size() != 4)
        return std::nullopt;
    return QMargins(int(lrtb[0]), int(lrtb[2]), int(lrtb[1]), int(lrtb[3]));
}

SizeSteps sizeSteps(QWindow* window)
{
    SizeSteps steps;
    xcb_connection_t* app = applicationConnection();
    if (!app || !window || !window->handle())
        return steps;
    // Read on the connection Qt set them on: after them.
    const QList<quint32> hints =
        values(app, xcb_window_t(window->winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    if (hints.size() < 17)
        return steps;
    enum : quint32 { MinSize = 1 << 4, ResizeSteps = 1 << 6, BaseSize = 1 << 8 };
    const quint32 flags = hints[0];
    if (!(flags & ResizeSteps))
        return steps;
    // Without a base size of its own, the least size stands for it.
    if (flags & BaseSize)
        steps.base = QSize(int(hints[15]), int(hints[16]));
    else if (flags & MinSize)
        steps.base = QSize(int(hints[5]), int(hints[6]));
    steps.step = QSize(qMax(1, int(hints[9])), qMax(1, int(hints[10])));
    return steps;
}

QRect workArea(const QScreen* screen)
{
    const qreal ratio = screen->devicePixelRatio();
    const QRect logical = screen->geometry();
    // The logical size is the device one divided and rounded: multiplied
    // back, it may be a pixel past the screen.
    const QRect whole(QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
                      QSize(int(logical.width() * ratio), int(logical.height() * ratio)));
    if (xcb_connection_t* app = applicationConnection()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(app)).data->root;
        const QList<quint32> area = values(app, root, atom(app, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 4);
        if (area.size() == 4)
            return whole.intersected(QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])));
    }
    const QRect available = screen->availableGeometry();
    return whole.intersected(QRect(QPoint(qRound(available.x() * ratio), qRound(available.y() * ratio)),
                                   QSize(int(available.width() * ratio), int(available.height() * ratio))));
}

} // namespace tav
