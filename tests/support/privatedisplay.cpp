/*
 * Starts a private Xvfb server with a window manager as child processes for the tests, and checks
 * a widget's frame against its screen's available area. The constructor reads the screen size from
 * the environment and calls start; on failure it calls stop to undo whatever start got to, keeps
 * the reason in why_ and points Qt at the offscreen platform, and on success points DISPLAY and Qt
 * at the new server. start works in a fixed order: find both programs, make a temporary folder
 * with an openbox config, launch Xvfb and read its display number from a pipe, connect with xcb,
 * then launch the manager and poll the root window until it announces itself. stop ends the
 * manager, then the server, then removes the folder. frameWithinAvailableArea reads geometry from
 * the server in device pixels when running on X, and otherwise compares Qt's logical rectangles.
 */
#include "privatedisplay.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace tav::test {

namespace {

// Generous: on one loaded CPU a server and its window manager may take
// seconds to start; a display that never comes still ends the wait.
constexpr int kStartLimitMs = 60000;
// How long end waits after SIGTERM before it sends SIGKILL.
constexpr int kStopLimitMs = 10000;

// A panel's height along the top, in the server's pixels: the windows'
// available area does not start at the screen's top, as on most desktops.
constexpr int kPanel = 24;

// Returns a copy of this process's environment in which each name in `set` carries the given
// value, appended at the end. With an empty `set` it returns a plain copy.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        // Matches on the prefix "name=", so {DISPLAY, ":5"} drops "DISPLAY=:0" but keeps a
        // variable such as "DISPLAY_X=1".
        for (const auto& [name, value] : set)
            replaced = replaced || entry.rfind(name + '=', 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [name, value] : set)
        env.push_back(name + '=' + value);
    return env;
}

// Starts `argv` as a child that ends with this process, its output to
// `log`; `keep` is the one descriptor it inherits, as itself. 0 on failure.
pid_t spawn(const QStringList& argv, const std::vector<std::string>& env, const QString& log, int keep = -1)
{
    // Everything the child needs is built before fork, so that the child only has to call execve.
    // cargs points into args, and cenv into the caller's env strings, so both must live until the
    // exec.
    std::vector<QByteArray> args;
    for (const QString& a : argv)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> cargs;
    for (QByteArray& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<char*> cenv;
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    const QByteArray logName = QFile::encodeName(log);
    // Taken before fork so that the child can tell whether the parent died before prctl took
    // effect.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // A failed fork (-1) becomes 0, the value that end, running and the start loops treat as no
    // process.
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    // The child: only async-signal-safe calls from here on.
    // SIGTERM, not SIGKILL: the server then removes its lock and socket.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent exited between fork and prctl, the death signal would never come, so the child
    // quits instead of outliving the tests.
    if (getppid() != parent)
        _exit(127);
    setpgid(0, 0); // a Ctrl+C at the terminal reaches the test, which stops them
    // If the log cannot be opened, the child's output stays on the test's own stdout and stderr.
    // O_CLOEXEC closes only this extra descriptor at exec, because the dup2 copies on 1 and 2 do
    // not carry the flag.
    const int out = open(logName.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // Clearing FD_CLOEXEC lets this one descriptor survive the exec under the same number, which
    // is the number Xvfb is given on its command line.
    if (keep >= 0)
        fcntl(keep, F_SETFD, 0);
    // execve does not search PATH, so argv[0] must be a full path, as findExecutable and the
    // compiled-in lateframe path give. Exit code 127 marks a failed exec.
    execve(cargs[0], cargs.data(), cenv.data());
    _exit(127);
}

// Non-blocking: true only once the child has exited and this call has reaped it.
bool ended(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Sends SIGTERM and polls every 5 ms; after 10 s it sends SIGKILL and waits without a limit. Zero
// means nothing was started, so it does nothing.
void end(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const QDeadlineTimer limit(kStopLimitMs);
    while (!ended(pid)) {
        if (limit.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        QThread::msleep(5);
    }
}

// Gives the log's last non-empty line, trimmed, for the skip reason; it is empty if the log cannot
// be read.
QString lastLine(const QString& log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// True when the root window has the named property with at least one value. The atom is interned
// with only_if_exists set, so a name no client has used yet gives NONE and false without creating
// it. Reading 16 units is enough to tell that the value is not empty.
bool rootHas(xcb_connection_t* c, xcb_window_t root, const char* name)
{
    const auto atomCookie = xcb_intern_atom(c, 1, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, atomCookie, nullptr);
    if (!atom)
        return false;
    const xcb_atom_t a = atom->atom;
    free(atom);
    if (a == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
    const bool has = p && p->value_len > 0;
    free(p);
    return has;
}

} // namespace

PrivateDisplay::PrivateDisplay()
{
    const QString asked = qEnvironmentVariable("TAVRELO_X_SCREEN");
    if (asked.isEmpty())
        return;
    // Only digits, "x", digits: "1366x768" gives 1366 by 768, while "1366X768" or " 1366x768" is
    // rejected with a reason.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(asked);
    if (!m.hasMatch()) {
        why_ = QStringLiteral("TAVRELO_X_SCREEN=%1 is not WIDTHxHEIGHT").arg(asked);
    } else if (!start(QSize(m.captured(1).toInt(), m.captured(2).toInt()))) {
        // Undoes whatever start got to before it failed: the server, the manager and the folder.
        stop();
    }
    if (!why_.isEmpty()) {
        // Where the skip is said.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // The application picks its platform from these when it is made.
    qputenv("DISPLAY", name_.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
}

PrivateDisplay::~PrivateDisplay() { stop(); }

bool PrivateDisplay::start(QSize screen)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // The window manager: openbox unless TAVRELO_X_WM names another.
    const QString managerName = qEnvironmentVariable("TAVRELO_X_WM", QStringLiteral("openbox"));
    QString manager;
    QStringList managerArgs;
    // openbox and icewm come from PATH, and lateframe from the compiled-in TAVRELO_LATEFRAME path.
    // Any name that starts with "lateframe" runs it, and only the exact name "lateframe-noearly"
    // adds the flag.
    if (managerName == QLatin1String("openbox") || managerName == QLatin1String("icewm")) {
        manager = QStandardPaths::findExecutable(managerName);
    } else if (managerName.startsWith(QLatin1String("lateframe"))) {
        manager = QStringLiteral(TAVRELO_LATEFRAME);
        if (managerName == QLatin1String("lateframe-noearly"))
            managerArgs << QStringLiteral("--no-early-answer");
    } else {
        why_ = QStringLiteral("TAVRELO_X_WM=%1 is none of openbox, icewm, lateframe, lateframe-noearly").arg(managerName);
        return false;
    }
    if (server.isEmpty() || manager.isEmpty()) {
        why_ = QStringLiteral("no %1 installed (make deps installs xvfb, openbox and icewm)")
                   .arg(server.isEmpty() ? QStringLiteral("Xvfb") : managerName);
        return false;
    }
    // The window manager's settings, cache and log, and the logs that say
    // why the display did not start; gone once it has.
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath());
    QByteArray tmpl = QFile::encodeName(base + QStringLiteral("/tavrelo-x-XXXXXX"));
    // mkdtemp replaces the XXXXXX in tmpl's own buffer, so tmpl then holds the folder it created.
    if (!mkdtemp(tmpl.data())) {
        why_ = QStringLiteral("no folder for the display in %1: %2").arg(base, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    dir_ = QFile::decodeName(tmpl);
    const QString rc = dir_ + QStringLiteral("/rc.xml");
    {
        QFile f(rc);
        if (!f.open(QIODevice::WriteOnly)) {
            why_ = QStringLiteral("cannot write %1").arg(rc);
            return false;
        }
        // A top margin of kPanel pixels moves the work area 24 pixels down from the screen's top.
        // Only openbox reads this file, through --config-file.
        f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                               "  <margins><top>%1</top><bottom>0</bottom><left>0</left><right>0</right></margins>\n"
                               "</openbox_config>\n")
                    .arg(kPanel)
                    .toUtf8());
    }

    int ready[2];
    // Xvfb writes the display number it picked, ending in a newline, to this pipe. O_CLOEXEC keeps
    // the manager from inheriting either end; spawn clears the flag on the write end for Xvfb
    // alone.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        why_ = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const QString serverLog = dir_ + QStringLiteral("/Xvfb.log");
    server_ = spawn({server, QStringLiteral("-displayfd"), QString::number(ready[1]), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-nolisten"), QStringLiteral("unix"), QStringLiteral("-dpi"), QStringLiteral("96")},
                    environmentWith({}), serverLog, ready[1]);
    // Without closing the parent's copy of the write end, a read would never see end of file if
    // Xvfb died, and the loop would sit out the whole limit.
    close(ready[1]);
    QByteArray number;
    const QDeadlineTimer limit(kStartLimitMs);
    // Reads until a newline arrives. It stops on a timeout (r == 0), on a poll or read error, and
    // at end of file when Xvfb exits without writing. If spawn failed (server_ is 0) it skips
    // reading, leaving number empty. Example: "5\n" becomes the name ":5". The same limit also
    // bounds the manager's wait below.
    while (server_ > 0 && !number.endsWith('\n')) {
        pollfd p{ready[0], POLLIN, 0};
        // Once the limit has passed, remainingTime drops to 0 and poll returns at once.
        const int r = poll(&p, 1, int(qMax<qint64>(0, limit.remainingTime())));
        char buf[16];
        const ssize_t n = r > 0 ? read(ready[0], buf, sizeof buf) : 0;
        if (n <= 0)
            break;
        number.append(buf, n);
    }
    close(ready[0]);
    if (!number.endsWith('\n')) {
        why_ = QStringLiteral("Xvfb gave no display (%1)").arg(lastLine(serverLog));
        return false;
    }
    name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // This connection serves only to poll the root window's properties, and is closed once the
    // wait ends.
    xcb_connection_t* c = xcb_connect(name_.toLocal8Bit().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        why_ = QStringLiteral("cannot connect to the display %1").arg(name_);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // HOME and the XDG folders point at the temporary folder, so the manager reads and writes its
    // files there and not in the user's own.
    const std::string home = QFile::encodeName(dir_).toStdString();
    const QString managerLog = dir_ + QStringLiteral("/manager.log");
    if (managerName == QLatin1String("openbox"))
        managerArgs << QStringLiteral("--sm-disable") << QStringLiteral("--config-file") << rc;
    // icewm's own task bar, along the bottom, is the panel there.
    manager_ = spawn(QStringList{manager} + managerArgs,
                     environmentWith({{"DISPLAY", name_.toStdString()},
                                      {"HOME", home},
                                      {"XDG_CONFIG_HOME", home},
                                      {"XDG_CACHE_HOME", home},
                                      {"XDG_DATA_HOME", home}}),
                     managerLog);
    // Up once it says so on the root window and has set the work area the
    // windows are placed in.
    bool up = false;
    // Polls until both properties are present, the limit expires, the manager exits, or the
    // connection breaks.
    while (manager_ > 0 && !limit.hasExpired() && !xcb_connection_has_error(c)) {
        up = rootHas(c, root, "_NET_SUPPORTING_WM_CHECK") && rootHas(c, root, "_NET_WORKAREA");
        if (up)
            break;
        if (ended(manager_)) {
            // The child is already reaped here, so manager_ drops to 0 and stop does not signal
            // that pid again.
            manager_ = 0;
            break;
        }
        QThread::msleep(5);
    }
    xcb_disconnect(c);
    if (!up) {
        why_ = QStringLiteral("%1 did not start on %2 (%3)").arg(managerName, name_, lastLine(managerLog));
        return false;
    }
    // Read: nothing is left behind should the test be killed.
    QDir(dir_).removeRecursively();
    // Cleared so that stop finds no folder to remove later.
    dir_.clear();
    return true;
}

// Each pid is reset to 0 and dir_ is cleared, so a second call, such as the destructor after a
// failed start, does nothing more.
void PrivateDisplay::stop()
{
    end(manager_);
    manager_ = 0;
    end(server_);
    server_ = 0;
    if (!dir_.isEmpty())
        QDir(dir_).removeRecursively();
    dir_.clear();
}

namespace {

// The 32-bit values of a window's property; empty if it has none.
QList<quint32> cardinals(xcb_connection_t* c, xcb_window_t window, const char* name)
{
    // The atom is interned with only_if_exists, so an unknown name gives no property and an empty
    // list. Up to 64 CARDINAL values are read, and only a 32-bit format is used; the value length
    // is in bytes, hence the division by 4.
    QList<quint32> values;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
    if (!atom)
        return values;
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 64), nullptr);
    free(atom);
    if (p && p->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(p));
        for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i)
            values << v[i];
    }
    free(p);
    return values;
}

// For example, "0,24 1366x744".
QString described(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

bool frameWithinAvailableArea(const QWidget* w, QString* said, bool bottomBorder)
{
    const QRect logicalArea = w->screen()->availableGeometry();
    const QRect logicalFrame = w->frameGeometry();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    // This branch runs when the platform is not X or the widget has no native window: it compares
    // Qt's logical rectangles. With bottomBorder false, the area grows downward by the bottom
    // frame margin, so with a margin of 4 an area of 0,24 1366x744 becomes 0,24 1366x748.
    if (!c || !w->windowHandle()) {
        *said = QStringLiteral("frame %1 in %2").arg(described(logicalFrame), described(logicalArea));
        const QWindow* h = w->windowHandle();
        const QMargins border = bottomBorder || !h ? QMargins() : QMargins(0, 0, 0, h->frameMargins().bottom());
        return logicalArea.marginsAdded(border).contains(logicalFrame);
    }
    const auto window = xcb_window_t(w->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    // Translating the client's origin to root coordinates gives its top-left corner on screen;
    // get_geometry gives its size without the frame.
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QRect frame;
    // If either query fails, frame stays null, so the final check fails.
    if (g && at)
        frame = QRect(at->dst_x, at->dst_y, g->width, g->height);
    free(g);
    free(at);
    const QList<quint32> extents = cardinals(c, window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    // Example: a client at 10,50 sized 800x600 with extents 1,1,20,4 gives 9,30 802x624, or
    // 802x620 when bottomBorder is false.
    if (extents.size() == 4)
        frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), bottomBorder ? int(extents[3]) : 0);
    const QList<quint32> work = cardinals(c, root, "_NET_WORKAREA");
    // Uses the first desktop's work area; without one, the whole screen in device pixels.
    const QRect area = work.size() >= 4 ? QRect(int(work[0]), int(work[1]), int(work[2]), int(work[3]))
                                        : QRect(QPoint(), w->screen()->geometry().size() * w->devicePixelRatio());
    *said = QStringLiteral("frame %1 in %2 (device pixels; %3 in %4 logical)")
                .arg(described(frame), described(area), described(logicalFrame), described(logicalArea));
    return !frame.isEmpty() && area.contains(frame);
}

// A QSKIP in initTestCase skips every test of the object and reports why_.
void DisplayMissing::initTestCase() { QSKIP(qPrintable(why_)); }

} // namespace tav::test
