#include "printing/printwithdrawal.h"

#include "printing/printconnection.h"
#include "printing/printtesting.h"
#include "printing/printworker.h"

#include <QList>
#include <QUuid>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tav::printservice {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The service keeps a job waiting for its documents for no longer than
// this; a request read later than that makes none.
constexpr auto kLookFor = std::chrono::minutes(15);
// A request read late is read within moments, if at all: looked for often
// at first, then seldom.
constexpr auto kOftenFor = std::chrono::minutes(1);
constexpr auto kOften = milliseconds(500);
constexpr auto kSeldom = milliseconds(5000);
// The program's end waits no longer than this for the looking to stop.
constexpr auto kStopWithin = milliseconds(1000);

// The first argument of the process that goes on after the program.
const char kArgument[] = "--withdraw-print-jobs";
const char kListHeader[] = "tavrelo-withdrawals 1";
// A test's setting, in milliseconds, for how long a job is looked for:
// handed to the process that goes on after the program in its environment
// when, and only when, a test set it (setWithdrawalLifetimeForTesting); read
// there alone. The program never reads it from its own environment.
const char kTestLifetimeSetting[] = "TAVRELO_WITHDRAWAL_TEST_MS";
std::atomic<long long> g_testLifetimeMs{-1}; // -1: no test set it
std::mutex g_lookHookLock;
std::function<void(int)> g_lookHook; // a test's, under its lock

void reachedLook(http_t* http)
{
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> l(g_lookHookLock);
        hook = g_lookHook;
    }
    if (hook)
        hook(httpGetFd(http));
}

// Where a job was asked for, as the asking thread's print library had it.
struct Service {
    QByteArray server;
    int port = 0;
    int encryption = 0;
    QByteArray user;
    bool operator==(const Service&) const = default;
};

struct Item {
    quint64 serial = 0;
    Service service;
    QByteArray uuid;
    int id = 0;
    Clock::time_point givenUp;
    Clock::time_point until;
};

Clock::duration lifetime()
{
    const long long ms = g_testLifetimeMs;
    return ms < 0 ? Clock::duration(kLookFor) : std::min<Clock::duration>(kLookFor, milliseconds(ms));
}

// In the process that goes on after the program: the test setting handed
// to it, if any.
void takeTestLifetimeSetting()
{
    bool ok = false;
    const long long ms = qEnvironmentVariable(kTestLifetimeSetting).toLongLong(&ok);
    if (ok && ms >= 0)
        g_testLifetimeMs = ms;
}

Clock::duration interval(const std::vector<Item>& items, Clock::time_point now)
{
    for (const Item& i : items)
        if (now - i.givenUp < kOftenFor)
            return kOften;
    return kSeldom;
}

// Bounds each request: given up after the answer limit, or at once when
// the looking stops.
struct Patience {
    const std::atomic<bool>* stop = nullptr;
    ipp::Connection* connection = nullptr; // its cut follows the library's reconnects
    Clock::time_point until;
    void renew() { until = Clock::now() + milliseconds(kAnswerLimitMs); }
};

int keepWaiting(http_t*, void* data)
{
    const auto* p = static_cast<const Patience*>(data);
    if (p->connection)
        p->connection->follow();
    return (p->stop && p->stop->load()) || Clock::now() >= p->until ? 0 : 1;
}

// Before each request: a connection of the caller's own (null) is bounded
// by the caller. None is begun once the looking is told to stop: the
// library would write it on the connection the stop has cut, open another
// for it that nothing cuts, and wait a second there for the service's
// "100 Continue", asking no one.
bool renew(Patience* patience)
{
    if (!patience)
        return true;
    if (patience->stop && patience->stop->load())
        return false;
    patience->renew();
    return true;
}

// Nobody is there to type a password; the local service needs none.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// A job still held: made, never let go. Only such a job is the print's to
// withdraw. One waiting its turn was let go and may begin at any moment: a
// cancel sent after it was seen waiting could cut it off part-way.
bool stillHeld(int state) { return state == IPP_JSTATE_HELD; }

bool sameIdentity(const QByteArray& a, const QByteArray& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

enum class Answer {
    None,    // no answer: the connection is of no more use
    Done,    // cancelled, or no longer there to cancel
    Refused, // answered otherwise
};

// Never called before the service has shown job `id` to be of the print's
// identity and still held.
Answer cancelJob(ipp::Connection& connection, int id, const QByteArray& user, Patience* patience)
{
    char uri[64];
    snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.constData());
    if (!renew(patience)) {
        ippDelete(request);
        return Answer::None;
    }
    ipp_t* response = connection.ask(request, "/jobs/");
    if (!response)
        return Answer::None;
    const ipp_status_t s = ippGetStatusCode(response);
    ippDelete(response);
    // Already cancelled, finished or gone: nothing is left to withdraw.
    return s <= IPP_STATUS_OK_CONFLICTING || s == IPP_STATUS_ERROR_NOT_FOUND || s == IPP_STATUS_ERROR_NOT_POSSIBLE
               ? Answer::Done
               : Answer::Refused;
}

enum class Shown {
    None,     // no answer
    Own,      // of the identity asked, still held
    LetGo,    // of the identity asked, let go: waiting its turn, printing or done
    Gone,     // no job of that number
    Another,  // another's, or the service would not say
};

// What the service shows of job `id`: whether it is of identity `uuid`,
// and how far it has got (its state, into `state` when given).
Shown showJob(ipp::Connection& connection, int id, const QByteArray& uuid, const QByteArray& user, Patience* patience,
              int* state = nullptr)
{
    static const char* const wanted[] = {"job-uuid", "job-state"};
    char uri[64];
    snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    if (!renew(patience)) {
        ippDelete(request);
        return Shown::None;
    }
    ipp_t* response = connection.ask(request, "/");
    if (!response)
        return Shown::None;
    Shown shown = Shown::Another;
    const ipp_status_t s = ippGetStatusCode(response);
    ipp_attribute_t* identity = ippFindAttribute(response, "job-uuid", IPP_TAG_URI);
    ipp_attribute_t* stateOf = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    if (s == IPP_STATUS_ERROR_NOT_FOUND) {
        shown = Shown::Gone;
    } else if (s <= IPP_STATUS_OK_CONFLICTING && identity && stateOf
               && sameIdentity(ippGetString(identity, 0, nullptr), uuid)) {
        shown = stillHeld(ippGetInteger(stateOf, 0)) ? Shown::Own : Shown::LetGo;
        if (state)
            *state = ippGetInteger(stateOf, 0);
    }
    ippDelete(response);
    return shown;
}

// A job as the service lists it.
struct ServiceJob {
    int id = 0;
    QByteArray uuid;
    int state = 0;
};

// The service's jobs not done yet (`all`: done or not), on every queue (the
// user may have moved one), with their identities; false when it did not
// answer.
bool unfinishedJobs(ipp::Connection& connection, const QByteArray& user, Patience* patience, std::vector<ServiceJob>& jobs,
                    bool all = false)
{
    static const char* const wanted[] = {"job-id", "job-uuid", "job-state", "job-printer-uri"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 all ? "all" : "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    if (!renew(patience)) {
        ippDelete(request);
        return false;
    }
    ipp_t* response = connection.ask(request, "/");
    if (!response)
        return false;
    ServiceJob job;
    const auto keep = [&] {
        if (job.id > 0 && !job.uuid.isEmpty())
            jobs.push_back(job);
        job = ServiceJob();
    };
    // Each job's attributes form a group of their own.
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (ippGetGroupTag(a) != IPP_TAG_JOB || !name) {
            keep();
            continue;
        }
        if (qstrcmp(name, "job-id") == 0 && ippGetValueTag(a) == IPP_TAG_INTEGER)
            job.id = ippGetInteger(a, 0);
        else if (qstrcmp(name, "job-uuid") == 0 && ippGetValueTag(a) == IPP_TAG_URI)
            job.uuid = ippGetString(a, 0, nullptr);
        else if (qstrcmp(name, "job-state") == 0 && ippGetValueTag(a) == IPP_TAG_ENUM)
            job.state = ippGetInteger(a, 0);
    }
    keep();
    ippDelete(response);
    return true;
}

enum class ByNumber {
    None,      // no answer
    Settled,   // cancelled, let go or done: nothing of it is left to withdraw
    Unsettled, // its cancel refused: asked again at the next look
    Another,   // not shown to be the print's: looked for by identity
};

// Job `id`, cancelled once the service has shown it to be of identity
// `uuid` and still held.
ByNumber withdrawByNumber(ipp::Connection& connection, int id, const QByteArray& uuid, const QByteArray& user, Patience* patience)
{
    switch (showJob(connection, id, uuid, user, patience)) {
    case Shown::None: return ByNumber::None;
    case Shown::LetGo: return ByNumber::Settled;
    case Shown::Gone:
    case Shown::Another: return ByNumber::Another;
    case Shown::Own: break;
    }
    switch (cancelJob(connection, id, user, patience)) {
    case Answer::None: return ByNumber::None;
    case Answer::Done: return ByNumber::Settled;
    case Answer::Refused: return ByNumber::Unsettled;
    }
    return ByNumber::Unsettled;
}

// One look at `service` for the items asked of it; the serials of those
// withdrawn are added to `settled`.
void lookAt(ipp::Connection& connection, const Service& service, const std::vector<const Item*>& items, Patience& patience,
            std::vector<quint64>& settled)
{
    std::vector<const Item*> left;
    // The service told a number: that job, once it shows the identity.
    for (const Item* i : items) {
        if (i->id > 0) {
            const ByNumber o = withdrawByNumber(connection, i->id, i->uuid, service.user, &patience);
            if (o == ByNumber::None)
                return;
            if (o == ByNumber::Settled)
                settled.push_back(i->serial);
            if (o != ByNumber::Another)
                continue;
        }
        left.push_back(i);
    }
    if (left.empty())
        return;
    std::vector<ServiceJob> jobs;
    if (!unfinishedJobs(connection, service.user, &patience, jobs))
        return;
    for (const Item* i : left) {
        bool found = false, withdrawn = true;
        for (const ServiceJob& j : jobs) {
            if (!sameIdentity(j.uuid, i->uuid))
                continue;
            found = true;
            // Let go: the service's now, not the print's to withdraw.
            if (!stillHeld(j.state))
                continue;
            const Answer a = cancelJob(connection, j.id, service.user, &patience);
            if (a == Answer::None)
                return;
            withdrawn = withdrawn && a == Answer::Done;
        }
        // A job the service told the number of was made: when none of its
        // identity is left unfinished, it is done or gone.
        if ((found || i->id > 0) && withdrawn)
            settled.push_back(i->serial);
    }
}

// One look at every service `items` were asked of, each over a fresh
// connection; the serials of the items withdrawn. `stop`, `cancel`, `cut`:
// the looking stops (may be null; `cut` ends a read under way at once).
std::vector<quint64> look(const std::vector<Item>& items, const std::atomic<bool>* stop, int* cancel,
                          ipp::Connection* cut = nullptr)
{
    std::vector<quint64> settled;
    std::vector<Service> services;
    for (const Item& i : items)
        if (std::find(services.begin(), services.end(), i.service) == services.end())
            services.push_back(i.service);
    for (const Service& s : services) {
        if (stop && *stop)
            break;
        http_t* http = httpConnect2(s.server.constData(), s.port, nullptr, AF_UNSPEC, http_encryption_t(s.encryption),
                                    1, kReachLimitMs, cancel);
        if (!http)
            continue;
        Patience patience;
        patience.stop = stop;
        patience.renew();
        httpSetTimeout(http, 0.1, &keepWaiting, &patience);
        ipp::Connection own;
        ipp::Connection& connection = cut ? *cut : own;
        patience.connection = &connection;
        connection.open(
            http,
            [&patience] {
                const auto left = std::chrono::duration_cast<milliseconds>(patience.until - Clock::now()).count();
                return (patience.stop && *patience.stop) ? 0 : int(std::max<long long>(left, 0));
            },
            cancel);
        reachedLook(http);
        std::vector<const Item*> asked;
        for (const Item& i : items)
            if (i.service == s)
                asked.push_back(&i);
        lookAt(connection, s, asked, patience, settled);
        connection.close();
    }
    return settled;
}

void forget(std::vector<Item>& items, const std::vector<quint64>& settled, Clock::time_point now)
{
    std::erase_if(items, [&](const Item& i) {
        return now >= i.until || std::find(settled.begin(), settled.end(), i.serial) != settled.end();
    });
}

// The list handed over: a line of its own for each item, its fields
// percent-encoded and apart by spaces.
QByteArray listOf(const std::vector<Item>& items, Clock::time_point now)
{
    QByteArray out = QByteArray(kListHeader) + '\n';
    const auto ms = [](Clock::duration d) {
        return QByteArray::number(qint64(std::chrono::duration_cast<milliseconds>(d).count()));
    };
    for (const Item& i : items) {
        if (now >= i.until)
            continue;
        out += i.service.server.toPercentEncoding() + ' ' + QByteArray::number(i.service.port) + ' '
               + QByteArray::number(i.service.encryption) + ' ' + i.service.user.toPercentEncoding() + ' '
               + (i.uuid.isEmpty() ? QByteArray("-") : i.uuid.toPercentEncoding()) + ' ' + QByteArray::number(i.id)
               + ' ' + ms(now - i.givenUp) + ' ' + ms(i.until - now) + '\n';
    }
    return out;
}

std::vector<Item> itemsOf(const QByteArray& list, Clock::time_point now)
{
    std::vector<Item> items;
    const QList<QByteArray> lines = list.split('\n');
    if (lines.value(0) != kListHeader)
        return items;
    const Clock::duration most = lifetime();
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> f = lines[n].split(' ');
        if (f.size() != 8)
            continue;
        Item i;
        i.serial = quint64(n);
        i.service.server = QByteArray::fromPercentEncoding(f[0]);
        i.service.port = f[1].toInt();
        i.service.encryption = f[2].toInt();
        i.service.user = QByteArray::fromPercentEncoding(f[3]);
        i.uuid = f[4] == "-" ? QByteArray() : QByteArray::fromPercentEncoding(f[4]);
        i.id = f[5].toInt();
        i.givenUp = now - milliseconds(f[6].toLongLong());
        i.until = now + std::min<Clock::duration>(milliseconds(f[7].toLongLong()), most);
        if (!i.service.server.isEmpty() && !i.uuid.isEmpty())
            items.push_back(std::move(i));
    }
    return items;
}

// Starts the process that goes on withdrawing `items`, and leaves it.
void handOver(const std::vector<Item>& items)
{
    const QByteArray list = listOf(items, Clock::now());
    if (list.count('\n') < 2)
        return;
    // A file in memory as its standard input: written whole now, read when
    // it is ready, and nothing here waits for it.
    const int fd = memfd_create("tavrelo-withdrawals", MFD_CLOEXEC);
    if (fd < 0)
        return;
    bool written = true;
    for (qsizetype at = 0; written && at < list.size();) {
        const ssize_t n = ::write(fd, list.constData() + at, size_t(list.size() - at));
        written = n > 0;
        at += n;
    }
    if (!written || lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, fd, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    // Nor does it keep the folder the program was started in in use.
    posix_spawn_file_actions_addchdir_np(&files, "/");
    // A session of its own: the terminal's or the desktop's end does not
    // end it; and signals as a new program has them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // No window system: it needs none, and must not hold the desktop's.
    // The test setting only as a test set it, never as inherited.
    const QByteArray testSetting = QByteArray(kTestLifetimeSetting) + '=';
    QByteArray testLifetime;
    std::vector<char*> environment;
    for (char** e = environ; e && *e; ++e)
        if (strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0
            && strncmp(*e, testSetting.constData(), size_t(testSetting.size())) != 0)
            environment.push_back(*e);
    if (const long long ms = g_testLifetimeMs; ms >= 0) {
        testLifetime = testSetting + QByteArray::number(ms);
        environment.push_back(testLifetime.data());
    }
    environment.push_back(nullptr);
    char name[] = "tavrelo";
    char argument[sizeof kArgument];
    memcpy(argument, kArgument, sizeof kArgument);
    char* argv[] = {name, argument, nullptr};
    pid_t pid = 0;
    posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(fd);
}

// The items of this process, and the thread that looks for them. Never
// destroyed: a thread left at the program's end never finds it gone.
class Withdrawer {
public:
    static Withdrawer& instance()
    {
        static Withdrawer* w = new Withdrawer;
        return *w;
    }

    void add(Item item)
    {
        std::unique_lock<std::mutex> l(m_);
        if (handedOver_) {
            l.unlock();
            handOver({item});
            return;
        }
        item.serial = ++serial_;
        items_.push_back(std::move(item));
        fresh_ = true;
        // The program's end has begun: kept for the hand-over, not looked for.
        if (!started_ && !stop_) {
            try {
                thread_ = std::thread([this] { run(); });
                started_ = true;
            } catch (const std::system_error&) {
                // Tried again with the next job given up.
            }
        }
        wake_.notify_all();
    }

    int count()
    {
        std::lock_guard<std::mutex> l(m_);
        return int(items_.size());
    }

    // No look begins from now on, and one under way ends; what is given up
    // meanwhile waits for the hand-over.
    void stopLooking()
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
        __atomic_store_n(&cancelConnect_, 1, __ATOMIC_SEQ_CST);
        looking_.cut();
        wake_.notify_all();
    }

    void handOverAll()
    {
        std::vector<Item> left;
        bool join = false;
        {
            std::unique_lock<std::mutex> l(m_);
            if (handedOver_)
                return;
            handedOver_ = true;
            stop_ = true;
            __atomic_store_n(&cancelConnect_, 1, __ATOMIC_SEQ_CST);
            looking_.cut();
            wake_.notify_all();
            if (started_) {
                // A look under way gives up within a tenth of a second; one
                // stuck in a name lookup is left to end with the process.
                // In short waits, each against the end's clock.
                const Clock::time_point until = endClockNow() + kStopWithin;
                while (!ended_ && endClockNow() < until)
                    wake_.wait_for(l, milliseconds(5), [this] { return ended_; });
                join = ended_;
            }
            left.swap(items_);
        }
        if (thread_.joinable()) {
            if (join)
                thread_.join();
            else
                thread_.detach();
        }
        if (!left.empty())
            handOver(left);
    }

private:
    void run()
    {
        try {
            cupsSetPasswordCB2(&noPassword, nullptr);
            std::unique_lock<std::mutex> l(m_);
            for (;;) {
                wake_.wait(l, [this] { return stop_ || !items_.empty(); });
                if (stop_)
                    break;
                fresh_ = false;
                const std::vector<Item> now = items_;
                l.unlock();
                const std::vector<quint64> settled = look(now, &stop_, &cancelConnect_, &looking_);
                l.lock();
                if (stop_)
                    break;
                const Clock::time_point at = Clock::now();
                forget(items_, settled, at);
                // A job given up meanwhile is looked for at once.
                if (!items_.empty())
                    wake_.wait_for(l, interval(items_, at), [this] { return stop_ || fresh_; });
            }
        } catch (...) {
            // Nothing to withdraw is worth the program: what is left is
            // handed over at its end.
        }
        std::lock_guard<std::mutex> l(m_);
        ended_ = true;
        wake_.notify_all();
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::vector<Item> items_;
    quint64 serial_ = 0;
    bool fresh_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool handedOver_ = false;
    std::atomic<bool> stop_{false};
    int cancelConnect_ = 0; // libcups' connect loop reads it
    ipp::Connection looking_; // the look's connection, cut off when it is to stop
    std::thread thread_;
};

// In the process that goes on after the program: looks until every item
// is withdrawn or its time is over.
void withdrawHandedOver()
{
    prctl(PR_SET_NAME, "tav-withdraw");
    signal(SIGPIPE, SIG_IGN);
    cupsSetPasswordCB2(&noPassword, nullptr);
    takeTestLifetimeSetting();
    QByteArray list;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0 || list.size() > (1 << 20))
            break;
        list.append(buffer, n);
    }
    std::vector<Item> items = itemsOf(list, Clock::now());
    while (!items.empty()) {
        const std::vector<quint64> settled = look(items, nullptr, nullptr);
        const Clock::time_point now = Clock::now();
        forget(items, settled, now);
        if (items.empty())
            break;
        Clock::time_point next = now + interval(items, now);
        for (const Item& i : items)
            next = std::min(next, i.until);
        std::this_thread::sleep_until(next);
    }
}

} // namespace

bool withdrawOwnJob(ipp::Connection& connection, const QByteArray& uuid, int id) noexcept
{
    if (!connection.raw() || uuid.isEmpty() || id <= 0)
        return false;
    try {
        return withdrawByNumber(connection, id, uuid, cupsUser(), nullptr) == ByNumber::Settled;
    } catch (...) {
        return false;
    }
}

JobStand jobStand(ipp::Connection& connection, const QByteArray& uuid, int id) noexcept
{
    if (!connection.raw() || uuid.isEmpty())
        return JobStand::Unknown;
    try {
        const QByteArray user = cupsUser();
        int state = 0;
        const Shown shown = id > 0 ? showJob(connection, id, uuid, user, nullptr, &state) : Shown::Gone;
        if (shown == Shown::None)
            return JobStand::Unknown;
        if (shown == Shown::Gone || shown == Shown::Another) {
            // Not of that number (a service that numbered its jobs anew):
            // by its identity, done or not.
            std::vector<ServiceJob> jobs;
            if (!unfinishedJobs(connection, user, nullptr, jobs, true))
                return JobStand::Unknown;
            const auto own = std::find_if(jobs.begin(), jobs.end(),
                                          [&](const ServiceJob& j) { return sameIdentity(j.uuid, uuid); });
            if (own == jobs.end())
                return JobStand::Unknown;
            state = own->state;
        }
        switch (state) {
        case IPP_JSTATE_HELD: return JobStand::Held;
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_PROCESSING:
        case IPP_JSTATE_STOPPED:
        case IPP_JSTATE_COMPLETED: return JobStand::Taken;
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED: return JobStand::Ended;
        default: return JobStand::Unknown;
        }
    } catch (...) {
        return JobStand::Unknown;
    }
}

QByteArray newJobUuid() { return "urn:uuid:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces); }

void withdrawLater(const QByteArray& uuid, int id) noexcept
{
    // Without its identity no job can be shown to be the print's.
    if (uuid.isEmpty())
        return;
    try {
        Item item;
        item.service = {cupsServer(), ippPort(), int(cupsEncryption()), cupsUser()};
        item.uuid = uuid;
        item.id = std::max(id, 0);
        item.givenUp = Clock::now();
        item.until = item.givenUp + lifetime();
        Withdrawer::instance().add(std::move(item));
    } catch (...) {
        // Out of memory: the job stays held at the service.
    }
}

void setWithdrawalLifetimeForTesting(int ms) { g_testLifetimeMs = ms < 0 ? -1 : ms; }

void setLookHookForTesting(std::function<void(int)> hook)
{
    std::lock_guard<std::mutex> l(g_lookHookLock);
    g_lookHook = std::move(hook);
}

int jobsToWithdraw() noexcept
{
    try {
        return Withdrawer::instance().count();
    } catch (...) {
        return 0;
    }
}

void stopWithdrawing() noexcept
{
    try {
        Withdrawer::instance().stopLooking();
    } catch (...) {
        // Out of memory at the program's end: the hand-over stops it.
    }
}

void handOverWithdrawals() noexcept
{
    try {
        Withdrawer::instance().handOverAll();
    } catch (...) {
        // Out of memory at the program's end: the jobs stay held.
    }
}

void runWithdrawalIfAsked(int argc, char** argv) noexcept
{
    if (argc < 2 || !argv || !argv[1] || strcmp(argv[1], kArgument) != 0)
        return;
    int status = 0;
    try {
        withdrawHandedOver();
    } catch (...) {
        status = 1;
    }
    _exit(status);
}

} // namespace tav::printservice
