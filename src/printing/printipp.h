#pragma once
// What every request to the print service is made of: the request with the
// user's name, the printer's address, the answer's words and papers' names
// and sizes. For the print layers alone (printrequests.h is the windows');
// the connection the requests go on is printconnection.h's.

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <cups/cups.h>

namespace tav::printservice::ipp {

// The service's reason for the last request's failure, else `otherwise`.
QString lastError(const char* otherwise);
bool failed();
ipp_t* request(ipp_op_t op);
QByteArray printerUri(const QByteArray& name);
QString text(ipp_attribute_t* a);
// The PWG name of a paper named either way ("iso_a4_210x297mm", "A4").
QByteArray pwgName(const QByteArray& any);
double points(int hundredthsOfMm);
// One paper size, in points, as the paper stands: each side within a point
// of the other's. Drivers give sizes to the point, off a paper's own by
// less than one; they also list papers that differ by a little more (A6,
// 297.6 by 419.5, and a photo paper of 297 by 421).
bool sameSize(const QSizeF& a, const QSizeF& b);

} // namespace tav::printservice::ipp
