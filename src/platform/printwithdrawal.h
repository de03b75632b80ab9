#pragma once
// Jobs the program asked for and gave up, withdrawn by their identity.

#include <QByteArray>

namespace tav::printservice {

QByteArray newJobUuid();
void withdrawLater(const QByteArray& queue, const QByteArray& uuid, int id = 0);
int jobsToWithdraw();
void handOverWithdrawals();
void runWithdrawalIfAsked(int argc, char** argv);

} // namespace tav::printservice
