#pragma once
// What printing, saving and copying need of the desktop, behind small
// interfaces: the file-save and printer dialogs, the printer, the clipboard.
// The program uses the Qt implementations and the program's own print
// dialog; tests install scripted ones (tests/support/printdoubles.h) so that
// no real dialog opens and nothing reaches a real printer.

#include "output/printchoice.h"
#include "output/printjob.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tav {

// Error numbers of the file operations.
enum FileErrorNumber : int {
    ErrBadFileNumber = 52,
    ErrFileNotFound = 53,
    ErrPathFileAccess = 75,
    ErrInvalidPicture = 481,
};

// The properties a Save command sets before it shows the dialog.
struct SaveRequest {
    QString title;
    QString filter;     // "Description|*.ext|All files(*.*)|*.*"
    QString defaultExt; // ".doc"
    int flags = 0;
    QString fileName;   // proposed in the name field
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen full name, or nothing when cancelled.
    virtual std::optional<QString> showSave(QWidget* parent, const SaveRequest& request) = 0;
    // The printer dialog (flags 64: printer set-up); false when cancelled.
    // It opens on `choice` (what the window has chosen so far; as made: the
    // printer's own), which gives back what was chosen, copies among it.
    virtual bool showPrinter(QWidget* parent, int flags, const QString& title, PrintChoice& choice) = 0;
};

Dialogs& dialogs();
void setDialogs(Dialogs* d); // not owned; nullptr restores the program's dialogs

// A Print command of `window` begins: its caption names the jobs that
// follow (the program's name, and the caption of the window whose Print
// command made the picture or table), and the printer asks the service in
// the background what it prints with.
void preparePrint(const QWidget* window);
QString printJobName();
// A file named after the print in the user's documents folder (the home
// folder when there is none): what a print dialog offers as a file.
QString proposedPdf(const QString& title);

Printer& printer();
void setPrinter(Printer* p); // not owned; nullptr restores the system printer

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setImage(const QImage& image) = 0;
    // The picture held, null when the clipboard holds none.
    virtual QImage image() const = 0;
};

Clipboard& clipboard();
void setClipboard(Clipboard* c); // not owned; nullptr restores the system clipboard

// The parts of a dialog filter ("Text (.txt)|*.txt|All files(*.*)|*.*") as
// name filters of the platform dialog: "Text (.txt) (*.txt)", ...
QStringList nameFilters(const QString& filter);

} // namespace tav
