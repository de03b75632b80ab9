/*
 * Builds job identities as URNs from fresh random UUIDs; the withdrawal calls here keep nothing
 * and report zero jobs.
 */
#include "platform/printwithdrawal.h"

#include <QUuid>

namespace tav::printservice {

// The UUID's 36 characters follow the "urn:uuid:" prefix, with braces left off.
QByteArray newJobUuid() { return "urn:uuid:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces); }
void withdrawLater(const QByteArray&, const QByteArray&, int) {}
int jobsToWithdraw() { return 0; }
void handOverWithdrawals() {}
void runWithdrawalIfAsked(int, char**) {}

} // namespace tav::printservice
