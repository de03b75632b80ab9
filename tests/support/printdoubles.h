#pragma once
// The test doubles of the desktop's services: scripted dialogs, a printer
// whose pages are images, and a clipboard in memory. Tests install them so
// that no real dialog opens and nothing reaches a real printer.

#include "output/printjob.h"
#include "output/services.h"

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <optional>

class QPainter;

namespace tav {

// Scripted dialogs: records every request and answers from queues. An
// empty save queue cancels; an empty printer queue accepts with one copy.
class ScriptedDialogs : public Dialogs {
public:
    std::optional<QString> showSave(QWidget* parent, const SaveRequest& request) override;
    bool showPrinter(QWidget* parent, int flags, const QString& title, PrintChoice& choice) override;

    void answerSave(const std::optional<QString>& name) { saves_.append(name); }
    // copies 0 cancels the printer dialog.
    void answerPrinter(int copies)
    {
        printers_.append(copies);
        choices_.append(std::nullopt);
    }
    // The dialog accepts with this choice, as a user set it.
    void answerPrinter(const PrintChoice& choice)
    {
        printers_.append(1);
        choices_.append(choice);
    }

    QList<SaveRequest> saveRequests;
    struct PrinterRequest {
        int flags;
        QString title;
    };
    QList<PrinterRequest> printerRequests;

private:
    QList<std::optional<QString>> saves_;
    QList<int> printers_;
    QList<std::optional<PrintChoice>> choices_; // alongside printers_
};

// A printer whose pages are images of the whole paper, 96 dots per inch
// unless told; `margins` (twips) leave a border that it does not print, and
// the painter starts at the printable area's corner, as a real printer's.
class ImagePrinter : public Printer {
public:
    explicit ImagePrinter(int widthTwips = 11906, int heightTwips = 16838, double dpi = 96,
                          const QMarginsF& margins = {});
    ~ImagePrinter() override;
    PageArea page(const DocSettings& settings = {}) const override;
    bool beginDoc(const DocSettings& settings = {}) override;
    bool active() const override { return painter_ != nullptr; }
    QPainter& painter() override;
    double dpi() const override { return dpi_; }
    bool newPage() override;
    bool endDoc() override;
    void abortDoc() override;

    // The copies of the document begun last.
    int copies() const { return settings_.choice ? settings_.choice->copies : 1; }
    bool open() const { return painter_ != nullptr; }
    // Every document sent, each its pages' images, and its settings.
    QList<QList<QImage>> documents;
    QList<DocSettings> sentSettings;
    // Documents begun, whether sent or dropped.
    int begun = 0;

private:
    void startPage();
    int width_, height_;
    double dpi_;
    QMarginsF margins_;
    PageArea page_;
    DocSettings settings_;
    QList<QImage> pages_;
    QPainter* painter_ = nullptr;
};

class MemoryClipboard : public Clipboard {
public:
    void clear() override { image_ = QImage(); ++clears; }
    void setImage(const QImage& image) override { image_ = image; }
    QImage image() const override { return image_; }
    int clears = 0;

private:
    QImage image_;
};

} // namespace tav
