#include "output/printdialog.h"
#include "output/printproperties.h"

#include "common/messages.h"
#include "common/runtime.h"
#include "common/safefile.h"
#include "common/window.h"
#include "platform/actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "output/services.h"

namespace tav {

using printservice::Description;
using printservice::Queue;
using printservice::Survey;

namespace {

using printservice::optionValue;

// "name/instance" or "name": the queue's name.
QString nameOf(const QString& queue) { return printservice::Destination::parse(queue).name; }

// While the service has not answered, it is asked again this often.
constexpr int kRelistenMs = 2000;
// Once it has, its printers' states are read again this often.
constexpr int kResurveyMs = 3000;
// An entry's role: false once its printer did not answer its description.
constexpr int kAnsweringRole = Qt::UserRole + 1;

// The text of a queue listed before and gone since.
QString goneEntryText(const QString& queue) { return QStringLiteral("%1 (no longer there)").arg(queue); }

// A paper's driver keyword, in the paper field beside its PWG name: two of
// the driver's papers may share a name.
constexpr int kPaperKeywordRole = Qt::UserRole + 1;

// A file name as the user typed it, `~` at its start being the home folder.
QString expandedName(const QString& typed)
{
    if (typed == QLatin1String("~"))
        return QDir::homePath();
    if (typed.startsWith(QLatin1String("~/")))
        return QDir::homePath() + typed.mid(1);
    return typed;
}

// Why the file writer would refuse `file`, in words for the status; empty
// when it may be written. The writer's own check decides; this only says
// which of its reasons a user can mend.
QString refusedFile(const QString& file)
{
    try {
        checkWritableTarget(file);
        return QString();
    } catch (const RuntimeError&) {
    }
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    if (info.isDir())
        return QStringLiteral("%1 is a folder: name a file to print to.").arg(shown);
    const QString folder = info.absolutePath();
    const QString shownFolder = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder %1 does not exist.").arg(shownFolder);
    // What this user may do there, not what the folder's bits say.
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    if (::statvfs(native.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return QStringLiteral("The folder %1 is on a read-only disk: choose another folder.").arg(shownFolder);
    if (::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("You may not write in the folder %1: choose another folder.").arg(shownFolder);
    return QStringLiteral("%1 cannot be written: name another file.").arg(shown);
}

// Papers offered for a PDF file, the most common first.
struct FilePaper {
    const char* label;
    const char* name;
};
constexpr FilePaper kFilePapers[] = {
    {"A4", "iso_a4_210x297mm"},     {"Letter", "na_letter_8.5x11in"}, {"A3", "iso_a3_297x420mm"},
    {"A5", "iso_a5_148x210mm"},     {"Legal", "na_legal_8.5x14in"},
};

constexpr int kPdfSaveFlags = 0x802; // overwrite prompt, path must exist
const char* const kPdfFilter = "PDF files (*.pdf)|*.pdf|All files(*.*)|*.*";

// Resizes a window to `size`, and to that size exactly. A window manager
// sizes a window in whole steps from its base size, and Qt makes the step a
// logical pixel in device pixels, rounded: two at a ratio of 1.5 or 1.75, so
// that an odd number of device pixels came out one short, a logical pixel
// under the size asked. With the base at the size asked, that size is a
// whole number of steps.
//
// A resize tells the window system the place too, the one the native window
// last heard of; while the window manager reframes the window, that may be
// the corner of the screen it reported meanwhile, and the window would go
// there. Resized where the dialog was put instead.
void resizeExactly(QWidget* w, const QSize& size)
{
    w->setBaseSize(size);
    QWindow* h = w->windowHandle();
    if (h && w->isVisible() && h->position() != w->geometry().topLeft())
        h->setPosition(w->geometry().topLeft());
    w->resize(size);
}

// A window that, however small the screen, lies within its available area:
// never larger than what is left there by the frame, and moved inside it.
// The frame it goes by (none before the window system has framed it, and
// none while it frames it: then it is not moved, and is fitted again once
// exposed).
QMargins fitWithinScreen(QWidget* w)
{
    QScreen* screen = w->screen();
    if (!screen)
        return {};
    const QRect available = areaWithin(screen);
    const QMargins frame = frameOf(w);
    const QSize room = roomWithin(screen, frame);
    w->setMaximumSize(room);
    if (w->width() > room.width() || w->height() > room.height())
        resizeExactly(w, w->size().boundedTo(room));
    const std::optional<QRect> settled = settledFrameGeometry(w);
    if (!settled)
        return {};
    const QRect outer = *settled;
    const int x = qMax(available.left(), qMin(outer.left(), available.right() + 1 - outer.width()));
    const int y = qMax(available.top(), qMin(outer.top(), available.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top()) {
        // The frame's corner, told as such: QWidget::move would place the
        // window inside the frame Qt knows of, none while the window system
        // has not said yet.
        if (QWindow* h = w->windowHandle())
            h->setFramePosition(QPoint(x, y));
        else
            w->move(x, y);
    }
    return frame;
}

// A window's first size: what its contents ask for, as far as its screen
// allows (Qt would stop at two thirds of the screen).
void sizeForScreen(QWidget* w)
{
    if (QScreen* screen = w->screen())
        resizeExactly(w, w->sizeHint().boundedTo(screen->availableGeometry().size()));
}

// The printer field: as wide as its longest entry, so that names that
// differ only at their ends read whole with their states, as far as the
// dialog's room allows; where the screen is narrower, it gives way down to
// a short name's width rather than widen the dialog past the screen.
class PrinterField : public QComboBox {
public:
    static constexpr int kLeastLetters = 24;
    PrinterField()
    {
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
        setMinimumContentsLength(kLeastLetters);
    }
    QSize minimumSizeHint() const override
    {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QSize text(kLeastLetters * fontMetrics().horizontalAdvance(QLatin1Char('X')), 0);
        return QSize(style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, this).width(),
                     QComboBox::minimumSizeHint().height());
    }
};

} // namespace

QString queueEntryText(const QString& queue, const Queue& q, bool answering)
{
    QString state;
    if (!answering) {
        state = QStringLiteral("not answering");
    } else {
        switch (q.state) {
        case Queue::State::Idle: state = QStringLiteral("idle"); break;
        case Queue::State::Printing: state = QStringLiteral("printing"); break;
        case Queue::State::Paused: state = QStringLiteral("paused"); break;
        }
        if (!q.accepting)
            state += QStringLiteral(", not accepting jobs");
    }
    QStringList about;
    if (!q.info.trimmed().isEmpty())
        about << q.info.trimmed();
    if (!q.location.trimmed().isEmpty())
        about << q.location.trimmed();
    QString text = QStringLiteral("%1 (%2)").arg(queue, state);
    if (!about.isEmpty())
        text += QStringLiteral(" \u2014 ") + about.join(QStringLiteral(", "));
    return text;
}

QString preselectedQueue(const Survey& survey, const QString& requested)
{
    if (survey.has(requested))
        return requested;
    if (survey.has(survey.defaultQueue))
        return survey.defaultQueue;
    return survey.queues.isEmpty() ? QString() : survey.queues.constFirst().name;
}

QString PrintDialog::fileEntryText() { return QStringLiteral("Print to file (PDF)"); }

PrintDialog::PrintDialog(QWidget* parent, const PrintDialogRequest& request, PrintDialogSource& source)
    : QDialog(parent), request_(request), source_(source)
{
    setObjectName(QStringLiteral("PrintDialog"));
    const bool setUp = request.flags & 64;
    setWindowTitle(!request.title.isEmpty() ? request.title
                   : setUp                 ? QStringLiteral("Print Setup")
                                           : QStringLiteral("Print"));
    setModal(true);
    build();
    sizeForScreen(this);
    // May answer at once, from inside this call.
    source_.survey(this, [this](const Survey& s) { surveyed(s); });
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::build()
{
    auto* fields = new QWidget;
    auto* form = new QFormLayout(fields);
    addPrinterRows(form);
    addPaperRows(form);
    addCopiesRow(form);
    addPagesRow(form);
    addDriverRows(form);
    layOut(fields);
    orderTabs();
    connectFields();
    startFromRequest();
    printerChanged(); // the file entry, until the printers are known
}

// The printer, and the file printed to on the file entry.
void PrintDialog::addPrinterRows(QFormLayout* form)
{
    printer_ = new PrinterField;
    printer_->setObjectName(QStringLiteral("printer"));
    printer_->addItem(fileEntryText(), QString());
    form->addRow(QStringLiteral("&Printer:"), printer_);

    fileName_ = new QLineEdit(request_.proposedFile);
    fileName_->setObjectName(QStringLiteral("fileName"));
    browse_ = new QPushButton(QStringLiteral("Browse\u2026"));
    browse_->setObjectName(QStringLiteral("browse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(browse_);
    auto* fileLabel = new QLabel(QStringLiteral("&File:"));
    fileLabel->setBuddy(fileName_);
    form->addRow(fileLabel, fileRow);
}

// The paper and its orientation.
void PrintDialog::addPaperRows(QFormLayout* form)
{
    paper_ = new QComboBox;
    paper_->setObjectName(QStringLiteral("paper"));
    paper_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    paper_->setMinimumContentsLength(16);
    form->addRow(QStringLiteral("P&aper:"), paper_);

    orientation_ = new QComboBox;
    orientation_->setObjectName(QStringLiteral("orientation"));
    orientation_->addItem(QStringLiteral("Portrait"), int(PrintChoice::Orientation::Portrait));
    orientation_->addItem(QStringLiteral("Landscape"), int(PrintChoice::Orientation::Landscape));
    form->addRow(QStringLiteral("Orie&ntation:"), orientation_);
}

void PrintDialog::addCopiesRow(QFormLayout* form)
{
    copies_ = new QSpinBox;
    copies_->setObjectName(QStringLiteral("copies"));
    copies_->setRange(1, 999);
    collate_ = new QCheckBox(QStringLiteral("C&ollate"));
    collate_->setObjectName(QStringLiteral("collate"));
    collate_->setChecked(true);
    collate_->setEnabled(false);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copies_);
    copiesRow->addWidget(collate_);
    copiesRow->addStretch(1);
    auto* copiesLabel = new QLabel(QStringLiteral("&Copies:"));
    copiesLabel->setBuddy(copies_);
    form->addRow(copiesLabel, copiesRow);
}

// All pages, or a range of them.
void PrintDialog::addPagesRow(QFormLayout* form)
{
    pagesAll_ = new QRadioButton(QStringLiteral("A&ll"));
    pagesAll_->setObjectName(QStringLiteral("pagesAll"));
    pagesAll_->setChecked(true);
    pagesRange_ = new QRadioButton(QStringLiteral("Fro&m"));
    pagesRange_->setObjectName(QStringLiteral("pagesRange"));
    const int last = request_.lastPage > 0 ? request_.lastPage : 9999;
    fromPage_ = new QSpinBox;
    fromPage_->setObjectName(QStringLiteral("fromPage"));
    toPage_ = new QSpinBox;
    toPage_->setObjectName(QStringLiteral("toPage"));
    for (QSpinBox* box : {fromPage_, toPage_}) {
        box->setRange(1, last);
        // A number being typed is not taken digit by digit: "12" would
        // otherwise pass through 1 and move the other end.
        box->setKeyboardTracking(false);
        box->setEnabled(false);
    }
    fromPage_->setValue(1);
    toPage_->setValue(request_.lastPage > 0 ? request_.lastPage : 1);
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(pagesAll_);
    pagesRow->addWidget(pagesRange_);
    pagesRow->addWidget(fromPage_);
    auto* toLabel = new QLabel(QStringLiteral("to"));
    pagesRow->addWidget(toLabel);
    pagesRow->addWidget(toPage_);
    pagesRow->addStretch(1);
    auto* pagesLabel = new QLabel(QStringLiteral("Pages:"));
    form->addRow(pagesLabel, pagesRow);
}

// What the printer's driver offers: the sides, the colour and its own
// options.
void PrintDialog::addDriverRows(QFormLayout* form)
{
    sides_ = new QComboBox;
    sides_->setObjectName(QStringLiteral("sides"));
    sides_->addItem(QStringLiteral("One-sided"), QStringLiteral("one-sided"));
    sides_->addItem(QStringLiteral("Two-sided, long edge"), QStringLiteral("two-sided-long-edge"));
    sides_->addItem(QStringLiteral("Two-sided, short edge"), QStringLiteral("two-sided-short-edge"));
    form->addRow(QStringLiteral("&Sides:"), sides_);

    colour_ = new QComboBox;
    colour_->setObjectName(QStringLiteral("colour"));
    colour_->addItem(QStringLiteral("Colour"), int(PrintChoice::Colour::Colour));
    colour_->addItem(QStringLiteral("Grey"), int(PrintChoice::Colour::Grey));
    form->addRow(QStringLiteral("Colo&ur:"), colour_);

    properties_ = new QPushButton(QStringLiteral("P&roperties\u2026"));
    properties_->setObjectName(QStringLiteral("properties"));
    auto* propertiesRow = new QHBoxLayout;
    propertiesRow->addWidget(properties_);
    propertiesRow->addStretch(1);
    form->addRow(QString(), propertiesRow);
}

// The fields over the status and the buttons.
void PrintDialog::layOut(QWidget* fields)
{
    // The fields scroll where the screen is too small for them; the status
    // and the buttons stay in sight.
    scroll_ = new QScrollArea;
    scroll_->setWidget(fields);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);

    print_ = new QPushButton(request_.flags & 64 ? QStringLiteral("OK") : QStringLiteral("Print"));
    print_->setObjectName(QStringLiteral("print"));
    print_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons);
}

void PrintDialog::orderTabs()
{
    QWidget* order[] = {printer_,  fileName_, browse_, paper_,  orientation_, copies_, collate_, pagesAll_,
                        pagesRange_, fromPage_, toPage_, sides_, colour_,      properties_, print_, cancel_};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// What the fields and buttons do, and the timer that asks the service again.
void PrintDialog::connectFields()
{
    // What calls out of the dialog (the service, the save dialog) goes
    // through the program's boundary; the rest is the dialog's own, and
    // works even once its window has been closed under it.
    onSignal(printer_, &QComboBox::currentIndexChanged, this, [this] { printerChanged(); });
    onSignal(browse_, &QPushButton::clicked, this, [this] { browse(); });
    connect(printer_, &QComboBox::activated, this, [this] { userPicked_ = true; });
    connect(fileName_, &QLineEdit::textEdited, this, [this] { userPicked_ = true; });
    connect(copies_, &QSpinBox::valueChanged, this, [this](int n) { collate_->setEnabled(n > 1); });
    // While the service has not answered, it is asked again a moment after
    // each failure; once it has, a while after each answer, so that the
    // printers' states stay current. One question at a time.
    relisten_ = new QTimer(this);
    relisten_->setSingleShot(true);
    relisten_->setInterval(kRelistenMs);
    connect(relisten_, &QTimer::timeout, this, [this] {
        if (!closed_)
            source_.survey(this, [this](const Survey& s) { surveyed(s); });
    });
    connect(pagesRange_, &QRadioButton::toggled, this, [this](bool on) {
        fromPage_->setEnabled(on);
        toPage_->setEnabled(on);
    });
    connect(fromPage_, &QSpinBox::valueChanged, this, [this](int from) {
        if (toPage_->value() < from)
            toPage_->setValue(from);
    });
    connect(toPage_, &QSpinBox::valueChanged, this, [this](int to) {
        if (fromPage_->value() > to)
            fromPage_->setValue(to);
    });
    connect(properties_, &QPushButton::clicked, this, [this] { showProperties(); });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Where the request has the fields start that the printer does not set:
// the file, and the range of pages.
void PrintDialog::startFromRequest()
{
    const PrintChoice& start = request_.start;
    if (!start.file.isEmpty()) {
        fileName_->setText(start.file);
        userPicked_ = true; // printers listed later do not take the file's place
    }
    if (start.fromPage > 0) {
        pagesRange_->setChecked(true);
        toPage_->setValue(start.toPage);
        fromPage_->setValue(start.fromPage);
    }
}

bool PrintDialog::fileEntrySelected() const { return printer_->currentIndex() == printer_->count() - 1; }

void PrintDialog::surveyed(const Survey& survey)
{
    if (closed_)
        return;
    if (survey_.answered) {
        resurveyed(survey);
        return;
    }
    surveyed_ = true;
    const QString said = surveyStatus_;
    if (!survey.answered) {
        // Said as the worker tells it: not running, refused, no answer in time.
        QString why = survey.error.isEmpty() ? QStringLiteral("The print service does not answer") : survey.error;
        if (!why.endsWith(QLatin1Char('.')))
            why += QLatin1Char('.');
        surveyStatus_ =
            why + QStringLiteral(" A PDF file can still be written; the printers are listed once the service answers.");
        // Said once: what the file's check says meanwhile stays.
        if (fileEntrySelected() && surveyStatus_ != said)
            status_->setText(surveyStatus_);
        if (!survey.abandoned)
            relisten_->start();
        return;
    }
    survey_ = survey;
    const QString chosen = preselectedQueue(survey, request_.queue);
    {
        const QSignalBlocker quiet(printer_);
        int at = 0;
        for (const Queue& q : survey.queues) {
            // The entry chosen keeps its instance.
            const QString queue = nameOf(chosen) == q.name ? chosen : q.name;
            printer_->insertItem(at, queueEntryText(queue, q), queue);
            printer_->setItemData(at++, true, kAnsweringRole);
        }
        if (!userPicked_ && !chosen.isEmpty())
            printer_->setCurrentIndex(printer_->findData(chosen));
        else
            printer_->setCurrentIndex(printer_->count() - 1);
    }
    if (survey.queues.isEmpty())
        surveyStatus_ = QStringLiteral("No printer is set up: a PDF file can still be written.");
    else
        surveyStatus_.clear();
    // Still on the file entry: what was set for the file stays.
    if (fileEntrySelected())
        status_->setText(surveyStatus_);
    else
        printerChanged();
    relisten_->start(kResurveyMs);
}

void PrintDialog::resurveyed(const Survey& survey)
{
    if (!survey.abandoned)
        relisten_->start(kResurveyMs);
    if (survey.answered)
        survey_ = survey;
    // Only the entries' texts change: the entry chosen, and so the fields,
    // stay as they are.
    const QSignalBlocker quiet(printer_);
    const int fileEntry = printer_->count() - 1;
    for (int i = 0; i < fileEntry; ++i) {
        const QString queue = printer_->itemData(i).toString();
        // Not answering, it is listed as last heard of.
        const Queue* q = survey_.find(queue);
        QString text;
        if (!survey.answered)
            text = queueEntryText(queue, q ? *q : Queue(), false);
        else if (!q)
            text = goneEntryText(queue);
        else
            text = queueEntryText(queue, *q, printer_->itemData(i, kAnsweringRole).toBool());
        if (printer_->itemText(i) != text)
            printer_->setItemText(i, text);
    }
    // Printers added since come before the file entry.
    for (const Queue& q : survey.queues) {
        bool listed = false;
        for (int i = 0; i < printer_->count() - 1 && !listed; ++i)
            listed = nameOf(printer_->itemData(i).toString()) == q.name;
        if (!listed) {
            const int at = printer_->count() - 1;
            printer_->insertItem(at, queueEntryText(q.name, q), q.name);
            printer_->setItemData(at, true, kAnsweringRole);
        }
    }
}

void PrintDialog::setWaiting(bool waiting)
{
    for (QWidget* w : {static_cast<QWidget*>(paper_), static_cast<QWidget*>(orientation_),
                       static_cast<QWidget*>(sides_), static_cast<QWidget*>(colour_),
                       static_cast<QWidget*>(properties_)})
        w->setEnabled(!waiting);
}

void PrintDialog::showFilePapers()
{
    paper_->clear();
    for (const FilePaper& p : kFilePapers)
        paper_->addItem(QString::fromLatin1(p.label), QString::fromLatin1(p.name));
    paper_->setCurrentIndex(0);
    paper_->setEnabled(true);
    orientation_->setEnabled(true);
}

void PrintDialog::printerChanged()
{
    if (closed_)
        return;
    ++serial_;
    description_.reset();
    propertyChoices_.clear();
    const bool file = fileEntrySelected();
    fileName_->setEnabled(file);
    browse_->setEnabled(file);
    setWaiting(true);
    paper_->clear();
    // Portrait until the printer says what it was saved with.
    orientation_->setCurrentIndex(0);
    startCopies(1);
    if (file) {
        showFilePapers();
        applyStart(QString());
        status_->setText(surveyed_ ? surveyStatus_
                                   : QStringLiteral("Asking the print service for its printers\u2026"));
        return;
    }
    const QString queue = printer_->currentData().toString();
    status_->setText(QStringLiteral("Asking %1 what it prints with\u2026").arg(queue));
    const int serial = serial_;
    // May answer at once, from inside this call.
    source_.describe(this, queue, [this, serial](const Description& d) { described(serial, d); });
}

void PrintDialog::described(int serial, const Description& d)
{
    if (closed_ || serial != serial_ || fileEntrySelected())
        return;
    const int index = printer_->currentIndex();
    const QString queue = printer_->currentData().toString();
    printer_->setItemData(index, d.answered, kAnsweringRole);
    if (const Queue* q = survey_.find(queue))
        printer_->setItemText(index, queueEntryText(queue, *q, d.answered));
    if (!d.answered) {
        status_->setText(d.error.isEmpty()
                             ? QStringLiteral("The printer %1 does not answer: a print to it may fail.").arg(queue)
                             : QStringLiteral("The printer %1 does not answer (%2): a print to it may fail.")
                                   .arg(queue, d.error));
        return;
    }
    description_ = d;
    status_->clear();

    // The paper the user saved for the queue, else the queue's own; by its
    // name, the one the service prints under it.
    const QByteArray savedMedia = optionValue(d.saved, "media");
    const printservice::Media* saved = d.mediaNamed(savedMedia);
    const printservice::Media* byDefault = d.mediaNamed(d.defaultMedia, d.defaultKeyword);
    int media = -1, fallback = 0;
    for (const auto& m : d.media) {
        paper_->addItem(m.label.isEmpty() ? QString::fromLatin1(m.name) : m.label, QString::fromLatin1(m.name));
        const int at = paper_->count() - 1;
        paper_->setItemData(at, m.keyword, kPaperKeywordRole);
        if (!savedMedia.isEmpty() && media < 0
            && (&m == saved || m.label.compare(QString::fromLatin1(savedMedia), Qt::CaseInsensitive) == 0))
            media = at;
        if (&m == byDefault)
            fallback = at;
    }
    paper_->setCurrentIndex(media >= 0 ? media : fallback);
    paper_->setEnabled(paper_->count() > 0);

    const QByteArray savedSides = optionValue(d.saved, "sides");
    const int sides = sides_->findData(savedSides.isEmpty() ? d.sidesDefault : QString::fromLatin1(savedSides));
    sides_->setCurrentIndex(sides >= 0 ? sides : 0);
    sides_->setEnabled(d.twoSided());

    // As the user saved it (the driver's own colour option among what counts),
    // else the queue's own.
    colour_->setCurrentIndex(colour_->findData(int(d.colourAsIs() == printservice::ColourMode::Colour
                                                       ? PrintChoice::Colour::Colour
                                                       : PrintChoice::Colour::Grey)));
    colourStart_ = colour_->currentIndex();
    colour_->setEnabled(d.colourCapable);

    // As the user saved it for the queue, else the queue's own.
    orientation_->setCurrentIndex(orientation_->findData(
        int(d.landscape ? PrintChoice::Orientation::Landscape : PrintChoice::Orientation::Portrait)));
    orientation_->setEnabled(true);

    bool savedCopies = false;
    const int copies = optionValue(d.saved, "copies").toInt(&savedCopies);
    startCopies(savedCopies && copies >= copies_->minimum() ? qMin(copies, copies_->maximum()) : 1);

    properties_->setEnabled(!d.properties.isEmpty());
    applyStart(queue);
}

void PrintDialog::applyStart(const QString& queue)
{
    const PrintChoice& s = request_.start;
    if (!s.queue.isEmpty() && s.queue != queue)
        return;
    const auto select = [](QComboBox* box, const QVariant& value) {
        const int at = box->findData(value);
        if (at >= 0 && box->isEnabled())
            box->setCurrentIndex(at);
    };
    if (!s.media.isEmpty())
        select(paper_, QString::fromLatin1(s.media));
    if (s.orientation != PrintChoice::Orientation::Printer)
        select(orientation_, int(s.orientation));
    if (!s.sides.isEmpty())
        select(sides_, s.sides);
    if (s.colour != PrintChoice::Colour::Printer)
        select(colour_, int(s.colour));
    // As a number the user set: it stays whatever was saved for the printer.
    if (s.copies > 0 && copies_->value() == copiesStart_)
        copies_->setValue(qMin(s.copies, copies_->maximum()));
    collate_->setChecked(s.collate);
    if (description_ && !queue.isEmpty())
        for (const auto& [keyword, value] : s.options)
            for (const auto& p : description_->properties)
                if (p.keyword == keyword && p.current != value)
                    propertyChoices_.insert(keyword, value);
}

void PrintDialog::showProperties()
{
    if (!description_ || description_->properties.isEmpty())
        return;
    const int serial = serial_;
    QPointer<PrintProperties> box =
        new PrintProperties(this, printer_->currentData().toString(), description_->properties, propertyChoices_);
    const int answer = box->exec();
    // Gone with this dialog, closed meanwhile.
    if (!box)
        return;
    const auto changes = box->changes();
    delete box;
    if (answer != QDialog::Accepted || closed_ || serial != serial_ || !description_)
        return;
    for (const auto& [keyword, value] : changes) {
        QByteArray current;
        for (const auto& p : description_->properties)
            if (p.keyword == keyword)
                current = p.current;
        if (value == current)
            propertyChoices_.remove(keyword);
        else
            propertyChoices_.insert(keyword, value);
    }
}

void PrintDialog::browse()
{
    SaveRequest r;
    r.title = QStringLiteral("Print to File");
    r.filter = QString::fromLatin1(kPdfFilter);
    r.defaultExt = QStringLiteral(".pdf");
    r.flags = kPdfSaveFlags;
    r.fileName = fileName_->text();
    const QPointer<PrintDialog> self(this);
    const std::optional<QString> name = dialogs().showSave(this, r);
    if (!self || closed_)
        return;
    if (name && !name->trimmed().isEmpty()) {
        fileName_->setText(*name);
        userPicked_ = true;
        // The save dialog asked before taking a file that is there.
        replaceAsked_ = QFileInfo::exists(*name) ? *name : QString();
    }
}

void PrintDialog::startCopies(int copies)
{
    // What the user typed stays; what the last printer proposed gives way.
    if (copies_->value() == copiesStart_)
        copies_->setValue(copies);
    copiesStart_ = copies;
}

bool PrintDialog::fileTaken(const QString& file)
{
    const QString refused = refusedFile(file);
    if (!refused.isEmpty()) {
        status_->setText(refused);
        fileName_->setFocus();
        return false;
    }
    if (!QFileInfo::exists(file) || file == replaceAsked_)
        return true;
    const QPointer<PrintDialog> self(this);
    const int answer = msgbox(QStringLiteral("%1 already exists. Do you want to replace it?")
                                  .arg(QFileInfo(file).fileName()),
                              MbYesNo | MbExclamation | MbDefaultButton2, windowTitle());
    if (!self || closed_)
        return false;
    if (answer != IdYes) {
        fileName_->setFocus();
        return false;
    }
    return true;
}

void PrintDialog::print()
{
    for (QSpinBox* box : {copies_, fromPage_, toPage_})
        box->interpretText();
    PrintChoice c;
    if (fileEntrySelected()) {
        // The file is the user's pick: printers listed meanwhile change nothing.
        userPicked_ = true;
        const QString file = expandedName(fileName_->text().trimmed());
        if (file.isEmpty()) {
            status_->setText(QStringLiteral("Name the PDF file to print to."));
            fileName_->setFocus();
            return;
        }
        if (!fileTaken(file))
            return;
        c.file = file;
    } else {
        c.queue = printer_->currentData().toString();
        // A printer listed as gone or as taking no jobs: said here, where
        // another can be chosen, rather than in a box once the dialog is gone.
        if (const QString refused = survey_.refusal(c.queue); !refused.isEmpty()) {
            status_->setText(refused);
            printer_->setFocus();
            return;
        }
    }
    if (paper_->isEnabled() && paper_->currentIndex() >= 0) {
        c.media = paper_->currentData().toString().toLatin1();
        // The driver's paper by its keyword too: the service may print
        // another of its size under the same name.
        const QByteArray keyword = paper_->currentData(kPaperKeywordRole).toByteArray();
        if (!keyword.isEmpty() && !c.queue.isEmpty())
            c.options.append({"PageSize", keyword});
    }
    if (orientation_->isEnabled())
        c.orientation = PrintChoice::Orientation(orientation_->currentData().toInt());
    // The saved number of copies is the printer's to apply: only a number
    // the user set is the dialog's.
    if (copies_->value() != copiesStart_)
        c.copies = copies_->value();
    c.collate = collate_->isChecked();
    if (pagesRange_->isChecked()) {
        c.fromPage = qMin(fromPage_->value(), toPage_->value());
        c.toPage = qMax(fromPage_->value(), toPage_->value());
    }
    if (sides_->isEnabled())
        c.sides = sides_->currentData().toString();
    // Only a colour the user set is the dialog's: the one it started from
    // leaves what was saved, or the printer's own, to decide.
    if (colour_->isEnabled() && colour_->currentIndex() != colourStart_)
        c.colour = PrintChoice::Colour(colour_->currentData().toInt());
    // In the order the driver lists them.
    if (description_ && !c.queue.isEmpty())
        for (const auto& p : description_->properties)
            if (propertyChoices_.contains(p.keyword))
                c.options.append({p.keyword, propertyChoices_.value(p.keyword)});
    choice_ = c;
    accept();
}

void PrintDialog::done(int result)
{
    closed_ = true;
    relisten_->stop();
    if (result != QDialog::Accepted)
        choice_.reset();
    QDialog::done(result);
}

void PrintDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    fitScreen();
    growToContent();
    if (!screenWatched_ && windowHandle()) {
        screenWatched_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { fitScreen(); });
        windowHandle()->installEventFilter(this);
    }
}

bool PrintDialog::event(QEvent* e)
{
    const bool handled = QDialog::event(e);
    // The layout has just placed what changed (a status of more lines, a
    // longer entry): the fields may now be squeezed under it.
    if (e->type() == QEvent::LayoutRequest)
        growToContent();
    // The window manager answered with another size than the one asked (one
    // asked before, under size steps that have changed since): grown again
    // to what the fields need. Once for each such answer, should the window
    // manager keep to it.
    if (e->type() == QEvent::Resize && e->spontaneous() && isVisible() && size() != baseSize()
        && size() != otherAnswer_) {
        otherAnswer_ = size();
        growToContent();
    }
    // Where the window system has put the dialog: it says what frame it
    // draws only once the window shows, and places a dialog itself as it
    // shows it. Fitted again, frame and all, where that is not within the
    // screen's available area.
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && isVisible() && windowHandle() && screen()
        && (frameOf(this) != fittedFrame_
            || (e->spontaneous() && !areaWithin(screen()).contains(frameGeometry())))) {
        fitScreen();
        growToContent();
    }
    return handled;
}

bool PrintDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Exposed, the dialog is framed and its place settled: fitted with the
    // frame it has, if it was not while the window system framed it.
    if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && isVisible()
        && frameOf(this) != fittedFrame_) {
        fitScreen();
        growToContent();
    }
    return QDialog::eventFilter(watched, e);
}

void PrintDialog::growToContent()
{
    if (!isVisible() || !scroll_ || !scroll_->widget())
        return;
    QWidget* fields = scroll_->widget();
    const QSize view = scroll_->maximumViewportSize();
    QSize wanted = fields->sizeHint().expandedTo(fields->minimumSizeHint());
    if (fields->hasHeightForWidth())
        wanted.setHeight(qMax(wanted.height(), fields->heightForWidth(view.width())));
    const QSize short_(qMax(0, wanted.width() - view.width()), qMax(0, wanted.height() - view.height()));
    if (short_.isNull())
        return;
    // Never past the screen: there the fields scroll.
    QSize size = this->size() + short_;
    if (QScreen* screen = this->screen()) {
        size = size.boundedTo(roomWithin(screen, frameOf(this)));
    }
    if (size.width() <= width() && size.height() <= height())
        return;
    resizeExactly(this, size.expandedTo(this->size()));
    fitScreen();
}

void PrintDialog::fitScreen()
{
    const bool moved = testAttribute(Qt::WA_Moved);
    fittedFrame_ = fitWithinScreen(this);
    // Shown again, it is placed over its parent afresh.
    setAttribute(Qt::WA_Moved, moved);
}

std::optional<PrintChoice> execPrintDialog(QWidget* parent, const PrintDialogRequest& request,
                                           PrintDialogSource& source)
{
    // On the heap: should the parent go while the dialog is open, the
    // dialog goes with it, and this must not delete it again.
    const QPointer<PrintDialog> d = new PrintDialog(parent, request, source);
    d->exec();
    if (!d)
        return std::nullopt;
    std::optional<PrintChoice> choice = d->choice();
    delete d;
    return choice;
}

} // namespace tav

// Built here rather than with the other headers' meta-objects, which take
// in services.h as it stands.
#include "moc_printdialog.cpp"
