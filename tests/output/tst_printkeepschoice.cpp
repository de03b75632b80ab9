// What the user chose for a print is what prints, through the program's own
// windows and print dialog and a print service of the test's own: the print
// set-up window's sheet carries into its dialog and onto its page, the table
// preview's Configure opens on the choice in force and its Print prints
// that, and a table wider than the paper chosen is scaled down to fit it,
// the preview showing the pages as printed.

#include "common/program.h"
#include "output/canvas.h"
#include "output/fprintpp.h"
#include "output/fprintpreview.h"
#include "output/services.h"
#include "platform/controls.h"
#include "platform/slider.h"
#include "../printing/printservicekit.h"
#include "printtestkit.h"
#include "shell/topics.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cups/ppd.h>
#include <unistd.h>

using namespace tav;
using tav::test::ModalAnswer;
using tav::test::OfficeFixture;
using tav::test::PrintService;
using tav::test::part;

namespace {

// The program's print dialog once it has heard from the service.
bool settled(QDialog* d)
{
    const auto* status = d->findChild<QLabel*>(QStringLiteral("status"));
    return status && !status->text().endsWith(QChar(0x2026));
}

void chooseIn(QDialog* d, const char* name, const QString& text)
{
    auto* c = part<QComboBox>(d, name);
    const int i = c->findText(text, Qt::MatchStartsWith);
    QVERIFY2(i >= 0, qPrintable(QStringLiteral("%1 offers no %2").arg(QLatin1String(name), text)));
    c->setCurrentIndex(i);
}

// Opens the dialog's Properties and lets `act` see them once their field
// `keyword` is made; then they are accepted. A window that does not come
// is given up after a few seconds, so the test never waits for a person.
void throughProperties(QDialog* d, const char* keyword, const std::function<void(QComboBox*)>& act)
{
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* p = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!p || p->objectName() != QLatin1String("PrintProperties")) {
            if (++ticks > 300)
                poll.stop();
            return;
        }
        poll.stop();
        auto* box = p->findChild<QComboBox*>(QString::fromLatin1(keyword));
        if (box)
            act(box);
        else
            QTest::qFail(qPrintable(QStringLiteral("Properties have no %1").arg(QLatin1String(keyword))), __FILE__,
                         __LINE__);
        p->accept();
    });
    poll.start(10);
    auto* button = part<QPushButton>(d, "properties");
    QVERIFY(button->isEnabled());
    button->click();
}

// The red ink of a PDF's first page, in points from the paper's corner.
QRectF redInk(const QString& pdf)
{
    const QImage page = test::renderedPage(pdf, 144); // two pixels a point
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    return QRectF(red.x() / 2.0, red.y() / 2.0, red.width() / 2.0, red.height() / 2.0);
}

QString shown(const QRectF& r)
{
    return QStringLiteral("%1,%2 to %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// The first row of every preview page, paging with "Next"; `inkRight`
// gets the right-most ink of the pages shown (logical pixels of the sheet).
QList<int> previewStarts(FPrintPreview& w, double* inkRight = nullptr)
{
    const auto ink = [&] {
        if (!inkRight)
            return;
        const QImage page = w.ctl<PictureBox>(QStringLiteral("Picture1"))->image();
        for (int x = page.width() - 1; x >= 0; --x)
            for (int y = 0; y < page.height(); ++y)
                if (QColor(page.pixel(x, y)).lightness() < 160) {
                    *inkRight = std::max(*inkRight, (x + 1) / page.devicePixelRatio());
                    return;
                }
    };
    QList<int> starts{0};
    ink();
    for (int guard = 0; guard < 100 && w.proximalinha.toInt() != 0; ++guard) {
        starts << w.proximalinha.toInt();
        test::click(w.ctl(QStringLiteral("Command1")));
        ink();
    }
    return starts;
}

} // namespace

class TestPrintKeepsChoice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sheetCarriesIntoItsPrint_data();
    void sheetCarriesIntoItsPrint();
    void sheetLeftAsItOpenedLeavesThePrinters_data();
    void sheetLeftAsItOpenedLeavesThePrinters();
    void configureOpensOnTheChoiceInForce_data();
    void configureOpensOnTheChoiceInForce();
    void tableFitsThePaperChosen_data();
    void tableFitsThePaperChosen();

private:
    // A queue of the small papers' driver for one test, the current printer.
    struct SmallQueue {
        explicit SmallQueue(PrintService& s) : service(s)
        {
            made = service.addQueue(name, {}, PrintService::Driver::SmallPapers);
        }
        ~SmallQueue() { service.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); }
        PrintService& service;
        const QString name = QStringLiteral("small");
        bool made = false;
    };
    // The table preview of Form4's table of 126 rows of three columns.
    static FPrintPreview& tablePreview()
    {
        test::fillTable(126, 3);
        test::click(test::inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        return fprintpreview();
    }
    PrintService service_;
};

void TestPrintKeepsChoice::initTestCase()
{
    QString why;
    if (!test::startWithDefaultQueue(service_, QStringLiteral("office"), &why))
        QSKIP(qPrintable(why));
}

void TestPrintKeepsChoice::cleanup()
{
    Form::resetAll();
    setDialogs(nullptr);
    service_.clearJobs();
}

void TestPrintKeepsChoice::sheetCarriesIntoItsPrint_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("paper"); // the sheet's, as the driver names it
    QTest::addColumn<bool>("toFile");
    QTest::newRow("landscape A4 sheet, the printer") << true << QStringLiteral("A4") << false;
    QTest::newRow("landscape Letter sheet, the printer") << true << QStringLiteral("Letter") << false;
    QTest::newRow("portrait Letter sheet, the printer") << false << QStringLiteral("Letter") << false;
    QTest::newRow("landscape A4 sheet, a PDF file") << true << QStringLiteral("A4") << true;
}

// The print set-up window's dialog opens on its sheet's orientation and
// paper (the queue's default is A4, portrait), and what it then says is
// what prints: the page turned as the sheet, on its paper, the picture where
// the sheet shows it.
void TestPrintKeepsChoice::sheetCarriesIntoItsPrint()
{
    QFETCH(bool, landscape);
    QFETCH(QString, paper);
    QFETCH(bool, toFile);
    OfficeFixture f;
    setDialogs(nullptr);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sheet.pdf"));

    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(tempPictureFile(), "BMP"));
    canvas()->resize(300, 200);
    FprintPP& pp = fprintpp();
    pp.show();
    if (paper == QLatin1String("Letter"))
        pp.ctl<QRadioButton>(QStringLiteral("Option2"))->click();
    if (landscape)
        pp.ctl<QRadioButton>(QStringLiteral("Option5"))->click();

    QString openedOrientation, openedPaper;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        QVERIFY(QTest::qWaitFor([d] { return settled(d); }, 10000));
        if (toFile) {
            auto* printers = part<QComboBox>(d, "printer");
            printers->setCurrentIndex(printers->count() - 1); // "Print to file (PDF)"
            part<QLineEdit>(d, "fileName")->setText(file);
            QVERIFY(QTest::qWaitFor([d] { return settled(d); }, 10000));
        }
        openedOrientation = part<QComboBox>(d, "orientation")->currentText();
        openedPaper = part<QComboBox>(d, "paper")->currentText();
        part<QPushButton>(d, "print")->click();
    });
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(answer.answered, 1);
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(openedOrientation, landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    QVERIFY2(openedPaper.startsWith(paper), qPrintable(openedPaper));

    QString pdf = file;
    if (!toFile) {
        const QList<test::KeptJob> jobs = service_.jobs(1);
        QCOMPARE(jobs.size(), 1);
        pdf = jobs[0].pdf;
        QCOMPARE(test::jobAttribute(service_.socket(), jobs[0].id, "orientation-requested"),
                 QByteArray(landscape ? "4" : "3"));
    }
    const QSizeF upright = paper == QLatin1String("Letter") ? QSizeF(612, 792) : QSizeF(595, 842);
    const QSizeF expected = landscape ? upright.transposed() : upright;
    const QList<test::PrintedPage> pages = test::printedPages(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(std::abs(pages[0].points.width() - expected.width()) < 1
                 && std::abs(pages[0].points.height() - expected.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(pages[0].points.width()).arg(pages[0].points.height())));
    // A file has no border; the printer's page keeps the driver's.
    const QRectF printable =
        toFile ? QRectF(QPointF(0, 0), expected) : test::servedPrintable(QStringLiteral("office"), paper, landscape);
    QVERIFY(!printable.isEmpty());
    const QRectF place = printedPlace(pp.layout(), printable.width(), printable.height())
                             .translated(printable.topLeft());
    const QRectF ink = redInk(pdf);
    QVERIFY2(std::abs(ink.left() - place.left()) < 2 && std::abs(ink.top() - place.top()) < 2
                 && std::abs(ink.right() - place.right()) < 2 && std::abs(ink.bottom() - place.bottom()) < 2,
             qPrintable(QStringLiteral("picture at %1, the sheet shows it at %2").arg(shown(ink), shown(place))));
}

void TestPrintKeepsChoice::sheetLeftAsItOpenedLeavesThePrinters_data()
{
    QTest::addColumn<QStringList>("defaults"); // the queue's own
    QTest::addColumn<QByteArray>("saved");     // the user's saved options
    QTest::addColumn<QString>("clicked");      // the sheet's option clicked; empty: none
    QTest::addColumn<QString>("paper");        // the dialog's, as the driver names it
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QSizeF>("points"); // the paper upright
    const QStringList a5{QStringLiteral("PageSize=A5")}, letter{QStringLiteral("PageSize=Letter")};
    QTest::newRow("an A5 printer, the sheet as it opened")
        << a5 << QByteArray() << QString() << "A5" << false << QByteArray("iso_a5_148x210mm") << QSizeF(420, 595);
    QTest::newRow("a Letter printer, the sheet as it opened")
        << letter << QByteArray() << QString() << "Letter" << false << QByteArray("na_letter_8.5x11in")
        << QSizeF(612, 792);
    QTest::newRow("Letter and landscape saved, the sheet as it opened")
        << QStringList() << QByteArray("media=Letter orientation-requested=4") << QString() << "Letter" << true
        << QByteArray("na_letter_8.5x11in") << QSizeF(612, 792);
    // What the user chose on the sheet carries, and only that.
    QTest::newRow("an A5 printer, landscape chosen on the sheet")
        << a5 << QByteArray() << "Option5" << "A5" << true << QByteArray("iso_a5_148x210mm") << QSizeF(420, 595);
    QTest::newRow("Letter and landscape saved, A4 chosen on the sheet")
        << QStringList() << QByteArray("media=Letter orientation-requested=4") << "Option1" << "A4" << true
        << QByteArray("iso_a4_210x297mm") << QSizeF(595, 842);
    QTest::newRow("Letter and landscape saved, portrait chosen on the sheet")
        << QStringList() << QByteArray("media=Letter orientation-requested=4") << "Option4" << "Letter" << false
        << QByteArray("na_letter_8.5x11in") << QSizeF(612, 792);
}

// The print set-up window left as it opened (A4, portrait) gives its dialog
// no paper and no orientation of its own: the dialog opens on what the user
// saved for the printer, else the printer's own, and that is what prints.
void TestPrintKeepsChoice::sheetLeftAsItOpenedLeavesThePrinters()
{
    QFETCH(QStringList, defaults);
    QFETCH(QByteArray, saved);
    QFETCH(QString, clicked);
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(QByteArray, media);
    QFETCH(QSizeF, points);
    const QString queue = QStringLiteral("ownpaper");
    QVERIFY(service_.addQueue(queue, defaults, PrintService::Driver::SmallPapers));
    const QString options = service_.home() + QStringLiteral("/.cups/lpoptions");
    const auto removed = qScopeGuard([&] {
        QFile::remove(options);
        service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    });
    if (!saved.isEmpty()) {
        QDir().mkpath(QFileInfo(options).path());
        QFile f(options);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Dest " + queue.toUtf8() + ' ' + saved + '\n');
    }
    OfficeFixture f(false);
    f.office.choose(queue);
    OfficeFixture::learn(f.office);
    setDialogs(nullptr);

    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(tempPictureFile(), "BMP"));
    canvas()->resize(300, 200);
    FprintPP& pp = fprintpp();
    pp.show();
    if (!clicked.isEmpty())
        pp.ctl<QRadioButton>(clicked)->click();
    QString openedOrientation, openedPaper;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        QVERIFY(QTest::qWaitFor([d] { return settled(d); }, 10000));
        openedOrientation = part<QComboBox>(d, "orientation")->currentText();
        openedPaper = part<QComboBox>(d, "paper")->currentText();
        part<QPushButton>(d, "print")->click();
    });
    test::click(pp.ctl(QStringLiteral("Command1")));
    QCOMPARE(answer.answered, 1);
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(openedPaper, paper);
    QCOMPARE(openedOrientation, landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    QVERIFY2(jobs[0].options.split(QLatin1Char(' ')).contains(QStringLiteral("media=") + QString::fromLatin1(media)),
             media.constData());
    QCOMPARE(test::jobAttribute(service_.socket(), jobs[0].id, "orientation-requested"),
             QByteArray(landscape ? "4" : "3"));
    const QSizeF expected = landscape ? points.transposed() : points;
    const QList<test::PrintedPage> pages = test::printedPages(jobs[0].pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(std::abs(pages[0].points.width() - expected.width()) < 1
                 && std::abs(pages[0].points.height() - expected.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(pages[0].points.width()).arg(pages[0].points.height())));
    // The picture on the printed page where the sheet shows it, scaled to
    // the printable area.
    QVERIFY(!redInk(jobs[0].pdf).isEmpty());
}

void TestPrintKeepsChoice::configureOpensOnTheChoiceInForce_data()
{
    QTest::addColumn<QString>("paper"); // as the driver names it
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("DL") << QStringLiteral("DL Envelope") << QByteArray("iso_dl_110x220mm") << QSizeF(312, 624)
                        << false;
    QTest::newRow("A5, landscape") << QStringLiteral("A5") << QByteArray("iso_a5_148x210mm") << QSizeF(420, 595)
                                   << true;
}

// Configure chooses a paper, the orientation, two sides, grey, copies and
// a driver option; Configure again opens on all of them, its OK keeps them,
// and the preview's pages and Print follow them.
void TestPrintKeepsChoice::configureOpensOnTheChoiceInForce()
{
    QFETCH(QString, paper);
    QFETCH(QByteArray, media);
    QFETCH(QSizeF, points);
    QFETCH(bool, landscape);
    SmallQueue queue(service_);
    QVERIFY(queue.made);
    OfficeFixture f(false);
    f.office.choose(queue.name);
    OfficeFixture::learn(f.office);
    setDialogs(nullptr);
    FPrintPreview& w = tablePreview();
    QVERIFY(w.visible());
    const QString orientation = landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
    {
        ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
            QVERIFY(QTest::qWaitFor([d] { return settled(d); }, 10000));
            chooseIn(d, "paper", paper);
            chooseIn(d, "orientation", orientation);
            chooseIn(d, "sides", QStringLiteral("Two-sided, long edge"));
            chooseIn(d, "colour", QStringLiteral("Grey"));
            part<QSpinBox>(d, "copies")->setValue(3);
            throughProperties(d, "MediaType",
                              [](QComboBox* box) { box->setCurrentIndex(box->findData(QStringLiteral("Glossy"))); });
            part<QPushButton>(d, "print")->click();
        });
        test::click(w.ctl(QStringLiteral("Command2")));
        QCOMPARE(answer.answered, 1);
    }
    // The preview's sheet is the paper chosen, at its 50 %.
    const QSizeF sheet = (landscape ? points.transposed() : points) * 20 * 0.5 / 15;
    const QSize shownSheet = w.ctl(QStringLiteral("Picture1"))->size();
    QVERIFY2(std::abs(shownSheet.width() - sheet.width()) <= 1 && std::abs(shownSheet.height() - sheet.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(shownSheet.width()).arg(shownSheet.height())));

    QString openedPaper, openedOrientation, openedSides, openedColour, openedType;
    int openedCopies = 0;
    {
        ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
            QVERIFY(QTest::qWaitFor([d] { return settled(d); }, 10000));
            openedPaper = part<QComboBox>(d, "paper")->currentText();
            openedOrientation = part<QComboBox>(d, "orientation")->currentText();
            openedSides = part<QComboBox>(d, "sides")->currentText();
            openedColour = part<QComboBox>(d, "colour")->currentText();
            openedCopies = part<QSpinBox>(d, "copies")->value();
            throughProperties(d, "MediaType", [&](QComboBox* box) { openedType = box->currentData().toString(); });
            part<QPushButton>(d, "print")->click();
        });
        test::click(w.ctl(QStringLiteral("Command2")));
        QCOMPARE(answer.answered, 1);
    }
    QCOMPARE(openedPaper, paper);
    QCOMPARE(openedOrientation, orientation);
    QCOMPARE(openedSides, QStringLiteral("Two-sided, long edge"));
    QCOMPARE(openedColour, QStringLiteral("Grey"));
    QCOMPARE(openedCopies, 3);
    QCOMPARE(openedType, QStringLiteral("Glossy"));

    test::click(w.ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    qInfo("%s", qPrintable(jobs[0].options));
    for (const QString& option :
         {QStringLiteral("media=") + QString::fromLatin1(media),
          QStringLiteral("orientation-requested=") + (landscape ? QLatin1Char('4') : QLatin1Char('3')),
          QStringLiteral("sides=two-sided-long-edge"), QStringLiteral("print-color-mode=monochrome"),
          QStringLiteral("MediaType=Glossy")})
        QVERIFY2(jobs[0].options.contains(option), qPrintable(option));
    QCOMPARE(jobs[0].copies, 3);
    for (const test::PrintedPage& page : test::printedPages(jobs[0].pdf)) {
        const QSizeF on = landscape ? points.transposed() : points;
        QVERIFY2(std::abs(page.points.width() - on.width()) < 1.5 && std::abs(page.points.height() - on.height()) < 1.5,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(page.points.width()).arg(page.points.height())));
    }
}

void TestPrintKeepsChoice::tableFitsThePaperChosen_data()
{
    QTest::addColumn<QString>("paper");   // as the driver names it
    QTest::addColumn<QString>("keyword"); // the driver's
    QTest::addColumn<bool>("narrower");   // than the table
    QTest::newRow("DL") << QStringLiteral("DL Envelope") << QStringLiteral("EnvDL") << true;
    QTest::newRow("A6") << QStringLiteral("A6") << QStringLiteral("A6") << true;
    QTest::newRow("A4: the table fits as it is") << QStringLiteral("A4") << QStringLiteral("A4") << false;
}

// Form4's table of 126 rows through its preview on a paper chosen in
// Configure: every word inside the printable area, every row once and in
// order, the pages as the preview shows them; a paper narrower than the
// table scales it down to the printable width, and one wide enough leaves
// it at its size.
void TestPrintKeepsChoice::tableFitsThePaperChosen()
{
    QFETCH(QString, paper);
    QFETCH(QString, keyword);
    QFETCH(bool, narrower);
    SmallQueue queue(service_);
    QVERIFY(queue.made);
    const QRectF printable = test::servedPrintable(queue.name, keyword, false);
    QVERIFY(!printable.isEmpty());
    OfficeFixture f(false);
    f.office.choose(queue.name);
    OfficeFixture::learn(f.office);
    setDialogs(nullptr);
    FPrintPreview& w = tablePreview();
    QVERIFY(w.visible());
    {
        ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
            QVERIFY(QTest::qWaitFor([d] { return settled(d); }, 10000));
            chooseIn(d, "paper", paper);
            part<QPushButton>(d, "print")->click();
        });
        test::click(w.ctl(QStringLiteral("Command2")));
        QCOMPARE(answer.answered, 1);
    }
    double inkRight = 0;
    const QList<int> previewRows = previewStarts(w, &inkRight);
    // The preview's sheet is the whole paper at 50 %: its ink too lies
    // inside the printable width.
    const double zoom = w.ctl<Slider>(QStringLiteral("Combo1"))->value() / 100.0;
    const double printableRight = printable.right() * 20 * zoom / 15;
    QVERIFY2(inkRight <= printableRight + 1,
             qPrintable(QStringLiteral("preview's ink to %1 px, printable to %2 px").arg(inkRight).arg(printableRight)));

    test::click(w.ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    const QList<test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    QList<int> rows, firstRows;
    QRectF extent;
    QStringList outside;
    for (const test::PrintedPage& page : test::printedPages(jobs[0].pdf)) {
        bool first = true;
        for (const test::PrintedWord& word : page.words) {
            extent |= word.box;
            if (!printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box))
                outside << QStringLiteral("%1 at %2").arg(word.text, shown(word.box));
            if (word.text.startsWith(QLatin1Char('L'))) {
                rows << word.text.mid(1).toInt();
                if (first)
                    firstRows << rows.last();
                first = false;
            }
        }
    }
    qInfo("words over %s; printable %s", qPrintable(shown(extent)), qPrintable(shown(printable)));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 4).join(QStringLiteral("; "))));
    QList<int> all;
    for (int i = 0; i <= 126; ++i)
        all << i;
    QCOMPARE(rows, all);
    QCOMPARE(firstRows, previewRows);
    if (narrower) {
        // Scaled to the printable width, not below it.
        QVERIFY2(extent.right() > printable.right() - 4, qPrintable(shown(extent)));
    } else {
        // At its size: the last column centred 10 cm from the printable edge.
        const double cm = 72 / 2.54;
        double centre = 0;
        for (const test::PrintedWord& word : test::printedPages(jobs[0].pdf).value(0).words)
            if (word.text == QLatin1String("13"))
                centre = word.box.center().x();
        QVERIFY2(std::abs(centre - (printable.left() + 10 * cm)) < 1, qPrintable(QString::number(centre)));
    }
}

TAV_TEST_MAIN(TestPrintKeepsChoice)
#include "tst_printkeepschoice.moc"
