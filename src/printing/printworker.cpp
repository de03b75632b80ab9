#include "printing/printworker.h"

#include "common/program.h"
#include "common/yields.h"
#include "platform/busy.h"
#include "printing/printconnection.h"
#include "printing/printtesting.h"
#include "printing/printwithdrawal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cups/cups.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <list>
#include <map>
#include <string>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tav::printservice {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_answerMs{kAnswerLimitMs};
std::atomic<int> g_reachMs{kReachLimitMs};
std::atomic<int> g_rememberedMs{kRememberedMs};
bool g_waiting = false; // the window's thread only
std::atomic<bool> g_shutdown{false};
// The calls given up for want of an answer, and how long the last had run.
std::atomic<int> g_givenUp{0};
std::atomic<int> g_lastGivenUpAfterMs{-1};
std::atomic<int> g_endTookMs{-1}; // the program's end, the threads' and the withdrawals
int g_shutdownFlag = 0; // libcups' connect loop reads it
std::function<Clock::time_point()> g_endClock; // set before the end, read by it alone

// Where the service is, as the window's thread has it: libcups keeps its
// server per thread, and a worker must ask the one the program uses.
struct Endpoint {
    QByteArray host;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    QByteArray user;
    static Endpoint current()
    {
        return {QByteArray(cupsServer()), ippPort(), cupsEncryption(), QByteArray(cupsUser())};
    }
};

// Why none of `addresses` took a connection that failed before the reach
// limit: libcups keeps no reliable reason, so each is tried once more,
// briefly.
Outcome whyUnreached(http_addrlist_t* addresses)
{
    bool refused = false, other = false, tried = false;
    for (http_addrlist_t* a = addresses; a; a = a->next) {
        // A family this machine does not have says nothing of the service.
        const int fd = ::socket(httpAddrFamily(&a->addr), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        tried = true;
        int error = 0;
        if (::connect(fd, &a->addr.addr, socklen_t(httpAddrLength(&a->addr))) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                socklen_t n = sizeof error;
                if (::poll(&p, 1, 250) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) != 0)
                    error = ETIMEDOUT;
            }
        }
        ::close(fd);
        if (error == ECONNREFUSED)
            refused = true;
        else if (error != ENOENT && error != ENOTDIR && error != ENETUNREACH && error != EHOSTUNREACH
                 && error != EADDRNOTAVAIL && error != EAFNOSUPPORT)
            other = true; // taken now, or still pending: it did not answer
    }
    return refused ? Outcome::Refused : other || !tried ? Outcome::NoAnswer : Outcome::NotRunning;
}

// A connection to the service within the reach limit, or why there is none:
// nothing there (no socket, an unknown host), refused, or no answer.
http_t* connectTo(const Endpoint& e, int* cancel, Outcome* why)
{
    http_addrlist_t* addresses
        = httpAddrGetList(e.host.constData(), AF_UNSPEC, QByteArray::number(e.port).constData());
    if (!addresses) {
        *why = Outcome::NotRunning;
        return nullptr;
    }
    const auto began = Clock::now();
    const int reach = g_reachMs.load();
    http_t* http = httpConnect2(e.host.constData(), e.port, addresses, AF_UNSPEC, e.encryption, 1, reach, cancel);
    if (!http)
        *why = (cancel && __atomic_load_n(cancel, __ATOMIC_SEQ_CST))
                       || Clock::now() - began >= std::chrono::milliseconds(reach)
                   ? Outcome::NoAnswer
                   : whyUnreached(addresses);
    httpAddrFreeList(addresses);
    return http;
}

// One call on a thread of its own. The window waits for it to be done or
// gives it up; whichever comes first holds.
class BoundedCall : public Call {
public:
    enum State { Running, Committed, Done, GivenUp };
    std::mutex m;
    std::condition_variable cv;
    State state = Running;
    int cancel = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> reached{false};
    std::atomic<Outcome> unreached{Outcome::NoAnswer}; // why, when not reached
    bool passwordAsked = false; // its thread's alone
    Clock::time_point started{}; // none for the check in the background
    Clock::time_point deadline;
    std::atomic<bool> unanswered{false}; // given up for want of an answer
    // Cut off when the call is given up, so that a service that never stops
    // sending is not read on, whichever socket it has by then.
    ipp::Connection conn;

    ipp::Connection& connection() override { return conn; }
    http_t* http() override { return conn.ready(); }
    bool givenUp() const override { return stop || g_shutdown; }
    bool over() override { return keepWaiting(conn.raw(), this) == 0; }
    int msLeft() const override
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
    }
    bool commit() override
    {
        std::lock_guard<std::mutex> l(m);
        if (state == Running && !givenUp())
            state = Committed;
        return state == Committed;
    }
    bool finish() override
    {
        std::lock_guard<std::mutex> l(m);
        if (state == Running || state == Committed) {
            state = Done;
            cv.notify_all();
        }
        return state == Done;
    }
    // `late`: for want of an answer, which the tests read in the worker's
    // own clock.
    void giveUp(bool late = false)
    {
        if (late && started != Clock::time_point{} && !unanswered.exchange(true)) {
            ++g_givenUp;
            g_lastGivenUpAfterMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        }
        stop = true;
        __atomic_store_n(&cancel, 1, __ATOMIC_SEQ_CST);
        conn.cut();
    }
    // Takes `http` as the call's connection, bounded by the call's limit.
    void adopt(http_t* http)
    {
        conn.open(http, [this] { return msLeft(); }, &cancel);
        if (http)
            httpSetTimeout(http, 0.1, &BoundedCall::keepWaiting, this);
    }
    static int keepWaiting(http_t* http, void* data)
    {
        auto* call = static_cast<BoundedCall*>(data);
        // The library may have opened the connection again on its own.
        if (http)
            call->conn.follow();
        if (call->stop || g_shutdown)
            return 0;
        if (Clock::now() >= call->deadline) {
            call->giveUp(true);
            return 0;
        }
        return 1;
    }
    // Nobody is there to type a password: the service is told no at once.
    static const char* declinePassword(const char*, http_t*, const char*, const char*, void* data)
    {
        static_cast<BoundedCall*>(data)->passwordAsked = true;
        return nullptr;
    }
    // The call ended on a failure after the service asked for a password
    // (libcups' own calls may report another error after it).
    bool endedOnPassword() const { return passwordAsked && cupsLastError() > IPP_STATUS_OK_CONFLICTING; }
    std::atomic<bool> password{false}; // ended so
};

// The program ends: every call gives up, and the threads are waited for a
// moment (threads left then end with the process).
void shutdownWorker();

// Every thread that talks to the service. They end with the program: each
// is told to stop and waited for a moment.
class Threads {
public:
    bool start(const std::shared_ptr<BoundedCall>& call, std::function<void(BoundedCall&)> fn)
    {
        std::lock_guard<std::mutex> l(m_);
        if (g_shutdown)
            return false;
        reap();
        try {
            threads_.emplace_back(std::thread([call, fn = std::move(fn)] {
                                      // libcups keeps its password callback
                                      // per thread; its own would ask on
                                      // the terminal.
                                      cupsSetPasswordCB2(&BoundedCall::declinePassword, call.get());
                                      fn(*call);
                                      call->ended = true;
                                  }),
                                  call);
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void shutdown()
    {
        std::list<std::pair<std::thread, std::shared_ptr<BoundedCall>>> threads;
        {
            std::lock_guard<std::mutex> l(m_);
            g_shutdown = true;
            __atomic_store_n(&g_shutdownFlag, 1, __ATOMIC_SEQ_CST);
            for (auto& t : threads_)
                t.second->giveUp();
            threads.swap(threads_);
        }
        // A thread given up ends within a tenth of a second (its connection's
        // timeout callback); one stuck in a name lookup is left to end with
        // the process.
        const auto until = endClockNow() + std::chrono::milliseconds(500);
        for (auto& [t, call] : threads) {
            while (!call->ended && endClockNow() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (call->ended)
                t.join();
            else
                t.detach();
        }
    }

    static Threads& instance()
    {
        // Never destroyed: a thread left running never finds it gone.
        static Threads* t = [] {
            auto* made = new Threads;
            made_ = true;
            std::atexit([] { shutdownWorker(); });
            return made;
        }();
        return *t;
    }
    static inline std::atomic<bool> made_{false};

private:
    void reap()
    {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->second->ended) {
                it->first.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex m_;
    std::list<std::pair<std::thread, std::shared_ptr<BoundedCall>>> threads_;
};

// Connects, runs `fn` with the connection and reports the end. A service
// out of reach ends the call at once, unanswered. `ended`, when given, runs
// on the call's thread once a call that reached the service is over.
std::shared_ptr<BoundedCall> startCall(const std::function<void(Call&)>& fn, bool* started,
                                       std::function<void(BoundedCall&)> ended = {})
{
    auto call = std::make_shared<BoundedCall>();
    call->started = Clock::now();
    call->deadline = call->started + std::chrono::milliseconds(g_answerMs.load());
    const Endpoint endpoint = Endpoint::current();
    *started = Threads::instance().start(call, [fn, endpoint, ended = std::move(ended)](BoundedCall& c) {
        // libcups keeps its service per thread: what this call leaves for
        // later (a withdrawal) names the service the window's thread uses.
        cupsSetServer(endpoint.host.constData());
        ippSetPort(endpoint.port);
        cupsSetEncryption(endpoint.encryption);
        Outcome why = Outcome::NoAnswer;
        if (http_t* http = connectTo(endpoint, &c.cancel, &why)) {
            c.reached = true;
            c.adopt(http);
            cupsSetUser(endpoint.user.constData());
            fn(c);
            c.password = c.endedOnPassword();
            c.conn.close();
            if (ended)
                ended(c);
        } else {
            c.unreached = why;
        }
        c.finish();
    });
    return call;
}

// The remembered failure ---------------------------------------------------

// Per service: a failure of one says nothing of another.
std::mutex g_downLock;
struct Down {
    Clock::time_point until{};
    Clock::time_point noted{};
    Outcome why = Outcome::NoAnswer; // what it failed with
    bool probing = false;
};
std::map<std::string, Down> g_down;

std::string keyOf(const Endpoint& e) { return e.host.toStdString() + ':' + std::to_string(e.port); }

// Gives `call` up at its deadline, or the program's end, unless it has
// ended first (this gone): for a call no window waits for.
class GiveUpAt {
public:
    explicit GiveUpAt(std::shared_ptr<BoundedCall> call)
    {
        try {
            thread_ = std::thread([this, call = std::move(call)] {
                std::unique_lock<std::mutex> l(m_);
                while (!ended_ && !g_shutdown && Clock::now() < call->deadline)
                    cv_.wait_until(l, std::min(call->deadline, Clock::now() + std::chrono::milliseconds(100)));
                if (!ended_)
                    call->giveUp(true);
            });
        } catch (const std::system_error&) {
            // Without it the check ends at its connection's silence.
        }
    }
    ~GiveUpAt()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            ended_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    GiveUpAt(const GiveUpAt&) = delete;
    GiveUpAt& operator=(const GiveUpAt&) = delete;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool ended_ = false;
    std::thread thread_;
};

// Asks the service for its default every second while it is taken not to
// answer; the first answer forgets the failure.
void probe(const Endpoint& endpoint)
{
    const std::string key = keyOf(endpoint);
    for (;;) {
        {
            std::lock_guard<std::mutex> l(g_downLock);
            Down& d = g_down[key];
            if (g_shutdown || Clock::now() >= d.until || d.until == Clock::time_point{}) {
                d.probing = false;
                return;
            }
        }
        bool answered = false;
        const Clock::time_point asked = Clock::now();
        auto call = std::make_shared<BoundedCall>();
        call->deadline = Clock::now() + std::chrono::seconds(2);
        Outcome why = Outcome::NoAnswer;
        if (http_t* http = connectTo(endpoint, &g_shutdownFlag, &why)) {
            call->adopt(http);
            // Nobody waits for the check: it gives itself up at its limit,
            // however its answer comes.
            const GiveUpAt limit(call);
            ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                         endpoint.user.constData());
            ipp_t* response = call->conn.ask(request, "/");
            answered = response != nullptr && !call->stop;
            ippDelete(response);
            call->conn.close();
        }
        {
            std::lock_guard<std::mutex> l(g_downLock);
            // An answer to a question asked before the last failure says
            // nothing of the service since.
            Down& d = g_down[key];
            if (answered && asked >= d.noted) {
                d = {};
                return;
            }
        }
        for (int i = 0; i < 10 && !g_shutdown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void noteNoAnswerAt(const Endpoint& endpoint, Outcome why)
{
    std::lock_guard<std::mutex> l(g_downLock);
    Down& d = g_down[keyOf(endpoint)];
    d.noted = Clock::now();
    d.why = why;
    d.until = d.noted + std::chrono::milliseconds(g_rememberedMs.load());
    if (d.probing || g_shutdown)
        return;
    auto call = std::make_shared<BoundedCall>();
    d.probing = Threads::instance().start(call, [endpoint](BoundedCall&) { probe(endpoint); });
}

// What a call came to, by the rules every wait shares: a call that did not
// reach the service, what kept it away; one ended by its own timeout, however
// the wait saw it, unanswered; one that failed after the service asked for a
// password, that. A service out of reach, or not answering, is remembered
// as such. `outcome`: what the wait itself made of the call, if anything.
Outcome settle(const BoundedCall& call, const Endpoint& endpoint, Outcome outcome = Outcome::Done)
{
    if (outcome == Outcome::Done && !call.reached)
        outcome = call.unreached;
    else if (outcome == Outcome::Done && call.stop && !g_shutdown)
        outcome = Outcome::NoAnswer;
    if (outcome == Outcome::NoAnswer || outcome == Outcome::NotRunning || outcome == Outcome::Refused)
        noteNoAnswerAt(endpoint, outcome);
    if (outcome == Outcome::Done && call.password)
        outcome = Outcome::Password;
    return outcome;
}

bool ownerGone(const QPointer<QObject>& owner, bool tracked, bool wasShown)
{
    if (!tracked)
        return false;
    if (!owner)
        return true;
    if (auto* w = qobject_cast<QWidget*>(owner.data()))
        return wasShown && !w->window()->isVisible();
    return false;
}

} // namespace

void setLimitsForTesting(int answerMs, int reachMs, int rememberedMs)
{
    g_answerMs = answerMs < 0 ? kAnswerLimitMs : answerMs;
    g_reachMs = reachMs < 0 ? kReachLimitMs : reachMs;
    g_rememberedMs = rememberedMs < 0 ? kRememberedMs : rememberedMs;
    g_givenUp = 0;
    g_lastGivenUpAfterMs = -1;
    std::lock_guard<std::mutex> l(g_downLock);
    for (auto& [key, d] : g_down)
        d.until = {};
}

int answerLimitMs() { return g_answerMs; }
int callsGivenUp() { return g_givenUp; }
int lastGivenUpAfterMs() { return g_lastGivenUpAfterMs; }
int endTookMs() { return g_endTookMs; }

void setEndClockForTesting(std::function<Clock::time_point()> clock) { g_endClock = std::move(clock); }

Clock::time_point endClockNow() { return g_endClock ? g_endClock() : Clock::now(); }
int reachLimitMs() { return g_reachMs; }

bool waiting() { return g_waiting; }

// What the service last failed with while that is remembered; Done when
// nothing is.
Outcome remembered()
{
    const std::string key = keyOf(Endpoint::current());
    std::lock_guard<std::mutex> l(g_downLock);
    const auto it = g_down.find(key);
    if (it == g_down.end() || it->second.until == Clock::time_point{} || Clock::now() >= it->second.until)
        return Outcome::Done;
    return it->second.why;
}

bool knownNotToAnswer() { return remembered() != Outcome::Done; }

QString outcomeText(Outcome o)
{
    switch (o) {
    case Outcome::Done: return {};
    case Outcome::NotRunning: return QStringLiteral("The print service is not running");
    case Outcome::Refused: return QStringLiteral("The print service refused the connection");
    case Outcome::NoAnswer: return QStringLiteral("The print service did not answer in time");
    case Outcome::Password:
        return QStringLiteral("The print service asks for a password, which this program cannot give");
    case Outcome::Busy: return QStringLiteral("The print service is busy with another print");
    case Outcome::Abandoned: return QStringLiteral("The print was given up");
    }
    return {};
}

namespace {

Outcome runBoundedAsked(const std::function<void(Call&)>& fn, const QObject* owner, bool evenIfKnownDown)
{
    if (g_shutdown || programEnded())
        return Outcome::Abandoned;
    if (g_waiting)
        return Outcome::Busy;
    if (const Outcome known = remembered(); known != Outcome::Done && !evenIfKnownDown)
        return known;
    const QPointer<QObject> watched(const_cast<QObject*>(owner));
    const auto* ownerWidget = qobject_cast<const QWidget*>(owner);
    const bool wasShown = ownerWidget && ownerWidget->window()->isVisible();
    bool started = false;
    const std::shared_ptr<BoundedCall> call = startCall(fn, &started);
    if (!started)
        return Outcome::Abandoned;
    g_waiting = true;
    BusyCursor busy;
    Outcome outcome = Outcome::Done;
    // The window went while its call was let go: the call goes on to its end.
    bool ownerWent = false;
    {
        std::unique_lock<std::mutex> l(call->m);
        for (;;) {
            // An answer that comes at once costs no yield.
            if (call->cv.wait_for(l, std::chrono::milliseconds(10), [&] { return call->state == BoundedCall::Done; }))
                break;
            const bool committed = call->state == BoundedCall::Committed;
            // A call let go ends by its connection's own limit; this is
            // only the backstop.
            if (Clock::now() >= call->deadline + (committed ? std::chrono::seconds(1) : Clock::duration{})) {
                outcome = Outcome::NoAnswer;
            } else if (g_shutdown || programEnded()) {
                outcome = Outcome::Abandoned;
            } else if (ownerGone(watched, owner != nullptr, wasShown)) {
                if (committed)
                    ownerWent = true;
                else
                    outcome = Outcome::Abandoned;
            }
            if (outcome != Outcome::Done) {
                call->state = BoundedCall::GivenUp;
                call->giveUp(outcome == Outcome::NoAnswer);
                break;
            }
            l.unlock();
            busy.progress();
            yieldToEventLoop();
            l.lock();
        }
    }
    g_waiting = false;
    outcome = settle(*call, Endpoint::current(), outcome);
    // Its window is gone: the call ends silently, whatever it came to.
    if (ownerWent)
        outcome = Outcome::Abandoned;
    return outcome;
}

} // namespace

Outcome runBounded(const std::function<void(Call&)>& fn, const QObject* owner)
{
    return runBoundedAsked(fn, owner, false);
}

Outcome runBoundedEvenIfKnownDown(const std::function<void(Call&)>& fn, const QObject* owner)
{
    return runBoundedAsked(fn, owner, true);
}

void runLater(QObject* context, const std::function<void(Call&)>& fn, const std::function<void(Outcome)>& done)
{
    // Delivered once, on the window's thread, to a context still there.
    struct Delivery {
        QPointer<QObject> context;
        std::function<void(Outcome)> done;
        bool delivered = false;
        void deliver(Outcome o)
        {
            if (delivered)
                return;
            delivered = true;
            if (context && !programEnded())
                done(o);
        }
    };
    auto delivery = std::make_shared<Delivery>();
    delivery->context = context;
    delivery->done = done;
    auto post = [delivery](Outcome o) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [delivery, o] { delivery->deliver(o); }, Qt::QueuedConnection);
    };
    if (g_shutdown || programEnded()) {
        post(Outcome::Abandoned);
        return;
    }
    if (const Outcome known = remembered(); known != Outcome::Done) {
        post(known);
        return;
    }
    const Endpoint endpoint = Endpoint::current();
    bool started = false;
    // Once the service was reached, what the call came to; the timer below
    // says what kept it away.
    const std::shared_ptr<BoundedCall> call
        = startCall(fn, &started, [post, endpoint](BoundedCall& c) { post(settle(c, endpoint)); });
    if (!started) {
        post(Outcome::Abandoned);
        return;
    }
    // Whatever the thread does, the answer is given up at the limit; a
    // service out of reach is unanswered at once.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QElapsedTimer clock;
    clock.start();
    const int limit = g_answerMs.load();
    QObject::connect(timer, &QTimer::timeout, timer, [delivery, call, timer, clock, limit, endpoint] {
        const bool over = clock.elapsed() >= limit;
        const bool unreached = call->ended && !call->reached;
        if (delivery->delivered || (call->ended && call->reached)) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (!over && !unreached)
            return;
        timer->stop();
        timer->deleteLater();
        call->giveUp(!unreached);
        delivery->deliver(settle(*call, endpoint, unreached ? call->unreached.load() : Outcome::NoAnswer));
    });
    timer->start();
}

namespace {

void shutdownWorker()
{
    if (g_shutdown.exchange(true))
        return;
    const auto began = endClockNow();
    // Calls given up now may leave jobs to withdraw: they wait for the
    // hand-over rather than start a look the end would wait for.
    stopWithdrawing();
    if (Threads::made_)
        Threads::instance().shutdown();
    handOverWithdrawals();
    g_endTookMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(endClockNow() - began).count());
}

} // namespace

} // namespace tav::printservice
