#pragma once
// The one connection a call to the print service has, and how a request
// goes on it and its answer comes back. For the print layers alone.

#include <QString>

#include <cups/cups.h>
#include <functional>
#include <mutex>

namespace tav::printservice::ipp {

// The largest answer read, a driver's description or an IPP answer: real
// ones are a few megabytes at most, and one larger is not read into memory.
constexpr qint64 kLargestAnswer = 16 << 20;
// Why an answer larger than that is not taken.
QString tooLargeText();

// One connection to the print service with all that belongs to it: the
// print library's connection, the cut that ends a read under way on the
// socket it has now, and its reconnect. Every request takes the connection
// from here (ready()), so that a service that closed it after its last
// answer, or a connection left in error, is opened again here, within
// what is left of the owner's limit, rather than by the library beyond
// it; and whatever socket it has then, first or again (the library's own
// reconnects among them), is the one the cut reaches.
//
// Opened again means a new connection of the library's, not the library's
// reconnect of the old one: that keeps the old one's last status, and on a
// connection whose last request failed the library opens the connection
// again by itself as its next request goes, then reads the answer there
// before anything here learns of the new socket.
//
// The cut comes from another thread (the owner giving the call up). It
// shuts the socket down through a descriptor of its own: the connection's
// own libcups may close, and another thread reuse, at any moment; this one
// is closed by its owner alone. A read under way then ends at once (the
// connection's timeout comes only with a silence, which a service that
// never stops sending never gives). Once cut, a socket watched after is cut
// as it comes, and nothing is opened again.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }
    // A new connection to the same service within `ms`, set up as the
    // first one was (its timeout callback); null when there is none.
    using Opener = std::function<http_t*(int ms)>;
    // Takes `http` as its own (null: none). `msLeft`: what is left of the
    // owner's limit; `cancel`: what stops a connect under way; `opener`:
    // how it is opened again.
    void open(http_t* http, std::function<int()> msLeft, int* cancel, Opener opener);
    // The connection as it stands (null when there is none), for what is
    // not a request: its timeout, its state. Another one after a reconnect.
    http_t* raw() const { return http_; }
    // The connection fit for a request: opened again when the service
    // closed it after its last answer, or it is in error, or anything on it
    // was left unread (on the socket, or already in the library's buffer):
    // each answer is its own request's. Null when there is none. On the
    // owner's thread.
    http_t* ready();
    // Opened again now (a request that did not go out goes once more),
    // the cut following: a new connection (raw() changes), with the user's
    // name given on the old one; false when it cannot be within the limit,
    // or the connection has been cut (the old one stays). On the owner's
    // thread.
    bool reconnect();
    // The cut watches the socket the connection has now; the library may
    // have opened it again on its own. On the owner's thread.
    void follow();
    // How a request went.
    enum class Sent {
        NotSent,    // it did not go out whole, even on a new connection: the service cannot have acted on it
        Refused,    // the service answered no (its HTTP status, or a password no call gives)
        Unanswered, // it went out whole and its answer did not come whole: it may have been acted on
        TooLarge,   // it went out whole and its answer grew past kLargestAnswer: not read further
        Answered,   // answered (`*response`), whatever the answer says
    };
    // Sends `request` (kept by the caller) to `resource` and reads the
    // answer into `*response` (null unless Answered). The print library's
    // own sending opens the connection again by itself, beyond the limit
    // and the cut, and sends a request again that may have been acted on;
    // here a request that did not go out whole goes once more on a new
    // connection, and one that went whole is never sent again (but after the
    // service answered that it wants the user's name). On the owner's thread.
    Sent exchange(ipp_t* request, const char* resource, ipp_t** response);
    // Ends a request whose body went out through the library (a document
    // written as it came) and reads its answer into `*response` as
    // exchange() does (null unless Answered). The library's own ending
    // gives its reading of the answer up at the connection's first silence.
    // On the owner's thread.
    Sent finish(ipp_t** response);
    // The same in the library's way, for a request that only asks (or asks
    // again what may have been done, as a withdrawal does): one unanswered
    // goes once more on a new connection. The answer or null, `request`
    // deleted, the library's last error set as its own requests set it.
    ipp_t* ask(ipp_t* request, const char* resource);
    // Lends the connection to the print library for one request of its own
    // (where it reads the user's lpoptions around it): `use` runs only on a
    // connection fit for it, that the library has no cause to open again by
    // itself (the service kept it open after its last answer, none is left
    // unread, it is in no error), and with time left; false when it did not
    // run. Whatever socket the library leaves, the cut follows it; and any
    // connection the library would open of its own (its search among every
    // printer, for a queue it did not find over this one) goes nowhere.
    // Not lent after an answer that was an HTTP error, on which the library
    // opens the connection again by itself as its request goes. `use` runs
    // once more on a new connection when the connection failed under it
    // (it only asks, and takes nothing from a run that failed so).
    // On the owner's thread.
    bool lend(const std::function<void(http_t*)>& use);
    // The library's last error set from what an exchange came to.
    void noteAnswer(Sent sent, ipp_t* response) const;
    // Any thread: a read under way ends now, and so does every later one.
    void cut();
    bool isCut() const;
    // Closes the connection, the owner's thread.
    void close();

private:
    // The IPP answer after its HTTP head said OK, read whole and bounded.
    Sent readAnswer(http_t* http, ipp_t** response);
    void unwatchLocked();
    mutable std::mutex m_;
    http_t* http_ = nullptr;
    int fd_ = -1; // the cut's own descriptor of the socket
    unsigned long long socket_ = 0; // which socket it is (its inode)
    bool cut_ = false;
    std::function<int()> msLeft_;
    int* cancel_ = nullptr;
    Opener opener_;
};

} // namespace tav::printservice::ipp
