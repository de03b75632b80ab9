#pragma once
// A go-between for the test's print service: it relays every connection to
// the service byte for byte, but reads where each request of the program
// begins and ends, so that a test can hold back or delay chosen requests
// (only Create-Job, only the printer description's download) while the
// rest of the service answers as ever. Responses go back as they come,
// unless a test delays or loses the answer to chosen requests.
//
// Requests are known by their IPP operation (IPP_OP_*), read from the
// start of the body, or, for plain HTTP, as kPpdGet (a GET of a ".ppd") and
// kOtherRequest. Everything runs on threads of its own, so the test's main
// thread may wait however it likes; every wait is bounded.
//
// The program downloads a queue's description on its call's connection,
// like any other request.
// A request held back gets no "100 Continue" either, which libcups does
// not wait for: it sends the body at once.

#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cups/ipp.h> // the operations, IPP_OP_*
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tav::test {

class IppProxy {
public:
    // A GET whose path ends in ".ppd": the queue's description.
    static constexpr int kPpdGet = 0x10000;
    // Any other request that is not IPP (or IPP too short to name its operation).
    static constexpr int kOtherRequest = 0x10001;
    // Every request, whatever it is (for the rules that take it).
    static constexpr int kEveryRequest = 0x10002;

    IppProxy() = default;
    IppProxy(const IppProxy&) = delete;
    IppProxy& operator=(const IppProxy&) = delete;
    ~IppProxy() { stop(); }

    // Listens on `ownSocket` and relays each connection to `upstreamSocket`;
    // false (with the reason) where it cannot listen.
    bool start(const QString& upstreamSocket, const QString& ownSocket, QString* reason)
    {
        stop();
        upstream_ = upstreamSocket.toStdString();
        own_ = ownSocket.toStdString();
        sockaddr_un a{};
        if (own_.size() >= sizeof a.sun_path || upstream_.size() >= sizeof a.sun_path) {
            *reason = QStringLiteral("socket path too long for a socket address");
            return false;
        }
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, own_.c_str(), own_.size() + 1);
        ::unlink(own_.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(listener_, 64) != 0) {
            *reason = QStringLiteral("cannot listen on %1: %2").arg(ownSocket, QString::fromLocal8Bit(strerror(errno)));
            closeFd(listener_);
            return false;
        }
        ending_ = false;
        acceptor_ = std::thread([this] { acceptLoop(); });
        return true;
    }

    // Ends every connection, stops listening and removes the socket file.
    void stop()
    {
        ending_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        for (Worker& w : workers_)
            w.thread.join();
        workers_.clear();
        if (listener_ >= 0) {
            closeFd(listener_);
            ::unlink(own_.c_str());
        }
        std::lock_guard<std::mutex> l(m_);
        held_.clear();
        dropped_.clear();
    }

    QString socket() const { return QString::fromStdString(own_); }

    // Requests of `op` are held back from now on: nothing of them, nor
    // anything after them on their connection, reaches the service until
    // released. `times` > 0 holds only that many; later ones pass.
    void hold(int op, int times = -1)
    {
        std::lock_guard<std::mutex> l(m_);
        holds_[op] = times;
    }
    // Requests of `op` reach the service `ms` after they arrived.
    void delay(int op, int ms)
    {
        std::lock_guard<std::mutex> l(m_);
        delays_[op] = ms;
    }
    // Requests of `op` go on at once, but the service's answer to each
    // reaches the program `ms` after the request came.
    void delayAnswer(int op, int ms)
    {
        std::lock_guard<std::mutex> l(m_);
        answerDelays_[op] = ms;
    }
    // Requests of `op` go on at once; the head of the service's answer to
    // each reaches the program as it comes, the rest of it `ms` later: a
    // service that stalls half-way through an answer, as on a loaded machine.
    void stallAnswer(int op, int ms)
    {
        std::lock_guard<std::mutex> l(m_);
        answerStalls_[op] = ms;
    }
    // Requests of `op` go on at once; once the service has begun its answer
    // to one, the program's connection is closed, the answer never reaching it.
    void loseAnswer(int op)
    {
        std::lock_guard<std::mutex> l(m_);
        answersLost_[op] = true;
    }
    // Requests of `op` (kEveryRequest: all) go on at once; the service's
    // answer to each reaches the program saying "Connection: close", and the
    // program's connection is closed once it has the answer whole, as a
    // service that closes its connections does. `said` false: the answer
    // says nothing of it (the service's own word on the connection taken
    // out), and the connection closes as the program's next request on it
    // comes, none of that request reaching the service: the close crosses
    // the request, as it does with a service that closes a connection a
    // little after its answer.
    void closeAfterAnswer(int op, bool said = true)
    {
        std::lock_guard<std::mutex> l(m_);
        closesAfter_[op] = said;
    }
    // Requests of `op` (kEveryRequest: all) go on at once, and the
    // service's answer to each reaches the program whole; but by then the
    // connection takes nothing more from the program (its reading shut, the
    // connection not yet closed, so that nothing on it tells the program):
    // the program's next request on it fails as it is written, none of it
    // reaching the service, as with a service that stopped reading a
    // connection it is about to close.
    void refuseAfterAnswer(int op)
    {
        std::lock_guard<std::mutex> l(m_);
        refusesAfter_[op] = true;
    }
    // Requests of `op` go on at once; the service's answer to each reaches
    // the program whole with `extra` right after it, in the same write: an
    // answer that nothing asked for.
    void answerTwice(int op, const std::string& extra)
    {
        std::lock_guard<std::mutex> l(m_);
        extraAnswers_[op] = extra;
    }
    // Requests of `op` are answered by the proxy itself with `answer` (a
    // whole HTTP answer), none of them reaching the service.
    void answerItself(int op, const std::string& answer)
    {
        std::lock_guard<std::mutex> l(m_);
        ownAnswers_[op] = answer;
    }
    // The next request of `op` is read whole from the program, then its
    // connection is closed, the request kept: it reaches the service only
    // when the next request of `op` comes, just before that one and on a
    // connection of its own, as a service that read it, lost the
    // connection, and carried it out late.
    void carryOutLate(int op)
    {
        std::lock_guard<std::mutex> l(m_);
        late_[op] = {};
        lateArmed_[op] = true;
    }
    // Requests of `op` kept by carryOutLate() and carried out so far.
    int carriedOutLate(int op) const
    {
        std::lock_guard<std::mutex> l(m_);
        const auto i = lateDone_.find(op);
        return i == lateDone_.end() ? 0 : i->second;
    }
    // The next `times` requests of `op` (-1: every one) are read whole from
    // the program, then their connection is closed, the request never
    // reaching the service: as a service that read it and lost the
    // connection (or restarted) before acting on it.
    void dropWhenRead(int op, int times = 1)
    {
        std::lock_guard<std::mutex> l(m_);
        dropsRead_[op] = times;
    }
    // The held requests of `op` go on to the service, and `op` is held no more.
    void release(int op)
    {
        std::lock_guard<std::mutex> l(m_);
        holds_.erase(op);
        for (auto i = held_.begin(); i != held_.end();)
            i = i->second == op ? held_.erase(i) : std::next(i);
    }
    // Every held or delayed request goes on now; no rule remains.
    void releaseAll()
    {
        std::lock_guard<std::mutex> l(m_);
        holds_.clear();
        delays_.clear();
        answerDelays_.clear();
        answerStalls_.clear();
        answersLost_.clear();
        closesAfter_.clear();
        refusesAfter_.clear();
        extraAnswers_.clear();
        ownAnswers_.clear();
        lateArmed_.clear();
        dropsRead_.clear();
        held_.clear();
        ++releases_;
    }
    // The connections holding a request of `op` are closed, the request
    // never reaching the service.
    void dropHeld(int op)
    {
        std::lock_guard<std::mutex> l(m_);
        for (auto i = held_.begin(); i != held_.end();) {
            if (i->second == op) {
                dropped_.push_back(i->first);
                i = held_.erase(i);
            } else {
                ++i;
            }
        }
    }

    // Requests of `op` that arrived, held or not.
    int seen(int op) const
    {
        std::lock_guard<std::mutex> l(m_);
        const auto i = seen_.find(op);
        return i == seen_.end() ? 0 : i->second;
    }
    // Requests of `op` held back now.
    int held(int op) const
    {
        std::lock_guard<std::mutex> l(m_);
        return heldLocked(op);
    }
    // The program's connections open now (those it has not closed).
    int clientsOpen() const { return clients_; }

    // Waits up to `timeoutMs` for a request of `op` to be held back.
    bool waitHeld(int op, int timeoutMs)
    {
        std::unique_lock<std::mutex> l(m_);
        return heldChanged_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return heldLocked(op) > 0; });
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kTickMs = 20;
    // How long a connection whose program has gone waits for the service's
    // answer to what was sent on its behalf.
    static constexpr int kAnswerAfterClientGoneMs = 10000;
    static constexpr int kConnectMs = 5000;
    static constexpr size_t kMaxHead = 64 * 1024;

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int heldLocked(int op) const
    {
        return int(std::count_if(held_.begin(), held_.end(), [op](const auto& h) { return h.second == op; }));
    }

    void acceptLoop()
    {
        int next = 0;
        while (!ending_) {
            pollfd p{listener_, POLLIN, 0};
            ::poll(&p, 1, 50);
            for (auto i = workers_.begin(); i != workers_.end();) {
                if (*i->done) {
                    i->thread.join();
                    i = workers_.erase(i);
                } else {
                    ++i;
                }
            }
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0)
                continue;
            auto done = std::make_shared<std::atomic<bool>>(false);
            const int id = ++next;
            workers_.push_back({std::thread([this, id, client, done] {
                                    Connection c(*this, id, client);
                                    c.run();
                                    *done = true;
                                }),
                                done});
        }
    }

    // One program's connection and the service's connection made for it.
    class Connection {
    public:
        Connection(IppProxy& proxy, int id, int client) : p_(proxy), id_(id), client_(client) { ++p_.clients_; }
        ~Connection()
        {
            if (client_ >= 0)
                --p_.clients_;
            closeFd(client_);
            closeFd(upstream_);
            std::lock_guard<std::mutex> l(p_.m_);
            p_.held_.erase(id_);
            p_.dropped_.erase(std::remove(p_.dropped_.begin(), p_.dropped_.end(), id_), p_.dropped_.end());
            p_.heldChanged_.notify_all();
        }

        void run()
        {
            if (!connectUpstream())
                return;
            while (!p_.ending_) {
                if (!checkRules())
                    return;
                if (client_ < 0 && !clientGone())
                    return;
                // The answer begun is lost with the program's connection.
                if (loseAnswer_ && answered_ && client_ >= 0) {
                    loseAnswer_ = false;
                    loseClient();
                }
                // Closed unsaid: the next request crosses the close.
                if (closeOnNext_ && received_ > closeMark_)
                    return;
                advance();
                // Read whole, and the connection lost before it is acted on.
                if (decision_ == Decision::Dropped && phase_ == Phase::Head) {
                    if (keepLate_) {
                        std::lock_guard<std::mutex> l(p_.m_);
                        p_.late_[op_] = text(start_, pos_);
                    }
                    return;
                }
                // A request kept earlier reaches the service before this one.
                if (!deliverFirst_.empty()) {
                    deliverLate(deliverFirst_);
                    deliverFirst_.clear();
                }
                if (!flushUpstream())
                    return;
                flushClient();
                // The answer whole, the service closes the connection.
                if (closeNow_ && toClient_.empty() && client_ >= 0) {
                    closeNow_ = false;
                    loseClient();
                }
                pollfd f[2];
                int n = 0;
                int ci = -1, ui = -1;
                if (client_ >= 0) {
                    ci = n;
                    f[n++] = {client_, short((refusing_ ? 0 : POLLIN) | (toClient_.empty() || answerHeld_ ? 0 : POLLOUT)), 0};
                }
                if (upstream_ >= 0) {
                    ui = n;
                    f[n++] = {upstream_, short(POLLIN | (sendable() > 0 ? POLLOUT : 0)), 0};
                }
                ::poll(f, nfds_t(n), kTickMs);
                // Refusing, nothing is read: only the program's close is heard.
                if (ci >= 0 && refusing_ && (f[ci].revents & (POLLHUP | POLLERR)))
                    loseClient();
                else if (ci >= 0 && !refusing_ && (f[ci].revents & (POLLIN | POLLHUP | POLLERR)))
                    readClient();
                if (ui >= 0 && (f[ui].revents & (POLLIN | POLLHUP | POLLERR)) && !readUpstream()) {
                    // A request held back, none of it sent, goes to the
                    // service (restarted, say) on a new connection once let go.
                    if (decision_ != Decision::Undecided && decision_ != Decision::Pass && sent_ == start_
                        && (!awaiting_ || answered_))
                        continue;
                    // Otherwise what the service said still reaches the
                    // program, then the program's end closes too.
                    flushClient(true);
                    return;
                }
            }
        }

    private:
        enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Raw };
        enum class Decision { Undecided, Pass, Held, Delayed, Dropped, AnsweredHere };
        static constexpr int kUnnamed = -1; // an IPP request whose operation has yet to come

        bool connectUpstream()
        {
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::memcpy(a.sun_path, p_.upstream_.c_str(), p_.upstream_.size() + 1);
            const auto give = Clock::now() + std::chrono::milliseconds(kConnectMs);
            while (!p_.ending_ && Clock::now() < give) {
                upstream_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (::connect(upstream_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                    return true;
                const int error = errno;
                closeFd(upstream_);
                // A full backlog: the service is busy or stopped; try again.
                // A service that is not there fails the program's connection at once.
                if (error != EAGAIN)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            }
            return false;
        }

        // The rules' word on this connection's request; false when it is to close.
        bool checkRules()
        {
            std::lock_guard<std::mutex> l(p_.m_);
            if (std::find(p_.dropped_.begin(), p_.dropped_.end(), id_) != p_.dropped_.end())
                return false;
            if (decision_ == Decision::Held && !p_.held_.count(id_))
                decision_ = Decision::Pass;
            if (decision_ == Decision::Delayed && (Clock::now() >= until_ || p_.releases_ != releases_))
                decision_ = Decision::Pass;
            return true;
        }

        // The program has closed its end: what it sent goes on (a held or
        // delayed request when its time comes), then the service's answer is
        // awaited for a while. False when the connection is to close.
        bool clientGone()
        {
            if (decision_ == Decision::Held || decision_ == Decision::Delayed)
                return true;
            // An unfinished request goes as far as it came.
            phase_ = Phase::Raw;
            gate_ = received_;
            if (sendable() > 0)
                return true;
            const auto now = Clock::now();
            if (!awaiting_)
                return false;
            const auto since = std::max(lastSent_, goneAt_);
            if (now - since > std::chrono::milliseconds(kAnswerAfterClientGoneMs))
                return false;
            return !(answered_ && now - lastHeard_ > std::chrono::milliseconds(200));
        }

        // Bytes of the program's that may go to the service now.
        size_t sendable() const { return size_t(std::min<long long>(gate_, received_) - sent_); }

        void readClient()
        {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
                if (n > 0) {
                    in_.append(buf, size_t(n));
                    received_ += n;
                    continue;
                }
                if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    loseClient();
                return;
            }
        }

        void loseClient()
        {
            if (client_ >= 0)
                --p_.clients_;
            closeFd(client_);
            toClient_.clear();
            goneAt_ = Clock::now();
        }

        // False once the service has closed its end.
        bool readUpstream()
        {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::recv(upstream_, buf, sizeof buf, 0);
                if (n > 0) {
                    if (closeAfter_ || extra_ || refuseAfter_)
                        closing_.append(buf, size_t(n));
                    else if (client_ >= 0)
                        toClient_.append(buf, size_t(n));
                    heard(buf, size_t(n));
                    if (closeAfter_ || extra_ || refuseAfter_)
                        closeWhenWhole();
                    continue;
                }
                if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    closeFd(upstream_);
                    return false;
                }
                return true;
            }
        }

        // The answer to a request whose answer closes the connection, or is
        // followed by one unasked, as far as it has come (`closing_`):
        // interim answers go on as they are; the final one, once whole, goes
        // with "Connection: close" in its head (or nothing of it, when the
        // close is unsaid), and the connection closes after it; or it goes
        // with the unasked answer after it.
        void closeWhenWhole()
        {
            for (;;) {
                const size_t end = closing_.find("\r\n\r\n");
                if (end == std::string::npos)
                    return;
                std::string head = closing_.substr(0, end + 2);
                if (head.compare(0, 12, "HTTP/1.1 100") == 0 || head.compare(0, 12, "HTTP/1.0 100") == 0) {
                    if (client_ >= 0)
                        toClient_ += closing_.substr(0, end + 4);
                    closing_.erase(0, end + 4);
                    continue;
                }
                std::string lower = head;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return char(std::tolower(c)); });
                size_t bodyEnd = std::string::npos;
                if (field(lower, "transfer-encoding").find("chunked") != std::string::npos) {
                    for (size_t at = end + 4;;) {
                        const size_t eol = closing_.find("\r\n", at);
                        if (eol == std::string::npos)
                            break;
                        const long long size = std::strtoll(closing_.substr(at, eol - at).c_str(), nullptr, 16);
                        if (size <= 0) {
                            const size_t last = closing_.find("\r\n\r\n", at);
                            bodyEnd = last == std::string::npos ? std::string::npos : last + 4;
                            break;
                        }
                        at = eol + 2 + size_t(size) + 2;
                        if (at > closing_.size())
                            break;
                    }
                } else {
                    const size_t length = size_t(std::strtoull(field(lower, "content-length").c_str(), nullptr, 10));
                    if (closing_.size() >= end + 4 + length)
                        bodyEnd = end + 4 + length;
                }
                if (bodyEnd == std::string::npos)
                    return;
                // Shut before the answer's end goes: the program cannot
                // write its next request before the shut.
                if (refuseAfter_) {
                    refuseAfter_ = false;
                    if (client_ >= 0) {
                        ::shutdown(client_, SHUT_RD);
                        refusing_ = true;
                        toClient_ += closing_;
                    }
                    closing_.clear();
                    return;
                }
                if (extra_) {
                    if (client_ >= 0)
                        toClient_ += closing_.substr(0, bodyEnd) + extraAnswer_;
                    closing_.erase(0, bodyEnd);
                    extra_ = false;
                    if (closeAfter_)
                        continue;
                    if (client_ >= 0)
                        toClient_ += closing_;
                    closing_.clear();
                    return;
                }
                // The service's own word on the connection gives way.
                if (const size_t at = lower.find("\r\nconnection:"); at != std::string::npos)
                    head.erase(at + 2, lower.find("\r\n", at + 2) - at);
                if (client_ >= 0)
                    toClient_ += head + (saidClose_ ? "Connection: close\r\n" : "") + "\r\n"
                                 + closing_.substr(end + 4, bodyEnd - end - 4);
                closing_.clear();
                closeAfter_ = false;
                closeNow_ = saidClose_;
                closeOnNext_ = !saidClose_;
                closeMark_ = received_;
                return;
            }
        }

        // Whether the service has begun its answer to what was last sent,
        // past any interim "100 Continue".
        void heard(const char* data, size_t n)
        {
            lastHeard_ = Clock::now();
            if (!awaiting_ || answered_)
                return;
            answer_.append(data, std::min(n, size_t(1024)));
            for (;;) {
                if (answer_.size() < 12)
                    return;
                if (answer_.compare(0, 7, "HTTP/1.") != 0 || answer_[9] != '1') {
                    answered_ = true;
                    return;
                }
                const size_t end = answer_.find("\r\n\r\n");
                if (end == std::string::npos)
                    return;
                answer_.erase(0, end + 4);
            }
        }

        // False when the service cannot be reached again.
        bool flushUpstream()
        {
            if (upstream_ < 0 && sendable() > 0 && !connectUpstream())
                return false;
            while (upstream_ >= 0 && sendable() > 0) {
                const ssize_t n = ::send(upstream_, in_.data(), sendable(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                in_.erase(0, size_t(n));
                sent_ += n;
                lastSent_ = Clock::now();
                awaiting_ = true;
                answered_ = false;
                answer_.clear();
            }
            return true;
        }

        // Everything pending goes to the program; `finally` waits a little for it.
        void flushClient(bool finally = false)
        {
            if (answerHeld_ && Clock::now() < answerUntil_ && !p_.ending_)
                return;
            answerHeld_ = false;
            // A stalled answer goes as far as its final head (past interim
            // answers), the rest held back from then on.
            size_t upTo = toClient_.size();
            bool stallAfter = false;
            if (stallMs_ > 0 && !finally) {
                size_t from = 0;
                while (toClient_.compare(from, 12, "HTTP/1.1 100") == 0
                       && toClient_.find("\r\n\r\n", from) != std::string::npos)
                    from = toClient_.find("\r\n\r\n", from) + 4;
                const size_t end = toClient_.find("\r\n\r\n", from);
                stallAfter = end != std::string::npos && toClient_.compare(from, 5, "HTTP/") == 0;
                upTo = stallAfter ? end + 4 : from;
            }
            const auto give = Clock::now() + std::chrono::milliseconds(finally ? 1000 : 0);
            while (client_ >= 0 && upTo > 0) {
                const ssize_t n = ::send(client_, toClient_.data(), upTo, MSG_NOSIGNAL);
                if (n > 0) {
                    toClient_.erase(0, size_t(n));
                    upTo -= size_t(n);
                    if (upTo == 0 && stallAfter) {
                        answerHeld_ = true;
                        answerUntil_ = Clock::now() + std::chrono::milliseconds(stallMs_);
                        stallMs_ = 0;
                    }
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    loseClient();
                    return;
                }
                if (!finally || Clock::now() > give || p_.ending_)
                    return;
                pollfd f{client_, POLLOUT, 0};
                ::poll(&f, 1, kTickMs);
            }
        }

        // `request` sent to the service on a connection of its own, and its
        // answer's head awaited (the service has acted on it by then), the
        // answer dropped. Bounded by the connection's wait.
        void deliverLate(const std::string& request)
        {
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::memcpy(a.sun_path, p_.upstream_.c_str(), p_.upstream_.size() + 1);
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                closeFd(fd);
                return;
            }
            const auto give = Clock::now() + std::chrono::milliseconds(kAnswerAfterClientGoneMs);
            timeval tick{0, kTickMs * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
            for (size_t at = 0; at < request.size() && Clock::now() < give && !p_.ending_;) {
                const ssize_t n = ::send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
                if (n > 0)
                    at += size_t(n);
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    break;
            }
            std::string answer;
            char buf[4096];
            while (Clock::now() < give && !p_.ending_) {
                // Past an interim "100 Continue", the final answer's head.
                size_t from = 0;
                while (answer.compare(from, 12, "HTTP/1.1 100") == 0 && answer.find("\r\n\r\n", from) != std::string::npos)
                    from = answer.find("\r\n\r\n", from) + 4;
                if (answer.find("\r\n\r\n", from) != std::string::npos)
                    break;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n > 0)
                    answer.append(buf, size_t(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    break;
            }
            closeFd(fd);
        }

        // Where `what` is in what the program sent, from `from` on (absolute
        // positions); -1 if not yet.
        long long find(const char* what, long long from) const
        {
            const size_t i = in_.find(what, size_t(from - sent_));
            return i == std::string::npos ? -1 : (long long)i + sent_;
        }
        std::string text(long long from, long long to) const
        {
            return in_.substr(size_t(from - sent_), size_t(to - from));
        }

        // Reads the program's requests as far as they have come and as far
        // as the rules let them go; the gate follows a request that passes.
        void advance()
        {
            while (phase_ != Phase::Raw) {
                if (!inRequest_) {
                    start_ = pos_;
                    if (!parseHead())
                        return;
                }
                parseBody();
                if (decision_ == Decision::Undecided && !classify())
                    return;
                // Answered here once whole, and once all before it went on:
                // its bytes are passed over.
                if (decision_ == Decision::AnsweredHere) {
                    if (phase_ != Phase::Head || sent_ != start_)
                        return;
                    in_.erase(0, size_t(pos_ - start_));
                    sent_ = gate_ = pos_;
                    if (client_ >= 0)
                        toClient_ += ownAnswer_;
                    inRequest_ = false;
                    decision_ = Decision::Undecided;
                    if (pos_ == received_)
                        return;
                    continue;
                }
                if (decision_ != Decision::Pass)
                    return;
                gate_ = pos_;
                if (phase_ != Phase::Head)
                    return; // the rest of its body has yet to come
                inRequest_ = false;
                decision_ = Decision::Undecided;
                if (pos_ == received_)
                    return;
            }
        }

        bool parseHead()
        {
            const long long end = find("\r\n\r\n", start_);
            if (end < 0) {
                // Not HTTP as this reader knows it: relay it as it is.
                if (received_ - start_ > (long long)kMaxHead) {
                    phase_ = Phase::Raw;
                    gate_ = received_;
                }
                return false;
            }
            std::string head = text(start_, end + 2);
            std::string lower = head;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            const size_t sp = head.find(' ');
            const size_t sp2 = head.find(' ', sp + 1);
            const std::string method = head.substr(0, sp);
            std::string path = sp == std::string::npos ? std::string() : head.substr(sp + 1, sp2 - sp - 1);
            path = path.substr(0, path.find('?'));
            const std::string type = field(lower, "content-type");
            const std::string length = field(lower, "content-length");
            const bool chunked = field(lower, "transfer-encoding").find("chunked") != std::string::npos;
            const bool ipp = method == "POST" && type.rfind("application/ipp", 0) == 0;
            left_ = chunked || length.empty() ? 0 : std::max(0LL, std::strtoll(length.c_str(), nullptr, 10));
            prefix_.clear();
            op_ = ipp ? kUnnamed : method == "GET" && path.size() > 4 && path.compare(path.size() - 4, 4, ".ppd") == 0
                                  ? kPpdGet
                                  : kOtherRequest;
            pos_ = end + 4;
            inRequest_ = true;
            phase_ = chunked ? Phase::ChunkSize : left_ > 0 ? Phase::Body : Phase::Head;
            return true;
        }

        // A header's value, from the request's head in lower case.
        static std::string field(const std::string& head, const std::string& name)
        {
            const size_t i = head.find("\r\n" + name + ":");
            if (i == std::string::npos)
                return {};
            const size_t from = head.find_first_not_of(" \t", i + name.size() + 3);
            return from == std::string::npos ? std::string() : head.substr(from, head.find("\r\n", from) - from);
        }

        // Walks the current request's body over what has come, keeping its
        // first bytes (the IPP header), to its end.
        void parseBody()
        {
            for (;;) {
                switch (phase_) {
                case Phase::Head:
                case Phase::Raw:
                    return;
                case Phase::Body:
                case Phase::ChunkData: {
                    const long long n = std::min(left_, received_ - pos_);
                    if (n <= 0)
                        return;
                    if (prefix_.size() < 4)
                        prefix_ += text(pos_, pos_ + std::min<long long>(n, 4 - (long long)prefix_.size()));
                    pos_ += n;
                    left_ -= n;
                    if (left_ == 0)
                        phase_ = phase_ == Phase::Body ? Phase::Head : Phase::ChunkEnd;
                    break;
                }
                case Phase::ChunkSize: {
                    const long long eol = find("\r\n", pos_);
                    if (eol < 0)
                        return;
                    left_ = std::strtoll(text(pos_, eol).c_str(), nullptr, 16);
                    pos_ = eol + 2;
                    phase_ = left_ > 0 ? Phase::ChunkData : Phase::Trailer;
                    break;
                }
                case Phase::ChunkEnd:
                    if (received_ - pos_ < 2)
                        return;
                    pos_ += 2;
                    phase_ = Phase::ChunkSize;
                    break;
                case Phase::Trailer: {
                    const long long eol = find("\r\n", pos_);
                    if (eol < 0)
                        return;
                    if (eol == pos_)
                        phase_ = Phase::Head;
                    pos_ = eol + 2;
                    break;
                }
                }
            }
        }

        // Names the request and takes the rules' decision on it; false
        // while too little of it has come to name it.
        bool classify()
        {
            if (op_ == kUnnamed) {
                if (prefix_.size() >= 4)
                    op_ = (int((unsigned char)prefix_[2]) << 8) | int((unsigned char)prefix_[3]);
                else if (phase_ == Phase::Head)
                    op_ = kOtherRequest;
                else
                    return false;
            }
            std::lock_guard<std::mutex> l(p_.m_);
            ++p_.seen_[op_];
            decision_ = Decision::Pass;
            if (const auto a = p_.answerDelays_.find(op_); a != p_.answerDelays_.end() && a->second > 0) {
                answerHeld_ = true;
                answerUntil_ = Clock::now() + std::chrono::milliseconds(a->second);
            }
            if (const auto a = p_.answerStalls_.find(op_); a != p_.answerStalls_.end())
                stallMs_ = a->second;
            if (p_.answersLost_.count(op_))
                loseAnswer_ = true;
            for (const int rule : {op_, kEveryRequest}) {
                if (const auto c = p_.closesAfter_.find(rule); c != p_.closesAfter_.end()) {
                    closeAfter_ = true;
                    saidClose_ = c->second;
                }
                if (p_.refusesAfter_.count(rule))
                    refuseAfter_ = true;
            }
            if (const auto e = p_.extraAnswers_.find(op_); e != p_.extraAnswers_.end()) {
                extra_ = true;
                extraAnswer_ = e->second;
            }
            if (const auto o = p_.ownAnswers_.find(op_); o != p_.ownAnswers_.end()) {
                ownAnswer_ = o->second;
                decision_ = Decision::AnsweredHere;
                return true;
            }
            if (const auto k = p_.late_.find(op_); k != p_.late_.end() && !k->second.empty()) {
                deliverFirst_ = std::move(k->second);
                p_.late_.erase(k);
                ++p_.lateDone_[op_];
            }
            if (const auto a = p_.lateArmed_.find(op_); a != p_.lateArmed_.end() && a->second) {
                a->second = false;
                keepLate_ = true;
                decision_ = Decision::Dropped;
                return true;
            }
            if (const auto r = p_.dropsRead_.find(op_); r != p_.dropsRead_.end() && r->second != 0) {
                if (r->second > 0)
                    --r->second;
                decision_ = Decision::Dropped;
                return true;
            }
            const auto h = p_.holds_.find(op_);
            if (h != p_.holds_.end() && h->second != 0) {
                if (h->second > 0)
                    --h->second;
                p_.held_[id_] = op_;
                decision_ = Decision::Held;
                p_.heldChanged_.notify_all();
                return true;
            }
            const auto d = p_.delays_.find(op_);
            if (d != p_.delays_.end() && d->second > 0) {
                until_ = Clock::now() + std::chrono::milliseconds(d->second);
                releases_ = p_.releases_;
                decision_ = Decision::Delayed;
            }
            return true;
        }

        IppProxy& p_;
        const int id_;
        int client_ = -1;
        int upstream_ = -1;
        // What the program sent and the service has yet to get, from
        // absolute position `sent_`; `received_` is its end.
        std::string in_;
        long long sent_ = 0, received_ = 0;
        long long gate_ = 0;  // bytes before it may go on
        long long start_ = 0; // the current request's first byte
        long long pos_ = 0;   // the first byte of it not yet read
        Phase phase_ = Phase::Head;
        bool inRequest_ = false; // its head read, its end not yet
        Decision decision_ = Decision::Undecided;
        std::string prefix_; // the body's first bytes: IPP's version and operation
        long long left_ = 0;
        int op_ = kUnnamed;
        Clock::time_point until_{};
        unsigned releases_ = 0;
        // The answer to this connection's request is held back until then,
        // or lost once begun.
        bool answerHeld_ = false, loseAnswer_ = false;
        // The answer to it closes the connection (saying so or not), or is
        // followed by an unasked one: kept until whole, then sent.
        bool closeAfter_ = false, saidClose_ = true, closeNow_ = false, closeOnNext_ = false;
        long long closeMark_ = 0; // what the program had sent when the answer closing unsaid went
        // The answer to it shuts the connection's reading; shut so now.
        bool refuseAfter_ = false, refusing_ = false;
        bool extra_ = false;
        std::string extraAnswer_;
        std::string ownAnswer_; // the proxy's own answer to the request
        std::string closing_;
        // The request is kept to be carried out late; one kept earlier goes
        // before it.
        bool keepLate_ = false;
        std::string deliverFirst_;
        Clock::time_point answerUntil_{};
        int stallMs_ = 0; // the answer's rest held this long once its head went
        std::string toClient_;
        // Whether what was last sent has had its answer begun.
        bool awaiting_ = false, answered_ = false;
        std::string answer_;
        Clock::time_point lastSent_{}, lastHeard_{}, goneAt_{};
    };

    std::string upstream_, own_;
    int listener_ = -1;
    std::atomic<bool> ending_{false};
    std::atomic<int> clients_{0};
    std::thread acceptor_;
    std::list<Worker> workers_; // the acceptor's alone while it runs

    mutable std::mutex m_;
    std::condition_variable heldChanged_;
    std::map<int, int> holds_;  // op -> how many more to hold (-1: all)
    std::map<int, int> delays_; // op -> ms
    std::map<int, int> answerDelays_; // op -> ms
    std::map<int, int> answerStalls_; // op -> ms
    std::map<int, bool> answersLost_;
    std::map<int, bool> closesAfter_; // op -> said
    std::map<int, bool> refusesAfter_;
    std::map<int, std::string> extraAnswers_;
    std::map<int, std::string> ownAnswers_;
    std::map<int, bool> lateArmed_;        // op -> its next request is kept
    std::map<int, std::string> late_;      // op -> the request kept
    std::map<int, int> lateDone_;          // op -> kept requests carried out
    std::map<int, int> dropsRead_; // op -> how many more to drop (-1: all)
    std::map<int, int> seen_;
    std::map<int, int> held_;   // connection -> the op of its held request
    std::vector<int> dropped_;  // connections to close
    unsigned releases_ = 0;
};

} // namespace tav::test
