#pragma once
// Hooks for the tests alone; the windows never include it. Each is
// implemented beside what it reaches (printworker.cpp, printsubmit.cpp,
// printwithdrawal.cpp).

#include <chrono>
#include <functional>

namespace tav::printservice {

// The worker's limits, shorter; a negative value restores its constant.
void setLimitsForTesting(int answerMs, int reachMs, int rememberedMs = -1);
int answerLimitMs();
int reachLimitMs();
// The calls given up for want of an answer since the limits were last set,
// and how long the last of them had run when it was, in the worker's own
// clock (-1 before any): what the limit made of it, whatever the machine's
// load did to the rest of the print.
int callsGivenUp();
int lastGivenUpAfterMs();
// How long the program's end waited for its calls and its withdrawals to
// stop, in milliseconds; -1 until it has ended. Each stops when told, well
// within what the end would wait for one that does not.
int endTookMs();
// The clock the program's end goes by as it waits for its calls and its
// withdrawals to stop, and counts endTookMs in; the steady clock when empty.
// A clock of the test's own keeps a cap's figure apart from the machine's
// speed.
void setEndClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock);
// What the end reads the time from (the clock above).
std::chrono::steady_clock::time_point endClockNow();
// The clock the check in the background goes by for its own limit (two
// seconds for each asking); the steady clock when null. A clock of the
// test's own keeps the limit's figure apart from the machine's speed.
void setProbeClockForTesting(std::chrono::steady_clock::time_point (*clock)());
// The service failed to answer just now: the next calls give up at once,
// until a check in the background finds it answering again.
bool knownNotToAnswer();

// The stages of a job's hand-over, each reported on the thread that talks
// to the service as it is reached. Committed: the job is to be let go, its
// release not yet written.
enum class Stage { BeforeJob, JobMade, BeforeRelease, Committed, Released };
void setStageHookForTesting(std::function<void(Stage)> hook);

// The jobs given up not withdrawn yet (neither cancelled nor known gone)
// and not handed over.
int jobsToWithdraw() noexcept;
// How long a job given up is looked for, in milliseconds, at most (it is
// 15 minutes); passed on to the process that goes on after the program. A
// negative value restores it.
void setWithdrawalLifetimeForTesting(int ms);
// Runs on the looking's thread each time a look's connection is made,
// before its first request, with the connection's socket; none when empty.
void setLookHookForTesting(std::function<void(int socket)> hook);

} // namespace tav::printservice
