// Printing through a real print service: a private cupsd whose queue keeps
// every job it is given and reports unprintable margins. The pages must lie
// inside the printable area, a job the service does not take must say so
// once, each window's paper must be its own, and the dialog must open on a
// printer that is there or on a file that can be written.

#include "common/messages.h"
#include "common/program.h"
#include "common/tabelaimp.h"
#include "output/canvas.h"
#include "output/fprintpp.h"
#include "output/fprintpreview.h"
#include "output/imprimetabela.h"
#include "output/printdialog.h"
#include "output/services.h"
#include "outputkit.h"
#include "platform/controls.h"
#include "printing/printtesting.h"
#include "printing/printrequests.h"
#include "printing/printwithdrawal.h"
#include "printing/printworker.h"
#include "platform/slider.h"
#include "../printing/printservicekit.h"
#include "printtestkit.h"
#include "starvation.h"
#include "shell/topics.h"
#include "testmain.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cups/ppd.h>
#include <unistd.h>

using namespace tav;
using tav::test::OfficeFixture;
using tav::test::OutputFixture;
using tav::test::PrintService;
using tav::test::fillTable;
using tav::test::inspectionPageShowingItsTable;
using tav::test::LoopWatch;
using tav::test::ShortLimits;

namespace {

const QString kQueue = QStringLiteral("office");

// The printable rectangle of A4 on the queue, points from the paper's top.
const QRectF kPrintableA4(QPointF(test::kMarginLeft, test::kMarginTop),
                          QPointF(595 - test::kMarginRight, 842 - test::kMarginBottom));

void preparePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(tempPictureFile(), "BMP"));
    canvas()->resize(w, h);
}

// The print set-up window showing a red picture of 300 by 200.
FprintPP& pictureWindow()
{
    preparePicture(300, 200);
    FprintPP& pp = fprintpp();
    pp.show();
    return pp;
}

// The first row of every preview page, paging with "Next".
QList<int> previewStarts(FPrintPreview& w)
{
    QList<int> starts{0};
    for (int guard = 0; guard < 100 && w.proximalinha.toInt() != 0; ++guard) {
        starts << w.proximalinha.toInt();
        test::click(w.ctl(QStringLiteral("Command1")));
    }
    return starts;
}

// Every page of the job is on this paper (points); `got` says what it was.
bool onPaper(const test::KeptJob& job, const QSizeF& paper, QString* got)
{
    const QList<test::PrintedPage> pages = test::printedPages(job.pdf);
    got->clear();
    bool all = !pages.isEmpty();
    for (const test::PrintedPage& p : pages) {
        *got += QStringLiteral("%1 x %2 pt; ").arg(p.points.width()).arg(p.points.height());
        all = all && std::abs(p.points.width() - paper.width()) < 1 && std::abs(p.points.height() - paper.height()) < 1;
    }
    return all;
}

// The program's print dialog once it has heard from the service, whatever
// it said: it waits on nothing more.
bool settled(QDialog* d)
{
    const auto* status = d->findChild<QLabel*>(QStringLiteral("status"));
    return status && !status->text().endsWith(QChar(0x2026));
}

// Answers the program's own print dialog from inside its loop: once it has
// settled (or after a while, when the service does not answer), `look`
// sees the dialog, then Print is pressed. Any box the dialog raises in turn
// is recorded and closed, and a dialog still open after a few tries is
// cancelled, so the test never waits for a person.
class DialogAnswer : public QObject {
public:
    explicit DialogAnswer(std::function<void(QDialog*)> look, bool accept = true, int settleMs = 3000)
        : look_(std::move(look)), accept_(accept), settleMs_(settleMs)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poke(); });
        timer_.start(30);
    }
    int dialogs = 0;
    QStringList boxes;
    qint64 openedAfter = -1; // ms from the answer's start to the dialog's showing
    // Opens the printer's properties first, and `set` sets them: once the
    // dialog has the printer's description, however long that takes.
    void throughProperties(std::function<void(QWidget*)> set) { properties_ = std::move(set); }
    // The dialog settled with no properties to open, though they were to be set.
    bool propertiesMissed = false;

private:
    void poke()
    {
        // A look that waits runs the loop: its own ticks come back here.
        if (looking_)
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxes << box->text();
            box->done(QMessageBox::Cancel);
            return;
        }
        if (w && properties_ && w->objectName() == QLatin1String("PrintProperties")) {
            const auto set = std::exchange(properties_, {});
            looking_ = true;
            set(w);
            looking_ = false;
            QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
            return;
        }
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || d->objectName() != QLatin1String("PrintDialog"))
            return;
        if (openedAfter < 0) {
            openedAfter = clock_.elapsed();
            seen_.start();
        }
        // Properties to set wait for the description itself, not a while:
        // a loaded machine may take longer than that to bring it.
        if (!settled(d) && (seen_.elapsed() < settleMs_ || (properties_ && seen_.elapsed() < kDescribedWithinMs)))
            return;
        if (properties_) {
            auto* button = d->findChild<QPushButton*>(QStringLiteral("properties"));
            if (!button->isEnabled()) {
                // Nothing to set: said, and the dialog answered as it is.
                propertiesMissed = true;
                properties_ = {};
                return;
            }
            // Opened once, from a timer of its own: this one must go on ticking.
            if (!propertiesAsked_)
                QTimer::singleShot(0, button, [button] { button->click(); });
            propertiesAsked_ = true;
            return;
        }
        if (++tries_ > 5) {
            d->reject();
            return;
        }
        ++dialogs;
        looking_ = true;
        if (look_)
            look_(d);
        looking_ = false;
        if (accept_)
            d->findChild<QPushButton*>(QStringLiteral("print"))->click();
        else
            d->reject();
    }
    // A bound on a description that never comes.
    static constexpr int kDescribedWithinMs = 60000;
    std::function<void(QDialog*)> look_;
    std::function<void(QWidget*)> properties_;
    bool propertiesAsked_ = false;
    bool looking_ = false;
    bool accept_;
    int settleMs_;
    QTimer timer_;
    QElapsedTimer clock_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QElapsedTimer seen_;
    int tries_ = 0;
};

// The dialog's own controls, as a user sets them.
void printToFile(QDialog* d, const QString& file)
{
    auto* printers = d->findChild<QComboBox*>(QStringLiteral("printer"));
    printers->setCurrentIndex(printers->count() - 1); // "Print to file (PDF)", last
    d->findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(file);
}
void pagesFromTo(QDialog* d, int from, int to)
{
    d->findChild<QRadioButton*>(QStringLiteral("pagesRange"))->setChecked(true);
    d->findChild<QSpinBox*>(QStringLiteral("fromPage"))->setValue(from);
    d->findChild<QSpinBox*>(QStringLiteral("toPage"))->setValue(to);
}
void chooseIn(QDialog* d, const char* name, const QString& text)
{
    auto* c = d->findChild<QComboBox*>(QString::fromLatin1(name));
    const int i = c ? c->findText(text, Qt::MatchStartsWith) : -1;
    QVERIFY2(i >= 0, qPrintable(QStringLiteral("%1 has no %2").arg(QLatin1String(name), text)));
    c->setCurrentIndex(i);
}

// The files of a folder with their bytes.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo& i : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(i.absoluteFilePath());
        f.open(QIODevice::ReadOnly);
        out.insert(i.fileName(), f.readAll());
    }
    return out;
}

// The rows of a table job, in order.
QList<int> printedRows(const test::KeptJob& job)
{
    QList<int> rows;
    for (const test::PrintedPage& page : test::printedPages(job.pdf))
        for (const test::PrintedWord& word : page.words)
            if (word.text.startsWith(QLatin1Char('L')))
                rows << word.text.mid(1).toInt();
    return rows;
}

// The red ink of a job's first page (any ink: `anyInk`), in points from the
// paper's corner.
QRectF redInk(const test::KeptJob& job, bool anyInk = false)
{
    // Two pixels a point.
    const QImage page = test::renderedPage(job.pdf, 144);
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (anyInk ? c.lightness() < 245 : (c.red() > 200 && c.green() < 60 && c.blue() < 60))
                red |= QRect(x, y, 1, 1);
        }
    return QRectF(red.x() / 2.0, red.y() / 2.0, red.width() / 2.0, red.height() / 2.0);
}

// The words of a job outside `area` (points), and the extent of them all.
QStringList wordsOutside(const test::KeptJob& job, const QRectF& area, QRectF* extent = nullptr)
{
    QStringList out;
    for (const test::PrintedPage& page : test::printedPages(job.pdf))
        for (const test::PrintedWord& word : page.words) {
            if (extent)
                *extent |= word.box;
            if (!area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box))
                out << QStringLiteral("%1 at %2,%3-%4,%5")
                           .arg(word.text)
                           .arg(word.box.left())
                           .arg(word.box.top())
                           .arg(word.box.right())
                           .arg(word.box.bottom());
        }
    return out;
}

// An attribute of a job as the service holds it ("job-priority"), as text.
QString jobAttribute(int id, const char* name)
{
    ipp_t* r = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", id);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, r, "/jobs/");
    QString out;
    if (ipp_attribute_t* a = ippFindAttribute(answer, name, IPP_TAG_ZERO)) {
        char text[256];
        ippAttributeString(a, text, sizeof text);
        out = QString::fromUtf8(text);
    }
    ippDelete(answer);
    return out;
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tableInsidePrintableArea();
    void endlessLabelsInsidePrintableArea();
    void graphTablesPrintWhole_data();
    void graphTablesPrintWhole();
    void pictureInsidePrintableArea_data();
    void pictureInsidePrintableArea();
    void insideTheMarginsTheServiceReports_data();
    void insideTheMarginsTheServiceReports();
    void refusedJobSaysSoOnce_data();
    void refusedJobSaysSoOnce();
    void retryAfterARefusalPrints();
    void pausedQueueKeepsTheJob();
    void queueChangedWhileTheDialogIsOpen_data();
    void queueChangedWhileTheDialogIsOpen();
    void paperIsEachWindowsOwn();
    void letterIsLetter();
    void jobsCarryTheirWindowsName();
    void removedPrinterGivesWayToTheDefault();
    void noPrinterProposesAFile();
    void aFileIsItsOwnPrintsTarget_data();
    void aFileIsItsOwnPrintsTarget();
    void aChoiceIsItsPrintsOwn_data();
    void aChoiceIsItsPrintsOwn();
    void pagesPastTheDocumentAreNoPrint();
    void tablePrintFollowsTheQueuesOrientation();
    void stoppedServiceIsGivenUp_data();
    void stoppedServiceIsGivenUp();
    void slowServicePrintsOnce();
    void unreachableServiceOffersAFile();
    void colourAsTheQueueHasIt_data();
    void colourAsTheQueueHasIt();
    void heldDescriptionHoldsNoWindow();
    void savedOptionsReachTheJob_data();
    void savedOptionsReachTheJob();
    void dialogFieldsReachTheJob();
    void savedOptionsAlwaysReachTheJob_data();
    void savedOptionsAlwaysReachTheJob();
    void savedOptionsReachTheJobWhateverTheDialogHeard_data();
    void savedOptionsReachTheJobWhateverTheDialogHeard();
    void aFieldBeatsTheSavedValue_data();
    void aFieldBeatsTheSavedValue();
    void savedOptionsAsTheServiceReadsThem_data();
    void savedOptionsAsTheServiceReadsThem();
    void savedOptionsReadWhenTheJobIsMade();
    void eachRoundAsksForTheListOnce_data();
    void eachRoundAsksForTheListOnce();
    void aJobAmongManyQueuesListsNone();
    void propertiesBeatTheSavedChoice();
    void savedGreyPrintsGrey_data();
    void savedGreyPrintsGrey();
    void colourAsTheDriverPrintsIt_data();
    void colourAsTheDriverPrintsIt();
    void copiesAsCollated_data();
    void copiesAsCollated();
    void aSlowAnswerToAJobsRequestPrints_data();
    void aSlowAnswerToAJobsRequestPrints();
    void orientationChosenShapesThePage_data();
    void orientationChosenShapesThePage();
    void dialogsPaperIsThePaperPrintedOn_data();
    void dialogsPaperIsThePaperPrintedOn();
    void everyPaperOfTheDriverPrints_data();
    void pageIsTheDriversPaper_data();
    void pictureLaidOutForThePaperPrintedOn_data();
    void pictureLaidOutForThePaperPrintedOn();
    void pageIsTheDriversPaper();
    void everyPaperOfTheDriverPrints();
    void stoppedAtEachStageOfTheDialog_data();
    void stoppedAtEachStageOfTheDialog();
    void printerGoneBeforeTheDocumentBegins();
    void sentDocumentIsNotKept();

private:
    // The user's documents folder, emptied.
    QString emptyDocuments()
    {
        const QString documents = service_.home() + QStringLiteral("/Documents");
        QDir(documents).removeRecursively();
        QDir().mkpath(documents);
        return documents;
    }
    // A queue of `driver` made for one test and removed after it, with the
    // user's saved options for it (~/.cups/lpoptions) while it lives.
    struct TestQueue {
        TestQueue(PrintService& service, const QString& name, PrintService::Driver driver, const QStringList& defaults,
                  const QByteArray& saved, const QString& ppd = {})
            : service_(service), name_(name)
        {
            made = ppd.isEmpty() ? service.addQueue(name, defaults, driver)
                                 : service.addQueueOfDriver(name, ppd, defaults);
            const QString folder = service.home() + QStringLiteral("/.cups");
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/lpoptions"));
            if (!saved.isEmpty() && f.open(QIODevice::WriteOnly))
                f.write("Dest " + name.toUtf8() + ' ' + saved + '\n');
        }
        ~TestQueue()
        {
            QFile::remove(service_.home() + QStringLiteral("/.cups/lpoptions"));
            service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
        }
        bool made = false;

    private:
        PrintService& service_;
        QString name_;
    };
    // Prints through the table preview (its Print; Configure first with
    // `choice`) or the print set-up window (its dialog answered with
    // `choice`, or with the defaults); the one job the service got. Where
    // the test put the program's own dialog back, the test answers it, and
    // `choice` only says that Configure is pressed.
    std::optional<test::KeptJob> printThrough(OfficeFixture& f, bool table, const std::optional<PrintChoice>& choice,
                                              QSize* previewSheet = nullptr, QList<int>* previewRows = nullptr)
    {
        const bool scripted = &dialogs() == &f.dialogs;
        if (table) {
            fillTable(126, 3);
            test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
            if (choice) {
                if (scripted)
                    f.dialogs.answerPrinter(*choice);
                test::click(fprintpreview().ctl(QStringLiteral("Command2")));
            }
            if (previewSheet)
                *previewSheet = fprintpreview().ctl(QStringLiteral("Picture1"))->size();
            if (previewRows)
                *previewRows = previewStarts(fprintpreview());
            test::click(fprintpreview().ctl(QStringLiteral("Command3")));
        } else {
            FprintPP& pp = fprintpp().visible() ? fprintpp() : pictureWindow();
            if (choice && scripted)
                f.dialogs.answerPrinter(*choice);
            test::click(pp.ctl(QStringLiteral("Command1")));
        }
        if (f.msgs.count() != 0)
            qWarning("%s", qPrintable(f.msgs.last().text));
        const QList<test::KeptJob> jobs = service_.jobs(1);
        if (jobs.size() != 1)
            return std::nullopt;
        return jobs[0];
    }
    PrintService service_;
};

void TestPrintService::initTestCase()
{
    QString why;
    if (!test::startWithDefaultQueue(service_, kQueue, &why))
        QSKIP(qPrintable(why));
}

void TestPrintService::cleanup()
{
    // Whatever the test did to the service, it goes on for the next.
    service_.thaw();
    printservice::setStageHookForTesting({});
    printservice::setLimitsForTesting(-1, -1);
    Form::resetAll();
    setDialogs(nullptr);
    service_.clearJobs();
}

// A table of 126 rows on a printer that cannot print its paper's border:
// every word inside the printable area, every row once and in order, and
// the pages break where the preview's do.
void TestPrintService::tableInsidePrintableArea()
{
    OfficeFixture f;
    QCOMPARE(f.office.current(), kQueue);
    fillTable(126, 3);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    FPrintPreview& w = fprintpreview();
    QVERIFY(w.visible());
    const QList<int> preview = previewStarts(w);
    test::click(w.ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    const QList<test::PrintedPage> pages = test::printedPages(jobs[0].pdf);
    QCOMPARE(pages.size(), preview.size());

    QList<int> rows, firstRows;
    double top = 1e9, bottom = -1e9;
    for (const test::PrintedPage& page : pages) {
        QVERIFY(std::abs(page.points.width() - 595) < 1 && std::abs(page.points.height() - 842) < 1);
        bool first = true;
        for (const test::PrintedWord& word : page.words) {
            top = std::min(top, word.box.top());
            bottom = std::max(bottom, word.box.bottom());
            QVERIFY2(kPrintableA4.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box),
                     qPrintable(QStringLiteral("%1 at %2,%3-%4,%5")
                                    .arg(word.text)
                                    .arg(word.box.left())
                                    .arg(word.box.top())
                                    .arg(word.box.right())
                                    .arg(word.box.bottom())));
            if (word.text.startsWith(QLatin1Char('L'))) {
                rows << word.text.mid(1).toInt();
                if (first)
                    firstRows << rows.last();
                first = false;
            }
        }
    }
    qInfo("text from %.1f pt to %.1f pt; printable area %.0f to %.0f pt", top, bottom, kPrintableA4.top(),
          kPrintableA4.bottom());
    QList<int> all;
    for (int i = 0; i <= 126; ++i)
        all << i;
    QCOMPARE(rows, all);
    QCOMPARE(firstRows, preview);
}

// The dark ink of the preview's sheet (the whole paper), in points from the
// paper's corner.
QRectF previewInk(FPrintPreview& w)
{
    const QImage sheet = w.ctl<PictureBox>(QStringLiteral("Picture1"))->image();
    QRect ink;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (QColor(sheet.pixel(x, y)).lightness() < 160)
                ink |= QRect(x, y, 1, 1);
    // Logical pixels of 15 twips at the preview's zoom; 20 twips a point.
    const double zoom = w.ctl<Slider>(QStringLiteral("Combo1"))->value() / 100.0;
    const double k = 15.0 / 20.0 / zoom / sheet.devicePixelRatio();
    return QRectF(ink.x() * k, ink.y() * k, ink.width() * k, ink.height() * k);
}

// Graphic 4 from X = -1e308, its "Overflow" ignored, leaves labels of
// hundreds of digits. Its table printed from the preview as it opens, on
// the queue's A4: every word inside the printable area, each label cut at
// its column's edge, as the page's grid shows it, not across the next
// column; the preview's sheet shows the same inside the same area.
void TestPrintService::endlessLabelsInsidePrintableArea()
{
    OfficeFixture f;
    Form& page = windowNamed(QStringLiteral("FGrafico4"));
    page.show();
    test::type(page.ctl<QLineEdit>(QStringLiteral("Text1_0")), QStringLiteral("-1e308"));
    for (int i = 0; i < 50; ++i)
        f.msgs.answer(IdIgnore);
    test::click(page.ctl(QStringLiteral("calcula_0")));
    QVERIFY(f.msgs.count() >= 1);
    QCOMPARE(f.msgs.boxes.first().text.section(QChar(13), 0, 0), QStringLiteral("Overflow"));
    f.msgs.clear();
    const TabelaImp& table = tabelaimp();
    QVERIFY(table.implinhas > 1);
    const QString label = table.improtulo(1);
    QVERIFY2(label.size() > 300 && label.startsWith(QLatin1Char('-')), qPrintable(label.left(40)));
    test::click(page.ctl(QStringLiteral("Image10")));
    test::click(page.ctl(QStringLiteral("Image7")));
    FPrintPreview& w = fprintpreview();
    QVERIFY(w.visible());
    // Every page of the preview, paging with Next.
    QRectF sheetInk = previewInk(w);
    for (int guard = 0; guard < 100 && w.proximalinha.toInt() != 0; ++guard) {
        test::click(w.ctl(QStringLiteral("Command1")));
        sheetInk |= previewInk(w);
    }
    test::click(w.ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    QRectF extent;
    const QStringList outside = wordsOutside(jobs[0], kPrintableA4, &extent);
    qInfo("text %.1f,%.1f to %.1f,%.1f pt; the preview's ink %.1f,%.1f to %.1f,%.1f pt", extent.left(), extent.top(),
          extent.right(), extent.bottom(), sheetInk.left(), sheetInk.top(), sheetInk.right(), sheetInk.bottom());
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("%1 words outside: ").arg(outside.size())
                                           + outside.mid(0, 3).join(QStringLiteral("; "))));
    QVERIFY2(kPrintableA4.adjusted(-1, -1, 1, 1).contains(sheetInk), "the preview's sheet past the printable area");
    // Every label and cell of every row, cut after its first digits: each
    // its text's start, an ellipsis after it.
    QStringList texts;
    for (int i = 1; i <= table.implinhas; ++i) {
        texts << table.improtulo(i);
        for (int j = 1; j <= table.impcolunas; ++j)
            texts << tableCellText(table.impcelula(j, i));
    }
    QStringList printed;
    for (const test::PrintedPage& p : test::printedPages(jobs[0].pdf))
        for (const test::PrintedWord& word : p.words)
            if (word.text.endsWith(QChar(0x2026)))
                printed << word.text.chopped(1);
    QCOMPARE(printed.size(), texts.size());
    for (const QString& start : printed)
        QVERIFY2(start.size() > 3 && std::any_of(texts.begin(), texts.end(),
                                                 [&](const QString& t) { return t.startsWith(start); }),
                 qPrintable(start));
}

void TestPrintService::graphTablesPrintWhole_data()
{
    QTest::addColumn<QString>("page");
    for (const char* p : {"FGrafico1", "FGrafico2", "FGrafico3", "FGrafico4", "FGrafico5", "FGrafico6", "FGrafico12"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

// Each graph page's table at the page's own inputs, printed from the
// preview as it opens on the queue's A4: every header, label and value
// whole, as the page computed it (none cut, no ellipsis), and every word
// inside the printable area.
void TestPrintService::graphTablesPrintWhole()
{
    QFETCH(QString, page);
    OfficeFixture f;
    Form& g = windowNamed(page);
    g.show();
    const TabelaImp& table = tabelaimp();
    QVERIFY2(table.implinhas > 0, "the page computed no table");
    QStringList texts;
    for (int i = 0; i <= table.implinhas; ++i) {
        texts << table.improtulo(i);
        for (int j = 1; j <= table.impcolunas; ++j)
            texts << tableCellText(table.impcelula(j, i));
    }
    test::click(g.ctl(QStringLiteral("Image10")));
    test::click(g.ctl(QStringLiteral("Image7")));
    FPrintPreview& w = fprintpreview();
    QVERIFY(w.visible());
    test::click(w.ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    const QStringList outside = wordsOutside(jobs[0], kPrintableA4);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 5).join(QStringLiteral("; "))));
    QStringList printed, cut;
    for (const test::PrintedPage& p : test::printedPages(jobs[0].pdf))
        for (const test::PrintedWord& word : p.words) {
            printed << word.text;
            if (word.text.contains(QChar(0x2026)))
                cut << word.text;
        }
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cut.join(QStringLiteral(" | "))));
    // Each text's words, each as often as the texts have it.
    QStringList missing;
    for (const QString& t : texts)
        for (const QString& word : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!printed.removeOne(word))
                missing << word;
    qInfo("%lld rows of %d columns", qlonglong(table.implinhas), table.impcolunas);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not printed whole: ") + missing.join(QStringLiteral(" | "))));
}

void TestPrintService::pictureInsidePrintableArea_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("size");
    QTest::newRow("portrait, 100") << false << 100;
    QTest::newRow("landscape, 100") << true << 100;
    QTest::newRow("portrait, 200: past the sheet") << false << 200;
    QTest::newRow("landscape, 200: past the sheet") << true << 200;
}

// The picture of the print set-up window lies inside the printable area,
// and one enlarged past the sheet is cut at its edge, not at the paper's.
void TestPrintService::pictureInsidePrintableArea()
{
    QFETCH(bool, landscape);
    QFETCH(int, size);
    OfficeFixture f;
    FprintPP& pp = pictureWindow();
    if (landscape)
        pp.ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    pp.ctl<Slider>(QStringLiteral("Slider1"))->setValue(size);
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    // Two pixels a point.
    const QImage page = test::renderedPage(jobs[0].pdf, 144);
    QVERIFY(!page.isNull());
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    QVERIFY(!red.isEmpty());
    const QRectF points(red.x() / 2.0, red.y() / 2.0, red.width() / 2.0, red.height() / 2.0);
    // Turned, the page's sides meet the paper's other borders.
    const QRectF printable = landscape ? QRectF(QPointF(test::kMarginTop, test::kMarginLeft),
                                                QPointF(842 - test::kMarginBottom, 595 - test::kMarginRight))
                                       : kPrintableA4;
    QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(points),
             qPrintable(QStringLiteral("picture at %1,%2 %3x%4 pt").arg(points.x()).arg(points.y())
                            .arg(points.width()).arg(points.height())));
    if (size > 100)
        QVERIFY(std::abs(points.right() - printable.right()) < 1 || std::abs(points.bottom() - printable.bottom()) < 1);
}

void TestPrintService::insideTheMarginsTheServiceReports_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("configure");
    QTest::addColumn<bool>("learnFirst");
    // The service has no driver description for the queue: its answer to
    // the printer's attributes is all there is.
    QTest::addColumn<bool>("attributesAlone");
    // The current printer is another queue, with margins of its own; the
    // print's dialog chose this one.
    QTest::addColumn<bool>("otherCurrent");
    QTest::addColumn<bool>("composed");
    const QByteArray a4 = "A4", letter = "Letter";
    QTest::newRow("18/36 pt, A4, table") << false << a4 << true << false << true << false << false << false;
    QTest::newRow("18/36 pt, A4, table, printer not asked yet")
        << false << a4 << true << false << false << false << false << false;
    QTest::newRow("18/36 pt, A4, table, attributes alone")
        << false << a4 << true << false << false << true << false << false;
    QTest::newRow("18/36 pt, Letter, table, Configure")
        << false << letter << true << true << true << false << false << false;
    QTest::newRow("72/144 pt, A4, table, attributes alone")
        << true << a4 << true << false << true << true << false << false;
    QTest::newRow("72/144 pt, A4, table, Configure, another printer current")
        << true << a4 << true << true << true << false << true << false;
    QTest::newRow("72/144 pt, Letter, table, Configure")
        << true << letter << true << true << false << false << false << false;
    QTest::newRow("72/144 pt, A4, page, attributes alone")
        << true << a4 << false << false << true << true << false << false;
    QTest::newRow("18/36 pt, Letter, page") << false << letter << false << false << false << false << false << false;
    QTest::newRow("72/144 pt, A4, page, printer not asked yet")
        << true << a4 << false << false << false << false << false << false;
    QTest::newRow("72/144 pt, A4, page, chosen in the dialog, another printer current")
        << true << a4 << false << true << true << false << true << false;
    QTest::newRow("72/144 pt, Letter, page, attributes alone")
        << true << letter << false << false << true << true << false << false;
    // A window's panel composed into one picture, printed from the set-up window.
    QTest::newRow("72/144 pt, A4, composed picture, attributes alone")
        << true << a4 << false << false << true << true << false << true;
    QTest::newRow("72/144 pt, A4, composed picture, chosen in the dialog, another printer current")
        << true << a4 << false << true << true << false << true << true;
}

// Every print lies inside the printable area that the service reports for
// the queue and the paper, with its own numbers: a table of 126 rows and a
// page image, on two papers and two drivers' margins, whether the printer
// had answered before or not, and whether the paper came from the dialog.
void TestPrintService::insideTheMarginsTheServiceReports()
{
    QFETCH(bool, wide);
    QFETCH(QByteArray, paper);
    QFETCH(bool, table);
    QFETCH(bool, configure);
    QFETCH(bool, learnFirst);
    QFETCH(bool, attributesAlone);
    QFETCH(bool, otherCurrent);
    QFETCH(bool, composed);
    const QString queue = wide ? QStringLiteral("wide72") : QStringLiteral("narrow18");
    QVERIFY(service_.addQueue(queue, {}, wide ? PrintService::Driver::Wide : PrintService::Driver::Margins));
    const auto removed = qScopeGuard([&] { service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}); });
    const QRectF printable = test::servedPrintable(queue, paper.constData());
    QVERIFY2(!printable.isEmpty(), "the service describes no printable area");
    const QSizeF paperSize = paper == "Letter" ? QSizeF(612, 792) : QSizeF(595, 842);

    std::optional<test::ServiceBehindProxy> behind;
    if (attributesAlone) {
        behind.emplace(service_);
        QVERIFY2(behind->started(), qPrintable(behind->why()));
        behind->proxy().answerItself(test::IppProxy::kPpdGet, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
    OfficeFixture f(false);
    f.office.choose(otherCurrent ? kQueue : queue);
    if (learnFirst)
        OfficeFixture::learn(f.office);
    PrintChoice choice;
    choice.queue = queue;
    choice.media = paper == "Letter" ? "na_letter_8.5x11in" : "iso_a4_210x297mm";
    if (table) {
        fillTable(126, 3);
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        if (configure) {
            f.dialogs.answerPrinter(choice);
            test::click(fprintpreview().ctl(QStringLiteral("Command2")));
        }
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    } else {
        if (composed) {
            Form& sampling = windowNamed(QStringLiteral("Form1"));
            sampling.show();
            test::click(sampling.ctl(QStringLiteral("Image7")));
            QVERIFY(fprintpp().visible());
        }
        FprintPP& pp = composed ? fprintpp() : pictureWindow();
        if (configure)
            f.dialogs.answerPrinter(choice);
        else if (paper == "Letter")
            pp.ctl<QRadioButton>(QStringLiteral("Option2"))->click();
        test::click(pp.ctl(QStringLiteral("Command1")));
    }
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    QString size;
    QVERIFY2(onPaper(jobs[0], paperSize, &size), qPrintable(size));
    const auto where = [](const QRectF& r) {
        return QStringLiteral("%1,%2 to %3,%4 pt").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    if (table) {
        QRectF extent;
        const QStringList outside = wordsOutside(jobs[0], printable, &extent);
        qInfo("text %s; printable %s", qPrintable(where(extent)), qPrintable(where(printable)));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 5).join(QStringLiteral("; "))));
        QCOMPARE(printedRows(jobs[0]).size(), 127);
    } else {
        const QRectF ink = redInk(jobs[0], composed);
        qInfo("picture %s; printable %s", qPrintable(where(ink)), qPrintable(where(printable)));
        QVERIFY(!ink.isEmpty());
        QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(ink), qPrintable(where(ink)));
    }
}

void TestPrintService::refusedJobSaysSoOnce_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("said"); // the box's first line
    const struct {
        const char* failure;
        const char* said;
    } failures[] = {
        {"queue rejects jobs", "The printer office does not accept jobs now."},
        {"printer removed", "The printer gone is no longer there: choose another printer."},
        {"service stopped", "The print service is not running"},
    };
    for (const auto& [failure, said] : failures) {
        QTest::newRow(qPrintable(QStringLiteral("table, %1").arg(QLatin1String(failure))))
            << QString::fromLatin1(failure) << true << QString::fromLatin1(said);
        QTest::newRow(qPrintable(QStringLiteral("page, %1").arg(QLatin1String(failure))))
            << QString::fromLatin1(failure) << false << QString::fromLatin1(said);
    }
}

// A print that the service never takes is one box, of the window that
// printed, which names why, and leaves no job behind, whole or in part.
void TestPrintService::refusedJobSaysSoOnce()
{
    QFETCH(QString, failure);
    QFETCH(bool, table);
    QFETCH(QString, said);
    const QString gone = QStringLiteral("gone");
    OfficeFixture f;
    SystemPrinter& office = f.office;
    if (failure == QLatin1String("printer removed")) {
        QVERIFY(service_.addQueue(gone));
        office.choose(gone);
        QCOMPARE(office.current(), gone);
    }
    fillTable(40, 2);
    if (table) {
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        QVERIFY(fprintpreview().visible());
    } else {
        preparePicture(300, 200);
        fprintpp().show();
    }
    QString why;
    if (failure == QLatin1String("queue rejects jobs"))
        service_.run(QStringLiteral("cupsreject"), {kQueue});
    else if (failure == QLatin1String("printer removed"))
        service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), gone});
    else
        service_.stop();
    f.msgs.clear();
    if (table)
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    else
        test::click(fprintpp().ctl(QStringLiteral("Command1")));
    const int boxes = f.msgs.count();
    const QString title = boxes ? f.msgs.last().title : QString();
    const int style = boxes ? f.msgs.last().style : 0;
    const QString text = boxes ? f.msgs.last().text : QString();

    if (failure == QLatin1String("queue rejects jobs"))
        service_.run(QStringLiteral("cupsaccept"), {kQueue});
    else if (failure == QLatin1String("service stopped"))
        QVERIFY2(service_.resume(&why), qPrintable(why));
    QCOMPARE(boxes, 1);
    QCOMPARE(title, table ? QStringLiteral("Error PrintPreView") : QStringLiteral("Error FPrintPP"));
    QCOMPARE(text.section(QChar(13), 0, 0), said);
    QCOMPARE(style & 7, table ? int(MbAbortRetryIgnore) : style & 7);
    QVERIFY(!office.active());
    QCOMPARE(service_.jobs(0, 0).size(), 0);
    QCOMPARE(service_.waitingJobs(kQueue), 0);
}

// Retry in the table's box sends the finished document again: once the
// queue takes jobs, the table prints, once.
void TestPrintService::retryAfterARefusalPrints()
{
    OfficeFixture f;
    const SystemPrinter& office = f.office;
    fillTable(40, 2);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    service_.run(QStringLiteral("cupsreject"), {kQueue});
    f.msgs.clear();
    f.msgs.answer(IdRetry);
    f.msgs.onShow = [&](const ScriptedMessages::Box&) { service_.run(QStringLiteral("cupsaccept"), {kQueue}); };
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    f.msgs.onShow = {};
    service_.run(QStringLiteral("cupsaccept"), {kQueue});
    QCOMPARE(f.msgs.count(), 1);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    int rows = 0;
    for (const test::PrintedPage& page : test::printedPages(jobs[0].pdf))
        for (const test::PrintedWord& word : page.words)
            rows += word.text.startsWith(QLatin1Char('L'));
    QCOMPARE(rows, 41);
    QVERIFY(!office.active());
}

// A paused queue takes the job and keeps it until it goes on: no failure,
// one box that says the job waits there.
void TestPrintService::pausedQueueKeepsTheJob()
{
    OfficeFixture f;
    fillTable(20, 2);
    service_.run(QStringLiteral("cupsdisable"), {kQueue});
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    const int boxes = f.msgs.count();
    const QString text = boxes ? f.msgs.last().text : QString();
    const int style = boxes ? f.msgs.last().style : 0;
    const int waiting = service_.waitingJobs(kQueue);
    service_.run(QStringLiteral("cupsenable"), {kQueue});
    QCOMPARE(boxes, 1);
    QCOMPARE(text, QStringLiteral("The printer office is paused: the job waits there and prints once the printer is resumed."));
    QCOMPARE(style & 0x70, int(MbInformation));
    QCOMPARE(waiting, 1);
    QCOMPARE(service_.jobs(1).size(), 1);
}

void TestPrintService::queueChangedWhileTheDialogIsOpen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("listed"); // the entry's state once changed
    QTest::addColumn<QString>("said");   // the dialog's status, or else the one box's first line
    QTest::addColumn<int>("printed");
    // The dialog over the print set-up window, as its Print opens it.
    QTest::addColumn<bool>("overSetUp");
    QTest::newRow("removed (lpadmin -x)") << "removed" << "(no longer there)"
                                          << "The printer gone is no longer there: choose another printer." << 0
                                          << false;
    QTest::newRow("refusing jobs (cupsreject)") << "refusing" << "(idle, not accepting jobs)"
                                                << "The printer gone does not accept jobs now." << 0 << false;
    QTest::newRow("paused (cupsdisable)")
        << "paused" << "(paused)"
        << "The printer gone is paused: the job waits there and prints once the printer is resumed." << 1 << false;
    QTest::newRow("refusing jobs, over the print set-up window")
        << "refusing" << "(idle, not accepting jobs)" << "The printer gone does not accept jobs now." << 0 << true;
}

// A queue removed, refusing jobs or paused while the print dialog is open:
// within a few seconds its entry says so. Print on a queue removed or
// refusing says why in the dialog's status, the dialog staying open with no
// box; a paused queue takes the job, one message says it waits there, and
// it prints once resumed.
void TestPrintService::queueChangedWhileTheDialogIsOpen()
{
    QFETCH(QString, change);
    QFETCH(QString, listed);
    QFETCH(QString, said);
    QFETCH(int, printed);
    QFETCH(bool, overSetUp);
    const QString queue = QStringLiteral("gone");
    OutputFixture f;
    QVERIFY(service_.addQueue(queue));
    const auto removed = qScopeGuard([&] { service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}); });
    QString before, after, status;
    bool seen = false, stayed = false;
    int ticks = 0;
    // Watched from the dialog's own loop: the queue changes once the dialog
    // has settled, and Print is pressed once its entry has changed, or
    // after twenty seconds; a dialog still open after it is cancelled, as
    // is anything else.
    QElapsedTimer since;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &watch, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (d->objectName() != QLatin1String("PrintDialog") || ++ticks > 2000) {
            d->reject();
            return;
        }
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printer"));
        if (!seen) {
            if (!settled(d))
                return;
            seen = true;
            before = printers->currentText();
            if (change == QLatin1String("removed"))
                service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
            else if (change == QLatin1String("refusing"))
                service_.run(QStringLiteral("cupsreject"), {queue});
            else
                service_.run(QStringLiteral("cupsdisable"), {queue});
            since.start();
            return;
        }
        // Every few seconds: generous, for a loaded machine.
        if (printers->currentText() == before && since.elapsed() < 20000)
            return;
        after = printers->currentText();
        watch.stop();
        const QPointer<QDialog> open(d);
        d->findChild<QPushButton*>(QStringLiteral("print"))->click();
        stayed = open && open->isVisible();
        if (stayed) {
            status = d->findChild<QLabel*>(QStringLiteral("status"))->text();
            d->reject();
        }
    });
    watch.start(30);
    QWidget plain;
    if (overSetUp)
        fprintpp().show(); // with no picture to load: its box is not the print's
    else
        plain.show();
    const int boxesBefore = f.msgs.count();
    PrintDialogRequest request;
    request.queue = queue;
    const std::optional<PrintChoice> choice
        = execPrintDialog(overSetUp ? fprintpp().widget() : &plain, request, serviceSource());
    if (overSetUp)
        fprintpp().unload();
    QVERIFY(seen);
    QVERIFY2(before.startsWith(queue + QStringLiteral(" (idle)")), qPrintable(before));
    QVERIFY2(after.startsWith(queue + QLatin1Char(' ') + listed), qPrintable(after));
    if (!printed) {
        QVERIFY(stayed);
        QCOMPARE(status, said);
        QVERIFY(!choice);
        QCOMPARE(f.msgs.count() - boxesBefore, 0);
        if (change == QLatin1String("refusing"))
            QCOMPARE(service_.waitingJobs(queue), 0);
        QCOMPARE(service_.jobs(0, 0).size(), 0);
        return;
    }
    QVERIFY(!stayed);
    QVERIFY(choice);
    QCOMPARE(choice->queue, queue);

    // Printed as the program prints it.
    QString failed;
    {
        SystemPrinter p;
        DocSettings settings;
        settings.choice = choice;
        try {
            if (p.beginDoc(settings)) {
                p.painter().drawText(QPointF(600, 600), QStringLiteral("Changed"));
                p.endDoc();
            }
        } catch (const RuntimeError& e) {
            failed = e.description();
        }
    }
    const int waiting = service_.waitingJobs(queue);
    service_.run(QStringLiteral("cupsenable"), {queue});
    QCOMPARE(failed, QString());
    QCOMPARE(f.msgs.count() - boxesBefore, 1);
    QCOMPARE(f.msgs.last().text, said);
    QCOMPARE(waiting, printed);
    QCOMPARE(service_.jobs(printed).size(), printed);
}

// A custom landscape paper chosen for one picture print is that print's:
// the table printed next comes out on the printer's own paper, and its
// preview shows that paper.
void TestPrintService::paperIsEachWindowsOwn()
{
    OfficeFixture f;
    FprintPP& pp = pictureWindow();
    pp.ctl<QRadioButton>(QStringLiteral("Option3"))->click();
    pp.ctl<QLineEdit>(QStringLiteral("Text1"))->setText(QStringLiteral("100"));
    pp.ctl<QLineEdit>(QStringLiteral("Text2"))->setText(QStringLiteral("150"));
    test::click(pp.ctl(QStringLiteral("Command2")));
    pp.ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(service_.jobs(1).size(), 1);

    fillTable(126, 3);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    FPrintPreview& w = fprintpreview();
    const QSize sheet = w.ctl(QStringLiteral("Picture1"))->size();
    test::click(w.ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(2);
    QCOMPARE(jobs.size(), 2);
    QString paper;
    // 150 by 100 mm, then A4.
    QVERIFY2(onPaper(jobs[0], QSizeF(425.2, 283.5), &paper), qPrintable(paper));
    QVERIFY2(onPaper(jobs[1], QSizeF(595, 842), &paper), qPrintable(paper));
    QVERIFY(test::printedPages(jobs[1].pdf).size() > 1);
    // A4 at the preview's 50 %: 11906 by 16838 twips.
    QVERIFY2(std::abs(sheet.width() - 11906 * 0.5 / 15) <= 1 && std::abs(sheet.height() - 16838 * 0.5 / 15) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
}

// Letter asks the printer for Letter paper, 8.5 by 11 inches.
void TestPrintService::letterIsLetter()
{
    OfficeFixture f;
    FprintPP& pp = pictureWindow();
    pp.ctl<QRadioButton>(QStringLiteral("Option2"))->click();
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    QString paper;
    QVERIFY2(onPaper(jobs[0], QSizeF(612, 792), &paper), qPrintable(paper));
}

// A job in the queue is named after the program and the window it came from.
void TestPrintService::jobsCarryTheirWindowsName()
{
    OfficeFixture f;
    Form& sampling = windowNamed(QStringLiteral("Form1"));
    sampling.show();
    test::click(sampling.ctl(QStringLiteral("Image7")));
    QVERIFY(fprintpp().visible());
    test::click(fprintpp().ctl(QStringLiteral("Command1")));
    fillTable(10, 2);
    Form& inspection = inspectionPageShowingItsTable();
    test::click(inspection.ctl(QStringLiteral("Image7")));
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(2);
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs[0].title, QStringLiteral("Tavrelo - ") + sampling.widget()->windowTitle().trimmed());
    QCOMPARE(jobs[1].title, QStringLiteral("Tavrelo - ") + inspection.widget()->windowTitle().trimmed());
}

// The printer used last is removed: the next print dialog opens on the
// system's default printer, and the page goes there.
void TestPrintService::removedPrinterGivesWayToTheDefault()
{
    OutputFixture f;
    setDialogs(nullptr);
    const QString gone = QStringLiteral("gone");
    QVERIFY(service_.addQueue(QStringLiteral("another")));
    QVERIFY(service_.addQueue(gone));
    SystemPrinter office;
    setPrinter(&office);
    office.choose(gone);
    service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), gone});
    preparePicture(300, 200);
    fprintpp().show();
    QString offered;
    {
        DialogAnswer answer([&](QDialog* d) {
            if (auto* printers = d->findChild<QComboBox*>(QStringLiteral("printer")))
                offered = printers->currentData().toString();
        });
        test::click(fprintpp().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
        QCOMPARE(answer.boxes, QStringList());
    }
    service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("another")});
    QCOMPARE(offered, kQueue);
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(service_.jobs(1).size(), 1);
}

// With no printer at all the dialog offers a print to a file: OK prints to
// a file of the user's documents folder at once.
void TestPrintService::noPrinterProposesAFile()
{
    OutputFixture f;
    setDialogs(nullptr);
    service_.stop();
    const QString documents = emptyDocuments();
    QStringList boxes;
    int dialogs = 0;
    {
        SystemPrinter nowhere;
        setPrinter(&nowhere);
        preparePicture(300, 200);
        fprintpp().show();
        DialogAnswer answer({});
        test::click(fprintpp().ctl(QStringLiteral("Command1")));
        boxes = answer.boxes;
        dialogs = answer.dialogs;
        setPrinter(&f.paper);
    }
    QString why;
    QVERIFY2(service_.resume(&why), qPrintable(why));
    QCOMPARE(dialogs, 1);
    QCOMPARE(boxes, QStringList());
    QCOMPARE(f.msgs.count(), 0);
    const QStringList files = QDir(documents).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QCOMPARE(test::printedPages(QDir(documents).filePath(files[0])).size(), 1);
}

void TestPrintService::aFileIsItsOwnPrintsTarget_data()
{
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a picture to a file, then a table") << true << true;
    QTest::newRow("no service: a picture to the file proposed, then a table") << false << true;
    QTest::newRow("no service: the picture's dialog cancelled, then a table") << false << false;
}

// A file chosen, or only proposed, in one print's dialog is that print's:
// a table printed next from its preview, which shows no dialog, goes to the
// printer, and where there is none it says so; no file is written over.
void TestPrintService::aFileIsItsOwnPrintsTarget()
{
    QFETCH(bool, service);
    QFETCH(bool, accepted);
    OfficeFixture f;
    setDialogs(nullptr);
    const QString documents = emptyDocuments();
    const QString chart = documents + QStringLiteral("/chart.pdf");
    if (!service)
        service_.stop();
    FprintPP& pp = pictureWindow();
    {
        DialogAnswer answer(
            [&](QDialog* d) {
                if (service)
                    printToFile(d, chart);
            },
            accepted);
        test::click(pp.ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    const QMap<QString, QByteArray> before = filesIn(documents);
    QCOMPARE(before.size(), accepted ? 1 : 0);
    if (service)
        QVERIFY(before.contains(QStringLiteral("chart.pdf")));

    fillTable(20, 2);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    f.msgs.clear();
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    const int boxes = f.msgs.count();
    const QString title = boxes ? f.msgs.last().title : QString();
    QString why;
    if (!service)
        QVERIFY2(service_.resume(&why), qPrintable(why));
    QCOMPARE(filesIn(documents), before);
    if (service) {
        QCOMPARE(boxes, 0);
        const QList<test::KeptJob> jobs = service_.jobs(1);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(printedRows(jobs[0]).size(), 21);
    } else {
        QCOMPARE(boxes, 1);
        QCOMPARE(title, QStringLiteral("Error PrintPreView"));
        QCOMPARE(service_.jobs(0, 0).size(), 0);
    }
}

void TestPrintService::aChoiceIsItsPrintsOwn_data()
{
    QTest::addColumn<bool>("tableFirst");
    QTest::newRow("pages 2-3 of a table, then a page") << true;
    QTest::newRow("3 copies of a page, then a table") << false;
}

// A page range or a number of copies chosen for one print is not the next
// print's, whichever window it comes from.
void TestPrintService::aChoiceIsItsPrintsOwn()
{
    QFETCH(bool, tableFirst);
    OfficeFixture f;
    setDialogs(nullptr);
    fillTable(126, 3);
    const auto table = [&](bool configure) {
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        if (configure) {
            DialogAnswer answer([](QDialog* d) { pagesFromTo(d, 2, 3); });
            test::click(fprintpreview().ctl(QStringLiteral("Command2")));
            QCOMPARE(answer.dialogs, 1);
        }
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    };
    const auto page = [&](bool copies) {
        DialogAnswer answer([&](QDialog* d) {
            if (copies)
                d->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(3);
        });
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    };
    if (tableFirst) {
        table(true);
        page(false);
    } else {
        page(true);
        table(false);
    }
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(2);
    QCOMPARE(jobs.size(), 2);
    const test::KeptJob& chosen = jobs[0];
    const test::KeptJob& next = jobs[1];
    qInfo("first: copies %d, %s", chosen.copies, qPrintable(chosen.options));
    qInfo("next: copies %d, %s", next.copies, qPrintable(next.options));
    if (tableFirst)
        QVERIFY(chosen.options.contains(QStringLiteral("page-ranges=2-3")));
    else
        QCOMPARE(chosen.copies, 3);
    QCOMPARE(next.copies, 1);
    QVERIFY(!next.options.contains(QStringLiteral("page-ranges")));
    // The whole of it: the page, or every row of the table.
    if (tableFirst)
        QCOMPARE(test::printedPages(next.pdf).size(), 1);
    else
        QCOMPARE(printedRows(next).size(), 127);
}

// Pages asked for that the document does not have: one box, and no job
// that prints nothing.
void TestPrintService::pagesPastTheDocumentAreNoPrint()
{
    OfficeFixture f;
    setDialogs(nullptr);
    {
        DialogAnswer answer([](QDialog* d) { pagesFromTo(d, 2, 3); });
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("Error FPrintPP"));
    QCOMPARE(service_.jobs(0, 500).size(), 0);
    QCOMPARE(service_.waitingJobs(kQueue), 0);
}

// A queue whose default is landscape: the table is laid out on landscape
// pages, in the preview as on paper, and the job asks for them as they
// are; so is the picture of a set-up window whose sheet was left as it
// opened, and one whose sheet was turned to portrait asks for portrait.
void TestPrintService::tablePrintFollowsTheQueuesOrientation()
{
    const QString wide = QStringLiteral("wide");
    QVERIFY(service_.addQueue(wide, {QStringLiteral("orientation-requested-default=4")}));
    const auto removed = qScopeGuard([&] { service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), wide}); });
    OfficeFixture f;
    f.office.choose(wide);
    fillTable(126, 3);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    FPrintPreview& w = fprintpreview();
    // The preview shows at once, and takes the queue's landscape page as
    // the service answers.
    QTRY_VERIFY(w.ctl(QStringLiteral("Picture1"))->width() > w.ctl(QStringLiteral("Picture1"))->height());
    const QSize sheet = w.ctl(QStringLiteral("Picture1"))->size();
    const QList<int> preview = previewStarts(w);
    test::click(w.ctl(QStringLiteral("Command3")));
    FprintPP& pp = pictureWindow();
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(service_.jobs(2).size(), 2);
    pp.ctl<QRadioButton>(QStringLiteral("Option4"))->click();
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(3);
    QCOMPARE(jobs.size(), 3);
    qInfo("table: %s", qPrintable(jobs[0].options));
    qInfo("picture: %s", qPrintable(jobs[1].options));
    qInfo("picture, portrait sheet: %s", qPrintable(jobs[2].options));
    QVERIFY2(sheet.width() > sheet.height(), qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
    QVERIFY(jobs[0].options.contains(QStringLiteral("orientation-requested=4")));
    QVERIFY(jobs[1].options.contains(QStringLiteral("orientation-requested=4")));
    QVERIFY(jobs[2].options.contains(QStringLiteral("orientation-requested=3")));
    QString paper;
    QVERIFY2(onPaper(jobs[0], QSizeF(842, 595), &paper), qPrintable(paper));
    QVERIFY2(onPaper(jobs[1], QSizeF(842, 595), &paper), qPrintable(paper));
    QVERIFY2(onPaper(jobs[2], QSizeF(595, 842), &paper), qPrintable(paper));
    // Turned either way, the landscape page's borders are the paper's.
    const QRectF printable(QPointF(test::kMarginTop, test::kMarginLeft),
                           QPointF(842 - test::kMarginBottom, 595 - test::kMarginRight));
    QList<int> rows, firstRows;
    for (const test::PrintedPage& page : test::printedPages(jobs[0].pdf)) {
        bool first = true;
        for (const test::PrintedWord& word : page.words) {
            QVERIFY2(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(word.text).arg(word.box.left()).arg(word.box.top())));
            if (word.text.startsWith(QLatin1Char('L'))) {
                rows << word.text.mid(1).toInt();
                if (first)
                    firstRows << rows.last();
                first = false;
            }
        }
    }
    QList<int> all;
    for (int i = 0; i <= 126; ++i)
        all << i;
    QCOMPARE(rows, all);
    QCOMPARE(firstRows, preview);
}

void TestPrintService::stoppedServiceIsGivenUp_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("asTheJobIsMade");
    QTest::addColumn<int>("answer");
    QTest::newRow("table, stopped before Print, Abort") << true << false << int(IdAbort);
    QTest::newRow("table, stopped before Print, Retry once it goes on") << true << false << int(IdRetry);
    QTest::newRow("table, stopped as the job is made, Abort") << true << true << int(IdAbort);
    QTest::newRow("page, stopped before OK in the print dialog") << false << false << int(IdAbort);
}

// A service that stops answering (SIGSTOP) does not freeze the program:
// the event loop goes on, the print is given up within the limit with one
// box, and once the service goes on nothing of the print given up prints;
// Retry then prints it once.
void TestPrintService::stoppedServiceIsGivenUp()
{
    QFETCH(bool, table);
    QFETCH(bool, asTheJobIsMade);
    QFETCH(int, answer);
    const int limit = 1500;
    ShortLimits limits(limit, 1000);
    OfficeFixture f;
    fillTable(40, 2);
    if (table) {
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        QVERIFY(fprintpreview().visible());
    } else {
        pictureWindow();
        setDialogs(nullptr);
    }
    f.msgs.clear();
    f.msgs.answer(answer);
    QElapsedTimer clock;
    qint64 boxAt = -1;
    int givenUpAfter = -1, givenUp = -1;
    f.msgs.onShow = [&](const ScriptedMessages::Box&) {
        boxAt = clock.elapsed();
        givenUpAfter = printservice::lastGivenUpAfterMs();
        givenUp = printservice::callsGivenUp();
        // Retry once the service answers again, as a user who restarted it.
        if (answer == IdRetry) {
            service_.thaw();
            (void)QTest::qWaitFor([] { return !printservice::knownNotToAnswer(); }, 5000);
        }
    };
    if (asTheJobIsMade)
        printservice::setStageHookForTesting([&](printservice::Stage s) {
            if (s == printservice::Stage::JobMade)
                service_.freeze();
        });
    else if (table)
        service_.freeze();
    int dialogs = 0;
    qint64 still = 0;
    int ticks = 0;
    // A stillness of the loop, or a call noticed late, by what the load
    // held the test back is the machine's.
    test::Starvation load;
    {
        LoopWatch watch;
        clock.start();
        if (table) {
            test::click(fprintpreview().ctl(QStringLiteral("Command3")));
        } else {
            DialogAnswer dialog([&](QDialog*) { service_.freeze(); });
            test::click(fprintpp().ctl(QStringLiteral("Command1")));
            dialogs = dialog.dialogs;
        }
        still = watch.longestStill();
        ticks = watch.ticks;
    }
    const qint64 total = clock.elapsed();
    printservice::setStageHookForTesting({});
    f.msgs.onShow = {};
    const bool wasFrozen = service_.frozen() || answer == IdRetry;
    // A job the service made before it stopped is owed a withdrawal while
    // the service still does not answer.
    if (asTheJobIsMade)
        QVERIFY(QTest::qWaitFor([] { return printservice::jobsToWithdraw() > 0; }, 2000));
    service_.thaw();
    qInfo("event loop still at most %lld ms (%d ticks); box after %lld ms, given up after %d ms in the worker's "
          "clock; click over after %lld ms",
          still, ticks, boxAt, givenUpAfter, total);
    QVERIFY(wasFrozen);
    if (!table)
        QCOMPARE(dialogs, 1);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().title, table ? QStringLiteral("Error PrintPreView") : QStringLiteral("Error FPrintPP"));
    QVERIFY(ticks > 0);
    const int heldBack = load.totalMs();
    QVERIFY2(still < 500 + heldBack, qPrintable(QStringLiteral("%1 (held back %2)").arg(still).arg(heldBack)));
    QVERIFY2(boxAt >= limit / 2, qPrintable(QString::number(boxAt)));
    // The box follows a call given up at its limit as the worker counts it,
    // whatever the load on the machine made of the rest.
    QVERIFY(givenUp >= 1);
    QVERIFY2(givenUpAfter >= limit - 50 && givenUpAfter < limit * 5 / 4 + heldBack,
             qPrintable(QString::number(givenUpAfter)));
    if (answer == IdRetry) {
        const QList<test::KeptJob> jobs = service_.jobs(1);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(printedRows(jobs[0]).size(), 41);
    }
    // What the service held of the print given up is withdrawn once it goes on.
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), 0, 15000);
    QTest::qWait(1000);
    qInfo("after the service went on: %d printed, %d waiting in the queue", int(service_.jobs(0, 0).size()),
          service_.waitingJobs(kQueue));
    QCOMPARE(service_.jobs(0, 0).size(), answer == IdRetry ? 1 : 0);
    QCOMPARE(service_.waitingJobs(kQueue), 0);
}

// A service that answers late, but within the limit, prints as ever: once,
// with no box.
void TestPrintService::slowServicePrintsOnce()
{
    ShortLimits limits(8000, 3000);
    OfficeFixture f;
    fillTable(40, 2);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    f.msgs.clear();
    service_.freeze();
    // Woken from a thread of its own, whatever the window does meanwhile.
    std::thread waking([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        service_.thaw();
    });
    QElapsedTimer clock;
    clock.start();
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    qInfo("printed after %lld ms", clock.elapsed());
    waking.join();
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(service_.jobs(1).size(), 1);
    QTest::qWait(500);
    QCOMPARE(service_.jobs(0, 0).size(), 1);
    QCOMPARE(service_.waitingJobs(kQueue), 0);
}

// A service at an address that neither takes nor refuses a connection:
// the print dialog opens within the time it takes to decide that the
// service cannot be reached, on a file; OK prints the page there.
void TestPrintService::unreachableServiceOffersAFile()
{
    test::DroppingListener drop;
    QVERIFY(drop.start());
    // The program's own limits: 3 s to decide that it cannot be reached.
    const int reach = 3000;
    const QByteArray saved = qgetenv("CUPS_SERVER");
    const int savedPort = ippPort();
    const auto restore = qScopeGuard([&] {
        qputenv("CUPS_SERVER", saved);
        cupsSetServer(saved.constData());
        ippSetPort(savedPort);
    });
    qputenv("CUPS_SERVER", drop.address().toLatin1());
    cupsSetServer(drop.address().toLatin1().constData());
    const QString documents = emptyDocuments();

    OutputFixture f;
    setDialogs(nullptr);
    // What the load holds the test back is not the program's waiting.
    test::Starvation load;
    QElapsedTimer clock;
    clock.start();
    SystemPrinter nowhere;
    const qint64 made = clock.elapsed();
    setPrinter(&nowhere);
    preparePicture(300, 200);
    fprintpp().show();
    qint64 dialogAt = -1;
    qint64 openedAt = -1;
    int dialogs = 0;
    QStringList boxes;
    {
        // Answered once it has stopped asking the service, however long that takes.
        DialogAnswer answer([&](QDialog*) { dialogAt = clock.elapsed(); }, true, 120000);
        clock.restart();
        test::click(fprintpp().ctl(QStringLiteral("Command1")));
        dialogs = answer.dialogs;
        boxes = answer.boxes;
        openedAt = answer.openedAfter;
    }
    const qint64 total = clock.elapsed();
    setPrinter(&f.paper);
    const int heldBack = load.totalMs();
    qInfo("printer made in %lld ms; dialog shown after %lld ms, done asking after %lld ms; print over after %lld ms; "
          "the load held the test back %d ms",
          made, openedAt, dialogAt, total, heldBack);
    // The reach limit and no more: a limit half as long again is past the
    // bound.
    QVERIFY2(made < reach + 750 + heldBack, qPrintable(QString::number(made)));
    QCOMPARE(dialogs, 1);
    QCOMPARE(boxes, QStringList());
    QVERIFY2(openedAt >= 0 && openedAt < 1000 + heldBack, qPrintable(QString::number(openedAt)));
    QVERIFY2(dialogAt >= 0 && dialogAt < reach + 750 + heldBack, qPrintable(QString::number(dialogAt)));
    QVERIFY2(total < reach + 3000 + heldBack, qPrintable(QString::number(total)));
    QCOMPARE(f.msgs.count(), 0);
    const QStringList files = QDir(documents).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
}

void TestPrintService::colourAsTheQueueHasIt_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("grey");
    QTest::newRow("a page, its dialog left alone") << false << false;
    QTest::newRow("a page, grey chosen") << false << true;
    QTest::newRow("a table, with no dialog") << true << false;
}

// A colour queue prints in colour unless grey is chosen: left alone, the
// print asks for no colour of its own and the queue's default holds.
void TestPrintService::colourAsTheQueueHasIt()
{
    QFETCH(bool, table);
    QFETCH(bool, grey);
    const QString colour = QStringLiteral("colour");
    QVERIFY(service_.addQueue(colour, {}, PrintService::Driver::Colour));
    const auto removed = qScopeGuard([&] { service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), colour}); });
    OfficeFixture f;
    f.office.choose(colour);
    setDialogs(nullptr);
    if (table) {
        fillTable(20, 2);
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    } else {
        DialogAnswer answer([&](QDialog* d) {
            if (grey)
                chooseIn(d, "colour", QStringLiteral("Grey"));
        });
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    QCOMPARE(jobs[0].options.contains(QStringLiteral("print-color-mode=monochrome")), grey);
    QVERIFY(!jobs[0].options.contains(QStringLiteral("print-color-mode=color")));
    QCOMPARE(jobs[0].options.contains(QStringLiteral("ColorModel=Gray")), grey);
}

// The service answers everything at once but the queue's driver
// description, held back: the page's Print picture shows the print set-up
// window at once, its print dialog opens at once and Cancel closes it while
// the description is still awaited; the event loop never stands still.
void TestPrintService::heldDescriptionHoldsNoWindow()
{
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    proxy.hold(IPP_OP_GET_PRINTER_ATTRIBUTES);
    proxy.hold(test::IppProxy::kPpdGet);
    OutputFixture f;
    SystemPrinter office;
    setPrinter(&office);
    setDialogs(nullptr);
    Form& sampling = windowNamed(QStringLiteral("Form1"));
    sampling.show();
    QElapsedTimer clock;
    qint64 shown = -1, still = 0;
    int dialogs = 0;
    // What the load holds the test back is no waiting of the windows'.
    test::Starvation load;
    {
        LoopWatch watch;
        clock.start();
        test::click(sampling.ctl(QStringLiteral("Image7")));
        shown = clock.elapsed();
        QVERIFY(fprintpp().visible());
        DialogAnswer answer({}, false, 200);
        clock.restart();
        test::click(fprintpp().ctl(QStringLiteral("Command1")));
        dialogs = answer.dialogs;
        qInfo("dialog opened after %lld ms, cancelled after %lld ms", answer.openedAfter, clock.elapsed());
        still = watch.longestStill();
    }
    const qint64 cancelled = clock.elapsed();
    qInfo("set-up window shown after %lld ms; event loop still at most %lld ms", shown, still);
    QVERIFY(proxy.seen(IPP_OP_GET_PRINTER_ATTRIBUTES) > 0);
    QCOMPARE(dialogs, 1);
    const int heldBack = load.totalMs();
    QVERIFY2(shown < 1000 + heldBack, qPrintable(QString::number(shown)));
    QVERIFY2(cancelled < 2000 + heldBack, qPrintable(QString::number(cancelled)));
    QVERIFY2(still < 1000 + heldBack, qPrintable(QString::number(still)));
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
    setPrinter(&f.paper);
}

void TestPrintService::savedOptionsReachTheJob_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("a page, through the print dialog as offered") << true;
    QTest::newRow("a table, with no dialog") << false;
}

// What the user saved for the queue (lpoptions) goes into the job, with the
// program's print dialog as offered and with none.
void TestPrintService::savedOptionsReachTheJob()
{
    QFETCH(bool, dialog);
    const QString folder = service_.home() + QStringLiteral("/.cups");
    QDir().mkpath(folder);
    QFile saved(folder + QStringLiteral("/lpoptions"));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write("Default office number-up=2 sides=two-sided-long-edge\n");
    saved.close();
    const auto removed = qScopeGuard([&] { QFile::remove(saved.fileName()); });
    OfficeFixture f;
    if (dialog) {
        setDialogs(nullptr);
        DialogAnswer answer({});
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    } else {
        fillTable(20, 2);
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    }
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    QVERIFY(jobs[0].options.contains(QStringLiteral("number-up=2")));
    QVERIFY(jobs[0].options.contains(QStringLiteral("sides=two-sided-long-edge")));
}

// Every field of the print dialog, set through its widgets as a user sets
// them, reaches the job the service gets.
void TestPrintService::dialogFieldsReachTheJob()
{
    const QString full = QStringLiteral("full");
    QVERIFY(service_.addQueue(full, {}, PrintService::Driver::Full));
    const auto removed = qScopeGuard([&] { service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), full}); });
    OfficeFixture f;
    f.office.choose(full);
    OfficeFixture::learn(f.office);
    setDialogs(nullptr);
    fillTable(126, 3);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    QString offered;
    {
        DialogAnswer answer([&](QDialog* d) {
            offered = d->findChild<QComboBox*>(QStringLiteral("printer"))->currentData().toString();
            chooseIn(d, "paper", QStringLiteral("Letter"));
            d->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(2);
            d->findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(true);
            pagesFromTo(d, 2, 3);
            chooseIn(d, "sides", QStringLiteral("Two-sided, long edge"));
            chooseIn(d, "colour", QStringLiteral("Grey"));
        });
        answer.throughProperties([](QWidget* p) {
            auto* type = p->findChild<QComboBox*>(QStringLiteral("MediaType"));
            QVERIFY(type);
            type->setCurrentIndex(type->findData(QStringLiteral("Glossy")));
        });
        test::click(fprintpreview().ctl(QStringLiteral("Command2")));
        QCOMPARE(answer.dialogs, 1);
        QVERIFY(!answer.propertiesMissed);
    }
    QCOMPARE(offered, full);
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    const test::KeptJob& job = jobs[0];
    qInfo("copies %d, %s", job.copies, qPrintable(job.options));
    QCOMPARE(job.copies, 2);
    for (const char* option : {"multiple-document-handling=separate-documents-collated-copies", "page-ranges=2-3",
                               "sides=two-sided-long-edge", "print-color-mode=monochrome", "MediaType=Glossy"})
        QVERIFY2(job.options.contains(QLatin1String(option)), option);
    const QList<test::PrintedPage> pages = test::printedPages(job.pdf);
    QVERIFY(!pages.isEmpty());
    for (const test::PrintedPage& page : pages)
        QVERIFY2(std::abs(page.points.width() - 612) < 1 && std::abs(page.points.height() - 792) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.points.width()).arg(page.points.height())));
}

void TestPrintService::savedOptionsAlwaysReachTheJob_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("withChoice");
    QTest::newRow("a table, with no dialog") << true << false;
    QTest::newRow("a table, a choice made before the description came") << true << true;
    QTest::newRow("a page, a choice made before the description came") << false << true;
}

// What the user saved for the queue reaches the job whatever the dialog had
// heard of the printer: a choice made before its description came has none
// of the saved options, and copies it leaves as saved.
void TestPrintService::savedOptionsAlwaysReachTheJob()
{
    QFETCH(bool, table);
    QFETCH(bool, withChoice);
    const QString full = QStringLiteral("savedfull");
    TestQueue q(service_, full, PrintService::Driver::Full, {}, "number-up=2 MediaType=Glossy job-priority=77 copies=2");
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(full);
    std::optional<PrintChoice> choice;
    if (withChoice) {
        choice.emplace();
        choice->queue = full;
    }
    const std::optional<test::KeptJob> job = printThrough(f, table, choice);
    QCOMPARE(f.msgs.count(), 0);
    QVERIFY(job);
    qInfo("copies %d, %s", job->copies, qPrintable(job->options));
    for (const char* option : {"number-up=2", "MediaType=Glossy"})
        QVERIFY2(job->options.contains(QLatin1String(option)), option);
    QCOMPARE(jobAttribute(job->id, "job-priority"), QStringLiteral("77"));
    QCOMPARE(job->copies, 2);
}

void TestPrintService::savedOptionsReachTheJobWhateverTheDialogHeard_data()
{
    QTest::addColumn<QString>("heard");
    QTest::addColumn<int>("shownCopies");
    QTest::addColumn<int>("setCopies");
    QTest::addColumn<int>("copies");
    QTest::newRow("Print pressed while the description is held back") << "held" << 1 << 0 << 2;
    QTest::newRow("Print pressed after the description failed") << "failed" << 1 << 0 << 2;
    QTest::newRow("Print pressed once the description came") << "answered" << 2 << 0 << 2;
    QTest::newRow("copies set to 3 while the description is held back") << "held" << 1 << 3 << 3;
    QTest::newRow("copies set to 3 after the description failed") << "failed" << 1 << 3 << 3;
    QTest::newRow("copies set to 3 once the description came") << "answered" << 2 << 3 << 3;
}

// The program's own dialog, pressed before it heard what the printer
// prints with or after it failed to: the saved options reach the job all
// the same, the saved copies among them, unless the user set the copies.
void TestPrintService::savedOptionsReachTheJobWhateverTheDialogHeard()
{
    QFETCH(QString, heard);
    QFETCH(int, shownCopies);
    QFETCH(int, setCopies);
    QFETCH(int, copies);
    const bool failed = heard == QLatin1String("failed");
    const QString full = QStringLiteral("heardfull");
    TestQueue q(service_, full, PrintService::Driver::Full, {},
                "number-up=2 MediaType=Glossy job-priority=77 copies=2");
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(full);
    OfficeFixture::learn(f.office);
    FprintPP& pp = pictureWindow();
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    if (heard != QLatin1String("answered"))
        proxy.hold(IPP_OP_GET_PRINTER_ATTRIBUTES);
    std::atomic<bool> dropping{failed};
    std::thread dropper([&] {
        while (dropping)
            if (proxy.waitHeld(IPP_OP_GET_PRINTER_ATTRIBUTES, 50))
                proxy.dropHeld(IPP_OP_GET_PRINTER_ATTRIBUTES);
    });
    const auto stopped = qScopeGuard([&] {
        dropping = false;
        dropper.join();
    });
    setDialogs(nullptr);
    QString status;
    int shown = 0;
    {
        DialogAnswer answer(
            [&](QDialog* d) {
                status = d->findChild<QLabel*>(QStringLiteral("status"))->text();
                auto* field = d->findChild<QSpinBox*>(QStringLiteral("copies"));
                shown = field->value();
                if (setCopies)
                    field->setValue(setCopies);
                // The job's own questions go through.
                dropping = false;
                proxy.release(IPP_OP_GET_PRINTER_ATTRIBUTES);
            },
            true, heard == QLatin1String("held") ? 300 : 3000);
        test::click(pp.ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    qInfo("the dialog said: %s", qPrintable(status));
    if (heard == QLatin1String("answered"))
        QVERIFY2(status.isEmpty(), qPrintable(status));
    else
        QVERIFY2(failed ? status.contains(QStringLiteral("does not answer")) : status.endsWith(QChar(0x2026)),
                 qPrintable(status));
    // The field starts from the saved copies once the dialog knows them.
    QCOMPARE(shown, shownCopies);
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("copies %d, %s", jobs[0].copies, qPrintable(jobs[0].options));
    for (const char* option : {"number-up=2", "MediaType=Glossy"})
        QVERIFY2(jobs[0].options.contains(QLatin1String(option)), option);
    QCOMPARE(jobAttribute(jobs[0].id, "job-priority"), QStringLiteral("77"));
    QCOMPARE(jobs[0].copies, copies);
    QCOMPARE(jobAttribute(jobs[0].id, "copies"), QString::number(copies));
}

void TestPrintService::aFieldBeatsTheSavedValue_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("copies");
    QTest::newRow("sides") << QByteArray("sides=two-sided-long-edge") << "sides" << "sides=one-sided" << 1;
    QTest::newRow("colour") << QByteArray("print-color-mode=color") << "colour" << "print-color-mode=monochrome" << 1;
    QTest::newRow("paper") << QByteArray("media=na_letter_8.5x11in") << "paper" << "media=iso_a4_210x297mm" << 1;
    QTest::newRow("paper, saved by the driver's name")
        << QByteArray("PageSize=Letter") << "paper" << "PageSize=A4" << 1;
    QTest::newRow("sides, saved by the driver's name") << QByteArray("Duplex=DuplexNoTumble") << "sides" << "Duplex=None"
                                                       << 1;
    QTest::newRow("colour, saved by the driver's name") << QByteArray("ColorModel=RGB") << "colour" << "ColorModel=Gray"
                                                        << 1;
    QTest::newRow("orientation, saved as landscape") << QByteArray("landscape") << "orientation"
                                                     << "orientation-requested=3" << 1;
    QTest::newRow("orientation") << QByteArray("orientation-requested=4") << "orientation" << "orientation-requested=3"
                                 << 1;
    QTest::newRow("copies") << QByteArray("copies=2") << "copies" << "" << 3;
}

// A field set in the dialog takes the place of the saved value of the same
// option; the rest of what was saved still goes through.
void TestPrintService::aFieldBeatsTheSavedValue()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(int, copies);
    const QString full = QStringLiteral("fieldfull");
    TestQueue q(service_, full, PrintService::Driver::Full, {}, saved + " number-up=2");
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(full);
    PrintChoice choice;
    choice.queue = full;
    choice.copies = field == QLatin1String("copies") ? 3 : 0;
    if (field == QLatin1String("sides"))
        choice.sides = QStringLiteral("one-sided");
    else if (field == QLatin1String("colour"))
        choice.colour = PrintChoice::Colour::Grey;
    else if (field == QLatin1String("paper"))
        choice.media = "iso_a4_210x297mm";
    else if (field == QLatin1String("orientation"))
        choice.orientation = PrintChoice::Orientation::Portrait;
    const std::optional<test::KeptJob> job = printThrough(f, false, choice);
    QCOMPARE(f.msgs.count(), 0);
    QVERIFY(job);
    qInfo("copies %d, %s", job->copies, qPrintable(job->options));
    if (!expected.isEmpty())
        QVERIFY2(job->options.contains(expected), qPrintable(expected));
    QVERIFY2(!job->options.split(QLatin1Char(' ')).contains(QString::fromUtf8(saved)), saved.constData());
    QVERIFY(job->options.contains(QStringLiteral("number-up=2")));
    QCOMPARE(job->copies, copies);
    // The page is the paper and the orientation set, not the saved ones.
    QString paper;
    QVERIFY2(onPaper(*job, QSizeF(595, 842), &paper), qPrintable(paper));
}

namespace {

// What the service's own tool says is saved for `queue` ("lpoptions -p"):
// the options of the destination, the service's own among them.
QMap<QByteArray, QByteArray> toolSays(const PrintService& service, const QString& queue)
{
    const QByteArray out = service.run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue}).trimmed();
    cups_option_t* options = nullptr;
    const int n = cupsParseOptions(out.constData(), 0, &options);
    QMap<QByteArray, QByteArray> said;
    for (int i = 0; i < n; ++i)
        said.insert(options[i].name, options[i].value);
    cupsFreeOptions(n, options);
    return said;
}

// A document of one page, to send as it is.
QByteArray onePagePdf()
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&bytes);
        QPainter p(&pdf);
        p.drawText(QPointF(100, 100), QStringLiteral("saved"));
    }
    return bytes.data();
}

// The user's lpoptions file with `text`, while it lives.
struct SavedFile {
    SavedFile(const PrintService& service, const QByteArray& text)
        : name(service.home() + QStringLiteral("/.cups/lpoptions"))
    {
        QDir().mkpath(QFileInfo(name).path());
        write(text);
    }
    ~SavedFile() { QFile::remove(name); }
    void write(const QByteArray& text) const
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(text), text.size());
    }
    QString name;
};

} // namespace

void TestPrintService::savedOptionsAsTheServiceReadsThem_data()
{
    QTest::addColumn<QByteArray>("file"); // the user's lpoptions
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QByteArrayList>("names"); // the options looked at
    QTest::addColumn<QString>("toolShows");     // what the tool must show of them: the row's premise

    const QByteArrayList both{"number-up", "MediaType"};
    QTest::newRow("plain") << QByteArray("Dest lpq number-up=2 MediaType=Glossy\n") << "lpq" << both
                           << "number-up=2 MediaType=Glossy";
    QTest::newRow("a tab between words") << QByteArray("Dest\tlpq\tnumber-up=2\tMediaType=Glossy\n") << "lpq" << both
                                         << "number-up=2 MediaType=Glossy";
    QTest::newRow("the queue named in other case") << QByteArray("Dest LPQ number-up=2 MediaType=Glossy\n") << "lpq"
                                                   << both << "number-up=2 MediaType=Glossy";
    const QByteArray instanceFirst("Dest lpq/draft number-up=4\nDest lpq number-up=2 MediaType=Glossy\n");
    QTest::newRow("an instance before its queue's line") << instanceFirst << "lpq/draft" << both << "number-up=4";
    QTest::newRow("the queue after an instance's line") << instanceFirst << "lpq" << both
                                                        << "number-up=2 MediaType=Glossy";
    QTest::newRow("an instance after its queue's line")
        << QByteArray("Dest lpq MediaType=Glossy\nDest lpq/draft number-up=4\n") << "lpq/draft" << both
        << "number-up=4 MediaType=Glossy";
    // A file over a MiB whose line across the MiB mark ends "copies=1|2".
    const QByteArray line("Dest lpq number-up=2 copies=12\n");
    const int before = (1 << 20) - int(line.indexOf("copies=1") + 8);
    QByteArray big;
    while (big.size() + 1000 < before)
        big += '#' + QByteArray(998, 'x') + '\n';
    big += '#' + QByteArray(before - big.size() - 2, 'x') + '\n';
    QTest::newRow("an option across the first MiB's end") << big + line << "lpq" << QByteArrayList{"copies", "number-up"}
                                                          << "copies=12 number-up=2";
}

// The user's saved options are what the service's own tool reads in the
// same files, for the description and for the job alike.
void TestPrintService::savedOptionsAsTheServiceReadsThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, queue);
    QFETCH(QByteArrayList, names);
    QFETCH(QString, toolShows);
    TestQueue q(service_, QStringLiteral("lpq"), PrintService::Driver::Full, {}, {});
    QVERIFY(q.made);
    // The queue's own values, with nothing saved.
    const QMap<QByteArray, QByteArray> own = toolSays(service_, printservice::Destination::parse(queue).name);
    SavedFile saved(service_, file);
    const QMap<QByteArray, QByteArray> tool = toolSays(service_, queue);
    for (const QString& o : toolShows.split(QLatin1Char(' '))) {
        const QStringList nv = o.split(QLatin1Char('='));
        QCOMPARE(QString::fromUtf8(tool.value(nv[0].toUtf8())), nv[1]);
    }
    const printservice::Description d = printservice::describe(queue);
    QVERIFY2(d.answered, qPrintable(d.error));
    printservice::JobOptions none;
    const printservice::JobAnswer job =
        printservice::submitPdf(queue, QStringLiteral("saved"), onePagePdf(), none);
    QVERIFY2(job.ok(), qPrintable(job.error));
    QCOMPARE(service_.jobs(1).size(), 1);
    for (const QByteArray& name : names) {
        // Saved: what the tool shows other than the service's own value.
        const QByteArray expected = tool.value(name) != own.value(name) ? tool.value(name) : QByteArray();
        qInfo("%s: the tool %s, the service's own %s, the description %s, the job %s", name.constData(),
              tool.value(name).constData(), own.value(name).constData(),
              printservice::optionValue(d.saved, name).constData(), qPrintable(jobAttribute(job.id, name)));
        QCOMPARE(printservice::optionValue(d.saved, name), expected);
        if (!expected.isEmpty())
            QCOMPARE(jobAttribute(job.id, name.constData()), QString::fromUtf8(expected));
    }
}

// The saved options are read as the job is made: a change to them after
// the dialog heard the printer's description is what prints.
void TestPrintService::savedOptionsReadWhenTheJobIsMade()
{
    const QString full = QStringLiteral("readfull");
    TestQueue q(service_, full, PrintService::Driver::Full, {}, {});
    QVERIFY(q.made);
    SavedFile saved(service_, "Dest readfull number-up=2\n");
    OfficeFixture f(false);
    f.office.choose(full);
    setDialogs(nullptr);
    QString heard;
    {
        DialogAnswer answer([&](QDialog* d) {
            heard = d->findChild<QLabel*>(QStringLiteral("status"))->text();
            saved.write("Dest readfull number-up=4\n");
        });
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    // The dialog had its description, the first saved options with it.
    QVERIFY2(heard.isEmpty(), qPrintable(heard));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    QVERIFY(jobs[0].options.contains(QStringLiteral("number-up=4")));
    QVERIFY(!jobs[0].options.contains(QStringLiteral("number-up=2")));
}

void TestPrintService::eachRoundAsksForTheListOnce_data()
{
    QTest::addColumn<QByteArray>("lpdest"); // the user's default, as the environment names it
    QTest::addColumn<int>("listTakesMs");   // how long the service takes to list its queues
    QTest::addColumn<QString>("defaultShown");
    QTest::newRow("the service's default") << QByteArray() << 0 << QString(kQueue);
    QTest::newRow("the user's default") << QByteArray("second") << 0 << "second";
    QTest::newRow("the user's default, the service slow to list") << QByteArray("second") << 1500 << "second";
}

// A round of the printer list asks for the list once: the saved default is
// read for its one queue, not by listing them all again. With a slow
// service the round takes one list's time, not two.
void TestPrintService::eachRoundAsksForTheListOnce()
{
    QFETCH(QByteArray, lpdest);
    QFETCH(int, listTakesMs);
    QFETCH(QString, defaultShown);
    TestQueue second(service_, QStringLiteral("second"), PrintService::Driver::Margins, {}, {});
    QVERIFY(second.made);
    const QByteArray before = qgetenv("LPDEST");
    const auto restore = qScopeGuard([&] {
        if (before.isNull())
            qunsetenv("LPDEST");
        else
            qputenv("LPDEST", before);
    });
    if (lpdest.isEmpty())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", lpdest);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    if (listTakesMs)
        proxy.delay(IPP_OP_CUPS_GET_PRINTERS, listTakesMs);
    QElapsedTimer round;
    round.start();
    const printservice::Survey s = printservice::survey();
    const qint64 took = round.elapsed();
    qInfo("a round took %lld ms, asked for the list %d times; default %s", took,
          proxy.seen(IPP_OP_CUPS_GET_PRINTERS), qPrintable(s.defaultQueue));
    QVERIFY2(s.answered, qPrintable(s.error));
    QCOMPARE(proxy.seen(IPP_OP_CUPS_GET_PRINTERS), 1);
    QCOMPARE(s.defaultQueue, defaultShown);
    // Two lists take twice the service's time at the least; one list and the
    // rest of the round's small questions take well under that.
    if (listTakesMs)
        QVERIFY2(took < 2 * listTakesMs, qPrintable(QString::number(took)));
}

// Among a hundred queues, a print reads the saved options of its own queue
// without listing every queue.
void TestPrintService::aJobAmongManyQueuesListsNone()
{
    QStringList many;
    const auto removeThem = qScopeGuard([&] {
        for (const QString& q : many)
            service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
    });
    for (int i = 0; i < 100; ++i) {
        many << QStringLiteral("many%1").arg(i);
        QVERIFY(service_.addQueue(many.last()));
    }
    SavedFile saved(service_, "Dest many50 number-up=2\n");
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    const printservice::JobAnswer job =
        printservice::submitPdf(QStringLiteral("many50"), QStringLiteral("many"), onePagePdf(), {});
    QVERIFY2(job.ok(), qPrintable(job.error));
    QCOMPARE(proxy.seen(IPP_OP_CUPS_GET_PRINTERS), 0);
    // What the user saved for the queue still goes with it.
    QCOMPARE(jobAttribute(job.id, "number-up"), QStringLiteral("2"));
}

// A driver's option chosen in Properties takes the place of the one saved.
void TestPrintService::propertiesBeatTheSavedChoice()
{
    const QString full = QStringLiteral("propsfull");
    TestQueue q(service_, full, PrintService::Driver::Full, {}, "MediaType=Glossy number-up=2");
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(full);
    setDialogs(nullptr);
    QString shown;
    {
        DialogAnswer answer({});
        answer.throughProperties([&](QWidget* p) {
            auto* type = p->findChild<QComboBox*>(QStringLiteral("MediaType"));
            QVERIFY(type);
            shown = type->currentData().toString();
            type->setCurrentIndex(type->findData(QStringLiteral("Plain")));
        });
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
        QVERIFY(!answer.propertiesMissed);
    }
    QCOMPARE(shown, QStringLiteral("Glossy"));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    QVERIFY(jobs[0].options.contains(QStringLiteral("MediaType=Plain")));
    QVERIFY(!jobs[0].options.contains(QStringLiteral("MediaType=Glossy")));
    QVERIFY(jobs[0].options.contains(QStringLiteral("number-up=2")));
}

void TestPrintService::savedGreyPrintsGrey_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("Print pressed while the description is held back") << true;
    QTest::newRow("Print pressed once the description came") << false;
}

// An office driver's black-only grey saved for the queue: the dialog shows
// grey once it knows, and the job is the saved grey whenever Print is
// pressed, with no colour of the dialog's own.
void TestPrintService::savedGreyPrintsGrey()
{
    QFETCH(bool, held);
    const QString office = QStringLiteral("officegrey");
    TestQueue q(service_, office, PrintService::Driver::Office, {}, "ColorModel=KGray");
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(office);
    OfficeFixture::learn(f.office);
    FprintPP& pp = pictureWindow();
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    if (held)
        proxy.hold(IPP_OP_GET_PRINTER_ATTRIBUTES);
    setDialogs(nullptr);
    QString colourShown, status;
    {
        DialogAnswer answer(
            [&](QDialog* d) {
                status = d->findChild<QLabel*>(QStringLiteral("status"))->text();
                colourShown = d->findChild<QComboBox*>(QStringLiteral("colour"))->currentText();
                proxy.release(IPP_OP_GET_PRINTER_ATTRIBUTES);
            },
            true, held ? 300 : 3000);
        test::click(pp.ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    qInfo("the dialog said: %s; its colour: %s", qPrintable(status), qPrintable(colourShown));
    if (held)
        QVERIFY2(status.endsWith(QChar(0x2026)), qPrintable(status));
    else
        QCOMPARE(colourShown, QStringLiteral("Grey"));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s; print-color-mode %s", qPrintable(jobs[0].options),
          qPrintable(jobAttribute(jobs[0].id, "print-color-mode")));
    QVERIFY(jobs[0].options.split(QLatin1Char(' ')).contains(QStringLiteral("ColorModel=KGray")));
    QVERIFY(!jobs[0].options.contains(QStringLiteral("print-color-mode=color")));
    QVERIFY(jobAttribute(jobs[0].id, "print-color-mode") != QStringLiteral("color"));
}

void TestPrintService::colourAsTheDriverPrintsIt_data()
{
    QTest::addColumn<int>("driver");           // PrintService::Driver
    QTest::addColumn<QString>("ppd");          // else an installed driver's description
    QTest::addColumn<QByteArray>("option");    // the driver's colour option
    QTest::addColumn<QStringList>("defaults"); // the queue's own
    QTest::addColumn<QByteArray>("saved");     // the user's saved options
    QTest::addColumn<QString>("set");          // the dialog's colour set; empty: left as it opened
    QTest::addColumn<QString>("shown");        // the colour the dialog opens on
    QTest::addColumn<QString>("model");        // the driver's colour choice the page prints with
    const int office = int(PrintService::Driver::Office), gray = int(PrintService::Driver::Colour);
    const QStringList none;
    const QStringList blackOnly{QStringLiteral("ColorModel=KGray")};
    const QString own;
    const QByteArray cm("ColorModel");
    // An office driver's grey modes are "CMYGray" and "KGray": the service
    // maps no colour mode to either.
    QTest::newRow("office driver, grey set") << office << own << cm << none << QByteArray() << "Grey" << "Colour"
                                             << "CMYGray";
    QTest::newRow("office driver, colour set over a saved black-only grey")
        << office << own << cm << none << QByteArray("ColorModel=KGray") << "Colour" << "Grey" << "RGB";
    QTest::newRow("office driver, colour set over its own black-only grey")
        << office << own << cm << blackOnly << QByteArray() << "Colour" << "Grey" << "RGB";
    QTest::newRow("office driver, grey saved as a colour mode, left alone")
        << office << own << cm << none << QByteArray("print-color-mode=monochrome") << "" << "Grey" << "CMYGray";
    QTest::newRow("office driver, colour saved as a colour mode over its own grey, left alone")
        << office << own << cm << blackOnly << QByteArray("print-color-mode=color") << "" << "Colour" << "RGB";
    QTest::newRow("office driver, its own black-only grey, left alone")
        << office << own << cm << blackOnly << QByteArray() << "" << "Grey" << "KGray";
    // A driver whose grey is "Gray".
    QTest::newRow("grey driver, grey set") << gray << own << cm << none << QByteArray() << "Grey" << "Colour" << "Gray";
    QTest::newRow("grey driver, colour set over its own grey")
        << gray << own << cm << QStringList{QStringLiteral("ColorModel=Gray")} << QByteArray() << "Colour" << "Grey"
        << "RGB";
    QTest::newRow("grey driver, colour set over a saved grey")
        << gray << own << cm << none << QByteArray("ColorModel=Gray") << "Colour" << "Grey" << "RGB";
    // Drivers of the system's whose colour option is not ColorModel: a
    // copier's and a colour laser's, automatic by default, which prints a
    // colour page in colour and stays for a print left in colour.
    const QString sharp = QStringLiteral("openprinting-ppds/ppd/openprinting/Sharp/Sharp-MX-2010U-ps.ppd.gz");
    const QByteArray arc("ARCMode");
    QTest::newRow("copier, grey set") << 0 << sharp << arc << none << QByteArray() << "Grey" << "Colour" << "CMBW";
    QTest::newRow("copier, left alone") << 0 << sharp << arc << none << QByteArray() << "" << "Colour" << "CMAuto";
    QTest::newRow("copier, black and white saved, left alone")
        << 0 << sharp << arc << none << QByteArray("ARCMode=CMBW") << "" << "Grey" << "CMBW";
    QTest::newRow("copier, colour set over a saved black and white")
        << 0 << sharp << arc << none << QByteArray("ARCMode=CMBW") << "Colour" << "Grey" << "CMColor";
    QTest::newRow("copier, black and white of its own, left alone")
        << 0 << sharp << arc << QStringList{QStringLiteral("ARCMode=CMBW")} << QByteArray() << "" << "Grey" << "CMBW";
    const QString oki = QStringLiteral("openprinting-ppds/ppd/openprinting/Oki/OK5700_a.ppd.gz");
    const QByteArray ok("OKControl");
    QTest::newRow("colour laser, grey set") << 0 << oki << ok << none << QByteArray() << "Grey" << "Colour" << "Gray";
    QTest::newRow("colour laser, left alone") << 0 << oki << ok << none << QByteArray() << "" << "Colour" << "Auto";
    QTest::newRow("colour laser, grey saved, left alone")
        << 0 << oki << ok << none << QByteArray("OKControl=Gray") << "" << "Grey" << "Gray";
    QTest::newRow("colour laser, colour set over a saved grey")
        << 0 << oki << ok << none << QByteArray("OKControl=Gray") << "Colour" << "Grey" << "Office";
}

// The colour the dialog says is the colour the driver prints: a colour set
// in the dialog carries the driver's own choice for it, whatever the
// service maps and whatever the driver calls its option, and one left as
// the dialog opened is what the driver does by what was saved or its own
// default. Through the print set-up window's dialog and the real service,
// on drivers whose colour option is theirs, the system's among them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void TestPrintService::colourAsTheDriverPrintsIt()
{
    QFETCH(int, driver);
    QFETCH(QString, ppd);
    QFETCH(QByteArray, option);
    QFETCH(QStringList, defaults);
    QFETCH(QByteArray, saved);
    QFETCH(QString, set);
    QFETCH(QString, shown);
    QFETCH(QString, model);
    QString description;
    if (!ppd.isEmpty()) {
        const QString unpacked = qEnvironmentVariable("TAVRELO_INSTALLED_PPDS");
        description = unpacked + QLatin1Char('/') + ppd;
        QVERIFY2(QFileInfo::exists(description),
                 qPrintable(description + QStringLiteral(": the installed drivers are not unpacked (installedppds.py)")));
    }
    const QString queue = QStringLiteral("colourmodel");
    TestQueue q(service_, queue, PrintService::Driver(driver), defaults, saved, description);
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(queue);
    OfficeFixture::learn(f.office);
    setDialogs(nullptr);
    QString opened;
    {
        DialogAnswer answer([&](QDialog* d) {
            opened = d->findChild<QComboBox*>(QStringLiteral("colour"))->currentText();
            if (!set.isEmpty())
                chooseIn(d, "colour", set);
        });
        test::click(pictureWindow().ctl(QStringLiteral("Command1")));
        QCOMPARE(answer.dialogs, 1);
    }
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(opened, shown);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    const QStringList options = jobs[0].options.split(QLatin1Char(' '));
    // The driver prints with the choice the job carries, else its own default.
    const QRegularExpression named(QStringLiteral("^%1=").arg(QString::fromLatin1(option)));
    QString printed = options.filter(named).value(0).mid(option.size() + 1);
    const bool carried = !printed.isEmpty();
    if (!carried)
        printed = defaults.filter(named).value(0).mid(option.size() + 1);
    if (printed.isEmpty() && ppd.isEmpty())
        printed = QStringLiteral("RGB");
    if (printed.isEmpty()) {
        ppd_file_t* p = ppdOpenFile(description.toLocal8Bit().constData());
        QVERIFY(p);
        ppd_option_t* o = ppdFindOption(p, option.constData());
        printed = QString::fromLatin1(o ? o->defchoice : "");
        ppdClose(p);
    }
    QCOMPARE(printed, model);
    // A colour set goes as the driver's choice and as the colour mode.
    if (!set.isEmpty()) {
        QVERIFY(carried);
        QVERIFY(options.contains(set == QLatin1String("Grey") ? QStringLiteral("print-color-mode=monochrome")
                                                              : QStringLiteral("print-color-mode=color")));
    }
}
#pragma GCC diagnostic pop

void TestPrintService::copiesAsCollated_data()
{
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("collate off") << false << "multiple-document-handling=separate-documents-uncollated-copies";
    QTest::newRow("collate on") << true << "multiple-document-handling=separate-documents-collated-copies";
}

// Two copies go out collated or not as the dialog said.
void TestPrintService::copiesAsCollated()
{
    QFETCH(bool, collate);
    QFETCH(QString, expected);
    OfficeFixture f;
    PrintChoice choice;
    choice.queue = kQueue;
    choice.copies = 2;
    choice.collate = collate;
    const std::optional<test::KeptJob> job = printThrough(f, true, choice);
    QCOMPARE(f.msgs.count(), 0);
    QVERIFY(job);
    qInfo("copies %d, %s", job->copies, qPrintable(job->options));
    QCOMPARE(job->copies, 2);
    QVERIFY2(job->options.contains(expected), qPrintable(job->options));
}

void TestPrintService::aSlowAnswerToAJobsRequestPrints_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("the job made") << int(IPP_OP_CREATE_JOB);
    QTest::newRow("its document") << int(IPP_OP_SEND_DOCUMENT);
    QTest::newRow("its release") << int(IPP_OP_RELEASE_JOB);
}

// A service slow to answer one of a job's requests, as on a loaded
// machine, is waited for within the call's limit: the print goes out once,
// no box, each request sent once.
void TestPrintService::aSlowAnswerToAJobsRequestPrints()
{
    QFETCH(int, op);
    OfficeFixture f;
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    // A silence of several of the connection's timeouts inside the answer.
    proxy.stallAnswer(op, 700);
    PrintChoice choice;
    choice.queue = kQueue;
    const std::optional<test::KeptJob> job = printThrough(f, true, choice);
    QCOMPARE(f.msgs.count(), 0);
    QVERIFY(job);
    QCOMPARE(proxy.seen(op), 1);
}

void TestPrintService::orientationChosenShapesThePage_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("queueLandscape");
    QTest::addColumn<bool>("windowLandscape");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("widgets");
    const int printer = int(PrintChoice::Orientation::Printer), portrait = int(PrintChoice::Orientation::Portrait),
              landscape = int(PrintChoice::Orientation::Landscape);
    QTest::newRow("table, portrait queue, Landscape in Configure") << true << false << false << landscape << true
                                                                   << false;
    QTest::newRow("table, landscape queue, Portrait in Configure") << true << true << false << portrait << false
                                                                   << false;
    QTest::newRow("table, landscape queue, the printer's own") << true << true << false << printer << true << false;
    QTest::newRow("page, portrait sheet, Landscape in the dialog") << false << false << false << landscape << true
                                                                   << false;
    QTest::newRow("page, landscape sheet, Portrait in the dialog") << false << false << true << portrait << false
                                                                   << false;
    QTest::newRow("page, landscape sheet, the printer's own") << false << false << true << printer << true << false;
    // The same through the program's own dialog, its orientation combo set
    // as a user sets it.
    QTest::newRow("table, portrait queue, Landscape in Configure's combo")
        << true << false << false << landscape << true << true;
    QTest::newRow("table, landscape queue, Portrait in Configure's combo")
        << true << true << false << portrait << false << true;
    QTest::newRow("page, portrait sheet, Landscape in the dialog's combo")
        << false << false << false << landscape << true << true;
    QTest::newRow("page, landscape sheet, Portrait in the dialog's combo")
        << false << false << true << portrait << false << true;
}

// The orientation chosen in the dialog shapes the printed page and the
// table preview's, and the job asks for it; the set-up window's sheet is
// where its dialog starts, and what the dialog leaves to the printer.
void TestPrintService::orientationChosenShapesThePage()
{
    QFETCH(bool, table);
    QFETCH(bool, queueLandscape);
    QFETCH(bool, windowLandscape);
    QFETCH(int, chosen);
    QFETCH(bool, landscape);
    QFETCH(bool, widgets);
    const QString queue = QStringLiteral("turning");
    TestQueue q(service_, queue, PrintService::Driver::Margins,
                queueLandscape ? QStringList{QStringLiteral("orientation-requested-default=4")} : QStringList{}, {});
    QVERIFY(q.made);
    const QRectF printable = test::servedPrintable(queue, "A4", landscape);
    QVERIFY(!printable.isEmpty());
    OfficeFixture f(false);
    f.office.choose(queue);
    OfficeFixture::learn(f.office);
    PrintChoice choice;
    choice.queue = queue;
    choice.orientation = PrintChoice::Orientation(chosen);
    if (!table) {
        pictureWindow();
        if (windowLandscape)
            fprintpp().ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    }
    std::unique_ptr<DialogAnswer> answer;
    QString preselected;
    if (widgets) {
        setDialogs(nullptr);
        answer = std::make_unique<DialogAnswer>([&](QDialog* d) {
            const auto* orientation = d->findChild<QComboBox*>(QStringLiteral("orientation"));
            QVERIFY(orientation);
            preselected = orientation->currentText();
            chooseIn(d, "orientation", landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
        });
    }
    QSize sheet;
    QList<int> previewRows;
    const std::optional<test::KeptJob> job =
        printThrough(f, table, choice, table ? &sheet : nullptr, table ? &previewRows : nullptr);
    QCOMPARE(f.msgs.count(), 0);
    if (answer) {
        QCOMPARE(answer->dialogs, 1);
        // The set-up window's sheet; the table's queue's default, until the user chose.
        QCOMPARE(preselected, (table ? queueLandscape : windowLandscape) ? QStringLiteral("Landscape")
                                                                          : QStringLiteral("Portrait"));
    }
    QVERIFY(job);
    qInfo("%s", qPrintable(job->options));
    QVERIFY(job->options.contains(landscape ? QStringLiteral("orientation-requested=4")
                                            : QStringLiteral("orientation-requested=3")));
    QString paper;
    QVERIFY2(onPaper(*job, landscape ? QSizeF(842, 595) : QSizeF(595, 842), &paper), qPrintable(paper));
    if (table) {
        // The preview lays its pages out on the page chosen, as printed.
        QVERIFY2((sheet.width() > sheet.height()) == landscape,
                 qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
        const QStringList outside = wordsOutside(*job, printable);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 5).join(QStringLiteral("; "))));
        QList<int> firstRows;
        for (const test::PrintedPage& page : test::printedPages(job->pdf))
            for (const test::PrintedWord& word : page.words)
                if (word.text.startsWith(QLatin1Char('L'))) {
                    firstRows << word.text.mid(1).toInt();
                    break;
                }
        QCOMPARE(firstRows, previewRows);
    } else {
        const QRectF ink = redInk(*job);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(ink), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                .arg(ink.x()).arg(ink.y())
                                                                                .arg(ink.width()).arg(ink.height())));
    }
}

void TestPrintService::dialogsPaperIsThePaperPrintedOn_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("widgets");
    QTest::newRow("the print set-up window, A4 on its sheet") << false << false;
    QTest::newRow("the table preview's Configure") << true << false;
    QTest::newRow("the print set-up window, the driver's US Legal in its dialog") << false << true;
    QTest::newRow("the table preview's Configure, the driver's US Legal") << true << true;
}

// Legal chosen in the dialog is the paper printed on, whatever the window's
// own paper and the printer's: through the program's own dialog, by the
// name the driver gives it, on a driver whose default is B4 (the dialog
// opens there: the set-up window's sheet was left as it opened).
void TestPrintService::dialogsPaperIsThePaperPrintedOn()
{
    QFETCH(bool, table);
    QFETCH(bool, widgets);
    const QString grouped = QStringLiteral("named");
    std::optional<TestQueue> q;
    if (widgets) {
        q.emplace(service_, grouped, PrintService::Driver::Grouped, QStringList{}, QByteArray{});
        QVERIFY(q->made);
    }
    OfficeFixture f(!widgets);
    PrintChoice choice;
    choice.queue = kQueue;
    choice.media = "na_legal_8.5x14in";
    std::unique_ptr<DialogAnswer> answer;
    QString offered;
    if (widgets) {
        f.office.choose(grouped);
        OfficeFixture::learn(f.office);
        setDialogs(nullptr);
        answer = std::make_unique<DialogAnswer>([&](QDialog* d) {
            offered = d->findChild<QComboBox*>(QStringLiteral("paper"))->currentText();
            chooseIn(d, "paper", QStringLiteral("US Legal"));
        });
    }
    QSize sheet;
    const std::optional<test::KeptJob> job = printThrough(f, table, choice, &sheet);
    QCOMPARE(f.msgs.count(), 0);
    if (answer) {
        QCOMPARE(answer->dialogs, 1);
        QCOMPARE(offered, QStringLiteral("B4 (ISO)"));
    }
    QVERIFY(job);
    qInfo("%s", qPrintable(job->options));
    // The preview shows the page on Legal at its 50 %: 12240 by 20160 twips.
    if (table)
        QVERIFY2(std::abs(sheet.width() - 12240 * 0.5 / 15) <= 1 && std::abs(sheet.height() - 20160 * 0.5 / 15) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
    QVERIFY(job->options.contains(QStringLiteral("media=na_legal_8.5x14in")));
    QString paper;
    QVERIFY2(onPaper(*job, QSizeF(612, 1008), &paper), qPrintable(paper));
}

void TestPrintService::everyPaperOfTheDriverPrints_data()
{
    QTest::addColumn<int>("paper"); // into kTwinPapers
    for (int i = 0; i < test::kTwinPapers.size(); ++i)
        QTest::newRow(qPrintable(test::kTwinPapers[i].text)) << i;
}

// Each paper of a driver that lists papers of one size under names of their
// own, chosen by its name in the program's dialog, is the paper printed on:
// the job carries a name the service lists for that size, and the driver's
// keyword, so that the service prints that paper and not another of its
// size.
void TestPrintService::everyPaperOfTheDriverPrints()
{
    QFETCH(int, paper);
    const test::GroupedPaper& p = test::kTwinPapers[paper];
    const QString twins = QStringLiteral("twins");
    TestQueue q(service_, twins, PrintService::Driver::Twins, QStringList{}, QByteArray{});
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(twins);
    OfficeFixture::learn(f.office);
    setDialogs(nullptr);
    int offered = -1;
    DialogAnswer answer([&](QDialog* d) {
        auto* field = d->findChild<QComboBox*>(QStringLiteral("paper"));
        offered = field->findText(p.text, Qt::MatchExactly);
        field->setCurrentIndex(offered);
    });
    PrintChoice choice;
    choice.queue = twins;
    const std::optional<test::KeptJob> job = printThrough(f, false, choice);
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(answer.dialogs, 1);
    QVERIFY2(offered >= 0, qPrintable(p.text));
    QVERIFY(job);
    qInfo("%s", qPrintable(job->options));
    const QStringList options = job->options.split(QLatin1Char(' '));
    QVERIFY2(options.contains(QStringLiteral("PageSize=") + p.keyword), qPrintable(job->options));
    const QStringList media = options.filter(QRegularExpression(QStringLiteral("^media=")));
    QCOMPARE(media.size(), 1);
    const QByteArray name = media[0].mid(6).toUtf8();
    QVERIFY2(test::servedMedia(service_.socket(), twins).contains(name), name.constData());
    pwg_media_t* m = pwgMediaForPWG(name.constData());
    QVERIFY2(m && std::abs(m->width * 72.0 / 2540 - p.width) < 1.5 && std::abs(m->length * 72.0 / 2540 - p.length) < 1.5,
             name.constData());
    QString printed;
    QVERIFY2(onPaper(*job, QSizeF(p.width, p.length), &printed), qPrintable(printed));
}

void TestPrintService::pageIsTheDriversPaper_data()
{
    // The paper chosen by the driver's name in the program's own dialog;
    // else the sheet's custom size (width, height in mm), the dialog
    // opening on it (`dialog`) or, answered by the test, leaving the paper
    // to the sheet.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("sheetWidth");
    QTest::addColumn<QString>("sheetHeight");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QSizeF>("page");
    const QSizeF ra4(609, 864), b4(727, 1029), inches(612, 864);
    QTest::newRow("RA4 in the dialog") << QStringLiteral("RA4") << QString() << QString() << true << ra4;
    QTest::newRow("JIS B4 in the dialog") << QStringLiteral("JIS B4") << QString() << QString() << true << b4;
    QTest::newRow("8.5 x 12 in in the dialog") << QStringLiteral("8.5 x 12 in") << QString() << QString() << true
                                               << inches;
    QTest::newRow("the sheet's 215 x 305 mm, through the dialog")
        << QString() << QStringLiteral("215") << QStringLiteral("305") << true << ra4;
    QTest::newRow("the sheet's 215 x 305 mm, left to the sheet")
        << QString() << QStringLiteral("215") << QStringLiteral("305") << false << ra4;
}

// On a driver whose RA4 and JIS B4 are a few points short of the standard
// sizes, with a paper of its own between the two RA4s, each page is the
// driver's paper the job asks for, to the point: none lies past the
// paper's edge, none is another paper of about its size.
void TestPrintService::pageIsTheDriversPaper()
{
    QFETCH(QString, chosen);
    QFETCH(QString, sheetWidth);
    QFETCH(QString, sheetHeight);
    QFETCH(bool, dialog);
    QFETCH(QSizeF, page);
    const QString queue = QStringLiteral("short");
    TestQueue q(service_, queue, PrintService::Driver::ShortSizes, QStringList{}, QByteArray{});
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(queue);
    OfficeFixture::learn(f.office);
    FprintPP& pp = pictureWindow();
    if (!sheetWidth.isEmpty()) {
        pp.ctl<QRadioButton>(QStringLiteral("Option3"))->click();
        pp.ctl<QLineEdit>(QStringLiteral("Text1"))->setText(sheetWidth);
        pp.ctl<QLineEdit>(QStringLiteral("Text2"))->setText(sheetHeight);
        test::click(pp.ctl(QStringLiteral("Command2")));
    }
    std::unique_ptr<DialogAnswer> answer;
    QString offered;
    if (dialog) {
        setDialogs(nullptr);
        answer = std::make_unique<DialogAnswer>([&](QDialog* d) {
            offered = d->findChild<QComboBox*>(QStringLiteral("paper"))->currentText();
            if (!chosen.isEmpty())
                chooseIn(d, "paper", chosen);
        });
    }
    PrintChoice choice;
    choice.queue = queue;
    const std::optional<test::KeptJob> job = printThrough(f, false, choice);
    QCOMPARE(f.msgs.count(), 0);
    if (answer)
        QCOMPARE(answer->dialogs, 1);
    QVERIFY(job);
    qInfo("offered %s; %s", qPrintable(offered), qPrintable(job->options));
    QString printed;
    QVERIFY2(onPaper(*job, page, &printed), qPrintable(printed));
}

void TestPrintService::pictureLaidOutForThePaperPrintedOn_data()
{
    // The queue's own defaults and the user's saved options for it; the
    // sheet's paper ("A4", "Letter"; empty: as it opened) and orientation
    // (Printer: as it opened); what the dialog chose (Printer and no paper:
    // what the sheet started it on); and the sheet that shows the page the
    // job goes out on.
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("sheetPaper");
    QTest::addColumn<int>("sheetOrientation");
    QTest::addColumn<int>("chosenOrientation");
    QTest::addColumn<QByteArray>("chosenMedia");
    QTest::addColumn<QString>("shownPaper");
    QTest::addColumn<bool>("shownLandscape");
    const int printer = int(PrintChoice::Orientation::Printer), portrait = int(PrintChoice::Orientation::Portrait),
              landscape = int(PrintChoice::Orientation::Landscape);
    const QString a4 = QStringLiteral("A4"), letter = QStringLiteral("Letter");
    const QByteArray none, letterMedia = "na_letter_8.5x11in", a4Media = "iso_a4_210x297mm";
    QTest::newRow("portrait sheet as it opened, Landscape in the dialog")
        << QStringList{} << none << QString() << printer << landscape << none << a4 << true;
    QTest::newRow("landscape sheet, Portrait in the dialog")
        << QStringList{} << none << a4 << landscape << portrait << none << a4 << false;
    QTest::newRow("portrait sheet as it opened, the queue's landscape")
        << QStringList{QStringLiteral("orientation-requested-default=4")} << none << QString() << printer << printer
        << none << a4 << true;
    QTest::newRow("portrait sheet as it opened, the user's saved landscape")
        << QStringList{} << QByteArray("orientation-requested=4") << QString() << printer << printer << none << a4
        << true;
    QTest::newRow("A4 sheet as it opened, the queue's Letter")
        << QStringList{QStringLiteral("PageSize=Letter")} << none << QString() << printer << printer << none << letter
        << false;
    QTest::newRow("A4 sheet as it opened, the user's saved Letter")
        << QStringList{} << QByteArray("media=na_letter_8.5x11in") << QString() << printer << printer << none
        << letter << false;
    QTest::newRow("Letter on the sheet, A4 in the dialog")
        << QStringList{} << none << letter << printer << printer << a4Media << a4 << false;
    QTest::newRow("A4 landscape on the sheet, Letter portrait in the dialog")
        << QStringList{} << none << a4 << landscape << portrait << letterMedia << letter << false;
}

// The picture of the print set-up window laid out on the page the job goes
// out on as the sheet lays it out for that paper and orientation, whether
// the dialog, the queue or the user's saved options made them another than
// the sheet showed: the same picture, in the same place, as printed from
// the sheet set to them.
void TestPrintService::pictureLaidOutForThePaperPrintedOn()
{
    QFETCH(QStringList, defaults);
    QFETCH(QByteArray, saved);
    QFETCH(QString, sheetPaper);
    QFETCH(int, sheetOrientation);
    QFETCH(int, chosenOrientation);
    QFETCH(QByteArray, chosenMedia);
    QFETCH(QString, shownPaper);
    QFETCH(bool, shownLandscape);
    const QString queue = QStringLiteral("laying");
    TestQueue q(service_, queue, PrintService::Driver::Margins, defaults, saved);
    QVERIFY(q.made);
    OfficeFixture f(false);
    f.office.choose(queue);
    OfficeFixture::learn(f.office);
    const auto setSheet = [](FprintPP& pp, const QString& paper, bool landscape, bool orientationToo) {
        if (paper == QLatin1String("Letter"))
            pp.ctl<QRadioButton>(QStringLiteral("Option2"))->click();
        else if (paper == QLatin1String("A4"))
            pp.ctl<QRadioButton>(QStringLiteral("Option1"))->click();
        if (orientationToo)
            pp.ctl<QRadioButton>(landscape ? QStringLiteral("Option5") : QStringLiteral("Option4"))->click();
    };
    // The print as the row has it.
    FprintPP& pp = pictureWindow();
    setSheet(pp, sheetPaper, sheetOrientation == int(PrintChoice::Orientation::Landscape),
             sheetOrientation != int(PrintChoice::Orientation::Printer));
    if (chosenOrientation != int(PrintChoice::Orientation::Printer) || !chosenMedia.isEmpty()) {
        PrintChoice choice;
        choice.queue = queue;
        choice.orientation = PrintChoice::Orientation(chosenOrientation);
        choice.media = chosenMedia;
        f.dialogs.answerPrinter(choice);
    }
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(f.msgs.count(), 0);
    QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    test::click(pp.ctl(QStringLiteral("Cancel")));
    // The sheet set to the paper and orientation the job went out on, its
    // dialog left as it opens.
    setSheet(pictureWindow(), shownPaper, shownLandscape, true);
    test::click(fprintpp().ctl(QStringLiteral("Command1")));
    QCOMPARE(f.msgs.count(), 0);
    jobs = service_.jobs(2);
    QCOMPARE(jobs.size(), 2);
    const QList<test::PrintedPage> printed = test::printedPages(jobs[0].pdf), shown = test::printedPages(jobs[1].pdf);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(printed[0].points, shown[0].points);
    const QRectF ink = redInk(jobs[0]), expected = redInk(jobs[1]);
    const QString said = QStringLiteral("on %1 x %2 pt: the picture at %3,%4 %5 x %6 pt (%7 % of the width), "
                                        "the sheet's %8,%9 %10 x %11 pt (%12 %)")
                             .arg(printed[0].points.width()).arg(printed[0].points.height())
                             .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                             .arg(qRound(100 * ink.width() / printed[0].points.width()))
                             .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())
                             .arg(qRound(100 * expected.width() / shown[0].points.width()));
    qInfo("%s", qPrintable(said));
    QVERIFY(!expected.isEmpty());
    QVERIFY2(std::abs(ink.left() - expected.left()) <= 1 && std::abs(ink.top() - expected.top()) <= 1
                 && std::abs(ink.right() - expected.right()) <= 1 && std::abs(ink.bottom() - expected.bottom()) <= 1,
             qPrintable(said));
}

void TestPrintService::stoppedAtEachStageOfTheDialog_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("as Print is clicked: a file is offered") << QStringLiteral("click");
    QTest::newRow("the dialog open") << QStringLiteral("open");
    QTest::newRow("another printer picked") << QStringLiteral("picked");
    QTest::newRow("Properties open") << QStringLiteral("properties");
    QTest::newRow("as OK is clicked") << QStringLiteral("ok");
}

// The service stops at each stage of a page print through the dialog: the
// window's thread never stands still for a second, the dialog stays live,
// one box comes within the limit (or the file is written where the service
// was gone before anything was known of it), and once the service goes on
// nothing of the print comes out.
void TestPrintService::stoppedAtEachStageOfTheDialog()
{
    QFETCH(QString, stage);
    const int limit = 1500;
    ShortLimits limits(limit, 1000);
    const QString annex = QStringLiteral("annex");
    QVERIFY(service_.addQueue(annex, {}, PrintService::Driver::Full));
    const auto removed = qScopeGuard([&] {
        service_.thaw();
        service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), annex});
    });
    const QString documents = emptyDocuments();
    OfficeFixture f;
    // Properties come from a driver that has some.
    if (stage == QLatin1String("properties")) {
        f.office.choose(annex);
        OfficeFixture::learn(f.office);
    }
    setDialogs(nullptr);
    f.msgs.answer(IdAbort);
    pictureWindow();
    // What the load holds the test back from here: a stillness of the
    // window's or a wait of the test's that long is the machine's.
    test::Starvation load;
    const auto waitSettled = [&load](QDialog* d) {
        QElapsedTimer waited;
        waited.start();
        while (!settled(d) && waited.elapsed() < 10000 + load.totalMs())
            QTest::qWait(10);
        QVERIFY(settled(d));
    };
    QString status;
    int dialogs = 0;
    qint64 still = 0;
    QElapsedTimer clock;
    // From Print on, how often a wait on the service was under way on the
    // window's thread, of how many looks.
    bool printPressed = false;
    int looks = 0, waited = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (printPressed) {
            ++looks;
            waited += printservice::waiting();
        }
    });
    sampler.start(5);
    {
        DialogAnswer answer([&](QDialog* d) {
            if (stage == QLatin1String("open")) {
                // Left open past the limit, then Print.
                service_.freeze();
                QTest::qWait(limit + 300);
            } else if (stage == QLatin1String("picked")) {
                service_.freeze();
                chooseIn(d, "printer", annex);
                waitSettled(d);
            } else if (stage == QLatin1String("ok")) {
                service_.freeze();
            }
            status = d->findChild<QLabel*>(QStringLiteral("status"))->text();
            printPressed = true;
        });
        if (stage == QLatin1String("properties"))
            answer.throughProperties([&](QWidget*) {
                service_.freeze();
                QTest::qWait(limit + 300);
            });
        LoopWatch watch;
        clock.start();
        if (stage == QLatin1String("click"))
            service_.freeze();
        test::click(fprintpp().ctl(QStringLiteral("Command1")));
        dialogs = answer.dialogs;
        still = watch.longestStill();
    }
    const qint64 total = clock.elapsed();
    sampler.stop();
    const bool wasFrozen = service_.frozen();
    service_.thaw();
    qInfo("event loop still at most %lld ms; over after %lld ms; %lld boxes; status \"%s\"; after Print %d of %d "
          "looks in a wait",
          still, total, qint64(f.msgs.count()), qPrintable(status), waited, looks);
    QVERIFY(wasFrozen);
    QCOMPARE(dialogs, 1);
    QVERIFY2(still < 1000 + load.totalMs(),
             qPrintable(QStringLiteral("still %1 ms; held back %2 ms").arg(still).arg(load.totalMs())));
    if (stage == QLatin1String("click")) {
        // Nothing known of the service: the file is the one target offered.
        QCOMPARE(f.msgs.count(), 0);
        QVERIFY2(status.contains(QLatin1String("did not answer in time")), qPrintable(status));
        QCOMPARE(QDir(documents).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    } else {
        QCOMPARE(f.msgs.count(), 1);
        QCOMPARE(f.msgs.last().title, QStringLiteral("Error FPrintPP"));
        // The printer picked did not answer: Print does not wait for it again.
        if (stage == QLatin1String("picked")) {
            QVERIFY2(status.contains(annex) && status.contains(QLatin1String("does not answer")), qPrintable(status));
            QCOMPARE(waited, 0);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), 0, 15000);
    QTest::qWait(1000);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
    QCOMPARE(service_.waitingJobs(kQueue), 0);
    QCOMPARE(service_.waitingJobs(annex), 0);
}

// A printer removed after it was chosen: the document does not begin, so
// nothing is drawn and no job is sent.
void TestPrintService::printerGoneBeforeTheDocumentBegins()
{
    const QString brief = QStringLiteral("brief");
    QVERIFY(service_.addQueue(brief));
    OfficeFixture f;
    f.office.choose(brief);
    QCOMPARE(f.office.current(), brief);
    service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), brief});
    int raised = 0;
    try {
        f.office.beginDoc(DocSettings{std::nullopt, QStringLiteral("Tavrelo - gone"), std::nullopt});
    } catch (const RuntimeError& e) {
        raised = e.number();
    }
    QCOMPARE(raised, 482);
    QVERIFY(!f.office.active());
    QCOMPARE(service_.jobs(0, 500).size(), 0);
}

// A document the service took is not kept: ending again sends nothing.
void TestPrintService::sentDocumentIsNotKept()
{
    OfficeFixture f;
    TAV_PRINTING({
        PrintJob job(f.office, DocSettings{std::nullopt, QStringLiteral("Tavrelo - once"), std::nullopt});
        QVERIFY(job.ok());
        job.painter().drawText(QPointF(500, 500), QStringLiteral("once"));
        QVERIFY(job.end());
        QVERIFY(!f.office.pending());
        QVERIFY(!job.end());
    });
    QCOMPARE(service_.jobs(1).size(), 1);
    QCOMPARE(service_.jobs(2, 1500).size(), 1);
}

TAV_TEST_MAIN(TestPrintService)
#include "tst_printservice.moc"
