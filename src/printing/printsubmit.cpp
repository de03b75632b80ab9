#include "printing/printipp.h"
#include "printing/printjoboptions.h"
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

// Sends `r` over `http` alone and reads the answer. libcups' own sending
// reconnects and sends again by itself beyond the call's limits, and does
// not tell whether the request went out; here a request that failed on its
// way never went out whole, and one that went whole is never sent again
// (but after the service answered that it wants the user's name).
Release sendOnce(http_t* http, ipp_t* r, const char* resource)
{
    for (int attempt = 0;; ++attempt) {
        // A connection left in error would be reconnected without the limits.
        if (httpGetState(http) != HTTP_STATE_WAITING || httpGetStatus(http) == HTTP_STATUS_ERROR
            || httpGetStatus(http) >= HTTP_STATUS_BAD_REQUEST)
            return Release::NotSent;
        httpClearFields(http);
        httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        httpSetField(http, HTTP_FIELD_AUTHORIZATION, httpGetAuthString(http));
        httpSetLength(http, ippLength(r));
        if (httpPost(http, resource) != 0)
            return Release::NotSent;
        ippSetState(r, IPP_STATE_IDLE);
        ipp_state_t state = IPP_STATE_IDLE;
        while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR)
            state = ippWrite(http, r);
        if (state == IPP_STATE_ERROR || httpFlushWrite(http) < 0)
            return Release::NotSent;
        http_status_t status = HTTP_STATUS_CONTINUE;
        while (status == HTTP_STATUS_CONTINUE)
            status = httpUpdate(http);
        if (status == HTTP_STATUS_ERROR)
            return Release::Unanswered;
        if (status != HTTP_STATUS_OK) {
            httpFlush(http);
            // Asked for the user's name, given where the service takes it
            // (never a password): the request was not acted on, and goes
            // once more.
            if (status == HTTP_STATUS_UNAUTHORIZED && attempt == 0 && cupsDoAuthentication(http, "POST", resource) == 0
                && httpReconnect2(http, kReachLimitMs, nullptr) == 0)
                continue;
            return Release::Refused;
        }
        ipp_t* response = ippNew();
        state = IPP_STATE_IDLE;
        while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR)
            state = ippRead(http, response);
        const ipp_status_t answered = ippGetStatusCode(response);
        ippDelete(response);
        if (state == IPP_STATE_ERROR)
            return Release::Unanswered;
        return answered <= IPP_STATUS_OK_CONFLICTING ? Release::Done : Release::Refused;
    }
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
    const Release sent = sendOnce(call.http(), r, "/jobs/");
    ippDelete(r);
    return sent;
}

// Withdraws the job made for a print that failed, once the service shows
// it to be the print's own and still held; where that is not known now,
// later.
void withdrawNow(http_t* http, const QByteArray& uuid, int id)
{
    if (!withdrawOwnJob(http, uuid, id))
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

// Asks `name` for a job made with `options`. The print library's own way
// first looks the printer up twice, and for a printer it does not find asks
// again over a connection of its own, which none of the call's limits
// bound; the job needs none of that.
int createJob(http_t* http, const QByteArray& name, const QByteArray& title, const CupsOptions& options)
{
    ipp_t* r = request(IPP_OP_CREATE_JOB);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    cupsEncodeOptions2(r, options.count(), options.get(), IPP_TAG_OPERATION);
    cupsEncodeOptions2(r, options.count(), options.get(), IPP_TAG_JOB);
    const QByteArray resource = "/printers/" + name;
    ipp_t* answer = cupsDoRequest(http, r, resource.constData());
    ipp_attribute_t* id = failed() ? nullptr : ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER);
    const int made = id ? ippGetInteger(id, 0) : 0;
    ippDelete(answer);
    return made;
}

// What the user is told of a print whose release went out and was not
// answered: the job looked up by its identity, on a connection of its own
// (the first is spent, and the service may just have failed to answer). A
// print let go went out; one cancelled or aborted did not; where that cannot
// be told, the answer says it may have gone out.
JobAnswer afterUnansweredRelease(const QByteArray& uuid, int id, const QObject* owner)
{
    auto stand = std::make_shared<JobStand>(JobStand::Unknown);
    const Outcome outcome = runBoundedEvenIfKnownDown(
        [stand, uuid, id](Call& call) {
            *stand = jobStand(call.http(), uuid, id);
            call.finish();
        },
        owner);
    JobAnswer answer;
    if (outcome == Outcome::Abandoned) {
        answer.error = outcomeText(outcome);
        answer.abandoned = true;
        return answer;
    }
    const JobStand found = outcome == Outcome::Done ? *stand : JobStand::Unknown;
    if (found == JobStand::Ended) {
        answer.error = QStringLiteral("The print service did not take the job");
        return answer;
    }
    answer.id = id;
    answer.uncertain = found != JobStand::Taken;
    return answer;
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
    auto got = std::make_shared<JobAnswer>();
    // The job whose release went out and was not answered; set on the
    // call's thread, read even when the call was given up before its end.
    auto unanswered = std::make_shared<std::atomic<int>>(0);
    const QByteArray jobTitle = title.toUtf8();
    const QByteArray uuid = newJobUuid();
    const Outcome outcome = runBounded(
        [got, unanswered, queue, name, jobTitle, uuid, pdf, o](Call& call) {
            http_t* http = call.http();
            // What the user saved, as it stands now, under what this print
            // chose.
            const OptionList chosen = jobOptions(savedOn(http, queue).options, o);
            CupsOptions options;
            for (const auto& d : chosen)
                options.add(d.first.constData(), d.second);
            const QByteArray holdUntil = optionValue(chosen, "job-hold-until");
            // Held until the document is whole: a hand-over given up half-way
            // leaves nothing that prints when the service goes on.
            options.add("job-hold-until", "indefinite");
            // Its identity: the one thing by which it is ever withdrawn.
            options.add("job-uuid", uuid);

            reach(Stage::BeforeJob);
            const int id = createJob(http, name, jobTitle, options);
            if (id <= 0) {
                got->error = lastError("The print service did not take the job");
                // The request may still be read once the service goes on.
                if (call.givenUp())
                    withdrawLater(uuid);
                return;
            }
            reach(Stage::JobMade);
            bool sent = cupsStartDocument(http, name.constData(), id, jobTitle.constData(), CUPS_FORMAT_PDF, 1)
                        == HTTP_STATUS_CONTINUE;
            for (qsizetype at = 0; sent && at < pdf.size();) {
                const qsizetype n = std::min<qsizetype>(pdf.size() - at, 1 << 16);
                sent = cupsWriteRequestData(http, pdf.constData() + at, size_t(n)) == HTTP_STATUS_CONTINUE;
                at += n;
            }
            // The document is finished even after a failed write: the request
            // must end before the job can be cancelled on the same connection.
            const ipp_status_t finished = cupsFinishDocument(http, name.constData());
            reach(Stage::BeforeRelease);
            // The hand-over commits here: a print given up before this is
            // withdrawn while still held, and cannot have printed; once let
            // go, its window no longer gives it up, and what the release
            // answers holds.
            if (!sent || finished > IPP_STATUS_OK_CONFLICTING || !call.commit()) {
                got->error = lastError("The print service did not take the job");
                withdrawNow(http, uuid, id);
                return;
            }
            reach(Stage::Committed);
            switch (release(call, id, holdUntil)) {
            case Release::NotSent:
                got->error = lastError("The print service did not take the job");
                // Still held; the connection may be spent half-way through
                // the request: looked for on a fresh one.
                withdrawLater(uuid, id);
                return;
            case Release::Refused:
                got->error = lastError("The print service did not take the job");
                withdrawNow(http, uuid, id);
                return;
            case Release::Unanswered:
                // It went out: the job is the service's now, whatever came
                // of it. Never withdrawn; what it came to is asked anew.
                *unanswered = id;
                return;
            case Release::Done: break;
            }
            reach(Stage::Released);
            got->id = id;
            call.finish();
        },
        owner);
    // Gone with its window or the program: silent, whatever came of it.
    const int unansweredId = *unanswered;
    if (outcome == Outcome::Abandoned || (outcome != Outcome::Done && unansweredId == 0)) {
        answer.error = outcomeText(outcome);
        answer.abandoned = outcome == Outcome::Abandoned;
        return answer;
    }
    if (unansweredId > 0)
        return afterUnansweredRelease(uuid, unansweredId, owner);
    return *got;
}

void setStageHookForTesting(std::function<void(Stage)> hook)
{
    std::lock_guard<std::mutex> l(g_hookLock);
    g_hook = std::move(hook);
}

} // namespace tav::printservice
