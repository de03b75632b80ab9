#pragma once
// What the tests that print through the test's own print service share: the
// table they print, the page that shows it, short limits, a watch on the
// event loop, the service's jobs as it reports them, the proxy put in front
// of the service, a dialog's controls by name, a modal box answered from
// inside its loop, and a small service of the test's own on a socket file.

#include "common/runtime.h"
#include "common/tabelaimp.h"
#include "output/printjob.h"
#include "output/services.h"
#include "outputkit.h"
#include "../printing/ippproxy.h"
#include "platform/controls.h"
#include "printing/printrequests.h"
#include "printing/printtesting.h"
#include "../printing/printservicekit.h"
#include "shell/topics.h"
#include "systemprintertesting.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace tav::test {

// Runs a print through the program's printer: what it raises (a "Printer
// error", a file that may not be written) fails the test at the caller's
// line with its text, and never leaves the test function as an exception.
// False when it raised or failed a check of its own.
inline bool printedWithoutRaising(const std::function<void()>& print, const char* file, int line)
{
    try {
        print();
        return !QTest::currentTestFailed();
    } catch (const RuntimeError& e) {
        QTest::qFail(qPrintable(QStringLiteral("the print raised error %1: %2").arg(e.number()).arg(e.description())),
                     file, line);
    } catch (const std::exception& e) {
        QTest::qFail(qPrintable(QStringLiteral("the print raised: %1").arg(QString::fromLocal8Bit(e.what()))), file,
                     line);
    }
    return false;
}

} // namespace tav::test

// The statements of a print, checks among them; the test ends there, failed,
// when they raise.
#define TAV_PRINTING(...)                                                                                              \
    do {                                                                                                               \
        if (!::tav::test::printedWithoutRaising([&] { __VA_ARGS__; }, __FILE__, __LINE__))                            \
            return;                                                                                                    \
    } while (false)

namespace tav::test {

// The table to print: `rows` rows of `cols` numbers under a title.
inline void fillTable(int rows, int cols = 2)
{
    TabelaImp& t = tabelaimp();
    t.clear();
    t.imptitulo = QStringLiteral("Inspection");
    t.impsubtitulo = QStringLiteral("Consignments");
    t.implinhas = rows;
    t.impcolunas = cols;
    for (int i = 0; i <= rows; ++i) {
        t.setImprotulo(i, QStringLiteral("L%1").arg(i));
        for (int j = 1; j <= cols; ++j)
            t.setImpcelula(j, i, double(i * 10 + j));
    }
}

// The inspection page with its table in view, whose Print picture opens the
// table preview.
inline Form& inspectionPageShowingItsTable()
{
    Form& p = windowNamed(QStringLiteral("Form4"));
    p.show();
    p.ctl(QStringLiteral("Picture3"))->setVisible(false);
    p.ctl(QStringLiteral("Grid1"))->setVisible(true);
    return p;
}

// Short limits, so that a service that does not answer is given up soon.
struct ShortLimits {
    ShortLimits(int answerMs, int reachMs) { printservice::setLimitsForTesting(answerMs, reachMs); }
    ~ShortLimits() { printservice::setLimitsForTesting(-1, -1); }
    ShortLimits(const ShortLimits&) = delete;
    ShortLimits& operator=(const ShortLimits&) = delete;
};

// Whether the event loop runs: the ticks of a timer, and the longest time
// it stood still.
class LoopWatch : public QObject {
public:
    LoopWatch()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
            ++ticks;
        });
        clock_.start();
        timer_.start(10);
    }
    qint64 longestStill() const { return std::max(longest_, clock_.elapsed() - last_); }
    int ticks = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// A connection to the service at `socket`, its answers waited for at most
// ten seconds; null when it takes none.
inline http_t* connectToService(const QString& socket)
{
    http_t* http = httpConnect2(socket.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                3000, nullptr);
    if (http)
        httpSetTimeout(http, 10.0, nullptr, nullptr);
    return http;
}

// One IPP request to the service at `socket`, as this user; its answer
// (null when none). The request is spent either way.
inline ipp_t* askService(const QString& socket, ipp_t* request)
{
    http_t* http = connectToService(socket);
    if (!http) {
        ippDelete(request);
        return nullptr;
    }
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(http, request, "/");
    httpClose(http);
    return response;
}

// The papers the service lists for `queue` (media-supported), by name.
inline QByteArrayList servedMedia(const QString& socket, const QString& queue)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 QByteArray("ipp://localhost/printers/" + queue.toUtf8()).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "media-supported");
    ipp_t* response = askService(socket, request);
    QByteArrayList out;
    if (ipp_attribute_t* a = ippFindAttribute(response, "media-supported", IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(a); ++i)
            out << QByteArray(ippGetString(a, i, nullptr));
    ippDelete(response);
    return out;
}

// Attribute `name` of job `id` as the service answers for that job: its
// text, or a number's digits; empty when it does not say.
inline QByteArray jobAttribute(const QString& socket, int id, const char* name)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 QByteArray("ipp://localhost/jobs/" + QByteArray::number(id)).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
    ipp_t* response = askService(socket, request);
    QByteArray value;
    if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO))
        value = ippGetValueTag(a) == IPP_TAG_ENUM || ippGetValueTag(a) == IPP_TAG_INTEGER
                    ? QByteArray::number(ippGetInteger(a, 0))
                    : QByteArray(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return value;
}

// The service's jobs, ended or not (`held`: only those it holds back),
// whoever made them; -1 where it does not answer.
inline int serviceJobs(const QString& socket, bool held)
{
    http_t* http = connectToService(socket);
    if (!http)
        return -1;
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, nullptr, 0, held ? CUPS_WHICHJOBS_ACTIVE : CUPS_WHICHJOBS_ALL);
    int counted = held ? 0 : n;
    for (int i = 0; held && i < n; ++i)
        counted += jobs[i].state == IPP_JSTATE_HELD;
    cupsFreeJobs(std::max(n, 0), jobs);
    httpClose(http);
    return counted;
}
inline int heldJobs(const QString& socket) { return serviceJobs(socket, true); }
inline int allJobs(const QString& socket) { return serviceJobs(socket, false); }

// The dialog's control of that object name; the test ends when it has none.
template <class T>
T* part(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("the dialog has no %s", name);
    return w;
}

// Answers a modal box named `name` from inside its loop: `act` sees it and
// answers it. Any other modal box, or this one still open once answered or
// after two seconds, is cancelled, so that no test waits for a person.
class ModalAnswer : public QObject {
public:
    ModalAnswer(const QString& name, std::function<void(QDialog*)> act) : name_(name), act_(std::move(act))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poke(); });
        timer_.start(10);
    }
    int answered = 0;

private:
    void poke()
    {
        // An answer that waits runs the loop: its own ticks come back here.
        if (acting_)
            return;
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->objectName() != name_ || ++tries_ > 200 || !act_) {
            box->reject();
            return;
        }
        ++answered;
        const auto act = std::exchange(act_, {});
        acting_ = true;
        act(box);
        acting_ = false;
    }
    QString name_;
    bool acting_ = false;
    std::function<void(QDialog*)> act_;
    QTimer timer_;
    int tries_ = 0;
};

// The scripted dialogs and boxes, and the program printing to the service's
// default queue; `learnFirst`: once the service has said what it prints with.
struct OfficeFixture : OutputFixture {
    explicit OfficeFixture(bool learnFirst = true)
    {
        if (learnFirst)
            learn(office);
        setPrinter(&office);
    }
    ~OfficeFixture() { setPrinter(&paper); }
    // Asks the service what the printer prints with, and waits for the answer.
    static void learn(SystemPrinter& p)
    {
        p.refresh();
        (void)QTest::qWaitFor([&] { return !p.current().isEmpty() && SystemPrinterTesting::known(p).answered; }, 5000);
    }
    SystemPrinter office;
};

// The service started with one queue, the default.
inline bool startWithDefaultQueue(PrintService& service, const QString& queue, QString* why)
{
    if (!service.start(why))
        return false;
    if (!service.addQueue(queue)) {
        *why = QStringLiteral("the queue %1 was not made").arg(queue);
        return false;
    }
    service.run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    return true;
}

// The program talks to the service through a proxy that can hold requests
// back, for as long as this lives; then everything held goes on and the
// program talks to the service again.
class ServiceBehindProxy {
public:
    explicit ServiceBehindProxy(const PrintService& service)
        : saved_(qgetenv("CUPS_SERVER"))
    {
        started_ = proxy_.start(service.socket(), QFileInfo(service.socket()).path() + QStringLiteral("/p.sock"),
                                &why_);
        if (started_) {
            qputenv("CUPS_SERVER", proxy_.socket().toLocal8Bit());
            cupsSetServer(proxy_.socket().toLocal8Bit().constData());
        }
    }
    ~ServiceBehindProxy()
    {
        proxy_.releaseAll();
        qputenv("CUPS_SERVER", saved_);
        cupsSetServer(saved_.constData());
    }
    ServiceBehindProxy(const ServiceBehindProxy&) = delete;
    ServiceBehindProxy& operator=(const ServiceBehindProxy&) = delete;
    bool started() const { return started_; }
    const QString& why() const { return why_; }
    IppProxy& proxy() { return proxy_; }

private:
    QByteArray saved_;
    IppProxy proxy_;
    QString why_;
    bool started_ = false;
};

// A small service of the test's own on a socket file: each connection it
// takes is answered by `serve` on a thread of its own, and closed when that
// returns. Every wait is bounded: once ending() the answers are to stop,
// and the service's end waits for them. Its owner keeps it as its last
// member, so that it ends before what its answers use.
class SocketFileService {
public:
    explicit SocketFileService(std::function<void(int connection)> serve) : serve_(std::move(serve)) {}
    ~SocketFileService()
    {
        ending_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& t : answering_)
            t.join();
        if (listener_ >= 0) {
            ::close(listener_);
            ::unlink(path_.c_str());
        }
    }
    SocketFileService(const SocketFileService&) = delete;
    SocketFileService& operator=(const SocketFileService&) = delete;

    // Listens at `path`; false where it cannot.
    bool start(const QString& path)
    {
        path_ = path.toStdString();
        sockaddr_un a{};
        if (path_.size() >= sizeof a.sun_path)
            return false;
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path_.c_str(), path_.size() + 1);
        ::unlink(path_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(listener_, 16) != 0)
            return false;
        acceptor_ = std::thread([this] { acceptLoop(); });
        return true;
    }
    QString socket() const { return QString::fromStdString(path_); }
    bool ending() const { return ending_; }

private:
    void acceptLoop()
    {
        while (!ending_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0)
                answering_.emplace_back([this, c] {
                    serve_(c);
                    ::close(c);
                });
        }
    }

    const std::function<void(int)> serve_;
    std::string path_;
    int listener_ = -1;
    std::atomic<bool> ending_{false};
    std::thread acceptor_;
    std::list<std::thread> answering_; // the acceptor's alone while it runs
};

// A queue's description as a window asks it: waiting for it, or in the
// background; none where the background's answer has not come in `waitMs`.
inline std::optional<printservice::Description> describedWaitingOrNot(bool waiting, const QString& queue, int waitMs)
{
    if (waiting)
        return printservice::describe(queue);
    QObject context;
    std::optional<printservice::Description> d;
    printservice::askDescription(&context, queue, [&](const printservice::Description& got) { d = got; });
    if (!QTest::qWaitFor([&] { return d.has_value(); }, waitMs))
        return std::nullopt;
    return d;
}

} // namespace tav::test
