// The picture print set-up window: the sheet and picture layout, the paper,
// orientation and size choices, printing and closing.

#include "common/program.h"
#include "output/canvas.h"
#include "output/fprintpp.h"
#include "outputkit.h"
#include "platform/controls.h"
#include "platform/slider.h"
#include "shell/topics.h"
#include "systemprintertesting.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace tav;
using tav::test::OutputFixture;

namespace {

bool near(double a, double b) { return std::abs(a - b) < 0.02; }

QString describe(const SheetLayout& l)
{
    return QStringLiteral("sheet %1,%2 %3x%4 image %5,%6 %7x%8")
        .arg(l.sheetLeft)
        .arg(l.sheetTop)
        .arg(l.sheetWidth)
        .arg(l.sheetHeight)
        .arg(l.imageLeft)
        .arg(l.imageTop)
        .arg(l.imageWidth)
        .arg(l.imageHeight);
}

bool same(const SheetLayout& a, const SheetLayout& b)
{
    return near(a.sheetLeft, b.sheetLeft) && near(a.sheetTop, b.sheetTop) && near(a.sheetWidth, b.sheetWidth)
        && near(a.sheetHeight, b.sheetHeight) && near(a.imageLeft, b.imageLeft) && near(a.imageTop, b.imageTop)
        && near(a.imageWidth, b.imageWidth) && near(a.imageHeight, b.imageHeight);
}

// A picture of w x h pixels in the temporary file, the canvas sized to it.
void preparePicture(int w, int h, const QColor& color = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QVERIFY(img.save(tempPictureFile(), "BMP"));
    canvas()->resize(w, h);
}

// The layout's input for the window as the load sized it.
SheetInput windowInput(const QWidget* window, bool landscape, float wi, float he, float zoom, float iw, float ih)
{
    const QSize size = window->size();
    SheetInput in;
    in.landscape = landscape;
    in.paperWidth = wi;
    in.paperHeight = he;
    in.zoom = zoom;
    in.imageWidth = iw;
    in.imageHeight = ih;
    in.windowWidth = size.width() * 15.0;
    in.windowHeight = size.height() * 15.0;
    return in;
}

} // namespace

class TestFprintPP : public QObject {
    Q_OBJECT

private slots:
    // A print path that warns has left a painter or a printer in a bad state.
    void init() { test::failOnQtWarnings(); }
    void layout_data();
    void layout();
    void opensOnA4PortraitAtFullSize();
    void paperChoices_data();
    void paperChoices();
    void landscapeAndSize_data();
    void landscapeAndSize();
    void printsTheSheetAsPreviewed_data();
    void printsTheSheetAsPreviewed();
    void printsToPdf_data();
    void printsToPdf();
    void cancelledPrinterDialogPrintsNothing();
    void closingDeletesTheFileAndEmptiesTheCanvas();
    void missingPictureFile();
    void showingAgainReloadsNothing();
    void pictureReadsAtItsShownSize_data();
    void pictureReadsAtItsShownSize();
    void windowWithinTheScreen_data();
    void windowWithinTheScreen();
    void frameFitsTheScreen_data();
    void frameFitsTheScreen();
    void sheetStandsOut_data();
    void sheetStandsOut();
};

void TestFprintPP::layout_data()
{
    QTest::addColumn<SheetInput>("in");
    QTest::addColumn<SheetLayout>("expected");

    auto input = [](bool landscape, float wi, float he, float zoom, float iw, float ih) {
        SheetInput in;
        in.landscape = landscape;
        in.paperWidth = wi;
        in.paperHeight = he;
        in.zoom = zoom;
        in.imageWidth = iw;
        in.imageHeight = ih;
        in.windowWidth = 12000;
        in.windowHeight = 9000;
        in.labelWidth = 870;
        return in;
    };
    const double a4w = 7200 / (297.0 / 210.0); // 5090.909
    // A wide picture in portrait is fitted to 90 % of the sheet's width.
    QTest::newRow("portrait, wide picture") << input(false, 210, 297, 1, 4500, 2250)
                                            << SheetLayout{6000 - a4w / 2, 900, a4w, 7200, 0.05 * a4w, 360,
                                                           0.9 * a4w, 0.45 * a4w};
    QTest::newRow("portrait, tall picture") << input(false, 210, 297, 1, 1500, 3000)
                                            << SheetLayout{6000 - a4w / 2, 900, a4w, 7200, 0.05 * a4w, 360, 3240, 6480};
    QTest::newRow("portrait, zoom 2 runs past the sheet")
        << input(false, 210, 297, 2, 1500, 3000)
        << SheetLayout{6000 - a4w / 2, 900, a4w, 7200, 0.05 * a4w, 360, 6480, 12960};
    const double letter = 7200 / (294.0 / 216.0);
    QTest::newRow("letter") << input(false, 216, 294, 1, 1500, 3000)
                            << SheetLayout{6000 - letter / 2, 900, letter, 7200, 0.05 * letter, 360, 3240, 6480};
    QTest::newRow("square") << input(false, 250, 250, 1, 1500, 3000)
                            << SheetLayout{2400, 900, 7200, 7200, 360, 360, 3240, 6480};
    // Landscape: the sheet is as wide as the portrait one is high, right of
    // centre by the label's width and 350 twips.
    QTest::newRow("landscape, wide picture") << input(true, 210, 297, 1, 4500, 2250)
                                             << SheetLayout{3620, 4500 - a4w / 2, 7200, a4w, 360, 0.05 * a4w, 6480,
                                                            3240};
    QTest::newRow("landscape, tall picture") << input(true, 210, 297, 1, 1500, 3000)
                                             << SheetLayout{3620, 4500 - a4w / 2, 7200, a4w, 360, 0.05 * a4w,
                                                            0.45 * a4w, 0.9 * a4w};
    // Steps that cannot be carried out are skipped: the sheet has no width
    // and the picture comes out without size.
    QTest::newRow("zero width") << input(false, 0, 297, 1, 4500, 2250)
                                << SheetLayout{6000, 900, 0, 7200, 0, 360, 0, 0};
    QTest::newRow("negative width") << input(false, -100, 297, 1, 4500, 2250)
                                    << SheetLayout{6000, 900, 0, 7200, 0, 360, 0, 0};
}

void TestFprintPP::layout()
{
    QFETCH(SheetInput, in);
    QFETCH(SheetLayout, expected);
    const SheetLayout got = orientaLayout(SheetLayout{}, in);
    QVERIFY2(same(got, expected), qPrintable(describe(got) + QStringLiteral(" / ") + describe(expected)));
}

void TestFprintPP::opensOnA4PortraitAtFullSize()
{
    OutputFixture f;
    preparePicture(300, 150);
    FprintPP& w = fprintpp();
    w.show();
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(w.widget()->windowTitle(), QStringLiteral("Print Preview "));
    QCOMPARE(w.largimagem, 4500.f);
    QCOMPARE(w.altimagem, 2250.f);
    const SheetLayout expected = orientaLayout({}, windowInput(w.widget(), false, 210, 297, 1, 4500, 2250));
    QVERIFY2(same(w.layout(), expected), qPrintable(describe(w.layout())));
    QCOMPARE(w.layout().sheetHeight, 0.8 * 15 * w.widget()->height());
    QVERIFY(w.ctl<QRadioButton>(QStringLiteral("Option1"))->isChecked());
    QVERIFY(w.ctl<QRadioButton>(QStringLiteral("Option4"))->isChecked());
    QCOMPARE(w.ctl<Slider>(QStringLiteral("Slider1"))->value(), 100);
    for (const char* n : {"Label2", "Label3", "Text1", "Text2", "Command2"})
        QVERIFY2(!w.ctl(QString::fromLatin1(n))->isEnabled(), n);
    QVERIFY(!w.ctl<ImageButton>(QStringLiteral("Image1"))->picture().isNull());
}

void TestFprintPP::paperChoices_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<float>("paperWidth");
    QTest::addColumn<float>("paperHeight");
    QTest::addColumn<bool>("warned");

    QTest::newRow("letter") << "Option2" << "" << "" << 216.f << 294.f << false;
    QTest::newRow("custom, crosswise") << "Command2" << "300" << "200" << 200.f << 300.f << false;
    QTest::newRow("custom, equal") << "Command2" << "250" << "250" << 250.f << 250.f << false;
    QTest::newRow("custom, letters") << "Command2" << "abc" << "200" << 210.f << 297.f << true;
    QTest::newRow("custom, empty height") << "Command2" << "200" << "" << 210.f << 297.f << true;
    QTest::newRow("custom alone") << "Option3" << "300" << "200" << 210.f << 297.f << false;
}

void TestFprintPP::paperChoices()
{
    QFETCH(QString, choice);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(float, paperWidth);
    QFETCH(float, paperHeight);
    QFETCH(bool, warned);
    OutputFixture f;
    preparePicture(300, 150);
    FprintPP& w = fprintpp();
    w.show();
    if (choice != QLatin1String("Option2")) {
        w.ctl<QRadioButton>(QStringLiteral("Option3"))->click();
        QVERIFY(w.ctl(QStringLiteral("Command2"))->isEnabled());
        test::type(w.ctl<TextBox>(QStringLiteral("Text1")), width);
        test::type(w.ctl<TextBox>(QStringLiteral("Text2")), height);
    }
    if (choice != QLatin1String("Option3"))
        w.ctl<QAbstractButton>(choice)->click();
    QCOMPARE(w.largpapel, paperWidth);
    QCOMPARE(w.altpapel, paperHeight);
    QCOMPARE(f.msgs.count(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(f.msgs.last().text, QStringLiteral("Please, enter a number."));
        QCOMPARE(f.msgs.last().title, QStringLiteral("Warning"));
        QCOMPARE(f.msgs.last().style, 48);
    }
    const SheetLayout expected =
        orientaLayout({}, windowInput(w.widget(), false, paperWidth, paperHeight, 1, 4500, 2250));
    QVERIFY2(same(w.layout(), expected), qPrintable(describe(w.layout())));
}

void TestFprintPP::landscapeAndSize_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("slider");
    QTest::newRow("landscape") << true << 100;
    QTest::newRow("portrait at 150") << false << 150;
    QTest::newRow("landscape at 5") << true << 5;
}

void TestFprintPP::landscapeAndSize()
{
    QFETCH(bool, landscape);
    QFETCH(int, slider);
    OutputFixture f;
    preparePicture(200, 300);
    FprintPP& w = fprintpp();
    w.show();
    if (landscape)
        w.ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    w.ctl<Slider>(QStringLiteral("Slider1"))->setValue(slider);
    QCOMPARE(w.zoom, float(slider / 100.0));
    SheetInput in = windowInput(w.widget(), landscape, 210, 297, float(slider / 100.0), 3000, 4500);
    in.labelWidth = w.ctl(QStringLiteral("Label1"))->width() * 15.0;
    const SheetLayout expected = orientaLayout({}, in);
    QVERIFY2(same(w.layout(), expected), qPrintable(describe(w.layout())));
    // The picture keeps the proportions of the canvas read at load.
    QVERIFY(std::abs(w.layout().imageWidth / w.layout().imageHeight - 2.0 / 3.0) < 1e-4);
    if (landscape)
        QCOMPARE(w.layout().sheetWidth, 0.8 * 15 * w.widget()->height());
}

// The red picture's bounding box on a printed page.
QRect redBox(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) == QColor(Qt::red))
                box |= QRect(x, y, 1, 1);
    return box;
}

void TestFprintPP::printsTheSheetAsPreviewed_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("dpi");
    QTest::newRow("portrait, 96 dpi") << false << 100 << 96.0;
    QTest::newRow("landscape, 96 dpi") << true << 100 << 96.0;
    QTest::newRow("portrait at 50, 300 dpi") << false << 50 << 300.0;
    QTest::newRow("landscape at 30, 200 dpi") << true << 30 << 200.0;
}

// The printer gets the paper and orientation chosen, and the picture lies
// where the sheet shows it, scaled to the printer's page.
void TestFprintPP::printsTheSheetAsPreviewed()
{
    QFETCH(bool, landscape);
    QFETCH(int, slider);
    QFETCH(double, dpi);
    OutputFixture f;
    ImagePrinter paper(11906, 16838, dpi);
    setPrinter(&paper);
    preparePicture(300, 150);
    FprintPP& w = fprintpp();
    w.show();
    if (landscape)
        w.ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    w.ctl<Slider>(QStringLiteral("Slider1"))->setValue(slider);
    f.dialogs.answerPrinter(3);
    test::click(w.ctl(QStringLiteral("Command1")));
    setPrinter(&f.paper);
    QCOMPARE(paper.documents.size(), 1);
    QCOMPARE(paper.documents[0].size(), 1);
    QCOMPARE(paper.copies(), 3);
    QVERIFY(!paper.open());
    const QImage& page = paper.documents[0][0];
    const QSize a4 = QSize(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi));
    QCOMPARE(page.size(), landscape ? a4.transposed() : a4);
    const SheetLayout& l = w.layout();
    // Scaled alike both ways, so the picture keeps its shape.
    const double k = std::min(page.width() / l.sheetWidth, page.height() / l.sheetHeight);
    const QRectF expected(l.imageLeft * k, l.imageTop * k, l.imageWidth * k, l.imageHeight * k);
    const QRect got = redBox(page);
    QVERIFY2(std::abs(got.left() - expected.left()) <= 1.5 && std::abs(got.top() - expected.top()) <= 1.5
                 && std::abs(got.right() + 1 - expected.right()) <= 1.5
                 && std::abs(got.bottom() + 1 - expected.bottom()) <= 1.5,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    QVERIFY(page.rect().contains(got));
    QVERIFY(w.visible());
}

void TestFprintPP::printsToPdf_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

void TestFprintPP::printsToPdf()
{
    QFETCH(bool, landscape);
    OutputFixture f;
    QTemporaryDir dir;
    SystemPrinter pdf;
    SystemPrinterTesting::printToFile(pdf, dir.filePath(QStringLiteral("page.pdf")));
    setPrinter(&pdf);
    preparePicture(200, 300);
    FprintPP& w = fprintpp();
    w.show();
    if (landscape)
        w.ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    test::click(w.ctl(QStringLiteral("Command1")));
    QVERIFY(!pdf.active());
    setPrinter(&f.paper);
    const QList<test::PdfPage> pages = test::readPdf(dir.filePath(QStringLiteral("page.pdf")));
    QCOMPARE(pages.size(), 1);
    const QSizeF a4(595, 842);
    QVERIFY(std::abs(pages[0].points.width() - (landscape ? a4.height() : a4.width())) < 1);
    QVERIFY(std::abs(pages[0].points.height() - (landscape ? a4.width() : a4.height())) < 1);
    QCOMPARE(pages[0].pictures.size(), 1);
    const double dots = pdf.dpi() / 72.0;
    const QRectF pageRect(0, 0, pages[0].points.width() * dots, pages[0].points.height() * dots);
    const SheetLayout& l = w.layout();
    const double k = std::min(pageRect.width() / l.sheetWidth, pageRect.height() / l.sheetHeight);
    const QRectF expected(l.imageLeft * k, l.imageTop * k, l.imageWidth * k, l.imageHeight * k);
    const QRectF got = pages[0].pictures[0];
    QVERIFY2(std::abs(got.left() - expected.left()) < 3 && std::abs(got.top() - expected.top()) < 3
                 && std::abs(got.width() - expected.width()) < 3 && std::abs(got.height() - expected.height()) < 3,
             qPrintable(QStringLiteral("%1,%2 %3x%4 expected %5,%6 %7x%8").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height()).arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));
    QVERIFY(pageRect.contains(got));
}

void TestFprintPP::cancelledPrinterDialogPrintsNothing()
{
    OutputFixture f;
    preparePicture(300, 150);
    fprintpp().show();
    f.dialogs.answerPrinter(0);
    test::click(fprintpp().ctl(QStringLiteral("Command1")));
    QVERIFY(f.paper.documents.isEmpty());
    QCOMPARE(f.paper.begun, 0);
    QVERIFY(!f.paper.open());
    QCOMPARE(f.msgs.count(), 0);
    QVERIFY(fprintpp().visible());
}

void TestFprintPP::closingDeletesTheFileAndEmptiesTheCanvas()
{
    OutputFixture f;
    preparePicture(300, 150);
    canvas()->setPicture(QPixmap(10, 10));
    canvas()->line(0, 0, 3000, 2000, Qt::black);
    stagingPicture()->setPicture(QPixmap(10, 10));
    fprintpp().show();
    test::click(fprintpp().ctl(QStringLiteral("Cancel")));
    QVERIFY(!fprintpp().isLoaded());
    QVERIFY(!QFile::exists(tempPictureFile()));
    QVERIFY(canvas()->picture().isNull());
    QVERIFY(stagingPicture()->picture().isNull());
    QImage blank(canvas()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QCOMPARE(canvas()->image(), blank);
    // Closing again with the file gone reports nothing.
    fprintpp().show();
    fprintpp().unload();
    QCOMPARE(f.msgs.count(), 1); // the load's missing file only
    QCOMPARE(f.msgs.last().title, QStringLiteral("Error FPrintPP"));
}

void TestFprintPP::missingPictureFile()
{
    OutputFixture f;
    QFile::remove(tempPictureFile());
    canvas()->resize(300, 150);
    fprintpp().show();
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("Error FPrintPP"));
    QCOMPARE(f.msgs.last().text, QStringLiteral("File not found\rReload and try again with new inputs"));
    QCOMPARE(f.msgs.last().style, 18);
    // Abort leaves the load; the window still opens.
    QVERIFY(fprintpp().visible());
}

void TestFprintPP::showingAgainReloadsNothing()
{
    OutputFixture f;
    preparePicture(300, 150);
    fprintpp().show();
    const SheetLayout first = fprintpp().layout();
    preparePicture(100, 400, Qt::blue);
    fprintpp().show();
    QCOMPARE(fprintpp().loadCount(), 1);
    QCOMPARE(fprintpp().largimagem, 4500.f);
    QVERIFY(same(fprintpp().layout(), first));
}

namespace {

// A window's worth of small text, as a page capture holds it.
QImage textPage()
{
    QImage img(792, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(arial(8.25));
    for (int y = 20; y < 590; y += 16)
        p.drawText(QPointF(12, y), QStringLiteral("Sample size 0.05 n = 299 at 95 % confidence, lot of 10000 units"));
    return img;
}

// Strokes one pixel wide, one in three, across and down.
QImage fineStrokes()
{
    QImage img(792, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (x % 3 == 0 || y % 3 == 0)
                img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

} // namespace

void TestFprintPP::pictureReadsAtItsShownSize_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("slider");
    QTest::newRow("text") << textPage() << 100;
    QTest::newRow("text, smaller") << textPage() << 40;
    QTest::newRow("fine strokes") << fineStrokes() << 100;
}

// A picture shown smaller than it was drawn is reduced smoothly: what the
// sheet shows is the picture's smooth reduction to that size, not every
// other pixel of it (text then falls apart into broken strokes).
void TestFprintPP::pictureReadsAtItsShownSize()
{
    QFETCH(QImage, picture);
    QFETCH(int, slider);
    OutputFixture f;
    QVERIFY(picture.save(tempPictureFile(), "BMP"));
    canvas()->resize(picture.size());
    FprintPP& w = fprintpp();
    w.show();
    w.ctl<Slider>(QStringLiteral("Slider1"))->setValue(slider);
    auto* image = w.ctl<ImageButton>(QStringLiteral("Image1"));
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(shown.width() < picture.width() * 0.6, qPrintable(QString::number(shown.width())));
    const QImage smooth =
        picture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    int off = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            off += std::abs(qGray(shown.pixel(x, y)) - qGray(smooth.pixel(x, y))) > 48 ? 1 : 0;
    const double share = double(off) / (shown.width() * shown.height());
    QVERIFY2(share < 0.005, qPrintable(QStringLiteral("%1 % of the pixels off").arg(share * 100, 0, 'f', 2)));
    QCOMPARE(f.msgs.count(), 0);
}

// The screens the window was found too large for, each with a panel and the
// frame a window system draws in device pixels (one pixel each side, a title
// bar of 24 above), in logical pixels at the screen's ratio as Qt reports it.
void TestFprintPP::windowWithinTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::newRow("1366x768, panel below") << QRect(0, 0, 1366, 740) << QMargins(1, 24, 1, 1);
    QTest::newRow("1280x800, panel above") << QRect(0, 27, 1280, 773) << QMargins(1, 24, 1, 1);
    QTest::newRow("1920x1080 at 1.25") << QRect(0, 0, 1536, 835) << QMargins(1, 19, 1, 1);
    QTest::newRow("1920x1080 at 1.5") << QRect(0, 0, 1280, 704) << QMargins(1, 16, 1, 1);
    QTest::newRow("2560x1440 at 2, panels left and above") << QRect(32, 16, 1248, 704) << QMargins(1, 12, 1, 1);
    QTest::newRow("second screen, thick frame") << QRect(1920, 0, 1600, 900) << QMargins(4, 30, 4, 4);
    QTest::newRow("no frame") << QRect(0, 0, 800, 600) << QMargins();
}

// The frame covers the available area and no more, and the sheet laid out
// on the window's size lies inside the window in both orientations.
void TestFprintPP::windowWithinTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    const QRect window = windowWithin(available, frame);
    QCOMPARE(window.marginsAdded(frame), available);
    for (bool landscape : {false, true}) {
        SheetInput in;
        in.landscape = landscape;
        in.imageWidth = 4500;
        in.imageHeight = 2250;
        in.windowWidth = window.width() * 15.0;
        in.windowHeight = window.height() * 15.0;
        const SheetLayout l = orientaLayout({}, in);
        const QRectF sheet(l.sheetLeft / 15, l.sheetTop / 15, l.sheetWidth / 15, l.sheetHeight / 15);
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(window.size())).contains(sheet), qPrintable(describe(l)));
    }
}

void TestFprintPP::frameFitsTheScreen_data()
{
    QTest::addColumn<bool>("fromAPage");
    // Alone, the window learns its frame only once shown.
    QTest::newRow("alone") << false;
    // Opened from a page, it takes the page's frame from the start.
    QTest::newRow("opened from a page") << true;
}

// The window with the frame the platform reports lies within the screen's
// available area and covers it, and the sheet is laid out on the window's
// final size, inside it. Runs on a 1366x768 screen, a 1920x1080 one at 1.5
// and a 2560x1440 one at 2 (CMakeLists).
void TestFprintPP::frameFitsTheScreen()
{
    QFETCH(bool, fromAPage);
    OutputFixture f;
    if (fromAPage) {
        windowNamed(QStringLiteral("Form1")).show();
        QVERIFY(QTest::qWaitForWindowExposed(windowNamed(QStringLiteral("Form1")).widget()));
    }
    preparePicture(300, 150);
    FprintPP& w = fprintpp();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // At a fractional ratio the window covers the area in device pixels,
    // which the logical frame, each edge rounded by itself, shows within a
    // pixel; never past the area.
    const qreal ratio = w.widget()->devicePixelRatio();
    const int off = ratio == std::floor(ratio) ? 0 : 1;
    const auto covers = [&] {
        const QRect frame = w.widget()->frameGeometry();
        return available.contains(frame) && frame.left() - available.left() <= off
            && frame.top() - available.top() <= off && available.right() - frame.right() <= off
            && available.bottom() - frame.bottom() <= off;
    };
    QTRY_VERIFY2(covers(),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(w.widget()->frameGeometry().x())
                                .arg(w.widget()->frameGeometry().y())
                                .arg(w.widget()->frameGeometry().width())
                                .arg(w.widget()->frameGeometry().height())));
    QVERIFY(w.widget()->frameGeometry() != w.widget()->geometry()); // the platform reports a frame
    const SheetLayout expected = orientaLayout({}, windowInput(w.widget(), false, 210, 297, 1, 4500, 2250));
    QVERIFY2(same(w.layout(), expected), qPrintable(describe(w.layout())));
    QVERIFY(w.widget()->rect().contains(w.ctl(QStringLiteral("Picture1"))->geometry()));
    QCOMPARE(f.msgs.count(), 0);
}

void TestFprintPP::sheetStandsOut_data()
{
    QTest::addColumn<QString>("paper"); // the option chosen, or the custom width and height
    QTest::addColumn<bool>("landscape");
    QTest::newRow("A4") << "Option1" << false;
    QTest::newRow("A4, landscape") << "Option1" << true;
    QTest::newRow("Letter") << "Option2" << false;
    QTest::newRow("Letter, landscape") << "Option2" << true;
    QTest::newRow("custom 300 x 200") << "300 200" << false;
    QTest::newRow("custom 300 x 200, landscape") << "300 200" << true;
    QTest::newRow("custom square, landscape") << "250 250" << true;
}

// The sheet is a sheet of paper on the window: the system's window colour,
// not the window's, and a dark line along each of its four edges, on the
// window as it is shown at the screen's ratio (this test runs at 2 and 1.5
// too).
void TestFprintPP::sheetStandsOut()
{
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    OutputFixture f;
    preparePicture(300, 150);
    FprintPP& w = fprintpp();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(w.widget()));
    if (paper.startsWith(QLatin1String("Option"))) {
        w.ctl<QRadioButton>(paper)->click();
    } else {
        w.ctl<QRadioButton>(QStringLiteral("Option3"))->click();
        test::type(w.ctl<TextBox>(QStringLiteral("Text1")), paper.section(QLatin1Char(' '), 0, 0));
        test::type(w.ctl<TextBox>(QStringLiteral("Text2")), paper.section(QLatin1Char(' '), 1, 1));
        test::click(w.ctl(QStringLiteral("Command2")));
    }
    if (landscape)
        w.ctl<QRadioButton>(QStringLiteral("Option5"))->click();
    QCOMPARE(f.msgs.count(), 0);

    FormWidget* window = w.widget();
    const qreal ratio = window->devicePixelRatioF();
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.devicePixelRatio(), ratio);
    shot.setDevicePixelRatio(1);
    const QColor back = window->client()->palette().color(QPalette::Window);
    const QColor paperColor = QApplication::palette().color(QPalette::Base);
    QVERIFY(paperColor != back);
    QWidget* sheet = w.ctl(QStringLiteral("Picture1"));
    const QRectF place = QRectF(QRect(sheet->mapTo(window, QPoint(0, 0)), sheet->size()));
    const QRectF device(place.topLeft() * ratio, place.size() * ratio);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (landscape && available.width() < available.height() * 1.3)
        QSKIP("The landscape sheet runs past the window on a screen this narrow; the runs on wide screens check it");
    QVERIFY(QRectF(shot.rect()).contains(device));

    // From a point on the paper between the edge and the picture, outwards
    // along the sheet's middle: paper, then a dark line at the edge, then
    // the window.
    const int midX = int(device.center().x()), midY = int(device.center().y());
    const int inX = int(device.width() * 0.025), inY = int(device.height() * 0.025);
    struct Side {
        const char* name;
        QPoint from;
        QPoint step;
        double outside; // the window's first pixel past the sheet's edge
    };
    const Side sides[] = {
        {"left", {int(device.left()) + inX, midY}, {-1, 0}, device.left() - 1},
        {"right", {int(device.right()) - inX, midY}, {1, 0}, device.right()},
        {"top", {midX, int(device.top()) + inY}, {0, -1}, device.top() - 1},
        {"bottom", {midX, int(device.bottom()) - inY}, {0, 1}, device.bottom()},
    };
    for (const Side& side : sides) {
        QPoint at = side.from;
        QCOMPARE(shot.pixelColor(at), paperColor);
        while (shot.rect().contains(at) && shot.pixelColor(at) == paperColor)
            at += side.step;
        int dark = 0;
        while (shot.rect().contains(at) && qGray(shot.pixel(at)) < 96) {
            ++dark;
            at += side.step;
        }
        QVERIFY2(dark >= 1 && dark <= int(std::ceil(ratio)),
                 qPrintable(QStringLiteral("%1 edge: %2 dark pixels").arg(QLatin1String(side.name)).arg(dark)));
        QVERIFY2(shot.rect().contains(at) && shot.pixelColor(at) == back, side.name);
        const int reached = side.step.x() != 0 ? at.x() : at.y();
        QVERIFY2(std::abs(reached - side.outside) <= 1,
                 qPrintable(QStringLiteral("%1 edge: the window from %2, the sheet ends at %3")
                                .arg(QLatin1String(side.name))
                                .arg(reached)
                                .arg(side.outside)));
    }
}

TAV_TEST_MAIN(TestFprintPP)
#include "tst_fprintpp.moc"
