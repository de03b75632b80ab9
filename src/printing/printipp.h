#pragma once
// What every request to the print service is made of: the request with the
// user's name, the printer's address, the answer's words and papers' names
// and sizes. For the print layers alone (printrequests.h is the windows').

#include "printing/printrequests.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <cups/cups.h>
#include <mutex>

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

// A connection's socket, watched through a descriptor of its own so that
// another thread may cut it off: a read under way then ends at once (the
// connection's timeout comes only with a silence, which a service that
// never stops sending never gives). The connection's own descriptor libcups
// may close, and another thread reuse, at any moment; this one is closed by
// its owner alone. Once cut, a connection watched after is cut as it comes.
class SocketCut {
public:
    SocketCut() = default;
    SocketCut(const SocketCut&) = delete;
    SocketCut& operator=(const SocketCut&) = delete;
    ~SocketCut() { unwatch(); }
    void watch(http_t* http);
    void unwatch();
    void cut();

private:
    std::mutex m_;
    int fd_ = -1;
    bool cut_ = false;
};

} // namespace tav::printservice::ipp

namespace tav::printservice {

// What the user saved (lpoptions), read by the print library itself over
// the call's connection, as the service's own tools read it.
struct Saved {
    QString defaultDestination; // "name" or "name/instance"; empty when none
    // Those of the queue asked for ("name" or "name/instance"), without the
    // service's own attributes and defaults the library adds to them.
    OptionList options;
};
// Without a queue, only the default is read; with one, only its options.
Saved savedOn(http_t* http, const QString& queue = {});

} // namespace tav::printservice
