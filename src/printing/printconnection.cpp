#include "printing/printconnection.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// The print library's own last error, as its own requests leave it (for
// cupsLastError() and cupsLastErrorString()): exported, not in its headers.
extern "C" void _cupsSetError(ipp_status_t status, const char* message, int localize);

namespace tav::printservice::ipp {

QString tooLargeText()
{
    return QStringLiteral("The print service's answer is larger than any printer's (over %1 MB)")
        .arg(kLargestAnswer >> 20);
}

namespace {

// Which socket `fd` is: its inode, as its number may be another's after a
// reconnect; 0 when none.
unsigned long long socketOf(int fd)
{
    struct stat s {};
    return fd >= 0 && ::fstat(fd, &s) == 0 ? (unsigned long long)s.st_ino : 0;
}

// An answer read so far.
struct Reading {
    http_t* http;
    qint64 total = 0;
    bool tooLarge = false;
};

// Reads `length` bytes of an answer, fewer only at its end or an error, and
// none past kLargestAnswer in all.
// The library's own reading of an answer gives up at the first silence of
// the connection's timeout (a tenth of a second, so that the owner's limit
// is looked at that often): a loaded machine, or a service slow to go on,
// would end a whole answer there. Here each read waits as the connection's
// timeout callback says: until the owner's limit, or its cut.
ssize_t readWhole(void* data, ipp_uchar_t* buffer, size_t length)
{
    auto* reading = static_cast<Reading*>(data);
    if (reading->total + qint64(length) > kLargestAnswer) {
        reading->tooLarge = true;
        return -1;
    }
    size_t got = 0;
    while (got < length) {
        const ssize_t n = httpRead2(reading->http, reinterpret_cast<char*>(buffer) + got, length - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    reading->total += qint64(got);
    return got > 0 ? ssize_t(got) : -1;
}

// The service has closed `fd` (or sent what nothing asked for): a
// connection kept open between requests has nothing to read.
bool closedByPeer(int fd)
{
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && p.revents != 0;
}

} // namespace

void Connection::open(http_t* http, std::function<int()> msLeft, int* cancel, Opener opener)
{
    close();
    {
        std::lock_guard<std::mutex> l(m_);
        http_ = http;
        msLeft_ = std::move(msLeft);
        cancel_ = cancel;
        opener_ = std::move(opener);
    }
    follow();
}

void Connection::follow()
{
    if (!http_)
        return;
    const int now = httpGetFd(http_);
    const unsigned long long socket = socketOf(now);
    std::lock_guard<std::mutex> l(m_);
    if (socket == socket_ && fd_ >= 0)
        return;
    unwatchLocked();
    if (socket == 0)
        return;
    fd_ = ::fcntl(now, F_DUPFD_CLOEXEC, 0);
    socket_ = fd_ >= 0 ? socket : 0;
    if (fd_ >= 0 && cut_)
        ::shutdown(fd_, SHUT_RDWR);
}

http_t* Connection::ready()
{
    if (!http_)
        return nullptr;
    follow();
    // Cut, or past its limit: what follows fails at once on its own.
    if (isCut() || (msLeft_ && msLeft_() <= 0))
        return http_;
    // A service that closed the connection without saying so: the
    // library's write on it would fail, and the library would open it again.
    // Anything the library has read and not handed over is an answer nobody
    // asked for: the next request would take it for its own.
    if (httpGetFd(http_) < 0 || httpError(http_) != 0 || httpGetState(http_) != HTTP_STATE_WAITING
        || qstricmp(httpGetField(http_, HTTP_FIELD_CONNECTION), "close") == 0 || httpGetReady(http_) > 0
        || closedByPeer(httpGetFd(http_)))
        reconnect();
    return http_;
}

bool Connection::lend(const std::function<void(http_t*)>& use)
{
    http_t* http = ready();
    // Cut or over: nothing more goes out, not even on this connection (a
    // write on a socket cut is one the library would send again on a new one).
    if (!http || isCut() || !msLeft_ || msLeft_() <= 0 || httpGetFd(http) < 0)
        return false;
    // After an answer that was an HTTP error the library opens the
    // connection again by itself as its request goes (it keeps that status
    // whatever is done before): not lent then.
    if (const http_status_t last = httpGetStatus(http); last == HTTP_STATUS_ERROR || last >= HTTP_STATUS_BAD_REQUEST)
        return false;
    // A connection the library fails on, it may look for the queue among
    // every printer over a connection of its own (its default one, to the
    // service of this thread), which the cut never reaches: that one is
    // pointed nowhere while the library has this one.
    const QByteArray server = cupsServer();
    cupsSetServer("/dev/null");
    use(http);
    // A service that closed the connection unsaid as the request went: the
    // library answers as if the queue were not there. Once more, on a new
    // connection (the library's requests here only ask), which the library
    // has no cause to open again by itself.
    if ((httpError(http) != 0 || httpGetStatus(http) == HTTP_STATUS_ERROR) && reconnect()) {
        follow();
        use(http_);
    }
    cupsSetServer(server.constData());
    follow();
    return true;
}

bool Connection::reconnect()
{
    if (!http_ || isCut())
        return false;
    const int ms = msLeft_ ? msLeft_() : 0;
    if (ms <= 0 || !opener_)
        return false;
    http_t* fresh = opener_(ms);
    if (!fresh)
        return false;
    // The user's name, where the service asked for it, goes on with the
    // request ("scheme data").
    if (const char* auth = httpGetAuthString(http_); auth && *auth) {
        const QByteArray given(auth);
        const qsizetype blank = given.indexOf(' ');
        httpSetAuthString(fresh, given.left(blank < 0 ? given.size() : blank).constData(),
                          blank < 0 ? nullptr : given.mid(blank + 1).constData());
    }
    http_t* old = http_;
    {
        std::lock_guard<std::mutex> l(m_);
        unwatchLocked();
        http_ = fresh;
    }
    httpClose(old);
    follow();
    return !isCut();
}

Connection::Sent Connection::exchange(ipp_t* request, const char* resource, ipp_t** response)
{
    *response = nullptr;
    bool sentAgain = false, named = false;
    // Not gone out whole: once more, on a new connection.
    const auto again = [&] { return !sentAgain && (sentAgain = reconnect()); };
    for (;;) {
        http_t* http = ready();
        if (!http || isCut() || httpGetState(http) != HTTP_STATE_WAITING)
            return Sent::NotSent;
        httpClearFields(http);
        httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        httpSetField(http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http));
        httpSetLength(http, ippLength(request));
        if (httpPost(http, resource) != 0) {
            if (again())
                continue;
            return Sent::NotSent;
        }
        // After an answer that was an HTTP error the library opens the
        // connection again as the next request goes, whatever was done
        // before (it keeps that status): the cut follows it before the
        // answer is read.
        follow();
        ippSetState(request, IPP_STATE_IDLE);
        ipp_state_t state = IPP_STATE_IDLE;
        while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR)
            state = ippWrite(http, request);
        if (state == IPP_STATE_ERROR || httpFlushWrite(http) < 0) {
            if (again())
                continue;
            return Sent::NotSent;
        }
        http_status_t status = HTTP_STATUS_CONTINUE;
        while (status == HTTP_STATUS_CONTINUE)
            status = httpUpdate(http);
        if (status == HTTP_STATUS_ERROR)
            return Sent::Unanswered;
        if (status != HTTP_STATUS_OK) {
            // Asked for the user's name, given where the service takes it
            // (never a password): the request was not acted on, and goes
            // once more.
            if (status == HTTP_STATUS_UNAUTHORIZED && !named && cupsDoAuthentication(http, "POST", resource) == 0
                && reconnect()) {
                named = true;
                continue;
            }
            // What is left of the answer goes with the connection.
            httpShutdown(http);
            return Sent::Refused;
        }
        return readAnswer(http, response);
    }
}

Connection::Sent Connection::finish(ipp_t** response)
{
    *response = nullptr;
    follow();
    http_t* http = http_;
    if (!http || isCut())
        return Sent::Unanswered;
    const http_state_t state = httpGetState(http);
    if (state != HTTP_STATE_POST_RECV && state != HTTP_STATE_POST_SEND)
        return Sent::NotSent;
    // The body's last (empty) chunk: the request is whole.
    if (httpWrite2(http, "", 0) < 0 || httpFlushWrite(http) < 0)
        return Sent::NotSent;
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE)
        status = httpUpdate(http);
    if (status == HTTP_STATUS_ERROR)
        return Sent::Unanswered;
    if (status != HTTP_STATUS_OK) {
        httpShutdown(http);
        return Sent::Refused;
    }
    return readAnswer(http, response);
}

Connection::Sent Connection::readAnswer(http_t* http, ipp_t** response)
{
    ipp_t* answer = ippNew();
    Reading reading{http};
    ipp_state_t state = IPP_STATE_IDLE;
    while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR)
        state = ippReadIO(&reading, &readWhole, 1, nullptr, answer);
    if (state == IPP_STATE_ERROR) {
        ippDelete(answer);
        if (!reading.tooLarge)
            return Sent::Unanswered;
        // The rest goes with the connection, and what the answer took
        // goes back to the system as far as the allocator lets it
        // (freed, it would stay the program's).
        httpShutdown(http);
        malloc_trim(0);
        return Sent::TooLarge;
    }
    *response = answer;
    return Sent::Answered;
}

ipp_t* Connection::ask(ipp_t* request, const char* resource)
{
    ipp_t* response = nullptr;
    Sent sent = exchange(request, resource, &response);
    // A service that closed the connection unsaid as the request went: once
    // more on a new one, what is asked here being only asked.
    if (sent == Sent::Unanswered && reconnect())
        sent = exchange(request, resource, &response);
    ippDelete(request);
    noteAnswer(sent, response);
    return response;
}

void Connection::noteAnswer(Sent sent, ipp_t* response) const
{
    switch (sent) {
    case Sent::Answered: {
        ipp_attribute_t* message = ippFindAttribute(response, "status-message", IPP_TAG_TEXT);
        const ipp_status_t status = ippGetStatusCode(response);
        _cupsSetError(status, message ? ippGetString(message, 0, nullptr) : ippErrorString(status), 0);
        break;
    }
    case Sent::Refused: {
        const http_status_t status = http_ ? httpGetStatus(http_) : HTTP_STATUS_ERROR;
        _cupsSetError(status == HTTP_STATUS_UNAUTHORIZED   ? IPP_STATUS_ERROR_NOT_AUTHORIZED
                      : status == HTTP_STATUS_FORBIDDEN    ? IPP_STATUS_ERROR_FORBIDDEN
                      : status == HTTP_STATUS_NOT_FOUND    ? IPP_STATUS_ERROR_NOT_FOUND
                                                           : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                      httpStatus(status), 0);
        break;
    }
    case Sent::TooLarge:
        _cupsSetError(IPP_STATUS_ERROR_INTERNAL, tooLargeText().toUtf8().constData(), 0);
        break;
    case Sent::NotSent:
    case Sent::Unanswered: _cupsSetError(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, nullptr, 0); break;
    }
}

void Connection::cut()
{
    std::lock_guard<std::mutex> l(m_);
    cut_ = true;
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

bool Connection::isCut() const
{
    std::lock_guard<std::mutex> l(m_);
    return cut_;
}

void Connection::close()
{
    http_t* http = nullptr;
    {
        std::lock_guard<std::mutex> l(m_);
        unwatchLocked();
        http = http_;
        http_ = nullptr;
        // What bounded it may be gone with it.
        msLeft_ = nullptr;
        cancel_ = nullptr;
        opener_ = nullptr;
    }
    if (http)
        httpClose(http);
}

void Connection::unwatchLocked()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    socket_ = 0;
}

} // namespace tav::printservice::ipp
