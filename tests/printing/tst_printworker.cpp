// The bounded worker at its edges: a service that asks for a password (no
// prompt on the terminal, ever), a description held back past the limit
// (its call ends, its connections close), a service not reached, said as
// what happened, and the guards of a wait on the window's thread.

#include "common/messages.h"
#include "common/program.h"
#include "output/fprintpreview.h"
#include "output/printdialog.h"
#include "output/services.h"
#include "../output/outputkit.h"
#include "platform/actions.h"
#include "platform/controls.h"
#include "printing/printtesting.h"
#include "printing/printrequests.h"
#include "starvation.h"
#include "printing/printwithdrawal.h"
#include "printing/printworker.h"
#include "printservicekit.h"
#include "../output/printtestkit.h"
#include "shell/app.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace tav;
using tav::test::LoopWatch;
using tav::test::PrintService;
using tav::test::ShortLimits;

namespace {

const QString kQueue = QStringLiteral("office");

// What the user reads of a service that did not answer.
const QString kNotRunning = QStringLiteral("The print service is not running");
const QString kRefused = QStringLiteral("The print service refused the connection");
const QString kNoAnswer = QStringLiteral("The print service did not answer in time");
const QString kPassword = QStringLiteral("The print service asks for a password");
const QString kBusy = QStringLiteral("The print service is busy with another print");
const QString kGivenUp = QStringLiteral("The print was given up");

// A print service that asks for a password for every request: each is
// answered "401 Unauthorized" (Basic), and its connection closed.
class PasswordService {
public:
    bool start(const QString& path) { return service_.start(path); }
    QString socket() const { return service_.socket(); }
    int asked() const { return asked_; }

private:
    // Reads the request's head, answers, and lets the client close first;
    // every wait bounded.
    void answer(int c)
    {
        std::string in;
        char buf[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (in.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until
               && !service_.ending()) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, size_t(n));
        }
        if (in.find("\r\n\r\n") != std::string::npos) {
            ++asked_;
            static const char kAnswer[] = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"CUPS\"\r\n"
                                          "Content-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(c, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
            ::shutdown(c, SHUT_WR);
            const auto drain = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (std::chrono::steady_clock::now() < drain && !service_.ending()) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 50) == 1 && ::recv(c, buf, sizeof buf, 0) <= 0)
                    break;
            }
        }
    }

    std::atomic<int> asked_{0};
    test::SocketFileService service_{[this](int c) { answer(c); }};
};

// The program talks to the service at `server` for as long as this lives.
class ServiceAt {
public:
    explicit ServiceAt(const QString& server) : saved_(qgetenv("CUPS_SERVER")), savedPort_(ippPort())
    {
        qputenv("CUPS_SERVER", server.toLocal8Bit());
        cupsSetServer(server.toLocal8Bit().constData());
    }
    ~ServiceAt()
    {
        qputenv("CUPS_SERVER", saved_);
        cupsSetServer(saved_.constData());
        ippSetPort(savedPort_);
    }
    ServiceAt(const ServiceAt&) = delete;
    ServiceAt& operator=(const ServiceAt&) = delete;

private:
    QByteArray saved_;
    int savedPort_;
};

// A loopback port that refuses connections: bound and left without a
// listener, so that nothing else takes it meanwhile.
class RefusingPort {
public:
    RefusingPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~RefusingPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    bool ok() const { return port_ > 0; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A socket file whose service has gone: bound, then closed.
bool leaveDeadSocket(const QString& path)
{
    const QByteArray p = path.toLocal8Bit();
    sockaddr_un a{};
    if (size_t(p.size()) >= sizeof a.sun_path)
        return false;
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A program that meets a service that asks for a password (CUPS_SERVER), on
// the terminal it was started on; what it saw goes to descriptor 3, never to
// the terminal. What meets it (TAVRELO_PASSWORD_PROGRAM): "print", a table
// printed to it; "probe", the check in the background once a print was
// refused there (a socket left by a service gone, where the service that
// asks then comes); "withdrawal", the looking for a print's job given up.
int passwordProgram(Application& app)
{
    const QByteArray kind = qgetenv("TAVRELO_PASSWORD_PROGRAM");
    setupApplication(app);
    static int report = 3;
    auto say = [](const QByteArray& line) { (void)!::write(report, line.constData(), size_t(line.size())); };
    // The program's own notes go with the report: only what the print
    // service's library does may reach the terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        const QByteArray line = "note " + m.toUtf8().replace('\n', ' ') + '\n';
        (void)!::write(report, line.constData(), size_t(line.size()));
    });
    ScriptedMessages msgs;
    setMessages(&msgs);
    printservice::setLimitsForTesting(2000, 1000);
    SystemPrinter office;
    office.choose(kQueue);
    setPrinter(&office);
    test::fillTable(20);
    PasswordService asking;
    QTimer::singleShot(0, [&] {
        if (kind == "withdrawal") {
            // Looked for until its time is over, while the program runs: no
            // process goes on after it.
            printservice::setWithdrawalLifetimeForTesting(1000);
            printservice::withdrawLater(printservice::newJobUuid(), 7);
            QTest::qWait(1500);
        } else {
            test::click(test::inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
            test::click(fprintpreview().ctl(QStringLiteral("Command3")));
        }
        if (kind == "probe") {
            // Refused, and remembered so: the check in the background asks
            // every second, now of a service that asks for a password.
            say(printservice::knownNotToAnswer() ? "remembered\n" : "not remembered\n");
            if (asking.start(qEnvironmentVariable("CUPS_SERVER")))
                (void)QTest::qWaitFor([&] { return asking.asked() >= 2; }, 10000);
            say("asked " + QByteArray::number(asking.asked()) + '\n');
        }
        // What the printer's own question in the background met, too.
        QTest::qWait(500);
        say("boxes " + QByteArray::number(msgs.count()) + '\n');
        for (const auto& b : msgs.boxes)
            say("box " + b.title.toUtf8() + '|' + b.text.toUtf8().replace('\r', ' ').replace('\n', ' ') + '\n');
        encerra();
    });
    const int status = app.exec();
    setPrinter(nullptr);
    setMessages(nullptr);
    say("ended\n");
    return status;
}

// What a program started on a terminal of the test's own did to it.
struct TerminalRun {
    bool started = false;
    bool ended = false;
    int status = -1;
    QByteArray shown;  // what reached the terminal
    QByteArray report; // what the program said on descriptor 3
    termios before{}, after{};
    int unread = -1; // bytes typed ahead and still unread once it ended
};

bool sameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

QByteArray modes(const termios& t)
{
    QByteArray out;
    for (auto [flag, name] : {std::pair{ECHO, "echo"}, {ICANON, "icanon"}, {ISIG, "isig"}, {ECHOE, "echoe"}})
        out += QByteArray(t.c_lflag & flag ? " " : " -") + name;
    return out;
}

// Runs this test program again as the password program, as the leader of
// a session whose controlling terminal is a new pseudo-terminal, with a
// line typed ahead that nobody should read.
TerminalRun runOnTerminal(const QString& kind, const QString& server, int waitMs)
{
    TerminalRun run;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return run;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::tcgetattr(slave, &run.before);
    static const char kTyped[] = "typed ahead\n";
    (void)!::write(master, kTyped, sizeof kTyped - 1);
    // Its echo is the terminal's own, not the program's.
    char buf[4096];
    for (int i = 0; i < 20; ++i) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) == 1)
            (void)!::read(master, buf, sizeof buf);
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        ::close(master);
        ::close(slave);
        return run;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRELO_PASSWORD_PROGRAM"), kind);
    env.insert(QStringLiteral("CUPS_SERVER"), server);
    QList<QByteArray> envText;
    for (const QString& k : env.keys())
        envText << (k + QLatin1Char('=') + env.value(k)).toLocal8Bit();
    std::vector<char*> envp;
    for (QByteArray& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray path = QCoreApplication::applicationFilePath().toLocal8Bit();
    char* argv[] = {path.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only what is safe after a fork until exec.
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::dup2(pipe[1], 3);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    run.started = pid > 0;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    // A bound on a hang, not on speed.
    while (run.started && clock.elapsed() < waitMs) {
        pollfd p[2] = {{master, POLLIN, 0}, {pipe[0], POLLIN, 0}};
        ::poll(p, 2, 20);
        ssize_t n;
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            run.shown.append(buf, n);
        if (p[1].revents & POLLIN)
            if ((n = ::read(pipe[0], buf, sizeof buf)) > 0)
                run.report.append(buf, n);
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
    }
    if (run.started && !run.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0)
        run.shown.append(buf, n);
    ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
    while ((n = ::read(pipe[0], buf, sizeof buf)) > 0)
        run.report.append(buf, n);
    ::tcgetattr(slave, &run.after);
    ::ioctl(slave, FIONREAD, &run.unread);
    ::close(pipe[0]);
    ::close(master);
    ::close(slave);
    return run;
}

// A service whose answer to the check in the background (CUPS-Get-Default)
// waits until the test lets it go; it counts how many came, and how many
// the program closed unanswered. Every wait bounded.
class HeldDefaultService {
public:
    bool start(const QString& path) { return service_.start(path); }
    int asked() const { return asked_; }
    int leftUnanswered() const { return leftUnanswered_; }
    void answer() { answer_ = true; }

private:
    void serve(int c)
    {
        std::string in;
        char buf[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool holding = false;
        while (std::chrono::steady_clock::now() < until && !service_.ending()) {
            const size_t head = in.find("\r\n\r\n");
            if (!holding && head != std::string::npos) {
                std::string lower = in.substr(0, head + 2);
                for (char& ch : lower)
                    ch = char(std::tolower((unsigned char)ch));
                const size_t at = lower.find("\r\ncontent-length:");
                const size_t length = at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
                if (in.size() >= head + 4 + length) {
                    const int op = length >= 4 ? ((unsigned char)in[head + 6] << 8) | (unsigned char)in[head + 7] : 0;
                    in.erase(0, head + 4 + length);
                    if (op != IPP_OP_CUPS_GET_DEFAULT)
                        return;
                    ++asked_;
                    holding = true;
                }
            }
            if (holding && answer_) {
                // Version 2.0, status OK, request 1, the attributes' end.
                static const std::string kAnswer
                    = std::string("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 9\r\n\r\n")
                      + std::string("\x02\x00\x00\x00\x00\x00\x00\x01\x03", 9);
                (void)::send(c, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
                holding = false;
            }
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) != 1)
                continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) {
                if (holding)
                    ++leftUnanswered_;
                return;
            }
            in.append(buf, size_t(n));
        }
    }

    std::atomic<int> asked_{0};
    std::atomic<int> leftUnanswered_{0};
    std::atomic<bool> answer_{false};
    test::SocketFileService service_{[this](int c) { serve(c); }};
};

// The check's clock, for as long as this lives: stopped where it was set,
// and moved on only by the test, so that the check's limit is told to the
// millisecond whatever the machine's speed. It counts its readings.
class StoppedProbeClock {
public:
    StoppedProbeClock()
    {
        base_ = std::chrono::steady_clock::now();
        moved_ = 0;
        readings_ = 0;
        printservice::setProbeClockForTesting(&now);
    }
    ~StoppedProbeClock() { printservice::setProbeClockForTesting(nullptr); }
    StoppedProbeClock(const StoppedProbeClock&) = delete;
    StoppedProbeClock& operator=(const StoppedProbeClock&) = delete;
    void move(int ms) { moved_ += ms; }
    int readings() const { return readings_; }

private:
    static std::chrono::steady_clock::time_point now()
    {
        ++readings_;
        return base_.load() + std::chrono::milliseconds(moved_.load());
    }
    static inline std::atomic<std::chrono::steady_clock::time_point> base_{};
    static inline std::atomic<long long> moved_{0};
    static inline std::atomic<int> readings_{0};
};

} // namespace

class TestPrintWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aPasswordIsNeverAskedOnTheTerminal_data();
    void aPasswordIsNeverAskedOnTheTerminal();
    void aHeldDescriptionEndsItsCallAtTheLimit_data();
    void aHeldDescriptionEndsItsCallAtTheLimit();
    void aServiceNotReachedIsSaidAsItWas_data();
    void aServiceNotReachedIsSaidAsItWas();
    void theDialogsDescriptionWaitsOnNoWindow();
    void theProgramsEndEndsAWait();
    void aCallDuringAnothersWaitIsBusy();
    void theChecksLimitIsTwoSecondsOfItsClock_data();
    void theChecksLimitIsTwoSecondsOfItsClock();

private:
    PrintService service_;
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/tavpw-XXXXXX")};
};

void TestPrintWorker::initTestCase()
{
    QVERIFY(dir_.isValid());
    QString why;
    if (!test::startWithDefaultQueue(service_, kQueue, &why))
        QSKIP(qPrintable(why));
}

void TestPrintWorker::cleanup()
{
    service_.thaw();
    printservice::setLimitsForTesting(-1, -1);
    resetProgram();
}

void TestPrintWorker::aPasswordIsNeverAskedOnTheTerminal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box"); // the one box the program gives; none when empty
    QTest::newRow("a table printed") << "print" << "box Error PrintPreView|The print service asks for a password";
    QTest::newRow("the check in the background after a refusal") << "probe" << "box Error PrintPreView|";
    QTest::newRow("the looking for a job given up") << "withdrawal" << "";
}

// A service that asks for a password for everything, and the program
// meeting it from a terminal, in a print, in the check in the background
// and in the looking for a job given up: the terminal is neither read nor
// written, its modes are as they were, and a print ends in one box that
// says why.
void TestPrintWorker::aPasswordIsNeverAskedOnTheTerminal()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    PasswordService asking;
    const QString server = dir_.filePath(kind + QStringLiteral(".sock"));
    const auto removed = qScopeGuard([&] { QFile::remove(server); });
    // The probe's service comes in the program, where one was refused.
    if (kind == QLatin1String("probe"))
        QVERIFY(leaveDeadSocket(server));
    else
        QVERIFY(asking.start(server));
    // A program started on a loaded machine, sanitized, may take tens of
    // seconds to come to its end: the bound is on one that never does.
    const TerminalRun run = runOnTerminal(kind, server, 180000);
    qInfo("terminal before:%s; after:%s; unread %d bytes; %d requests asked a password",
          modes(run.before).constData(), modes(run.after).constData(), run.unread, asking.asked());
    qInfo("shown on the terminal: \"%s\"", run.shown.constData());
    qInfo("reported: %s", run.report.constData());
    QVERIFY(run.started);
    QVERIFY(run.ended);
    QCOMPARE(run.status, 0);
    if (kind == QLatin1String("probe")) {
        QVERIFY2(run.report.contains("remembered\n") && !run.report.contains("not remembered"),
                 run.report.constData());
        const qsizetype at = run.report.indexOf("asked ");
        QVERIFY2(at >= 0 && run.report.mid(at + 6, run.report.indexOf('\n', at) - at - 6).toInt() >= 2,
                 run.report.constData());
    } else {
        QVERIFY(asking.asked() > 0);
    }
    QVERIFY2(!run.shown.contains("assword"), run.shown.constData());
    QCOMPARE(run.shown, QByteArray());
    QVERIFY2(sameModes(run.before, run.after), modes(run.after).constData());
    QCOMPARE(run.unread, 12);
    QVERIFY2(run.report.contains(box.isEmpty() ? "boxes 0\n" : "boxes 1\n"), run.report.constData());
    if (!box.isEmpty())
        QVERIFY2(run.report.contains(box.toUtf8()), run.report.constData());
    QVERIFY(run.report.contains("ended\n"));
}

void TestPrintWorker::aHeldDescriptionEndsItsCallAtTheLimit_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("a print's description, waited for") << true;
    QTest::newRow("the dialog's description, in the background") << false;
}

// The queue's driver description held back at the service: the call is
// given up at the limit and, a second later, nothing of it is left: no
// connection of the program's open, its thread ended.
void TestPrintWorker::aHeldDescriptionEndsItsCallAtTheLimit()
{
    QFETCH(bool, waiting);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    // The call must reach the held request before its limit: a machine too
    // loaded for that is given a longer limit, the premise of the case, not
    // what it checks.
    for (int limit = 1500;; limit *= 2) {
        ShortLimits limits(limit, 1000);
        proxy.releaseAll();
        proxy.hold(test::IppProxy::kPpdGet);
        const int seenBefore = proxy.seen(test::IppProxy::kPpdGet);
        test::Starvation load;
        QElapsedTimer clock;
        clock.start();
        const std::optional<printservice::Description> got = test::describedWaitingOrNot(waiting, kQueue, limit + 5000 + load.totalMs());
        QVERIFY(got);
        const printservice::Description& d = *got;
        const qint64 givenUp = clock.elapsed();
        const int heldThen = proxy.held(test::IppProxy::kPpdGet);
        const int after = printservice::lastGivenUpAfterMs();
        const int heldBack = load.totalMs();
        QTest::qWait(1000);
        const int open = proxy.clientsOpen();
        const int reached = proxy.seen(test::IppProxy::kPpdGet) - seenBefore;
        qInfo("limit %d ms: given up after %lld ms (%d ms in the worker's clock; %d held; the load held the test "
              "back %d ms); a second later %d connections of the program open",
              limit, givenUp, after, heldThen, heldBack, open);
        if (reached == 0 && limit < 12000) {
            proxy.releaseAll();
            QTest::qWait(500);
            continue;
        }
        QCOMPARE(reached, 1);
        QVERIFY(!d.answered);
        QCOMPARE(d.error, kNoAnswer);
        QVERIFY2(givenUp >= limit - 100, qPrintable(QString::number(givenUp)));
        // Ended by its limit, not by anything later: in the worker's own
        // clock, late by no more than the load held the test back.
        QCOMPARE(printservice::callsGivenUp(), 1);
        QVERIFY2(after >= limit - 50 && after < limit * 5 / 4 + heldBack, qPrintable(QString::number(after)));
        QCOMPARE(open, 0);
        break;
    }
}

void TestPrintWorker::aServiceNotReachedIsSaidAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("no socket file") << "missing" << kNotRunning;
    QTest::newRow("an unknown host") << "unknown host" << kNotRunning;
    QTest::newRow("a socket file left by a service gone") << "dead socket" << kRefused;
    QTest::newRow("a port nobody listens at") << "closed port" << kRefused;
    QTest::newRow("an address that never takes the connection") << "dropping" << kNoAnswer;
    QTest::newRow("a service that asks for a password") << "password" << kPassword;
}

// Each way of not reaching the service is said as what happened, in a
// print's answer, a survey and the dialog's description, fresh and as
// remembered; a password asked for is not a service out of reach.
void TestPrintWorker::aServiceNotReachedIsSaidAsItWas()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    const int reach = 1000;
    printservice::setLimitsForTesting(4000, reach);
    test::DroppingListener drop;
    RefusingPort closed;
    PasswordService asking;
    QString server;
    if (kind == QLatin1String("missing")) {
        server = dir_.filePath(QStringLiteral("none/cups.sock"));
    } else if (kind == QLatin1String("unknown host")) {
        // A name no resolver can ask for (a label past 63 characters), so
        // that no network is waited on.
        server = QString(64, QLatin1Char('x')) + QStringLiteral(".invalid");
    } else if (kind == QLatin1String("dead socket")) {
        server = dir_.filePath(QStringLiteral("dead.sock"));
        QVERIFY(leaveDeadSocket(server));
    } else if (kind == QLatin1String("closed port")) {
        QVERIFY(closed.ok());
        server = closed.address();
    } else if (kind == QLatin1String("dropping")) {
        QVERIFY(drop.start());
        server = drop.address();
    } else {
        server = dir_.filePath(QStringLiteral("asking.sock"));
        QVERIFY(asking.start(server));
    }
    const auto removed = qScopeGuard([&] {
        if (kind == QLatin1String("dead socket"))
            QFile::remove(server);
    });
    ServiceAt at(server);
    const bool outOfReach = said != kPassword;
    // The password's words go on to say that the program cannot give one.
    auto says = [&](const QString& error) { return outOfReach ? error == said : error.startsWith(said); };
    QElapsedTimer clock;

    // A print's answer, the first call.
    clock.start();
    const printservice::JobAnswer job
        = printservice::submitPdf(kQueue, QStringLiteral("Tavrelo"), QByteArray("%PDF-1.4\n"), {});
    const qint64 first = clock.elapsed();
    QVERIFY2(says(job.error), qPrintable(job.error));
    QVERIFY(!job.ok());
    QCOMPARE(printservice::knownNotToAnswer(), outOfReach);

    // Asked again at once, remembered with its kind (or asked again, for a
    // password).
    clock.restart();
    const printservice::Survey s = printservice::survey();
    const qint64 again = clock.elapsed();
    QVERIFY2(says(s.error), qPrintable(s.error));
    QVERIFY(!s.answered);
    printservice::Description remembered;
    bool done = false;
    QObject context;
    printservice::askDescription(&context, kQueue, [&](const printservice::Description& d) {
        remembered = d;
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
    QVERIFY2(says(remembered.error), qPrintable(remembered.error));

    // The dialog's description, fresh.
    printservice::setLimitsForTesting(4000, reach);
    done = false;
    printservice::Description fresh;
    printservice::askDescription(&context, kQueue, [&](const printservice::Description& d) {
        fresh = d;
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
    qInfo("%s: first call %lld ms, the next %lld ms", qPrintable(said), first, again);
    QVERIFY2(says(fresh.error), qPrintable(fresh.error));
    QVERIFY(!fresh.answered);
    if (outOfReach)
        QVERIFY2(again < 300, qPrintable(QString::number(again)));
    // A name lookup takes what it takes.
    if (said == kNoAnswer)
        QVERIFY2(first >= reach - 100, qPrintable(QString::number(first)));
    else if (kind != QLatin1String("unknown host"))
        QVERIFY2(first < reach, qPrintable(QString::number(first)));
    if (!outOfReach)
        QVERIFY(asking.asked() >= 3);
}

// The dialog's description asked while the service holds it back: the
// window's loop goes on and no wait is under way on the window's thread,
// from the asking to the answer.
void TestPrintWorker::theDialogsDescriptionWaitsOnNoWindow()
{
    const int limit = 1500;
    ShortLimits limits(limit, 1000);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    behind.proxy().hold(IPP_OP_GET_PRINTER_ATTRIBUTES);
    int samples = 0, waited = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        ++samples;
        waited += printservice::waiting();
    });
    sampler.start(5);
    LoopWatch watch;
    QElapsedTimer clock;
    clock.start();
    QObject context;
    bool done = false;
    printservice::Description d;
    serviceSource().describe(&context, kQueue, [&](const printservice::Description& got) {
        d = got;
        done = true;
    });
    const qint64 returned = clock.elapsed();
    QVERIFY(QTest::qWaitFor([&] { return done; }, limit + 5000));
    const qint64 answered = clock.elapsed();
    sampler.stop();
    qInfo("asked in %lld ms, answered after %lld ms; loop still at most %lld ms; %d of %d samples in a wait", returned,
          answered, watch.longestStill(), waited, samples);
    QVERIFY(behind.proxy().seen(IPP_OP_GET_PRINTER_ATTRIBUTES) > 0);
    QCOMPARE(d.error, kNoAnswer);
    QVERIFY2(returned < 200, qPrintable(QString::number(returned)));
    // The loop ran while the description was awaited, and never inside a wait.
    QVERIFY2(samples >= 2, qPrintable(QString::number(samples)));
    QCOMPARE(waited, 0);
    QVERIFY2(watch.longestStill() < 300, qPrintable(QString::number(watch.longestStill())));
}

// The program ends while a call with no window waits on a stopped service:
// the call ends at once.
void TestPrintWorker::theProgramsEndEndsAWait()
{
    // Long, so that a call that waited for it stands far apart from one the
    // end ended, however loaded the machine.
    const int limit = 20000;
    ShortLimits limits(limit, 1000);
    test::ProgramFixture program;
    service_.freeze();
    QElapsedTimer clock;
    qint64 endedAt = -1;
    QTimer::singleShot(300, [&] {
        endedAt = clock.elapsed();
        encerra();
    });
    clock.start();
    const printservice::Survey s = printservice::survey();
    const qint64 returned = clock.elapsed();
    service_.thaw();
    qInfo("program ended after %lld ms; the call returned after %lld ms", endedAt, returned);
    QCOMPARE(program.exits, 1);
    QVERIFY(endedAt >= 0);
    QVERIFY(s.abandoned);
    QCOMPARE(s.error, kGivenUp);
    QVERIFY2(returned - endedAt < limit / 4, qPrintable(QString::number(returned - endedAt)));
}

// A call started while another waits (from its yield) is refused at once.
void TestPrintWorker::aCallDuringAnothersWaitIsBusy()
{
    const int limit = 2000;
    ShortLimits limits(limit, 1000);
    service_.freeze();
    QElapsedTimer clock;
    printservice::Description inner;
    qint64 innerTook = -1;
    bool wasWaiting = false;
    QTimer::singleShot(300, [&] {
        wasWaiting = printservice::waiting();
        QElapsedTimer c;
        c.start();
        inner = printservice::describe(kQueue);
        innerTook = c.elapsed();
    });
    clock.start();
    const printservice::Survey outer = printservice::survey();
    const qint64 outerTook = clock.elapsed();
    service_.thaw();
    qInfo("the second call returned after %lld ms; the first after %lld ms", innerTook, outerTook);
    QVERIFY(wasWaiting);
    QVERIFY(innerTook >= 0);
    QCOMPARE(inner.error, kBusy);
    QVERIFY2(innerTook < 100, qPrintable(QString::number(innerTook)));
    QCOMPARE(outer.error, kNoAnswer);
}

void TestPrintWorker::theChecksLimitIsTwoSecondsOfItsClock_data()
{
    // How far the check's clock moves on while the service holds its
    // answer back; whether the answer, once let go, is taken.
    QTest::addColumn<int>("movedMs");
    QTest::addColumn<bool>("taken");
    QTest::newRow("1.5 s") << 1500 << true;
    QTest::newRow("1.99 s") << 1990 << true;
    QTest::newRow("2 s") << 2000 << false;
    QTest::newRow("2.5 s") << 2500 << false;
}

// The check in the background, once a print found no service, asks a
// service that holds its answer back: the check gives itself up two
// seconds after it began, in its own clock, closing its connection; short
// of that it takes the answer, and the failure is forgotten.
void TestPrintWorker::theChecksLimitIsTwoSecondsOfItsClock()
{
    QFETCH(int, movedMs);
    QFETCH(bool, taken);
    // Remembered far longer than the test, so that only the check forgets it.
    printservice::setLimitsForTesting(4000, 1000, 600000);
    StoppedProbeClock clock;
    // A service of its own per row: the check of another row, still
    // looking, never asks this one.
    const QString server = dir_.filePath(QStringLiteral("checked%1.sock").arg(movedMs));
    ServiceAt at(server);
    const printservice::JobAnswer job
        = printservice::submitPdf(kQueue, QStringLiteral("Tavrelo"), QByteArray("%PDF-1.4\n"), {});
    QCOMPARE(job.error, kNotRunning);
    QVERIFY(printservice::knownNotToAnswer());

    HeldDefaultService service;
    QVERIFY(service.start(server));
    QTRY_COMPARE_WITH_TIMEOUT(service.asked(), 1, 20000);
    clock.move(movedMs);
    if (taken) {
        // Let go once the check has read its clock past the move a few
        // times: a limit shorter than the move has given it up by then.
        const int read = clock.readings();
        QTRY_VERIFY_WITH_TIMEOUT(clock.readings() >= read + 4, 20000);
        service.answer();
        QTRY_VERIFY_WITH_TIMEOUT(!printservice::knownNotToAnswer(), 20000);
        QCOMPARE(service.asked(), 1);
        QCOMPARE(service.leftUnanswered(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(service.leftUnanswered(), 1, 20000);
        QVERIFY(printservice::knownNotToAnswer());
    }
    printservice::setLimitsForTesting(-1, -1);
}

int main(int argc, char* argv[])
{
    tav::Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet("TAVRELO_PASSWORD_PROGRAM"))
        return passwordProgram(app);
    TestPrintWorker tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_printworker.moc"
