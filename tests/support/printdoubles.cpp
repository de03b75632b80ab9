/*
 * Implements the scripted dialogs and the image printer. The dialogs log each request and take the
 * next queued answer. The printer draws each page into a white QImage sized from the paper's twips
 * at its dpi, and a document runs beginDoc, then painter() and newPage() as often as needed, then
 * endDoc or abortDoc; only endDoc keeps the pages, adding them and the settings to documents and
 * sentSettings.
 */
#include "printdoubles.h"

#include <QPainter>
#include <cmath>

namespace tav {

std::optional<QString> ScriptedDialogs::showSave(QWidget*, const SaveRequest& request)
{
    saveRequests.append(request);
    return saves_.isEmpty() ? std::nullopt : saves_.takeFirst();
}

bool ScriptedDialogs::showPrinter(QWidget*, int flags, const QString& title, PrintChoice& choice)
{
    printerRequests.append({flags, title});
    // Both queues are popped on each call so they stay aligned. A queued PrintChoice wins;
    // otherwise a count of zero or less cancels, and empty queues accept with one copy.
    const int answer = printers_.isEmpty() ? 1 : printers_.takeFirst();
    const std::optional<PrintChoice> given = choices_.isEmpty() ? std::nullopt : choices_.takeFirst();
    if (given) {
        choice = *given;
        return true;
    }
    if (answer <= 0)
        return false;
    choice.copies = answer;
    return true;
}

// Pictures as pages -----------------------------------------------------------

ImagePrinter::ImagePrinter(int widthTwips, int heightTwips, double dpi, const QMarginsF& margins)
    : width_(widthTwips), height_(heightTwips), dpi_(dpi), margins_(margins)
{
}

ImagePrinter::~ImagePrinter() { delete painter_; }

PageArea ImagePrinter::page(const DocSettings& settings) const
{
    // The window's paper, else the printer's own; turned as the dialog
    // chose, else as the window's.
    const std::optional<Paper>& paper = settings.paper;
    const PrintChoice::Orientation chosen =
        settings.choice ? settings.choice->orientation : PrintChoice::Orientation::Printer;
    const bool landscape = chosen == PrintChoice::Orientation::Printer ? paper && paper->landscape
                                                                        : chosen == PrintChoice::Orientation::Landscape;
    // With no paper set and landscape chosen, the default 11906x16838 twips become 16838x11906.
    // The printable area is the paper less the margins.
    const QSizeF size = paper ? twipsOf(paper->size, landscape)
                              : (landscape ? QSizeF(height_, width_) : QSizeF(width_, height_));
    return {size, QRectF(QPointF(margins_.left(), margins_.top()),
                         QSizeF(size.width() - margins_.left() - margins_.right(),
                                size.height() - margins_.top() - margins_.bottom()))};
}

void ImagePrinter::startPage()
{
    // Twips to pixels: at 96 dpi k is 1/15, so 11906x16838 twips give a 794x1123 image.
    const double k = dpi_ / 1440;
    QImage page(int(std::lround(page_.paper.width() * k)), int(std::lround(page_.paper.height() * k)),
                QImage::Format_RGB32);
    // At 96 dpi, 96 / 0.0254 rounds to 3780 dots per metre.
    page.setDotsPerMeterX(int(std::lround(dpi_ / 0.0254)));
    page.setDotsPerMeterY(int(std::lround(dpi_ / 0.0254)));
    page.fill(Qt::white);
    pages_.append(page);
    // The painter draws on the image held in pages_; newPage ends it before another page is
    // appended.
    painter_ = new QPainter(&pages_.last());
    // Painting starts at the printable area's corner, converted to pixels.
    painter_->translate(page_.printable.topLeft() * k);
}

bool ImagePrinter::beginDoc(const DocSettings& settings)
{
    // An unfinished document is dropped first, so begun counts it but documents does not.
    abortDoc();
    ++begun;
    settings_ = settings;
    page_ = page(settings);
    startPage();
    return true;
}

QPainter& ImagePrinter::painter()
{
    // With no document open, printerError() is called before the dereference.
    if (!painter_)
        printerError();
    return *painter_;
}

bool ImagePrinter::newPage()
{
    if (!painter_)
        return false;
    painter_->end();
    delete painter_;
    startPage();
    return true;
}

bool ImagePrinter::endDoc()
{
    if (!painter_)
        return false;
    painter_->end();
    delete painter_;
    painter_ = nullptr;
    documents.append(pages_);
    sentSettings.append(settings_);
    pages_.clear();
    return true;
}

void ImagePrinter::abortDoc()
{
    if (!painter_)
        return;
    painter_->end();
    delete painter_;
    painter_ = nullptr;
    pages_.clear();
}

} // namespace tav
