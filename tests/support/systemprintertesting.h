#pragma once
// What tests see and set of the system's printer that the windows do not.

#include "output/printjob.h"

namespace tav {

struct SystemPrinterTesting {
    // What the service last said of the current printer.
    static const printservice::Description& known(const SystemPrinter& p) { return p.known_; }
    // Every document goes to this PDF file; with none, a document cannot begin.
    static void printToFile(SystemPrinter& p, const QString& file)
    {
        p.testFile_ = file;
        p.fileOnly_ = true;
    }
};

} // namespace tav
