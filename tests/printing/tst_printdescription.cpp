// A queue's driver description as the program fetches it: each descriptor
// closed once, by its owner, while descriptions run side by side; a
// description cut off, refused or larger than any driver's is a failure,
// never a printer without its options and borders; and one that never ends
// ends at the call's own limit, its connection closed.

#include "common/program.h"
#include "printing/printrequests.h"
#include "printing/printtesting.h"
#include "printing/printworker.h"
#include "printservicekit.h"
#include "../output/printtestkit.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>
#include <dlfcn.h>
#include <malloc.h>
#include <stdio.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of what is allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tav;
using tav::test::PrintService;
using tav::test::ShortLimits;
using Clock = std::chrono::steady_clock;

namespace {

// Every close() of this process, the print service's library's among them,
// goes through here while a test counts: a descriptor closed a second time
// fails with EBADF, unless another thread has opened that number meanwhile.
std::atomic<bool> g_counting{false};
std::atomic<int> g_badCloses{0};

int realClose(int fd)
{
    using Close = int (*)(int);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    return next(fd);
}

} // namespace

extern "C" int close(int fd)
{
    const int r = realClose(fd);
    if (r != 0 && errno == EBADF && g_counting)
        ++g_badCloses;
    return r;
}

namespace {

const QString kQueue = QStringLiteral("office");
// A queue of the real service whose driver has options of its own.
const QString kDriverQueue = QStringLiteral("studio");
const QString kNoAnswer = QStringLiteral("The print service did not answer in time");

// A driver with A4 and Letter, each with its printable area (18 pt at the
// sides, 36 at the head and foot), and two options of its own.
QByteArray driver(const QByteArray& padding = {})
{
    return QByteArray("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FAKE.PPD\"\n*Manufacturer: \"Test\"\n"
                      "*Product: \"(Fake)\"\n*ModelName: \"Fake\"\n*ShortNickName: \"Fake\"\n*NickName: \"Fake\"\n"
                      "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                      "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                      "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n")
           + padding
           + "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
             "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
             "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
             "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
             "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
             "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
             "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
             "*ImageableArea Letter/Letter: \"18 36 594 756\"\n"
             "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
             "*PaperDimension Letter/Letter: \"612 792\"\n"
             "*OpenUI *Resolution/Output Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
             "*DefaultResolution: 300dpi\n*Resolution 300dpi/300 DPI: \"\"\n*Resolution 600dpi/600 DPI: \"\"\n"
             "*CloseUI: *Resolution\n"
             "*OpenUI *MediaType/Media Type: PickOne\n*OrderDependency: 10 AnySetup *MediaType\n"
             "*DefaultMediaType: Plain\n*MediaType Plain/Plain Paper: \"\"\n*MediaType Glossy/Glossy Photo: \"\"\n"
             "*CloseUI: *MediaType\n";
}

// Comment lines of a driver, `bytes` of them.
QByteArray commentLines(qsizetype bytes)
{
    static const QByteArray line = "*% " + QByteArray(76, 'x') + '\n';
    QByteArray out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes)
        out += line;
    return out;
}

QByteArray chunk(const QByteArray& data) { return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n"; }

// What this process's allocations hold now, in every thread's heap: what
// was given back counts nothing, however much the allocator keeps mapped
// for later (the sanitizers' quarantine among it).
qint64 heldKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes() >> 10);
#else
    char* text = nullptr;
    size_t size = 0;
    FILE* out = ::open_memstream(&text, &size);
    if (!out)
        return 0;
    ::malloc_info(0, out);
    ::fclose(out);
    const QByteArray info(text, qsizetype(size));
    ::free(text);
    // The totals over every heap follow the last heap's own.
    const QByteArray totals = info.mid(info.lastIndexOf("</heap>"));
    const auto sized = [&](const char* what) {
        const qsizetype at = totals.indexOf(what);
        if (at < 0)
            return qint64(0);
        const qsizetype from = totals.indexOf("size=\"", at) + 6;
        return totals.mid(from, totals.indexOf('"', from) - from).toLongLong();
    };
    const qint64 held = sized("<system type=\"current\"") + sized("<total type=\"mmap\"")
                        - sized("<total type=\"fast\"") - sized("<total type=\"rest\"");
    return held >> 10;
#endif
}

// A print service of the test's own on a socket file: it answers every IPP
// request as a printer with A4 and Letter and no borders of its own (the
// driver's are what it prints within), and its driver description as
// `Serving` says. Each connection has a thread; every wait is bounded.
class DescriptionService {
public:
    enum class Serving {
        Whole,            // by its length
        WholeChunked,     // in chunks, to the last one
        ShortOfItsLength, // half of what its length says, then the connection closes
        ChunksCutOff,     // half, in chunks, then the connection closes before the last
        Error,            // 500
        NotFound,         // 404: a queue without a driver
        OverByItsLength,  // 17 MiB, which its length says
        OverInChunks,     // 17 MiB in chunks
        Endless,          // in chunks, 16 KiB every 15 ms for ever, never idle
        // What the printer is answered so, and every request after it (the
        // check in the background that follows among them); the
        // description never reached.
        EndlessAnswer,
        MalformedChunk,   // a chunk whose size is no number ("-a"), then the rest
        PausedAnswer,     // whole, and what the printer is answered with a pause of 300 ms half-way
        // Every answer before says "Connection: close" and closes its
        // connection; then the description's head never ends (the library
        // reads a head whole).
        EndlessAfterClose,
        // The same; then the answer to what the printer is never ends.
        EndlessAnswerAfterClose,
        // What the printer is answered with one text after another, each
        // its own, as fast as the program reads them, until 64 MiB have
        // gone; then the connection closes.
        HugeAnswer,
    };

    explicit DescriptionService(Serving serving) : serving_(serving) {}
    // How the answers before an endless one end their connection.
    enum class Closing {
        No,      // kept open
        Said,    // "Connection: close", then closed
        Unsaid,  // closed after an answer that did not say so
        // Kept open after an answer that did not say so, then closed as
        // the next request has come, unanswered: the program finds it open.
        AsTheNextCame,
    };
    // A description whole; the `endlessFrom`th request and every later one
    // (counted over every connection, from 1) answered for ever; those
    // before it closing their connection as `closing` says; the default
    // asked for (CUPS-Get-Default) answered as none when `noDefault`.
    DescriptionService(int endlessFrom, Closing closing, bool noDefault)
        : serving_(Serving::Whole), endlessFrom_(endlessFrom), closingAll_(closing != Closing::No),
          saidClosing_(closing == Closing::Said), closingLate_(closing == Closing::AsTheNextCame),
          noDefault_(noDefault)
    {
    }
    DescriptionService(const DescriptionService&) = delete;
    DescriptionService& operator=(const DescriptionService&) = delete;

    bool start(const QString& path) { return service_.start(path); }
    QString socket() const { return service_.socket(); }
    int descriptionsAsked() const { return asked_; }
    // The description's connection found closed by the program while it was
    // being sent; the time it was found so.
    bool closedWhileSending() const { return closedWhileSending_; }
    Clock::time_point closedAt() const
    {
        std::lock_guard<std::mutex> l(m_);
        return closedAt_;
    }
    qint64 sentOfDescription() const { return sent_; }
    // The endless answers begun (a description, or an answer to a request,
    // the background check's among them) and still being sent.
    int endlessBegun() const
    {
        std::lock_guard<std::mutex> l(m_);
        return int(endless_.size());
    }
    int endlessUnderWay() const { return endlessUnderWayBegunBefore(Clock::time_point::max()); }
    // Those of them begun before `t`.
    int endlessUnderWayBegunBefore(Clock::time_point t) const
    {
        std::lock_guard<std::mutex> l(m_);
        return int(std::count_if(endless_.begin(), endless_.end(),
                                 [t](const auto& e) { return e.first < t && e.second == Clock::time_point{}; }));
    }
    // How long the longest of them was sent, to its connection's close or
    // until now.
    qint64 longestEndlessMs() const
    {
        std::lock_guard<std::mutex> l(m_);
        qint64 longest = 0;
        for (const auto& [begun, ended] : endless_)
            longest = std::max<qint64>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    (ended == Clock::time_point{} ? Clock::now() : ended) - begun)
                                                    .count());
        return longest;
    }

private:
    // False when the program has closed its end, or the test ends.
    bool send(int c, const char* data, size_t n)
    {
        while (n > 0) {
            if (service_.ending())
                return false;
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 50) < 1)
                continue;
            const ssize_t w = ::send(c, data, n, MSG_NOSIGNAL);
            if (w < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (w <= 0)
                return false;
            data += w;
            n -= size_t(w);
        }
        return true;
    }
    bool send(int c, const QByteArray& data) { return send(c, data.constData(), size_t(data.size())); }
    bool sendDescription(int c, const QByteArray& data)
    {
        const bool ok = send(c, data);
        if (ok)
            sent_ += data.size();
        else
            noteClosed();
        return ok;
    }
    void noteClosed()
    {
        std::lock_guard<std::mutex> l(m_);
        if (!closedWhileSending_ && !service_.ending()) {
            closedWhileSending_ = true;
            closedAt_ = Clock::now();
        }
    }

    // Reads one request whole into `head` and `body`; false when the
    // connection ends first.
    bool readRequest(int c, std::string& in, std::string& head, std::string& body)
    {
        char buf[65536];
        size_t end;
        bool continued = false;
        for (;;) {
            end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                head = in.substr(0, end + 2);
                size_t length = 0;
                for (const char* name : {"\nContent-Length:", "\ncontent-length:"})
                    if (const size_t at = head.find(name); at != std::string::npos)
                        length = size_t(std::strtoull(head.c_str() + at + std::strlen(name), nullptr, 10));
                if (!continued && head.find("100-continue") != std::string::npos) {
                    continued = true;
                    if (!send(c, QByteArray("HTTP/1.1 100 Continue\r\n\r\n")))
                        return false;
                }
                if (in.size() >= end + 4 + length) {
                    body = in.substr(end + 4, length);
                    in.erase(0, end + 4 + length);
                    return true;
                }
            }
            if (service_.ending())
                return false;
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            in.append(buf, size_t(n));
        }
    }

    // Until the next request has come whole on `c` (or it closes, or the
    // test ends), left unanswered.
    void awaitMore(int c, std::string& in)
    {
        std::string head, body;
        (void)readRequest(c, in, head, body);
    }

    // An endless answer on its way from now until `sending` ends.
    template <class Sending>
    void endlessly(Sending sending)
    {
        size_t at;
        {
            std::lock_guard<std::mutex> l(m_);
            at = endless_.size();
            endless_.push_back({Clock::now(), Clock::time_point{}});
        }
        sending();
        std::lock_guard<std::mutex> l(m_);
        endless_[at].second = Clock::now();
    }

    void serve(int c)
    {
        const bool closing
            = closingAll_ || serving_ == Serving::EndlessAfterClose || serving_ == Serving::EndlessAnswerAfterClose;
        std::string in, head, body;
        while (readRequest(c, in, head, body)) {
            if (endlessFrom_ > 0 && head.compare(0, 5, "POST ") == 0 && ++posts_ >= endlessFrom_) {
                endlessly([&] { answerForEver(c, body); });
                return;
            }
            // What the printer is, as a description asks it.
            const bool described = body.find("media-col-database") != std::string::npos;
            if (described && serving_ == Serving::EndlessAnswer)
                endlessFromNow_ = true;
            if (head.compare(0, 5, "POST ") == 0 && serving_ == Serving::HugeAnswer && described) {
                endlessly([&] { answerForEver(c, body, kHugeAnswer); });
                return;
            }
            if (head.compare(0, 5, "POST ") == 0
                && ((serving_ == Serving::EndlessAnswer && endlessFromNow_)
                    || (serving_ == Serving::EndlessAnswerAfterClose && described))) {
                endlessly([&] { answerForEver(c, body); });
                return;
            } else if (head.compare(0, 5, "POST ") == 0 && serving_ == Serving::PausedAnswer && described) {
                const QByteArray answer = printerAnswer(body);
                if (!send(c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
                                 + QByteArray::number(answer.size()) + "\r\n\r\n" + answer.left(answer.size() / 2)))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (!send(c, answer.mid(answer.size() / 2)))
                    return;
            } else if (head.compare(0, 5, "POST ") == 0) {
                const QByteArray answer = printerAnswer(body, noDefault_);
                const bool said = closing && (!closingAll_ || saidClosing_);
                if (!send(c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n"
                                 + QByteArray(said ? "Connection: close\r\n" : "") + "Content-Length: "
                                 + QByteArray::number(answer.size()) + "\r\n\r\n" + answer))
                    return;
                if (closing && closingLate_)
                    awaitMore(c, in);
                if (closing)
                    return;
            } else if (head.compare(0, 4, "GET ") == 0 && head.find(".ppd ") != std::string::npos) {
                ++asked_;
                if (!describe(c))
                    return;
            } else {
                if (!send(c, QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")))
                    return;
            }
        }
    }

    // Sends the description as `serving_` says; false when the connection
    // is to close.
    bool describe(int c)
    {
        static const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        static const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        const QByteArray whole = driver();
        // Cut where the driver's papers and options have yet to come.
        const QByteArray half = whole.left(whole.indexOf("*OpenUI"));
        switch (serving_) {
        case Serving::Whole:
        case Serving::PausedAnswer:
            return send(c, ok + "Content-Length: " + QByteArray::number(whole.size()) + "\r\n\r\n" + whole);
        case Serving::WholeChunked:
            return send(c, chunked + chunk(whole.left(300)) + chunk(whole.mid(300)) + "0\r\n\r\n");
        case Serving::ShortOfItsLength:
            send(c, ok + "Content-Length: " + QByteArray::number(whole.size()) + "\r\n\r\n" + half);
            return false;
        case Serving::ChunksCutOff:
            send(c, chunked + chunk(half));
            return false;
        case Serving::Error:
            return send(c, QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"));
        case Serving::NotFound:
            return send(c, QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        case Serving::OverByItsLength:
        case Serving::OverInChunks: {
            const QByteArray big = driver(commentLines(17 << 20));
            if (serving_ == Serving::OverByItsLength)
                return sendDescription(c, ok + "Content-Length: " + QByteArray::number(big.size()) + "\r\n\r\n")
                       && sendDescription(c, big);
            if (!sendDescription(c, chunked))
                return false;
            for (qsizetype at = 0; at < big.size(); at += 1 << 16)
                if (!sendDescription(c, chunk(big.mid(at, 1 << 16))))
                    return false;
            return sendDescription(c, "0\r\n\r\n");
        }
        case Serving::EndlessAfterClose:
            endlessly([&] {
                const QByteArray line = "X-Padding: " + QByteArray(1000, 'x') + "\r\n";
                QByteArray some;
                while (some.size() < (16 << 10))
                    some += line;
                if (!sendDescription(c, ok))
                    return;
                while (sendDescription(c, some))
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
            });
            return false;
        case Serving::Endless:
            endlessly([&] {
                const QByteArray some = chunk(commentLines(16 << 10));
                if (!sendDescription(c, chunked + chunk(whole.left(whole.indexOf("*OpenUI")))))
                    return;
                while (sendDescription(c, some))
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
            });
            return false;
        case Serving::MalformedChunk:
            send(c, chunked + chunk(half) + "-a\r\n" + whole.mid(half.size()) + "\r\n0\r\n\r\n");
            return false;
        case Serving::EndlessAnswer: // the printer's answer never ends: no description is asked
        case Serving::EndlessAnswerAfterClose:
        case Serving::HugeAnswer:
            return false;
        }
        return false;
    }

public:
    static constexpr qint64 kHugeAnswer = qint64(64) << 20;

private:
    // An answer to the IPP request `request` that never ends: one text
    // after another for the printer's description, 16 KiB every 15 ms; or,
    // `upTo` given, texts each of its own, at once, until that much has
    // gone.
    void answerForEver(int c, const std::string& request, qint64 upTo = 0)
    {
        auto word = [](QByteArray& to, const QByteArray& name, const QByteArray& value, char tag) {
            to += tag;
            to += char(name.size() >> 8);
            to += char(name.size() & 0xff);
            to += name;
            to += char(value.size() >> 8);
            to += char(value.size() & 0xff);
            to += value;
        };
        QByteArray start("\x02\x00\x00\x00", 4);
        start += request.size() >= 8 ? QByteArray(request.data() + 4, 4) : QByteArray("\x00\x00\x00\x01", 4);
        start += '\x01';
        word(start, "attributes-charset", "utf-8", '\x47');
        word(start, "attributes-natural-language", "en", '\x48');
        start += '\x04';
        const QByteArray text(1000, 'x');
        word(start, "printer-info", text, '\x41');
        QByteArray more;
        while (more.size() < (16 << 10))
            word(more, {}, text, '\x41');
        if (!sendDescription(c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    + chunk(start)))
            return;
        if (upTo > 0) {
            // Each its own: no text of the answer is kept once for all.
            for (qint64 n = 0; sent_ < upTo; ++n) {
                QByteArray distinct;
                while (distinct.size() < (64 << 10))
                    word(distinct, {}, QByteArray::number(++n).rightJustified(1000, 'x'), '\x41');
                if (!sendDescription(c, chunk(distinct)))
                    return;
            }
            return;
        }
        const QByteArray some = chunk(more);
        while (sendDescription(c, some))
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }

    // A printer with A4 and Letter and no borders of its own, as the
    // answer to the IPP request `request`.
    // (`noDefault`: the default asked for is none.)
    static QByteArray printerAnswer(const std::string& request, bool noDefault = false)
    {
        const int id = request.size() >= 8 ? (uchar(request[4]) << 24 | uchar(request[5]) << 16
                                               | uchar(request[6]) << 8 | uchar(request[7]))
                                            : 1;
        const int op = request.size() >= 4 ? (uchar(request[2]) << 8 | uchar(request[3])) : 0;
        ipp_t* r = ippNew();
        ippSetVersion(r, 2, 0);
        ippSetStatusCode(r, IPP_STATUS_OK);
        ippSetRequestId(r, id);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
        if (noDefault && op == IPP_OP_CUPS_GET_DEFAULT) {
            ippSetStatusCode(r, IPP_STATUS_ERROR_NOT_FOUND);
            return written(r);
        }
        static const char* const kMedia[] = {"iso_a4_210x297mm", "na_letter_8.5x11in"};
        ippAddStrings(r, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", 2, nullptr, kMedia);
        ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, kMedia[0]);
        ipp_attribute_t* db = nullptr;
        for (const auto& [x, y] : {std::pair{21000, 29700}, std::pair{21590, 27940}}) {
            ipp_t* size = ippNew();
            ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", x);
            ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", y);
            ipp_t* col = ippNew();
            ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
            for (const char* m : {"media-bottom-margin", "media-left-margin", "media-right-margin", "media-top-margin"})
                ippAddInteger(col, IPP_TAG_ZERO, IPP_TAG_INTEGER, m, 0);
            if (!db)
                db = ippAddCollection(r, IPP_TAG_PRINTER, "media-col-database", col);
            else
                ippSetCollection(r, &db, ippGetCount(db), col);
            ippDelete(size);
            ippDelete(col);
        }
        ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-supported", nullptr, "one-sided");
        ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-default", nullptr, "one-sided");
        ippAddInteger(r, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", 0);
        ippAddBoolean(r, IPP_TAG_PRINTER, "color-supported", 0);
        ippAddString(r, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "office");
        return written(r);
    }

public:
    // `r` as it goes on the wire, deleted.
    static QByteArray written(ipp_t* r)
    {
        QByteArray out;
        ippSetState(r, IPP_STATE_IDLE);
        ipp_state_t state;
        do {
            state = ippWriteIO(&out,
                               [](void* to, ipp_uchar_t* data, size_t n) -> ssize_t {
                                   static_cast<QByteArray*>(to)->append(reinterpret_cast<const char*>(data),
                                                                        qsizetype(n));
                                   return ssize_t(n);
                               },
                               1, nullptr, r);
        } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
        ippDelete(r);
        return out;
    }

private:
    const Serving serving_;
    const int endlessFrom_ = 0;
    const bool closingAll_ = false, saidClosing_ = false, closingLate_ = false, noDefault_ = false;
    std::atomic<int> posts_{0};
    std::atomic<int> asked_{0};
    std::atomic<bool> endlessFromNow_{false};
    std::atomic<bool> closedWhileSending_{false};
    std::atomic<qint64> sent_{0};
    mutable std::mutex m_;
    Clock::time_point closedAt_{};
    std::vector<std::pair<Clock::time_point, Clock::time_point>> endless_; // begun, ended (none yet)
    test::SocketFileService service_{[this](int c) { serve(c); }};
};

// The program talks to the service at `server` for as long as this lives.
class ServiceAt {
public:
    explicit ServiceAt(const QString& server) : saved_(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server.toLocal8Bit());
        cupsSetServer(server.toLocal8Bit().constData());
    }
    ~ServiceAt()
    {
        qputenv("CUPS_SERVER", saved_);
        cupsSetServer(saved_.isEmpty() ? nullptr : saved_.constData());
    }
    ServiceAt(const ServiceAt&) = delete;
    ServiceAt& operator=(const ServiceAt&) = delete;

private:
    QByteArray saved_;
};

// Holds descriptors of its own on a thread while the test runs: each is
// opened, checked open a while, then closed. One found closed under it was
// closed by another thread.
class DescriptorHolder {
public:
    DescriptorHolder()
    {
        thread_ = std::thread([this] {
            while (!ending_) {
                const int fd = ::eventfd(0, EFD_CLOEXEC);
                if (fd < 0)
                    continue;
                ++held_;
                bool lost = false;
                for (int i = 0; i < 200 && !lost; ++i)
                    lost = ::fcntl(fd, F_GETFD) < 0;
                if (lost)
                    ++lost_;
                else
                    realClose(fd);
            }
        });
    }
    ~DescriptorHolder()
    {
        ending_ = true;
        thread_.join();
    }
    int lost() const { return lost_; }
    int held() const { return held_; }

private:
    std::atomic<bool> ending_{false};
    std::atomic<int> held_{0}, lost_{0};
    std::thread thread_;
};

} // namespace

class TestPrintDescription : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void eachDescriptorIsClosedOnceByItsOwner_data();
    void eachDescriptorIsClosedOnceByItsOwner();
    void aDescriptionIsWholeOrAFailure_data();
    void aDescriptionIsWholeOrAFailure();
    void anEndlessDescriptionEndsAtTheCallsLimit_data();
    void anEndlessDescriptionEndsAtTheCallsLimit();
    void whatTheLibraryAsksEndsAtTheCallsLimit_data();
    void whatTheLibraryAsksEndsAtTheCallsLimit();
    void aConnectionClosedUnsaidIsOpenedAgain_data();
    void aConnectionClosedUnsaidIsOpenedAgain();
    void anAnswerIsBoundedAsADescriptionIs_data();
    void anAnswerIsBoundedAsADescriptionIs();
    void eachAnswerIsItsOwnRequests_data();
    void eachAnswerIsItsOwnRequests();

private:
    PrintService service_;
    bool serviceRuns_ = false;
    QString whyNot_;
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/tavpd-XXXXXX")};
};

void TestPrintDescription::initTestCase()
{
    QVERIFY(dir_.isValid());
    serviceRuns_ = test::startWithDefaultQueue(service_, kQueue, &whyNot_);
    if (serviceRuns_ && !service_.addQueue(kDriverQueue, {}, PrintService::Driver::Full)) {
        serviceRuns_ = false;
        whyNot_ = QStringLiteral("the queue %1 was not made").arg(kDriverQueue);
    }
}

void TestPrintDescription::cleanup()
{
    g_counting = false;
    printservice::setLimitsForTesting(-1, -1);
    resetProgram();
}

void TestPrintDescription::eachDescriptorIsClosedOnceByItsOwner_data()
{
    QTest::addColumn<int>("sideBySide");
    QTest::newRow("one description at a time") << 1;
    // The dialog's description and the refresh in the background at once.
    QTest::newRow("descriptions side by side") << 4;
}

// Descriptions of a queue with a driver, through the test's real service,
// while a thread of the test's own opens and closes descriptors: no close
// fails for a descriptor closed already, and none of the thread's is
// closed under it.
void TestPrintDescription::eachDescriptorIsClosedOnceByItsOwner()
{
    if (!serviceRuns_)
        QSKIP(qPrintable(whyNot_));
    QFETCH(int, sideBySide);
    DescriptorHolder holder;
    g_badCloses = 0;
    g_counting = true;
    int answered = 0, withOptions = 0;
    for (int round = 0; round < 5; ++round) {
        QObject context;
        int done = 0;
        for (int i = 1; i < sideBySide; ++i)
            printservice::askDescription(&context, kDriverQueue, [&](const printservice::Description& d) {
                ++done;
                answered += d.answered;
                withOptions += !d.properties.isEmpty();
            });
        const printservice::Description d = printservice::describe(kDriverQueue);
        answered += d.answered;
        withOptions += !d.properties.isEmpty();
        QVERIFY(QTest::qWaitFor([&] { return done == sideBySide - 1; }, 20000));
    }
    g_counting = false;
    qInfo("%d descriptions, %d with the driver's options; %d closes of a descriptor closed already; %d of %d "
          "descriptors of another thread closed under it",
          5 * sideBySide, withOptions, int(g_badCloses), holder.lost(), holder.held());
    QCOMPARE(answered, 5 * sideBySide);
    QCOMPARE(withOptions, 5 * sideBySide);
    QCOMPARE(int(g_badCloses), 0);
    QCOMPARE(holder.lost(), 0);
}

void TestPrintDescription::aDescriptionIsWholeOrAFailure_data()
{
    using S = DescriptionService::Serving;
    QTest::addColumn<int>("serving");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("options");
    QTest::newRow("whole, by its length") << int(S::Whole) << true << 2;
    QTest::newRow("whole, in chunks") << int(S::WholeChunked) << true << 2;
    QTest::newRow("a queue without a driver") << int(S::NotFound) << true << 0;
    QTest::newRow("cut off short of its length") << int(S::ShortOfItsLength) << false << 0;
    QTest::newRow("chunks cut off before the last") << int(S::ChunksCutOff) << false << 0;
    QTest::newRow("refused by the service") << int(S::Error) << false << 0;
    QTest::newRow("larger than any driver's, by its length") << int(S::OverByItsLength) << false << 0;
    QTest::newRow("larger than any driver's, in chunks") << int(S::OverInChunks) << false << 0;
    QTest::newRow("a malformed chunk size") << int(S::MalformedChunk) << false << 0;
    // A pause longer than the connection's timeout is no end of an answer.
    QTest::newRow("the printer's answer paused half-way") << int(S::PausedAnswer) << true << 2;
}

// The description as the service sends it: whole, it gives the driver's
// options and borders; a queue without one keeps the service's; cut off,
// refused or too large, the printer is not described (it does not answer,
// and says why), never shown without its driver's options and borders.
void TestPrintDescription::aDescriptionIsWholeOrAFailure()
{
    QFETCH(int, serving);
    QFETCH(bool, answered);
    QFETCH(int, options);
    ShortLimits limits(10000, 2000);
    DescriptionService fake{DescriptionService::Serving(serving)};
    QVERIFY(fake.start(dir_.filePath(QStringLiteral("d.sock"))));
    ServiceAt at(fake.socket());
    for (const bool waiting : {true, false}) {
        const std::optional<printservice::Description> got = test::describedWaitingOrNot(waiting, kQueue, 20000);
        QVERIFY(got);
        const printservice::Description& d = *got;
        const printservice::Media a4 = d.defaultPaper();
        qInfo("%s: answered %d, error \"%s\", %lld options, A4's border %g %g %g %g", waiting ? "waited" : "background",
              d.answered, qPrintable(d.error), qlonglong(d.properties.size()), a4.border.left(), a4.border.top(),
              a4.border.right(), a4.border.bottom());
        QCOMPARE(d.answered, answered);
        QCOMPARE(int(d.properties.size()), options);
        if (!answered) {
            QVERIFY(!d.error.isEmpty());
            QVERIFY2(d.error != kNoAnswer, qPrintable(d.error));
            QVERIFY(d.media.isEmpty());
        } else {
            QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
            QCOMPARE(a4.name, QByteArray("iso_a4_210x297mm"));
            const QMarginsF border = options > 0 ? QMarginsF(18, 36, 18, 36) : QMarginsF();
            QCOMPARE(a4.border, border);
        }
        // Told so, the service is not taken to be out of reach.
        QVERIFY(!printservice::knownNotToAnswer());
    }
    QCOMPARE(fake.descriptionsAsked(), 2);
}

void TestPrintDescription::anEndlessDescriptionEndsAtTheCallsLimit_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<DescriptionService::Serving>("serving");
    QTest::newRow("a print's description, waited for") << true << DescriptionService::Serving::Endless;
    QTest::newRow("the dialog's description, in the background") << false << DescriptionService::Serving::Endless;
    QTest::newRow("the printer's answer, waited for") << true << DescriptionService::Serving::EndlessAnswer;
    QTest::newRow("the printer's answer, in the background") << false << DescriptionService::Serving::EndlessAnswer;
    // The connection opened again, by the description's reader or by the
    // print library, is cut as the first is.
    QTest::newRow("a description after Connection: close, waited for")
        << true << DescriptionService::Serving::EndlessAfterClose;
    QTest::newRow("a description after Connection: close, in the background")
        << false << DescriptionService::Serving::EndlessAfterClose;
    QTest::newRow("the printer's answer after Connection: close, waited for")
        << true << DescriptionService::Serving::EndlessAnswerAfterClose;
    QTest::newRow("the printer's answer after Connection: close, in the background")
        << false << DescriptionService::Serving::EndlessAnswerAfterClose;
}

// A description, or an answer to what the printer is, that never ends and
// is never idle: the call ends at its limit counted from its start, not
// from the last byte, and its connection closes with it, whether it is the
// call's first or one opened again: nothing goes on reading. The check in
// the background that follows a service not answering (its default asked,
// and answered for ever too) ends at its own limit of 2 s.
void TestPrintDescription::anEndlessDescriptionEndsAtTheCallsLimit()
{
    QFETCH(bool, waiting);
    QFETCH(DescriptionService::Serving, serving);
    const int limit = 1500;
    ShortLimits limits(limit, 1000);
    DescriptionService fake{serving};
    QVERIFY(fake.start(dir_.filePath(QStringLiteral("e.sock"))));
    ServiceAt at(fake.socket());
    const Clock::time_point began = Clock::now();
    QElapsedTimer clock;
    clock.start();
    printservice::Description d;
    QObject context;
    if (waiting) {
        d = printservice::describe(kQueue);
    } else {
        bool done = false;
        printservice::askDescription(&context, kQueue, [&](const printservice::Description& got) {
            d = got;
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, limit + 10000));
    }
    const qint64 answeredAt = clock.elapsed();
    // Well past the limit, the connection has long been closed.
    (void)QTest::qWaitFor([&] { return fake.closedWhileSending(); }, limit + 6000);
    const qint64 closedAt = fake.closedWhileSending()
                                ? std::chrono::duration_cast<std::chrono::milliseconds>(fake.closedAt() - began).count()
                                : -1;
    qInfo("answered after %lld ms (\"%s\"); the description's connection closed after %lld ms, %lld KiB sent",
          answeredAt, qPrintable(d.error), closedAt, fake.sentOfDescription() >> 10);
    // Every endless answer begun, the background check's among them, ends.
    (void)QTest::qWaitFor([&] { return fake.endlessUnderWay() == 0; }, limit + 8000);
    qInfo("%d endless answer(s), %d still sent; the longest sent for %lld ms", fake.endlessBegun(),
          fake.endlessUnderWay(), fake.longestEndlessMs());
    const bool description = serving == DescriptionService::Serving::Endless
                             || serving == DescriptionService::Serving::EndlessAfterClose;
    QCOMPARE(fake.descriptionsAsked(), description ? 1 : 0);
    QVERIFY(!d.answered);
    QCOMPARE(d.error, kNoAnswer);
    QVERIFY2(closedAt >= 0, "the description was still being read");
    QVERIFY2(closedAt < limit + 3000, qPrintable(QString::number(closedAt)));
    QVERIFY(fake.endlessBegun() > 0);
    QVERIFY2(fake.endlessUnderWay() == 0 && fake.longestEndlessMs() < std::max(limit, 2000) + 3000,
             qPrintable(QString::number(fake.longestEndlessMs())));
}

void TestPrintDescription::whatTheLibraryAsksEndsAtTheCallsLimit_data()
{
    QTest::addColumn<bool>("survey"); // the printer list and its default, else a queue's description
    QTest::addColumn<int>("endlessFrom");
    QTest::addColumn<DescriptionService::Closing>("closing");
    QTest::addColumn<bool>("noDefault");
    using C = DescriptionService::Closing;
    // The list said "Connection: close": the user's default (lpoptions,
    // else the service's, asked by the print library) on a new connection.
    QTest::newRow("the default after the list said Connection: close") << true << 2 << C::Said << false;
    // The same, the service closing the connection without saying so.
    QTest::newRow("the default after the list's connection closed") << true << 2 << C::Unsaid << false;
    // The same, the connection closing only as the library's request came:
    // its request failed, and it is asked once more on a new connection.
    QTest::newRow("the default after the list's connection closed as it was asked")
        << true << 2 << C::AsTheNextCame << false;
    // The library's default none, on a connection it closed: the service's
    // own asked again, on a new one.
    QTest::newRow("the service's default after Connection: close") << true << 3 << C::Said << true;
    // The queue's defaults said "Connection: close": its saved options
    // (lpoptions, with what the library asks of the queue) on a new one.
    QTest::newRow("a queue's saved options after Connection: close") << false << 2 << C::Said << false;
    QTest::newRow("a queue's saved options after the connection closed") << false << 2 << C::Unsaid << false;
    QTest::newRow("a queue's saved options after the connection closed as they were asked")
        << false << 2 << C::AsTheNextCame << false;
    // The library's own request about the queue cut at the limit: it then
    // looks for the queue among every printer, over a connection of its own.
    QTest::newRow("a queue's saved options cut at the limit") << false << 2 << C::No << false;
}

// What the print library asks itself (the user's default, a queue's saved
// options) never goes on a connection the call's cut does not reach: an
// answer that never ends ends at the call's limit, by the call's own clock,
// its connection closed with it, whichever connection it came on.
void TestPrintDescription::whatTheLibraryAsksEndsAtTheCallsLimit()
{
    QFETCH(bool, survey);
    QFETCH(int, endlessFrom);
    QFETCH(DescriptionService::Closing, closing);
    QFETCH(bool, noDefault);
    const int limit = 1500;
    ShortLimits limits(limit, 1000);
    DescriptionService fake(endlessFrom, closing, noDefault);
    QVERIFY(fake.start(dir_.filePath(QStringLiteral("l.sock"))));
    ServiceAt at(fake.socket());
    QString error;
    if (survey)
        error = printservice::survey(nullptr).error;
    else
        error = printservice::describe(kQueue).error;
    const int givenUpAfter = printservice::lastGivenUpAfterMs();
    // Every endless answer begun by now, the background check's among them,
    // ends (the check goes on asking, and is answered so, after it).
    const auto returned = Clock::now();
    (void)QTest::qWaitFor(
        [&] { return fake.endlessBegun() > 0 && fake.endlessUnderWayBegunBefore(returned) == 0; }, limit + 8000);
    const int underWay = fake.endlessUnderWayBegunBefore(returned);
    qInfo("\"%s\"; given up after %d ms by the call's clock; %d endless answer(s), %d still sent; the longest sent "
          "for %lld ms",
          qPrintable(error), givenUpAfter, fake.endlessBegun(), underWay, fake.longestEndlessMs());
    QCOMPARE(error, kNoAnswer);
    QVERIFY2(givenUpAfter >= limit && givenUpAfter < limit + 1000, qPrintable(QString::number(givenUpAfter)));
    QVERIFY(fake.endlessBegun() > 0);
    QCOMPARE(underWay, 0);
    QVERIFY2(fake.longestEndlessMs() < std::max(limit, 2000) + 3000, qPrintable(QString::number(fake.longestEndlessMs())));
}

void TestPrintDescription::aConnectionClosedUnsaidIsOpenedAgain_data()
{
    QTest::addColumn<bool>("said");
    QTest::addColumn<bool>("waiting");
    QTest::newRow("every answer says Connection: close, waited for") << true << true;
    QTest::newRow("every connection closed after its answer unsaid, waited for") << false << true;
    QTest::newRow("every connection closed after its answer unsaid, in the background") << false << false;
}

// A service that closes the connection after each answer, saying so or
// not, through the test's real service: the queue is described with its
// driver (its papers by the driver's names, its options, its colour
// choices) and with what the user saved for it, never without them unsaid.
void TestPrintDescription::aConnectionClosedUnsaidIsOpenedAgain()
{
    if (!serviceRuns_)
        QSKIP(qPrintable(whyNot_));
    QFETCH(bool, said);
    QFETCH(bool, waiting);
    ShortLimits limits(10000, 2000);
    QDir().mkpath(service_.home() + QStringLiteral("/.cups"));
    QFile saved(service_.home() + QStringLiteral("/.cups/lpoptions"));
    QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write("Dest " + kDriverQueue.toUtf8() + " MediaType=Glossy\n");
    saved.close();
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    behind.proxy().closeAfterAnswer(test::IppProxy::kEveryRequest, said);
    const std::optional<printservice::Description> got = test::describedWaitingOrNot(waiting, kDriverQueue, 20000);
    saved.remove();
    QVERIFY(got);
    const printservice::Description& d = *got;
    const printservice::Property* type = nullptr;
    for (const printservice::Property& p : d.properties)
        if (p.keyword == "MediaType")
            type = &p;
    const printservice::Media a4 = d.defaultPaper();
    qInfo("answered %d, error \"%s\"; %lld options, MediaType \"%s\"; A4 \"%s\" by the driver's \"%s\"; grey "
          "\"%s\"; saved MediaType \"%s\"; %d description(s) asked",
          d.answered, qPrintable(d.error), qlonglong(d.properties.size()), type ? type->current.constData() : "",
          qPrintable(a4.label), a4.keyword.constData(), d.driverGrey.constData(),
          printservice::optionValue(d.saved, "MediaType").constData(), behind.proxy().seen(test::IppProxy::kPpdGet));
    QVERIFY2(d.answered, qPrintable(d.error));
    QVERIFY(type);
    QCOMPARE(type->current, QByteArray("Glossy"));
    QCOMPARE(printservice::optionValue(d.saved, "MediaType"), QByteArray("Glossy"));
    QCOMPARE(a4.keyword, QByteArray("A4"));
    QCOMPARE(d.driverGrey, QByteArray("Gray"));
}

void TestPrintDescription::anAnswerIsBoundedAsADescriptionIs_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("a print's description, waited for") << true;
    QTest::newRow("the dialog's description, in the background") << false;
}

// An answer to what the printer is that grows without end, each text of it
// its own, as fast as it is read: read no further than the largest
// description taken (16 MiB), the call given up then with its reason, well
// before its limit; what it read given back, the program holding no more
// than a quarter of the bound beyond what it held before.
void TestPrintDescription::anAnswerIsBoundedAsADescriptionIs()
{
    QFETCH(bool, waiting);
    ShortLimits limits(60000, 2000);
    DescriptionService fake{DescriptionService::Serving::HugeAnswer};
    QVERIFY(fake.start(dir_.filePath(QStringLiteral("h.sock"))));
    ServiceAt at(fake.socket());
    const qint64 before = heldKiB();
    const std::optional<printservice::Description> got = test::describedWaitingOrNot(waiting, kQueue, 70000);
    QVERIFY(got);
    const qint64 after = heldKiB();
    qInfo("\"%s\"; %lld KiB of the answer sent; held %lld KiB before, %lld KiB after", qPrintable(got->error),
          fake.sentOfDescription() >> 10, before, after);
    QVERIFY(!got->answered);
    QCOMPARE(got->error, QStringLiteral("The print service's answer is larger than any printer's (over 16 MB)"));
    QVERIFY2(fake.sentOfDescription() < DescriptionService::kHugeAnswer / 2,
             qPrintable(QString::number(fake.sentOfDescription())));
    QVERIFY2(after - before < 4 * 1024, qPrintable(QString::number(after - before)));
}

void TestPrintDescription::eachAnswerIsItsOwnRequests_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::newRow("the list waited for") << true;
    QTest::newRow("the dialog's list, in the background") << false;
}

// An answer nothing asked for, in the same write as the printer list (an
// answer naming another printer than the service's default): the next
// request's answer is its own, the service's default the default.
void TestPrintDescription::eachAnswerIsItsOwnRequests()
{
    if (!serviceRuns_)
        QSKIP(qPrintable(whyNot_));
    QFETCH(bool, waiting);
    ShortLimits limits(10000, 2000);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    ipp_t* unasked = ippNew();
    ippSetVersion(unasked, 2, 0);
    ippSetStatusCode(unasked, IPP_STATUS_OK);
    ippSetRequestId(unasked, 2);
    ippAddString(unasked, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(unasked, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    ippAddString(unasked, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, kDriverQueue.toUtf8().constData());
    ippAddString(unasked, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                 "ipp://localhost/printers/studio");
    ippAddInteger(unasked, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    const QByteArray body = DescriptionService::written(unasked);
    behind.proxy().answerTwice(IPP_OP_CUPS_GET_PRINTERS,
                               ("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
                                + QByteArray::number(body.size()) + "\r\n\r\n" + body)
                                   .toStdString());
    printservice::Survey s;
    if (waiting) {
        s = printservice::survey(nullptr);
    } else {
        QObject context;
        bool done = false;
        printservice::askSurvey(&context, [&](const printservice::Survey& got) {
            s = got;
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
    }
    qInfo("answered %d, error \"%s\"; %lld queues, the default \"%s\"", s.answered, qPrintable(s.error),
          qlonglong(s.queues.size()), qPrintable(s.defaultQueue));
    QVERIFY2(s.answered, qPrintable(s.error));
    QVERIFY(s.has(kDriverQueue));
    QCOMPARE(s.defaultQueue, kQueue);
}

TAV_TEST_MAIN(TestPrintDescription)

#include "tst_printdescription.moc"
