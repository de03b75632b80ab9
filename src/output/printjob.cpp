#include "output/printjob.h"

#include "common/messages.h"
#include "common/runtime.h"
#include "common/safefile.h"
#include "output/services.h"
#include "printing/printipp.h"
#include "printing/printworker.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <cups/cups.h>
#include <cmath>

namespace tav {

QSizeF twipsOf(const QPageSize& size, bool landscape)
{
    const QSizeF twips = size.size(QPageSize::Millimeter) * (1440 / 25.4);
    return landscape ? twips.transposed() : twips;
}

PrinterNotices& printerNotices()
{
    static PrinterNotices n;
    return n;
}

void printerError() { throw RuntimeError(482, QStringLiteral("Printer error")); }

namespace {

// The service was not reached, or the call was given up: it cannot be
// asked why.
bool unreached(const QString& why)
{
    using printservice::Outcome;
    for (Outcome o : {Outcome::NotRunning, Outcome::Refused, Outcome::NoAnswer, Outcome::Password, Outcome::Busy,
                      Outcome::Abandoned})
        if (why == printservice::outcomeText(o))
            return true;
    return false;
}

// The service's failure, named in the box for that the user can act on: a
// service not reached (not running, refusing the connection, asking for a
// password, not answering in time), a printer that has gone or refuses jobs
// (asked of the service once it has answered so); anything else is the
// printer's error.
[[noreturn]] void serviceFailed(const QString& why, const QString& queue = QString(), const QObject* owner = nullptr)
{
    if (unreached(why))
        throw RuntimeError(482, why);
    if (!queue.isEmpty()) {
        if (const QString refused = printservice::survey(owner).refusal(queue); !refused.isEmpty())
            throw RuntimeError(482, refused);
    }
    printerError();
}

// A job taken by a paused printer waits there: the user is told once, as it
// would otherwise seem lost.
void tellIfPaused(const QString& queue, const QObject* owner)
{
    const printservice::Survey s = printservice::survey(owner);
    const printservice::Queue* q = s.find(queue);
    if (!q || q->state != printservice::Queue::State::Paused)
        return;
    msgbox(QStringLiteral("The printer %1 is paused: the job waits there and prints once the printer is resumed.")
               .arg(q->name),
           MbOkOnly | MbInformation, QStringLiteral("Print"));
}

} // namespace

// One print job ----------------------------------------------------------------

PrintJob::PrintJob(Printer& p, const DocSettings& settings) : printer_(p)
{
    // A document left open or waiting by anyone is not this job's to send.
    if (printer_.active() || printer_.pending())
        printer_.abortDoc();
    open_ = printer_.beginDoc(settings);
}

PrintJob::~PrintJob()
{
    if (open_ || (ended_ && printer_.pending()))
        printer_.abortDoc();
}

bool PrintJob::end()
{
    bool sent = false;
    busy_.progress();
    if (open_) {
        open_ = false;
        ended_ = true;
        sent = printer_.endDoc();
    } else if (ended_ && printer_.pending()) {
        // Again, after the printer did not take it.
        sent = printer_.endDoc();
    } else {
        return false;
    }
    busy_.release();
    return sent;
}

// The system printer --------------------------------------------------------

namespace {

// The dots of the documents drawn for the service: fine enough for any
// office printer, as a printer's own high resolution.
constexpr int kDocDpi = 1200;

// The print's window went, or the program ended, while it waited.
[[noreturn]] void abandoned() { throw RuntimeError(ErrPrintAbandoned); }

double pointsOf(double twips) { return twips / 20.0; }

// The PWG name of a paper of this size, where it has one.
QByteArray pwgNameOf(const QSizeF& points)
{
    const int w = int(std::lround(points.width() * 2540 / 72));
    const int l = int(std::lround(points.height() * 2540 / 72));
    pwg_media_t* m = pwgMediaForSize(std::min(w, l), std::max(w, l));
    // A size of no standard paper is sent as the pages are, unnamed.
    return m && m->pwg && qstrncmp(m->pwg, "custom_", 7) != 0 ? QByteArray(m->pwg) : QByteArray();
}

} // namespace

QByteArray pwgMediaName(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const int w = int(std::lround(mm.width() * 100)), l = int(std::lround(mm.height() * 100));
    pwg_media_t* m = pwgMediaForSize(std::min(w, l), std::max(w, l));
    return m && m->pwg && qstrncmp(m->pwg, "custom_", 7) != 0 ? QByteArray(m->pwg) : QByteArray();
}

SystemPrinter::SystemPrinter() = default;

SystemPrinter::~SystemPrinter() { abortDoc(); }

void SystemPrinter::learned(const printservice::Description& d)
{
    const PageArea before = page();
    known_ = d;
    if (page() != before)
        emit printerNotices().pageChanged();
}

void SystemPrinter::refresh()
{
    if (active() || fileOnly_)
        return;
    // A newer question takes the place of one not answered yet.
    asking_ = std::make_unique<QObject>();
    QObject* context = asking_.get();
    auto describe = [this, context](const QString& queue) {
        printservice::askDescription(context, queue, [this, queue](const printservice::Description& d) {
            if (d.answered && queue == queue_)
                learned(d);
        });
    };
    if (!queue_.isEmpty()) {
        describe(queue_);
        return;
    }
    printservice::askSurvey(context, [this, describe](const printservice::Survey& s) {
        // A printer chosen meanwhile stays; none yet takes the service's default.
        if (!s.answered || !queue_.isEmpty() || s.defaultQueue.isEmpty())
            return;
        queue_ = s.defaultQueue;
        describe(queue_);
    });
}

void SystemPrinter::choose(const QString& queue)
{
    if (queue.isEmpty() || queue == queue_)
        return;
    queue_ = queue;
    // Nothing is known of the new printer until it answers.
    learned({});
    refresh();
}

QString SystemPrinter::fileOf(const DocSettings& s) const
{
    if (s.choice && !s.choice->file.isEmpty())
        return s.choice->file;
    if (s.choice && !s.choice->queue.isEmpty())
        return {};
    return testFile_;
}

bool SystemPrinter::toFile(const DocSettings& s) const
{
    return !fileOf(s).isEmpty() || (fileOnly_ && !(s.choice && !s.choice->queue.isEmpty()));
}

const printservice::Description& SystemPrinter::describedFor(const DocSettings& s) const
{
    if (s.choice && !s.choice->queue.isEmpty() && s.choice->queue != queue_) {
        static const printservice::Description none;
        return chosen_.queue == s.choice->queue ? chosen_ : none;
    }
    return known_;
}

printservice::Media SystemPrinter::mediaFor(const DocSettings& s, bool toFile) const
{
    const printservice::Description& known = describedFor(s);
    const printservice::Media byDefault = known.answered ? known.defaultPaper() : printservice::fallbackPaper();
    printservice::Media m = byDefault;
    auto sized = [&](const QSizeF& points) {
        // The queue's own paper of that size, with its border; else the
        // border of its default paper.
        for (const printservice::Media& k : known.media)
            if (printservice::ipp::sameSize(k.size, points))
                return k;
        printservice::Media own = byDefault;
        own.name = pwgNameOf(points);
        own.size = points;
        return own;
    };
    // The paper chosen in the dialog is the paper printed on; else the
    // window's own; else the printer's.
    if (s.choice && !s.choice->media.isEmpty()) {
        if (const printservice::Media* k
            = known.mediaNamed(s.choice->media, printservice::optionValue(s.choice->options, "PageSize"))) {
            m = *k;
        } else if (pwg_media_t* p = pwgMediaForPWG(s.choice->media.constData())) {
            m = sized(QSizeF(p->width * 72.0 / 2540, p->length * 72.0 / 2540));
            m.name = s.choice->media;
        }
    } else if (s.paper) {
        // Unrounded: the page size's own points are whole.
        m = sized(twipsOf(s.paper->size, false) / 20);
    }
    if (toFile)
        m.border = {};
    // Whole points, as the document's pages have them: the driver's paper
    // as it gives it, never a standard size near it, which would lie past
    // the paper's edge or short of it.
    m.size = QSizeF(std::round(m.size.width()), std::round(m.size.height()));
    return m;
}

bool SystemPrinter::landscapeFor(const DocSettings& s, bool toFile) const
{
    // The orientation chosen in the dialog; else the window's own; else the
    // printer's (what the user saved for it, else its default).
    if (s.choice && s.choice->orientation != PrintChoice::Orientation::Printer)
        return s.choice->orientation == PrintChoice::Orientation::Landscape;
    if (s.paper)
        return s.paper->landscape;
    return !toFile && describedFor(s).landscape;
}

PageArea SystemPrinter::page(const DocSettings& settings) const
{
    const bool file = toFile(settings);
    const printservice::Media m = mediaFor(settings, file);
    QSizeF paper = m.size;
    QMarginsF border = m.border;
    if (landscapeFor(settings, file)) {
        paper.transpose();
        // Turned a quarter, the page's sides lie on the paper's other sides;
        // which way it turns is the driver's, so each side keeps the wider of
        // the two borders it may meet. The driver gives its borders for the
        // paper upright.
        const double across = std::max(border.top(), border.bottom());
        const double along = std::max(border.left(), border.right());
        border = QMarginsF(across, along, across, along);
    }
    const QSizeF inside(std::max(0.0, paper.width() - border.left() - border.right()),
                        std::max(0.0, paper.height() - border.top() - border.bottom()));
    return {paper * 20, QRectF(QPointF(border.left(), border.top()) * 20, inside * 20)};
}

bool SystemPrinter::beginDoc(const DocSettings& settings)
{
    abortDoc();
    const QString file = fileOf(settings);
    const PrintChoice* choice = settings.choice ? &*settings.choice : nullptr;
    printservice::Description d;
    const bool toFile = this->toFile(settings);
    if (toFile) {
        // A file printer without a file cannot begin.
        if (file.isEmpty())
            return false;
        // Before a page is drawn; and the printer never opens the file
        // itself, which for a FIFO would wait for a reader for ever.
        checkWritableTarget(file);
        pdfFile_ = file;
    } else {
        docQueue_ = choice && !choice->queue.isEmpty() ? choice->queue : queue_;
        if (docQueue_.isEmpty()) {
            // Never answered yet: the service's default, asked now.
            const printservice::Survey s = printservice::survey(settings.owner);
            if (s.abandoned)
                abandoned();
            if (!s.answered)
                serviceFailed(s.error);
            if (s.defaultQueue.isEmpty())
                return false;
            queue_ = s.defaultQueue;
            docQueue_ = queue_;
        }
        // What the printer prints with now; a printer removed, or a service
        // stopped, since it was chosen says so here.
        d = printservice::describe(docQueue_, settings.owner);
        if (d.abandoned)
            abandoned();
        if (!d.answered)
            serviceFailed(d.error, docQueue_, settings.owner);
        if (docQueue_ == queue_) {
            learned(d);
        } else {
            // A page that was shown for that printer before it answered is
            // laid out again.
            const PageArea before = page(settings);
            chosen_ = d;
            if (page(settings) != before)
                emit printerNotices().pageChanged();
        }
    }
    const printservice::Media media = mediaFor(settings, toFile);
    const bool landscape = landscapeFor(settings, toFile);
    const PageArea area = page(settings);
    // What this print chose; the user's saved options for the printer are
    // read as the job is made, and this goes over them (jobOptions()).
    options_ = {};
    options_.paperSet = settings.paper || (choice && !choice->media.isEmpty());
    if (options_.paperSet)
        options_.media = media.name;
    options_.landscape = landscape;
    if (choice) {
        options_.options = choice->options;
        options_.copies = std::max(0, choice->copies);
        options_.collate = choice->collate;
        options_.sides = choice->sides;
        // Colour where the printer has it; a field left alone asks for none.
        if (choice->colour == PrintChoice::Colour::Grey)
            options_.colour = printservice::ColourMode::Grey;
        else if (choice->colour == PrintChoice::Colour::Colour && d.colourCapable)
            options_.colour = printservice::ColourMode::Colour;
        options_.fromPage = choice->fromPage;
        options_.toPage = choice->toPage;
    }
    // The driver's own choice for the colour the print goes out in, as the
    // dialog showed it: the service maps a colour mode to few drivers'.
    const printservice::ColourMode goesOut
        = options_.colour != printservice::ColourMode::Queue ? options_.colour : d.colourAsIs();
    // Left alone, the driver's own choice in force stays where it prints so
    // (an automatic one among them).
    const bool asItStands = options_.colour == printservice::ColourMode::Queue && d.driverAsIs == goesOut;
    options_.colourOption = d.colourOption;
    if (!asItStands)
        options_.colourModel = goesOut == printservice::ColourMode::Grey ? d.driverGrey : d.driverColour;
    title_ = settings.title.isEmpty() ? printJobName() : settings.title;
    owner_ = const_cast<QObject*>(settings.owner);
    hadOwner_ = settings.owner != nullptr;
    pages_ = 1;
    pdfBytes_ = std::make_unique<QBuffer>();
    pdfBytes_->open(QIODevice::WriteOnly);
    pdf_ = std::make_unique<QPdfWriter>(pdfBytes_.get());
    pdf_->setResolution(kDocDpi);
    const QSizeF paper(pointsOf(area.paper.width()), pointsOf(area.paper.height()));
    const QRectF inside(pointsOf(area.printable.x()), pointsOf(area.printable.y()), pointsOf(area.printable.width()),
                        pointsOf(area.printable.height()));
    const QMarginsF border(inside.left(), inside.top(), paper.width() - inside.right(), paper.height() - inside.bottom());
    // The page is given upright in its drawn orientation: the PDF's pages
    // are as wide as they are drawn.
    QPageLayout layout(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       border, QPageLayout::Point);
    layout.setMode(QPageLayout::StandardMode);
    pdf_->setPageLayout(layout);
    pdf_->setTitle(title_);
    pdf_->setCreator(QStringLiteral("Tavrelo"));
    auto p = std::make_unique<QPainter>();
    if (!p->begin(pdf_.get())) {
        dropFile();
        return false;
    }
    painter_ = std::move(p);
    return true;
}

void SystemPrinter::dropFile()
{
    pdf_.reset();
    pdfBytes_.reset();
    pdfFile_.clear();
}

bool SystemPrinter::active() const { return painter_ != nullptr; }

QPainter& SystemPrinter::painter()
{
    if (!painter_)
        printerError();
    return *painter_;
}

double SystemPrinter::dpi() const { return kDocDpi; }

bool SystemPrinter::newPage()
{
    if (!painter_ || !pdf_->newPage())
        return false;
    ++pages_;
    return true;
}

bool SystemPrinter::endDoc()
{
    if (!painter_) {
        if (unsent_.isEmpty())
            return false;
        send();
        return true;
    }
    const bool ok = painter_->end();
    painter_.reset();
    pdf_.reset();
    const QByteArray bytes = pdfBytes_->data();
    const QString file = pdfFile_;
    dropFile();
    if (file.isEmpty()) {
        if (!ok || bytes.isEmpty())
            printerError();
        unsent_ = bytes;
        send();
        return true;
    }
    // A print to a file that did not end well says so, and the old file
    // stays as it was.
    if (!ok || bytes.isEmpty())
        throw RuntimeError(ErrPathFileAccess, QStringLiteral("Path/File access error"));
    writeFileWhole(file, bytes);
    return true;
}

// The waiting document to the service as one job, with what was chosen
// for it.
void SystemPrinter::send()
{
    printservice::JobOptions o = options_;
    // Pages asked for that the document does not have: nothing to print is
    // no print.
    if (o.fromPage > pages_)
        printerError();
    if (o.toPage > pages_)
        o.toPage = pages_;
    if (hadOwner_ && !owner_)
        abandoned();
    const printservice::JobAnswer answer = printservice::submitPdf(docQueue_, title_, unsent_, o, owner_.data());
    if (answer.abandoned) {
        unsent_.clear();
        abandoned();
    }
    // Not printed, for a reason of the service's own: said once, as it is.
    if (answer.held) {
        unsent_.clear();
        msgbox(answer.error, MbExclamation, QStringLiteral("Warning"));
        return;
    }
    if (!answer.ok())
        serviceFailed(answer.error, docQueue_, owner_.data());
    unsent_.clear();
    // It may have printed: said once, and never sent again by a retry.
    if (answer.uncertain)
        msgbox(QStringLiteral("The print service did not confirm this print, and it may have been printed. "
                              "Look in the desktop's print queue before printing it again."),
               MbExclamation, QStringLiteral("Warning"));
    else
        tellIfPaused(docQueue_, owner_.data());
}

void SystemPrinter::abortDoc()
{
    unsent_.clear();
    if (!painter_)
        return;
    painter_->end();
    painter_.reset();
    dropFile();
}

} // namespace tav
