#pragma once
// What the user saved for the print service's queues (lpoptions), read
// through the call's connection (printoptions.cpp). For the print layers
// alone.

#include "printing/printrequests.h"

#include <QString>

namespace tav::printservice {

namespace ipp {
class Connection; // printconnection.h
}

// What the user saved (lpoptions), read by the print library itself over
// the call's connection, as the service's own tools read it.
struct Saved {
    QString defaultDestination; // "name" or "name/instance"; empty when none
    // Those of the queue asked for ("name" or "name/instance"), without the
    // service's own attributes and defaults the library adds to them.
    OptionList options;
};
// Without a queue, only the default is read; with one, only its options.
Saved savedOn(ipp::Connection& connection, const QString& queue = {});

} // namespace tav::printservice
