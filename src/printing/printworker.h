#pragma once
// The bounded worker: every call to the print service runs on a thread of
// its own, over a connection of its own with the limits below, while the
// window goes on repainting. A call that the service does not answer in
// time is given up; so is one whose window closes or whose program ends.
// A service that has just failed to answer is remembered for a minute:
// calls meanwhile give up at once, unless a check in the background finds
// it answering again.

#include <QString>

#include <functional>
#include <memory>

class QObject;
typedef struct _http_s http_t;

namespace tav::printservice {

namespace ipp {
class Connection;
}

// The longest a call waits for the service, and the time after which a
// service that does not take the connection counts as out of reach.
constexpr int kAnswerLimitMs = 30000;
constexpr int kReachLimitMs = 3000;
// How long a service that did not answer is taken not to answer.
constexpr int kRememberedMs = 60000;

// One call on the worker: its connection (none when the service could
// not be reached) and whether the window has given it up. No call asks
// anyone for a password: a service that wants one is declined at once, and
// the request fails.
class Call {
public:
    virtual ~Call() = default;
    // The call's one connection (printconnection.h): every request takes it from
    // here, just before it goes, so that one the service closed is opened
    // again within the call's limit and under its cut.
    virtual ipp::Connection& connection() = 0;
    // The connection fit for the next request (connection().ready()).
    virtual http_t* http() = 0;
    virtual bool givenUp() const = 0;
    // The call's limit, counted from its start, has passed, or the call was
    // given up: whatever it still reads ends here. Past the limit the call
    // is given up as unanswered, as when its connection waits that long.
    virtual bool over() = 0;
    // What is left of the call's limit, in milliseconds; 0 once it has passed.
    virtual int msLeft() const = 0;
    // What follows is let go at the service: from here the call is no longer
    // given up for its window closing (a closed window's call then ends as
    // abandoned); only the limit or the program's end still ends it. False
    // when the call was given up first.
    virtual bool commit() = 0;
    // The call's outcome holds: false when the window gave it up first.
    virtual bool finish() = 0;
};

enum class Outcome {
    Done,        // the call ran to its end
    NotRunning,  // nothing at the service's address: no socket there, an unknown host
    Refused,     // the service's address refused the connection
    NoAnswer,    // the service did not answer in time
    Password,    // the service asked for a password, which no call gives
    Busy,        // another call waits already (a second one from a yield)
    Abandoned,   // the program ends, or the call's window closed
};
// What the user reads of an outcome other than Done.
QString outcomeText(Outcome o);

// Runs `fn` on the worker while the event loop runs and the busy cursor
// shows; waits at most the answer limit. `owner`, when given, is the window
// (or an object of it) the call is for: once it is gone or hidden the call
// is given up. Gives up at once while the service is known not to answer,
// with the outcome it last failed with.
Outcome runBounded(const std::function<void(Call&)>& fn, const QObject* owner = nullptr);
// The same, asked even while the service is known not to answer: a question
// whose answer decides what the user is told of a print already let go.
Outcome runBoundedEvenIfKnownDown(const std::function<void(Call&)>& fn, const QObject* owner = nullptr);

// The same without waiting: `done` runs on the window's thread once `fn`
// has ended or the call is given up, unless `context` is gone by then.
void runLater(QObject* context, const std::function<void(Call&)>& fn, const std::function<void(Outcome)>& done);

// A call waits for the service: a second blocking call is refused at once.
bool waiting();

} // namespace tav::printservice
