#pragma once
// The printer: documents drawn as PDF in memory and handed to the print
// service as one job each, or written to a PDF file.

#include "output/printchoice.h"
#include "platform/busy.h"
#include "printing/printrequests.h"

#include <QObject>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QBuffer;
class QPainter;
class QPdfWriter;

namespace tav {

// The paper of one document: a page size and its orientation.
struct Paper {
    QPageSize size;
    bool landscape = false;
};

// A page of the printer, in twips: the paper in its orientation, and the
// part of it that the printer can print, from the paper's top-left corner.
struct PageArea {
    QSizeF paper;
    QRectF printable;
    bool operator==(const PageArea&) const = default;
};

QSizeF twipsOf(const QPageSize& size, bool landscape);
// The PWG name of a standard paper ("iso_a4_210x297mm"); empty for others.
QByteArray pwgMediaName(const QPageSize& size);

// What a document is sent with: its window's own paper (the printer's own
// when none), the name it carries in the print queue, and what its window's
// printer dialog chose (the current printer's defaults when none). The
// paper and the orientation chosen in the dialog take the window's place.
struct DocSettings {
    std::optional<Paper> paper;
    QString title;
    std::optional<PrintChoice> choice;
    // The window the print belongs to: closing it gives the print up.
    const QObject* owner = nullptr;
};

// The printer: one document at a time, drawn in the printer's dots from the
// printable area's top-left corner. A document is begun, drawn page after
// page and then ended or aborted; between documents the printer is idle.
// PrintJob below keeps that order whatever happens in between. A failure
// the printer can name raises "Printer error" (a file that may not be
// written, "Path/File access error"); begin and end return false for one it
// cannot.
class Printer {
public:
    virtual ~Printer() = default;
    // The page a document with these settings prints on.
    virtual PageArea page(const DocSettings& settings = {}) const = 0;
    int pageHeightTwips() const { return int(page().paper.height()); }
    // Asks the print service, in the background, what the current printer
    // prints with; the page follows once it answers (printerNotices()).
    virtual void refresh() {}
    // The printer the next print dialog offers first ("name[/instance]"; empty: the service's default).
    virtual QString current() const { return {}; }
    // The printer chosen in a dialog is the current printer from now on.
    virtual void choose(const QString& queue) { Q_UNUSED(queue); }
    // Opens a document; false when the printer cannot start one.
    virtual bool beginDoc(const DocSettings& settings = {}) = 0;
    virtual bool active() const = 0;
    // The painter of the open document; raises when none is open.
    virtual QPainter& painter() = 0;
    virtual double dpi() const = 0;
    virtual bool newPage() = 0;
    // Sends the document; false when it could not be printed. A document
    // that was finished but not taken is kept: ending again sends it again.
    virtual bool endDoc() = 0;
    // A finished document waits to be sent again.
    virtual bool pending() const { return false; }
    // Drops the open or waiting document, if any.
    virtual void abortDoc() = 0;
};

// Told when the printer's page changes (the service answered): windows
// that show pages lay them out again.
class PrinterNotices : public QObject {
    Q_OBJECT
signals:
    void pageChanged();
};
PrinterNotices& printerNotices();

// "Printer error", raised by every printer failure the user is told of.
[[noreturn]] void printerError();

// One document on a printer: begun when made, aborted when it goes without
// having been sent, so that no painter outlives its job and no document
// that failed is sent later by another.
class PrintJob {
public:
    explicit PrintJob(Printer& p, const DocSettings& settings = {});
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    bool ok() const { return open_; }
    QPainter& painter()
    {
        busy_.progress();
        return printer_.painter();
    }
    bool newPage()
    {
        busy_.progress();
        return open_ && printer_.newPage();
    }
    // Sends the document; after a failure, sends it again.
    bool end();

private:
    Printer& printer_;
    bool open_ = false;
    bool ended_ = false;
    BusyCursor busy_; // declared last: restored after the document is dropped
};

// The system's printer: the current print queue with what the service
// last said of it (A4 with a default border before any answer), or a PDF
// file when a test sets one. Every document is drawn as a PDF in memory. A
// PDF file goes to its file through the program's file writer when the
// document ends well: a target that may not be written raises "Path/File
// access error" before anything is drawn, a failed write raises it at the
// end, and in either case the old file stays whole. A printer's document
// goes to the print service as one job, whose answer is checked: a printer
// that is gone, a queue that refuses jobs or a service that is down or does
// not answer in time raise "Printer error", and no part of the job is
// printed. Every call to the service has a bounded wait, while the windows
// repaint; a print whose window closes meanwhile ends silently.
//
// What a print dialog chooses (a file, a page range, copies, another
// paper or orientation) is that print's own and travels in its
// DocSettings; only the printer chosen stays, as the current printer.
class SystemPrinter : public Printer {
public:
    SystemPrinter();
    ~SystemPrinter() override;
    PageArea page(const DocSettings& settings = {}) const override;
    void refresh() override;
    QString current() const override { return queue_; }
    void choose(const QString& queue) override;
    bool beginDoc(const DocSettings& settings = {}) override;
    bool active() const override;
    QPainter& painter() override;
    double dpi() const override;
    bool newPage() override;
    bool endDoc() override;
    bool pending() const override { return !unsent_.isEmpty(); }
    void abortDoc() override;

private:
    // The tests' own access (tests/support/systemprintertesting.h).
    friend struct SystemPrinterTesting;
    // What the service last said of the printer a document goes to: its
    // dialog's choice, else the current printer.
    const printservice::Description& describedFor(const DocSettings& settings) const;
    // The paper and border a document is laid out on.
    printservice::Media mediaFor(const DocSettings& settings, bool toFile) const;
    bool landscapeFor(const DocSettings& settings, bool toFile) const;
    QString fileOf(const DocSettings& settings) const;
    bool toFile(const DocSettings& settings) const;
    void learned(const printservice::Description& d);
    void dropFile();
    void send();
    QString queue_;
    printservice::Description known_;
    // Of a printer a dialog chose for one print, other than the current one.
    printservice::Description chosen_;
    // Tests: every document goes to this PDF file.
    QString testFile_;
    bool fileOnly_ = false;
    // A request in the background, dropped with the printer.
    std::unique_ptr<QObject> asking_;
    // The document being drawn, and where it goes.
    std::unique_ptr<QBuffer> pdfBytes_;
    std::unique_ptr<QPdfWriter> pdf_;
    QString pdfFile_;
    QString docQueue_;
    QString title_;
    QPointer<QObject> owner_;
    bool hadOwner_ = false;
    int pages_ = 0;
    printservice::JobOptions options_;
    std::unique_ptr<QPainter> painter_;
    // A printer's document that the service did not take.
    QByteArray unsent_;
};

} // namespace tav
