/*
 * Tracks the error being handled, the nesting and answers of the current user action, and a stack
 * of callers waiting on Qt calls. runHandler runs a slot as part of an action and hands any error
 * that escapes to the innermost throughQt caller, which rethrows it once Qt returns. A null entry
 * pushed by EventDelivery keeps errors from reaching an outer caller. IgnoreErrors and TrapErrors
 * run steps; TrapErrors shows the box and remembers Ignore answers until the outermost action
 * closes.
 */
#include "common/errors.h"

#include "common/messages.h"
#include "common/program.h"

#include <QScopeGuard>
#include <QSet>
#include <exception>
#include <vector>

namespace tav {

namespace {
RuntimeError g_current(0, QStringLiteral(""));

// The action in progress. Handlers run on the GUI thread only. Never
// destroyed: objects torn down at exit may still raise signals.
struct Action {
    // Counts nested scopes; only the drop back to zero resets the flags below.
    int depth = 0;
    bool aborted = false;
    // The steps and the boxes the user answered Ignore for.
    QSet<QString> ignored;
};
Action& g_action = *new Action;

void (*g_actionsEnded)() = nullptr;

// The callers of throughQt waiting for their Qt call, innermost last; a null
// entry stands for an event delivery inside it.
struct Caller {
    std::exception_ptr error;
};
std::vector<Caller*>& g_callers = *new std::vector<Caller*>;

// Names the statement: title, advice, source file, line, column and the index within steps(). For
// example, two steps of one steps() call share a location and differ only by index 1 and 2.
QString siteKey(const QString& title, const QString& advice, const std::source_location& where, int index)
{
    return QStringLiteral("site\x1f%1\x1f%2\x1f%3:%4:%5#%6")
        .arg(title, advice, QString::fromUtf8(where.file_name()))
        .arg(where.line())
        .arg(where.column())
        .arg(index);
}

// Matches the same box text from any call site: same title, advice, error number and description.
QString boxKey(const QString& title, const QString& advice, const RuntimeError& e)
{
    return QStringLiteral("box\x1f%1\x1f%2\x1f%3\x1f%4").arg(title, advice, QString::number(e.number()), e.description());
}
} // namespace

const RuntimeError& currentError() { return g_current; }
void setCurrentError(const RuntimeError& e) { g_current = e; }

int mostraerro(const QString& texto, const QString& titulo)
{
    const QString text = currentError().description() + QChar(13) + texto;
    return msgbox(text, MbCritical + MbAbortRetryIgnore, titulo);
}

void enterAction() { ++g_action.depth; }

void leaveAction()
{
    // The check on depth keeps an unmatched leave from going negative. Only the outermost close
    // clears the abort flag and the ignored answers, then runs the hook.
    if (g_action.depth > 0 && --g_action.depth == 0) {
        g_action.aborted = false;
        g_action.ignored.clear();
        if (g_actionsEnded)
            g_actionsEnded();
    }
}

void setActionsEndedHook(void (*hook)()) { g_actionsEnded = hook; }

void runHandler(const std::function<void()>& f)
{
    const ActionScope action;
    // This is null when no throughQt call is waiting or an event delivery sits innermost.
    Caller* caller = g_callers.empty() ? nullptr : g_callers.back();
    // The statement that raised the signal has already failed.
    if (caller && caller->error)
        return;
    try {
        f();
    } catch (const RuntimeError& e) {
        setCurrentError(e);
        // Only the first error is kept; later handlers of the same call return early above. With
        // no caller, the error ends this handler alone.
        if (caller)
            caller->error = std::current_exception();
    } catch (const std::exception&) {
        if (caller)
            caller->error = std::current_exception();
    }
}

void throughQt(const std::function<void()>& call)
{
    Caller caller;
    g_callers.push_back(&caller);
    // The guard pops the entry even while the rethrown error leaves, keeping the stack balanced.
    const auto pop = qScopeGuard([] { g_callers.pop_back(); });
    call();
    if (caller.error)
        std::rethrow_exception(caller.error);
}

EventDelivery::EventDelivery() { g_callers.push_back(nullptr); }
EventDelivery::~EventDelivery() { g_callers.pop_back(); }

ActionScope::ActionScope() { enterAction(); }
ActionScope::~ActionScope() { leaveAction(); }

bool actionAborted() { return g_action.aborted; }
bool actionRunning() { return g_action.depth > 0; }

NestedCommand::NestedCommand()
{
    enterAction();
    // The outer Abort is hidden so the nested steps run; the destructor restores it.
    outerAborted_ = g_action.aborted;
    g_action.aborted = false;
}

NestedCommand::~NestedCommand()
{
    g_action.aborted = outerAborted_;
    leaveAction();
}

bool ErrorHandler::steps(std::initializer_list<std::function<void()>> fs, std::source_location where)
{
    int index = 0;
    for (const auto& f : fs)
        if (!run(f, where, ++index))
            return false;
    return true;
}

bool IgnoreErrors::run(const std::function<void()>& f, const std::source_location&, int)
{
    if (programEnded())
        return false;
    try {
        f();
    } catch (const RuntimeError& e) {
        // An abandoned print ends the action with no box, even when errors are ignored.
        if (e.number() == ErrPrintAbandoned) {
            g_action.aborted = true;
            return false;
        }
        setCurrentError(e);
    }
    return !programEnded();
}

bool TrapErrors::run(const std::function<void()>& f, const std::source_location& where, int index)
{
    for (;;) {
        // This picks up an Abort answered in another procedure of the same action.
        if (g_action.aborted)
            aborted_ = true;
        if (aborted_ || programEnded())
            return false;
        try {
            f();
            return !programEnded();
        } catch (const RuntimeError& e) {
            if (e.number() == ErrPrintAbandoned) {
                aborted_ = true;
                g_action.aborted = true;
                return false;
            }
            setCurrentError(e);
            const QString site = siteKey(title_, advice_, where, index);
            const QString box = boxKey(title_, advice_, e);
            if (g_action.ignored.contains(site) || g_action.ignored.contains(box))
                return !programEnded();
            const int answer = mostraerro(advice_, title_);
            // Retry loops back, re-checking abort and program end before running the step again.
            if (answer == IdRetry)
                continue;
            if (answer == IdIgnore) {
                g_action.ignored.insert(site);
                g_action.ignored.insert(box);
                return !programEnded();
            }
            // Abort, or any other answer, leaves this procedure and every later trapped step in
            // the action.
            aborted_ = true;
            g_action.aborted = true;
            return false;
        }
    }
}

} // namespace tav
