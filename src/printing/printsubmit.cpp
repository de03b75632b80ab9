// One print handed to the service as one job of our own: made held, its
// document sent, then let go once; a job given up is withdrawn, and one
// whose release was not answered looked up: printrequests.h's JobOptions,
// JobAnswer and submitPdf.

#include "printing/printconnection.h"
#include "printing/printipp.h"
#include "printing/printjoboptions.h"
#include "printing/printoptions.h"
#include "printing/printtesting.h"
#include "printing/printwithdrawal.h"
#include "printing/printworker.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace tav::printservice {

using namespace ipp;

namespace {

std::mutex g_hookLock;
std::function<void(Stage)> g_hook;

void reach(Stage stage)
{
    std::function<void(Stage)> hook;
    {
        std::lock_guard<std::mutex> l(g_hookLock);
        hook = g_hook;
    }
    if (hook)
        hook(stage);
}

// How a release went.
enum class Release {
    NotSent,    // it did not go out whole: the service cannot act on it, and the job is still held
    Refused,    // the service answered no: the job is still held
    Unanswered, // it went out whole and its answer did not come: the job may be let go
    Done,
};

// Sends `r` over the call's connection, once (ipp::Connection::exchange):
// one that did not go out whole goes on a new connection, and one that
// went whole is never sent again.
Release sendOnce(Call& call, ipp_t* r, const char* resource)
{
    ipp_t* response = nullptr;
    switch (call.connection().exchange(r, resource, &response)) {
    case ipp::Connection::Sent::NotSent: return Release::NotSent;
    case ipp::Connection::Sent::Refused: return Release::Refused;
    case ipp::Connection::Sent::Unanswered:
    case ipp::Connection::Sent::TooLarge: return Release::Unanswered;
    case ipp::Connection::Sent::Answered: break;
    }
    const ipp_status_t answered = ippGetStatusCode(response);
    ippDelete(response);
    return answered <= IPP_STATUS_OK_CONFLICTING ? Release::Done : Release::Refused;
}

// Lets a held job go: released, or held until the time the user's saved
// options name. Not sent once the call is given up (its limit, the
// program's end): the job then stays held, to be withdrawn.
Release release(Call& call, int id, const QByteArray& holdUntil)
{
    if (call.givenUp())
        return Release::NotSent;
    const bool now = holdUntil.isEmpty() || holdUntil == "no-hold";
    ipp_t* r = request(now ? IPP_OP_RELEASE_JOB : IPP_OP_SET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    if (!now)
        ippAddString(r, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, holdUntil.constData());
    const Release sent = sendOnce(call, r, "/jobs/");
    ippDelete(r);
    return sent;
}

// Withdraws the job made for a print that failed, once the service shows
// it to be the print's own and still held; where that is not known now,
// later.
void withdrawNow(Call& call, const QByteArray& uuid, int id)
{
    if (!withdrawOwnJob(call.connection(), uuid, id))
        withdrawLater(uuid, id);
}

class CupsOptions {
public:
    ~CupsOptions() { cupsFreeOptions(count_, options_); }
    void add(const char* name, const QByteArray& value) { count_ = cupsAddOption(name, value.constData(), count_, &options_); }
    int count() const { return count_; }
    cups_option_t* get() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

// Asks `name` for a job made with `options`: its number, else 0, and
// `*mayBeMade` when the request went out whole (the service may make the
// job from it yet). The print library's own way first looks the printer up
// twice, and for a printer it does not find asks again over a connection of
// its own, which none of the call's limits bound; the job needs none of
// that.
int createJob(Call& call, const QByteArray& name, const QByteArray& title, const CupsOptions& options,
              bool* mayBeMade)
{
    ipp_t* r = request(IPP_OP_CREATE_JOB);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    cupsEncodeOptions2(r, options.count(), options.get(), IPP_TAG_OPERATION);
    cupsEncodeOptions2(r, options.count(), options.get(), IPP_TAG_JOB);
    const QByteArray resource = "/printers/" + name;
    ipp::Connection& connection = call.connection();
    ipp_t* answer = nullptr;
    const ipp::Connection::Sent sent = connection.exchange(r, resource.constData(), &answer);
    connection.noteAnswer(sent, answer);
    ippDelete(r);
    *mayBeMade = sent == ipp::Connection::Sent::Unanswered || sent == ipp::Connection::Sent::TooLarge;
    ipp_attribute_t* id = failed() ? nullptr : ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER);
    const int made = id ? ippGetInteger(id, 0) : 0;
    ippDelete(answer);
    return made;
}

// What the user is told of a print whose release went out and was not
// answered: the job looked up by its identity, on a connection of its own
// (the first is spent, and the service may just have failed to answer). A
// print let go went out; one cancelled or aborted did not. One still held
// under the print's own identity is let go once more (the service read the
// release and did not carry it out: it lost the connection, or restarted):
// it prints once. Where it cannot be let go it is withdrawn, and only once
// withdrawn is the user told that it was held and not printed: a second
// release refused may be one the first, carried out late, made pointless.
// Where none of that can be told, that it may have gone out.
JobAnswer afterUnansweredRelease(const QByteArray& uuid, int id, const QByteArray& holdUntil, const QObject* owner)
{
    // What is known of the job, as the call finds it out, one step after
    // another. Written on the call's thread, read here even when the call
    // was given up before its end: then only a job held for good is known,
    // what else was seen may have changed since.
    enum class Known {
        Nothing,     // no answer, or none that tells
        Printing,    // let go: by the first release, or by the one sent again
        NotPrinted,  // cancelled or aborted, not by this call
        SeenHeld,    // still held: let go once more from here
        HeldForGood, // withdrawn, or (given up before the release went again) left to withdraw
    };
    auto known = std::make_shared<std::atomic<Known>>(Known::Nothing);
    const Outcome outcome = runBoundedEvenIfKnownDown(
        [known, uuid, id, holdUntil](Call& call) {
            const auto told = [](JobStand s) {
                return s == JobStand::Taken ? Known::Printing : s == JobStand::Ended ? Known::NotPrinted : Known::Nothing;
            };
            // Withdrawn while still held, as the service shows after.
            const auto withdrawn = [&] {
                if (!withdrawOwnJob(call.connection(), uuid, id)) {
                    withdrawLater(uuid, id);
                    return false;
                }
                return jobStand(call.connection(), uuid, id) == JobStand::Ended;
            };
            const JobStand first = jobStand(call.connection(), uuid, id);
            if (first != JobStand::Held) {
                *known = told(first);
                call.finish();
                return;
            }
            *known = Known::SeenHeld;
            if (!call.commit()) {
                withdrawLater(uuid, id);
                *known = Known::HeldForGood;
                return;
            }
            switch (release(call, id, holdUntil)) {
            case Release::Done: *known = Known::Printing; break;
            case Release::NotSent:
            case Release::Refused: *known = withdrawn() ? Known::HeldForGood : Known::Nothing; break;
            case Release::Unanswered: {
                // Gone out again and unanswered: what the service did with
                // it is looked at once more; one still held was not let go
                // (held is also what a release to a later time leaves).
                const JobStand now = jobStand(call.connection(), uuid, id);
                const bool later = !holdUntil.isEmpty() && holdUntil != "no-hold";
                if (now != JobStand::Held)
                    *known = told(now);
                else if (later)
                    *known = Known::Nothing;
                else
                    *known = withdrawn() ? Known::HeldForGood : Known::Nothing;
                break;
            }
            }
            call.finish();
        },
        owner);
    JobAnswer answer;
    if (outcome == Outcome::Abandoned) {
        answer.error = outcomeText(outcome);
        answer.abandoned = true;
        return answer;
    }
    const Known k = outcome == Outcome::Done || *known == Known::HeldForGood ? known->load() : Known::Nothing;
    switch (k) {
    case Known::NotPrinted: answer.error = QStringLiteral("The print service did not take the job"); return answer;
    case Known::HeldForGood:
        answer.error = QStringLiteral("The print service kept this print held and did not print it: print it again.");
        answer.held = true;
        return answer;
    case Known::Printing:
    case Known::Nothing:
    case Known::SeenHeld: break;
    }
    answer.id = id;
    answer.uncertain = k != Known::Printing;
    return answer;
}

// One print's hand-over to the service, on the call's thread: the job
// made, its document sent, then let go. What it came to is read on the
// window's thread, even when the call was given up before its end.
struct Handover {
    QString queue;
    QByteArray name, title, uuid, pdf;
    JobOptions chosen;
    JobAnswer got;
    // The job whose release went out and was not answered.
    std::atomic<int> unanswered{0};
    // What that release asked for; written before it.
    QByteArray holdUntil;

    void run(Call& call);
    void takeOptions(Call& call, CupsOptions& options);
    bool sendDocument(Call& call, int id);
    void letGo(Call& call, int id);
};

void Handover::run(Call& call)
{
    CupsOptions options;
    takeOptions(call, options);
    reach(Stage::BeforeJob);
    bool mayBeMade = false;
    const int id = createJob(call, name, title, options, &mayBeMade);
    if (id <= 0) {
        got.error = lastError("The print service did not take the job");
        // The request may still be read once the service goes on.
        if (mayBeMade)
            withdrawLater(uuid);
        return;
    }
    reach(Stage::JobMade);
    const bool whole = sendDocument(call, id);
    reach(Stage::BeforeRelease);
    // The hand-over commits here: a print given up before this is
    // withdrawn while still held, and cannot have printed; once let
    // go, its window no longer gives it up, and what the release
    // answers holds.
    if (!whole || !call.commit()) {
        got.error = lastError("The print service did not take the job");
        withdrawNow(call, uuid, id);
        return;
    }
    reach(Stage::Committed);
    letGo(call, id);
}

// The options the job carries: what the user saved, as it stands now,
// under what this print chose; held, and its identity.
void Handover::takeOptions(Call& call, CupsOptions& options)
{
    const OptionList chosen = jobOptions(savedOn(call.connection(), queue).options, this->chosen);
    for (const auto& d : chosen)
        options.add(d.first.constData(), d.second);
    holdUntil = optionValue(chosen, "job-hold-until");
    // Held until the document is whole: a hand-over given up half-way
    // leaves nothing that prints when the service goes on.
    options.add("job-hold-until", "indefinite");
    // Its identity: the one thing by which it is ever withdrawn.
    options.add("job-uuid", uuid);
}

// Job `id`'s document sent whole, and the service's answer to it an OK.
bool Handover::sendDocument(Call& call, int id)
{
    http_t* http = call.http();
    bool sent = cupsStartDocument(http, name.constData(), id, title.constData(), CUPS_FORMAT_PDF, 1)
                == HTTP_STATUS_CONTINUE;
    for (qsizetype at = 0; sent && at < pdf.size();) {
        const qsizetype n = std::min<qsizetype>(pdf.size() - at, 1 << 16);
        sent = cupsWriteRequestData(http, pdf.constData() + at, size_t(n)) == HTTP_STATUS_CONTINUE;
        at += n;
    }
    // The document is finished even after a failed write: the request
    // must end before the job can be cancelled on the same connection.
    ipp_t* answer = nullptr;
    const ipp::Connection::Sent finished = call.connection().finish(&answer);
    call.connection().noteAnswer(finished, answer);
    const bool taken = finished == ipp::Connection::Sent::Answered
                       && ippGetStatusCode(answer) <= IPP_STATUS_OK_CONFLICTING;
    ippDelete(answer);
    return sent && taken;
}

// Job `id` let go, once committed; a release that did not take leaves the
// job to withdraw, one unanswered leaves it the service's.
void Handover::letGo(Call& call, int id)
{
    switch (release(call, id, holdUntil)) {
    case Release::NotSent:
        got.error = lastError("The print service did not take the job");
        // Still held; the connection may be spent half-way through
        // the request: looked for on a fresh one.
        withdrawLater(uuid, id);
        return;
    case Release::Refused:
        got.error = lastError("The print service did not take the job");
        withdrawNow(call, uuid, id);
        return;
    case Release::Unanswered:
        // It went out: the job is the service's now, whatever came
        // of it. Never withdrawn; what it came to is asked anew.
        unanswered = id;
        return;
    case Release::Done: break;
    }
    reach(Stage::Released);
    got.id = id;
    call.finish();
}

} // namespace

JobAnswer submitPdf(const QString& queue, const QString& title, const QByteArray& pdf, const JobOptions& o,
                    const QObject* owner)
{
    JobAnswer answer;
    const QByteArray name = Destination::parse(queue).name.toUtf8();
    if (name.isEmpty() || pdf.isEmpty()) {
        answer.error = QStringLiteral("No printer");
        return answer;
    }
    auto handover = std::make_shared<Handover>();
    handover->queue = queue;
    handover->name = name;
    handover->title = title.toUtf8();
    handover->uuid = newJobUuid();
    handover->pdf = pdf;
    handover->chosen = o;
    const Outcome outcome = runBounded([handover](Call& call) { handover->run(call); }, owner);
    // Gone with its window or the program: silent, whatever came of it.
    const int unansweredId = handover->unanswered;
    if (outcome == Outcome::Abandoned || (outcome != Outcome::Done && unansweredId == 0)) {
        answer.error = outcomeText(outcome);
        answer.abandoned = outcome == Outcome::Abandoned;
        return answer;
    }
    if (unansweredId > 0)
        return afterUnansweredRelease(handover->uuid, unansweredId, handover->holdUntil, owner);
    return handover->got;
}

void setStageHookForTesting(std::function<void(Stage)> hook)
{
    std::lock_guard<std::mutex> l(g_hookLock);
    g_hook = std::move(hook);
}

} // namespace tav::printservice
