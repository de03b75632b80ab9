#include "platform/printipp.h"
#include "platform/printjoboptions.h"
#include "platform/printtesting.h"
#include "platform/printwithdrawal.h"
#include "platform/printworker.h"

#include <algorithm>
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

// Lets a held job go: released, or held until the time the user's saved
// options name.
bool release(http_t* http, int id, const QByteArray& holdUntil)
{
    const bool now = holdUntil.isEmpty() || holdUntil == "no-hold";
    ipp_t* r = request(now ? IPP_OP_RELEASE_JOB : IPP_OP_SET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    if (!now)
        ippAddString(r, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, holdUntil.constData());
    ippDelete(cupsDoRequest(http, r, "/jobs/"));
    return !failed();
}

// Withdraws the job made for a print that failed, once the service shows
// it to be the print's own and not begun; where that is not known now,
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
    const QByteArray jobTitle = title.toUtf8();
    const QByteArray uuid = newJobUuid();
    const Outcome outcome = runBounded(
        [got, queue, name, jobTitle, uuid, pdf, o](Call& call) {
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
            const int id = cupsCreateJob(http, name.constData(), jobTitle.constData(), options.count(), options.get());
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
            if (!release(http, id, holdUntil)) {
                got->error = lastError("The print service did not take the job");
                // Still held, or let go but not begun: not printed.
                withdrawNow(http, uuid, id);
                return;
            }
            reach(Stage::Released);
            got->id = id;
            call.finish();
        },
        owner);
    if (outcome != Outcome::Done) {
        answer.error = outcomeText(outcome);
        answer.abandoned = outcome == Outcome::Abandoned;
        return answer;
    }
    return *got;
}

void setStageHookForTesting(std::function<void(Stage)> hook)
{
    std::lock_guard<std::mutex> l(g_hookLock);
    g_hook = std::move(hook);
}

} // namespace tav::printservice
