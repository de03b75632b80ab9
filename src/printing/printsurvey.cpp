// The service's queues and its default one: printrequests.h's Survey,
// survey and askSurvey.

#include "printing/printconnection.h"
#include "printing/printipp.h"
#include "printing/printoptions.h"
#include "printing/printworker.h"

#include <memory>

namespace tav::printservice {

using namespace ipp;

bool Survey::has(const QString& queue) const { return find(queue) != nullptr; }

QString Survey::refusal(const QString& queue) const
{
    if (!answered)
        return QString();
    const Queue* q = find(queue);
    const QString name = Destination::parse(queue).name;
    if (!q)
        return QStringLiteral("The printer %1 is no longer there: choose another printer.").arg(name);
    if (!q->accepting)
        return QStringLiteral("The printer %1 does not accept jobs now.").arg(name);
    return QString();
}

const Queue* Survey::find(const QString& queue) const
{
    const QString name = Destination::parse(queue).name;
    if (name.isEmpty())
        return nullptr;
    for (const Queue& q : queues)
        if (q.name == name)
            return &q;
    return nullptr;
}

namespace {

void surveyOn(Call& call, Survey& s)
{
    ipp_t* req = request(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const kWanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs",
                                          "printer-info", "printer-location"};
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kWanted)), nullptr,
                  kWanted);
    ipp::Connection& connection = call.connection();
    ipp_t* resp = connection.ask(req, "/");
    // No printers at all is an answer too.
    if (!resp || (failed() && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)) {
        ippDelete(resp);
        s.error = lastError("The print service did not answer");
        return;
    }
    Queue q;
    bool inPrinter = false;
    auto flush = [&] {
        if (inPrinter && !q.name.isEmpty())
            s.queues.append(q);
        q = Queue();
        inPrinter = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(resp); a; a = ippNextAttribute(resp)) {
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !ippGetName(a)) {
            flush();
            continue;
        }
        inPrinter = true;
        const char* n = ippGetName(a);
        if (qstrcmp(n, "printer-name") == 0)
            q.name = text(a);
        else if (qstrcmp(n, "printer-info") == 0)
            q.info = text(a);
        else if (qstrcmp(n, "printer-location") == 0)
            q.location = text(a);
        else if (qstrcmp(n, "printer-is-accepting-jobs") == 0)
            q.accepting = ippGetBoolean(a, 0);
        else if (qstrcmp(n, "printer-state") == 0)
            q.state = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED      ? Queue::State::Paused
                      : ippGetInteger(a, 0) == IPP_PSTATE_PROCESSING ? Queue::State::Printing
                                                                      : Queue::State::Idle;
    }
    flush();
    ippDelete(resp);

    // The user's own default (LPDEST, PRINTER, lpoptions), as the print
    // library takes it, where the service has that queue; without one, or
    // where the service does not know it, the service's own default. Asked
    // for that one queue: the list above is the round's only list.
    QString chosen = savedOn(connection).defaultDestination;
    if (!s.has(chosen)) {
        chosen.clear();
        ipp_t* def = connection.ask(request(IPP_OP_CUPS_GET_DEFAULT), "/");
        if (def && !failed())
            chosen = text(ippFindAttribute(def, "printer-name", IPP_TAG_NAME));
        ippDelete(def);
    }
    s.defaultQueue = s.has(chosen) ? chosen : QString();
    s.answered = true;
}

} // namespace

Survey survey(const QObject* owner)
{
    auto got = std::make_shared<Survey>();
    const Outcome o = runBounded([got](Call& c) { surveyOn(c, *got); }, owner);
    if (o != Outcome::Done) {
        Survey out;
        out.error = outcomeText(o);
        out.abandoned = o == Outcome::Abandoned;
        return out;
    }
    return *got;
}

void askSurvey(QObject* context, std::function<void(const Survey&)> done)
{
    auto got = std::make_shared<Survey>();
    runLater(context, [got](Call& c) { surveyOn(c, *got); },
             [got, done](Outcome o) {
                 if (o != Outcome::Done) {
                     Survey out;
                     out.error = outcomeText(o);
                     done(out);
                 } else {
                     done(*got);
                 }
             });
}

} // namespace tav::printservice
