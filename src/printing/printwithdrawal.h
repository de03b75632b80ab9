#pragma once
// What a print given up may have left at the print service, withdrawn once
// the service answers again. A call given up may still have its request
// read by the service later, and a job made then is held for ever (it is
// made held until its document is in). Each print's job carries an
// identity of its own (job-uuid), and only a job the service shows to be
// of that identity is ever cancelled, and only while it is still held
// (made, never let go): another job of the same title, owner or number,
// the user's own made by hand or another print of this program, is left
// alone, and so is a job once let go, whether it waits its turn, prints or
// is done.
//
// The looking goes on on a thread of its own, with a fresh connection each
// time under the worker's limits (printworker.h). When the program ends
// with something still to withdraw, a detached process of its own (the
// program started again with a first argument of its own) goes on looking
// under the same rule and ends by itself.

#include <QByteArray>

namespace tav::printservice {

namespace ipp {
class Connection; // printconnection.h
}

// A new identity for one print's job, "urn:uuid:...", sent as its job-uuid.
QByteArray newJobUuid();

// A job this program asked a queue for, with identity `uuid`, and gave up (it
// is looked for on every queue: the user may have moved it): cancelled as soon
// as the service shows a job of that job-uuid, and looked for for as long as
// the service may still make it from the request it was sent: until found, or
// 15 minutes after the give-up (a test may shorten that: printtesting.h). `id`:
// the job's number when the service told it, else 0; the job of that number is
// asked first, and cancelled only when it shows the identity (else the identity
// is looked for). Nothing is withdrawn without an identity. The service is the
// one this thread's print library talks to (its server, port, user and
// encryption as they are now). Any thread.
void withdrawLater(const QByteArray& uuid, int id = 0) noexcept;

// At once, over `connection` (bounded by its owner): job `id` cancelled if the
// service shows it to be of identity `uuid` and still held. True when
// nothing of it is left to withdraw (cancelled, let go or done); false
// when that is not known (no answer, refused, or the number another's).
bool withdrawOwnJob(ipp::Connection& connection, const QByteArray& uuid, int id) noexcept;

// How far the print's job has got, as the service shows it over `connection`
// (bounded by its owner): job `id` when it is of identity `uuid`, else the
// job of that identity. Nothing is withdrawn.
enum class JobStand {
    Unknown, // no answer, or no job of that identity
    Held,    // made, not let go
    Taken,   // let go: waiting its turn, printing, stopped with its printer, or done
    Ended,   // cancelled or aborted: it did not print whole
};
JobStand jobStand(ipp::Connection& connection, const QByteArray& uuid, int id) noexcept;

// The program ends: the looking stops within about a second, and what is
// still to withdraw goes on in a detached process of its own (its own
// session, no window system, the list on its standard input), which is
// never waited for. A job given up after this is handed over at once.
void handOverWithdrawals() noexcept;
// The program's end begins: the looking stops at once, and a job given up
// from now on waits for handOverWithdrawals, which follows.
void stopWithdrawing() noexcept;

// First thing in the application's constructor, before any of Qt is made:
// in a process started by handOverWithdrawals, withdraws the jobs handed
// over and ends the process (_exit); otherwise returns at once.
void runWithdrawalIfAsked(int argc, char** argv) noexcept;

} // namespace tav::printservice
