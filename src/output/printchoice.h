#pragma once
// What a print dialog chose for one print. It is that print's alone: the
// next print, from any window, starts from the printer's defaults; only the
// printer chosen stays.

#include "printing/printrequests.h"

#include <QByteArray>
#include <QString>

namespace tav {

struct PrintChoice {
    // The printer ("name" or "name/instance"); empty with a file.
    QString queue;
    // A PDF file to print to; empty: the printer.
    QString file;
    // The paper's PWG name; empty: the printer's own.
    QByteArray media;
    // 0: as the user saved for the printer (else 1); a number: as set in the dialog.
    int copies = 0;
    bool collate = true;
    // Both 0: every page.
    int fromPage = 0, toPage = 0;
    // "one-sided", "two-sided-long-edge", "two-sided-short-edge"; empty: the printer's own.
    QString sides;
    // Printer: the printer's own (what the user saved for it, else its
    // default); the print asks for none. Colour or Grey: as set in the dialog.
    enum class Colour { Printer, Colour, Grey };
    Colour colour = Colour::Printer;
    // The pages' orientation as chosen; Printer: the printer's own (what the
    // user saved for it, else its default).
    enum class Orientation { Printer, Portrait, Landscape };
    Orientation orientation = Orientation::Printer;
    // The driver's options chosen in the printer's properties, and the
    // driver's keyword of the paper chosen (PageSize). The user's
    // saved options for the printer are not here: they are read when the job
    // is made, and these, then the fields above, take their place.
    printservice::OptionList options;
};

} // namespace tav
