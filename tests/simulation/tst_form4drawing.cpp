// The topic-4 page's picture of one consignment: the cells, the draws of the
// infested and inspected units, the verdict and the destination dots, first
// as computations on a scripted generator, then painted on the page's panel.
#include "common/errors.h"
#include "common/random.h"
#include "common/runtime.h"
#include "platform/controls.h"
#include "simulation/form4.h"
#include "simulation/form4drawing.h"
#include "testkit.h"
#include "testmain.h"
#include "../robustness/robustkit.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>

using namespace tav;

namespace {

// The page's picture measured in twips. The tests divide twip positions by 15 to find pixels at a
// 1x screen ratio.
constexpr float kW = 4200.0f; // the design picture, in twips
constexpr float kH = 3165.0f;

// The inputs a run of the page would check: its boxes as they stand.
ConsignmentInputs boxedInputs(Form& f)
{
    // Boxes 0, 1 and 2 of the Text1 array hold the consignment size, the prevalence and the sample
    // size, in that order, as the page tests fill them.
    const auto text = [&](int i) { return f.ctl<QLineEdit>(QStringLiteral("Text1"), i)->text(); };
    return consignmentInputs(text(0), text(1), text(2));
}

// The draw that picks unit u of N.
float unitDraw(int u, int N) { return (float(u) - 0.5f) / float(N); }

// The draws keep the order of `units`, because ScriptedRandom hands them out in sequence. Each is
// the midpoint of the u-th of N equal slices of [0,1), away from the slice edges. For example,
// unit 3 of 10 gets (3 - 0.5) / 10 = 0.25.
QList<float> unitDraws(const QList<int>& units, int N)
{
    QList<float> out;
    for (int u : units)
        out << unitDraw(u, N);
    return out;
}

// Pixels of `img` near `centre` (in pixels) whose colour leans to `hue`.
int leaningPixels(const QImage& img, QPointF centre, double radius, const QColor& hue)
{
    // The count is zero when no pixel in the window leans to the hue, so a missing mark reads as
    // 0.
    int count = 0;
    // Two pixels of slack beyond the radius allow for antialiasing and for the rounding of twips
    // to pixels.
    const int r = int(radius) + 2;
    // The window is a square of side 2r + 1 around the centre, truncated to whole pixels.
    for (int y = int(centre.y()) - r; y <= int(centre.y()) + r; ++y)
        for (int x = int(centre.x()) - r; x <= int(centre.x()) + r; ++x) {
            // Marks near the picture's edge give windows that stick out of the image. Those pixels
            // are skipped rather than read.
            if (!img.rect().contains(x, y))
                continue;
            const QColor c = img.pixelColor(x, y);
            // Only Qt::red is told apart; any other hue is measured as blue. The lean is the hue's
            // channel minus the stronger of the other two. Pure red (255, 0, 0) gives 255, and the
            // grey grid lines (200, 200, 200) give 0.
            const int lean = hue == Qt::red ? c.red() - std::max(c.green(), c.blue())
                                            : c.blue() - std::max(c.red(), c.green());
            // A lean above 90 keeps grey lines, white background and antialiased blends of red
            // with blue out of the count.
            if (lean > 90)
                ++count;
        }
    return count;
}

} // namespace

// Some tests work on the computations with a scripted generator. The rest load Form4 under a
// ProgramFixture, fill its boxes, and inspect the painted panels, the verdict label and the
// message boxes.
class TestForm4Drawing : public QObject {
    Q_OBJECT
private slots:
    // Tests install generators that live on their own stack. Clearing the global generator after
    // each test keeps a later test from drawing from a destroyed one.
    void cleanup() { setRng(nullptr); }

    void geometry_data();
    void geometry();
    void geometryWithoutUnits_data();
    void geometryWithoutUnits();
    void unitPositions_data();
    void unitPositions();
    void everyUnitOnAVisibleCell_data();
    void everyUnitOnAVisibleCell();
    void gridFollowsTheSize_data();
    void gridFollowsTheSize();
    void infestedCountOnCells_data();
    void infestedCountOnCells();
    void drawsSkipMarkedUnits();
    void inspectionCountsPlacedUnits();
    void moreInfestedThanUnitsOverflows();
    void fullSampleCannotGrowPastTheUnits();
    void verdictIsTheFirstInspectedInfestedUnit_data();
    void verdictIsTheFirstInspectedInfestedUnit();
    void destinationDotTakesYThenX();
    void workedExampleOnThePage_data();
    void workedExampleOnThePage();
    void moreInfestedThanUnitsRefusedOnThePage_data();
    void moreInfestedThanUnitsRefusedOnThePage();
    void largeConsignmentOnTheHiddenPanel();
    void unitThatCannotBePlacedEndsTheDrawing_data();
    void unitThatCannotBePlacedEndsTheDrawing();
};

void TestForm4Drawing::geometry_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("shapeRows");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("verticals");
    QTest::addColumn<int>("horizontals");
    // The lines step by repeated single-precision additions while within the
    // picture, so the last one may fall just outside and is not drawn. A row
    // is added when the shape's cells leave the last units without one.
    QTest::newRow("100 units") << 100 << 12 << 9 << 9 << 13 << 9;
    // Here 36 × 27 = 972 cells, and unit 1000 lies in row 1000 / 36 = 27, so a 28th row is added.
    // Only 36 verticals are drawn, because the line at 4200 falls just past the picture.
    QTest::newRow("1000 units") << 1000 << 36 << 27 << 28 << 36 << 29;
    QTest::newRow("5000 units") << 5000 << 81 << 61 << 62 << 82 << 63;
    // A single unit sits in row 1, because cell 0 holds none, so the 1 × 1 shape gets 2 rows. All
    // 2 verticals and 3 horizontals are drawn.
    QTest::newRow("one unit") << 1 << 1 << 1 << 2 << 2 << 3;
}

void TestForm4Drawing::geometry()
{
    QFETCH(int, N);
    QFETCH(int, cols);
    QFETCH(int, shapeRows);
    QFETCH(int, rows);
    QFETCH(int, verticals);
    QFETCH(int, horizontals);
    // The grid is computed from the picture's size in twips and the unit count alone. No generator
    // is involved.
    const ConsignmentGrid g = consignmentGrid(kW, kH, N);
    QCOMPARE(g.cols, cols);
    QCOMPARE(g.shapeRows, shapeRows);
    QCOMPARE(g.rows, rows);
    // cells() counts only the shape, cols × shapeRows, in 64 bits. It leaves out the rows added
    // for overflow units, which is why infestedCount sees 108 cells for 100 units.
    QCOMPARE(g.cells(), int64_t(cols) * shapeRows);
    QCOMPARE(g.cellW, kW / float(cols));
    // The cell height divides by rows, including any added row, so every drawn row fits the
    // picture's height.
    QCOMPARE(g.cellH, kH / float(rows));
    // The line counts are compared exactly, because they depend on where the single-precision
    // steps overshoot.
    QCOMPARE(g.verticals.size(), verticals);
    QCOMPARE(g.horizontals.size(), horizontals);
    QCOMPARE(g.verticals.first(), 0.0f);
    QVERIFY(g.verticals.last() <= kW);
    QVERIFY(g.horizontals.last() <= kH);
    // Both radii scale with the cell height, and the inspected ring is the larger one. For 100
    // units, cellH = 3165 / 9 ≈ 351.7 twips, so the infested mark is about 100.5 twips, roughly
    // 6.7 pixels.
    QCOMPARE(g.infestedRadius(), g.cellH / 3.5f);
    QCOMPARE(g.inspectedRadius(), g.cellH / 2.2f);
}

void TestForm4Drawing::geometryWithoutUnits_data()
{
    // The page's checks keep these out of a run, but the boxes are read again
    // when the picture is drawn and may have been edited while the run yielded.
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("error");
    // A zero count fails with division by zero, and a negative count fails as an invalid call. In
    // both cases the failure is a RuntimeError, so the page's error trap can answer it.
    QTest::newRow("no unit") << 0 << int(ErrDivisionByZero);
    QTest::newRow("negative") << -5 << int(ErrInvalidCall);
}

void TestForm4Drawing::geometryWithoutUnits()
{
    QFETCH(int, N);
    QFETCH(int, error);
    try {
        consignmentGrid(kW, kH, N);
        QFAIL("a grid without units");
    } catch (const RuntimeError& e) {
        QCOMPARE(e.number(), error);
    }
}

void TestForm4Drawing::unitPositions_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    // The top-left cell holds no unit; unit cols opens the second row.
    QTest::newRow("first unit") << 100 << 1 << 1 << 0;
    QTest::newRow("end of the first row") << 100 << 11 << 11 << 0;
    // Cell 0 is left empty, so unit u lies in row u / cols and column u mod cols. For unit 12 of
    // 100 that is 12 / 12 = row 1, column 0.
    QTest::newRow("unit cols") << 100 << 12 << 0 << 1;
    // 100 / 12 = 8 gives row 8, and 100 − 96 = 4 gives column 4. Row 8 is the last of the 9 rows.
    QTest::newRow("last unit of 100") << 100 << 100 << 4 << 8;
    // 4940 / 81 = 60 rows, with 4940 − 4860 = 80 left over. That is the last cell of the 81 × 61
    // shape.
    QTest::newRow("last cell of 5000's shape") << 5000 << 4940 << 80 << 60;
    QTest::newRow("first unit past 5000's shape") << 5000 << 4941 << 0 << 61;
    QTest::newRow("the single unit") << 1 << 1 << 0 << 1;
}

void TestForm4Drawing::unitPositions()
{
    QFETCH(int, N);
    QFETCH(int, unit);
    QFETCH(int, col);
    QFETCH(int, row);
    const ConsignmentGrid g = consignmentGrid(kW, kH, N);
    const QPointF c = g.centre(unit);
    // Centres are taken at the middle of the cell, using cellW and cellH in single precision,
    // exactly as the grid stores them.
    QCOMPARE(float(c.x()), float(col) * g.cellW + g.cellW / 2);
    QCOMPARE(float(c.y()), float(row) * g.cellH + g.cellH / 2);
    // The centre must stay within the picture's height, which holds only if an added row was
    // counted for that unit.
    QVERIFY(c.y() < kH);
}

// Whatever the size, every unit's cell lies within the grid and the
// picture, and a mark on the last unit is seen on the page.
void TestForm4Drawing::everyUnitOnAVisibleCell_data()
{
    QTest::addColumn<int>("N");
    QTest::newRow("one") << 1;
    QTest::newRow("ten") << 10;
    QTest::newRow("twenty-seven") << 27;
    QTest::newRow("hundred") << 100;
    QTest::newRow("163") << 163;
    QTest::newRow("thousand") << 1000;
    QTest::newRow("4999") << 4999;
    QTest::newRow("largest on the panel") << 5000;
    QTest::newRow("hidden panel's 10000") << 10000;
}

void TestForm4Drawing::everyUnitOnAVisibleCell()
{
    QFETCH(int, N);
    const ConsignmentGrid g = consignmentGrid(kW, kH, N);
    // Every unit from 1 to N is checked, since a row that is added or missing shows only at
    // particular unit numbers.
    for (int u = 1; u <= N; ++u) {
        const QPointF c = g.centre(u);
        // The row and column are recomputed here independently, with the same rule of cell 0
        // staying empty.
        const int row = u / g.cols, col = u - row * g.cols;
        // The 1.0001 factor allows for the float rounding in cellW × cols and cellH × rows, which
        // can end a hair past the picture.
        const bool inside = row < g.rows && col < g.cols && c.x() - g.cellW / 2 >= 0 && c.y() - g.cellH / 2 >= 0
                            && c.x() + g.cellW / 2 <= kW * 1.0001 && c.y() + g.cellH / 2 <= kH * 1.0001;
        if (!inside)
            QFAIL(qPrintable(QStringLiteral("unit %1 at %2, %3").arg(u).arg(c.x()).arg(c.y())));
    }
    // A single unit has no neighbour to mark as inspected, so the page part needs at least two
    // units.
    if (N < 2)
        return;

    // The last unit infested and the one before it inspected, drawn on the
    // page: both marks in sight.
    test::ProgramFixture fx;
    Form4& f = formRef<Form4>();
    f.load();
    // Each case of infestedCountOnCells rounds cells × prevalence to the nearest integer, as in
    // 10.8 becoming 11 and 1.08 becoming 1. Half a cell plus a hair therefore asks for exactly one
    // infested unit, and the hair avoids a tie at 0.5.
    const double prevalence = 0.5 / double(g.cells()) + 1e-9; // one infested unit
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 0)->setText(QString::number(N));
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 1)->setText(QString::number(prevalence, 'f', 12));
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 2)->setText(QStringLiteral("1"));
    // The first draw makes unit N the infested one, and the second makes unit N − 1 the sampled
    // one. Because they differ, the verdict is Ingressed.
    ScriptedRandom r(unitDraws({N, N - 1}, N));
    setRng(&r);
    IgnoreErrors h;
    QVERIFY(drawConsignment(f, boxedInputs(f), h));
    // No message box was raised, so nothing in the drawing failed and the trap stayed silent.
    QCOMPARE(fx.msgs.count(), 0);
    const QImage picture = f.ctl<PictureBox>(QStringLiteral("Picture1"))->image();
    // Grid centres are in twips, and the panel's image is in pixels.
    const auto px = [](QPointF p) { return p / 15.0; };
    QVERIFY(leaningPixels(picture, px(g.centre(N)), g.infestedRadius() / 15, Qt::red) > 0);
    QVERIFY(leaningPixels(picture, px(g.centre(N - 1)), g.inspectedRadius() / 15, Qt::blue) > 0);
}

void TestForm4Drawing::gridFollowsTheSize_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("smaller after larger") << QList<int>{1000, 100};
    QTest::newRow("larger after smaller") << QList<int>{100, 5000};
    QTest::newRow("back to the first") << QList<int>{100, 1000, 100};
    // These two sizes differ by the one unit that needs a new row, so their horizontal lines
    // differ.
    QTest::newRow("one row more for the last unit") << QList<int>{971, 972};
}

// The grid laid down is the one of the size drawn, whatever was drawn
// before: its lines at the whole pixels nearest theirs, and nothing else.
void TestForm4Drawing::gridFollowsTheSize()
{
    // The reference image below is built at one device pixel per logical pixel. At other ratios it
    // would not match pixel for pixel.
    if (qApp->devicePixelRatio() != 1.0)
        QSKIP("the reference is drawn one mark at a time at 1x; tst_screenratio checks the drawing at other ratios");
    QFETCH(QList<int>, sizes);
    test::ProgramFixture fx;
    Form4& f = formRef<Form4>();
    f.load();
    auto* box = f.ctl<PictureBox>(QStringLiteral("Picture1"));
    // For the small sizes used here, 0.00001 times the cell count rounds to zero infested units.
    // With a sample of 0 the drawing is only the grid.
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 1)->setText(QStringLiteral("0.00001")); // no infested unit
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 2)->setText(QStringLiteral("0"));       // and no sample
    ScriptedRandom r;
    setRng(&r);
    for (int N : sizes) {
        f.ctl<QLineEdit>(QStringLiteral("Text1"), 0)->setText(QString::number(N));
        IgnoreErrors h;
        QVERIFY(drawConsignment(f, boxedInputs(f), h));
    }
    // The reference grid is taken from the box's own scale in twips, for the last size only.
    const ConsignmentGrid g = consignmentGrid(float(box->scaleWidth()), float(box->scaleHeight()), sizes.last());
    QImage expected(box->size(), QImage::Format_RGB32);
    expected.fill(box->backColor());
    {
        QPainter p(&expected);
        p.drawPixmap(0, 0, box->picture());
        p.setPen(QPen(QColor(200, 200, 200), 1));
        // Line ends are rounded to the nearest whole pixel after dividing twips by 15, the same
        // placement the panel's lines are expected to land on.
        const auto at = [](double x, double y) { return QPoint(int(std::lround(x / 15)), int(std::lround(y / 15))); };
        for (float x : g.verticals)
            p.drawLine(at(x, 0), at(x, g.height));
        for (float y : g.horizontals)
            p.drawLine(at(0, y), at(g.width, y));
    }
    // An exact image match means no line left over from an earlier size and no mark was painted.
    QCOMPARE(box->image(), expected);
    QCOMPARE(fx.msgs.count(), 0);
}

void TestForm4Drawing::infestedCountOnCells_data()
{
    QTest::addColumn<int>("N");
    QTest::addColumn<double>("prevalence");
    QTest::addColumn<int>("infested");
    // 12 × 9 = 108 cells, and 108 × 0.1 = 10.8 rounds to 11.
    QTest::newRow("108 cells at 0.1") << 100 << 0.1 << 11;
    QTest::newRow("one in a hundred") << 100 << 0.01 << 1;
    QTest::newRow("10 units, 12 cells") << 10 << 0.9 << 11;
    // 108 × 0.95 = 102.6 rounds to 103. infestedCount does not cap the result at the unit count;
    // planConsignment is what refuses it.
    QTest::newRow("more than the units") << 100 << 0.95 << 103;
    QTest::newRow("5000 units") << 5000 << 0.1 << 494;
}

void TestForm4Drawing::infestedCountOnCells()
{
    QFETCH(int, N);
    QFETCH(double, prevalence);
    QFETCH(int, infested);
    // The count is taken on the grid's shape cells, not on the unit count N.
    QCOMPARE(infestedCount(consignmentGrid(kW, kH, N), prevalence), infested);
}

void TestForm4Drawing::drawsSkipMarkedUnits()
{
    // The scripted draws are units 3, 3, 7, 3, 7, 1. A repeat of an already infested unit is drawn
    // again, so only three units are placed.
    ScriptedRandom r(unitDraws({3, 3, 7, 3, 7, 1}, 10));
    ConsignmentDraws d(10);
    d.startInfestation();
    QCOMPARE(d.placeInfested(r), 3);
    QCOMPARE(d.placeInfested(r), 7);
    QCOMPARE(d.placeInfested(r), 1);
    QCOMPARE(d.infested(), (QList<int32_t>{3, 7, 1}));
    // Every draw counts in the infestation, collisions included.
    QCOMPARE(d.counter(), 6);
    // The infested and inspected marks are kept apart: unit 3 is infested but not inspected.
    QVERIFY(d.isInfested(7));
    QVERIFY(!d.isInfested(2));
    QVERIFY(!d.isInspected(3));

    // Starting the infestation again clears both the counter and the marks, so a new picture does
    // not inherit the previous one's units.
    d.startInfestation();
    QCOMPARE(d.counter(), 0);
    QVERIFY(!d.isInfested(3));
}

void TestForm4Drawing::inspectionCountsPlacedUnits()
{
    // Unit 4 is drawn three times. The two repeats are redrawn without reseeding, which makes 5
    // draws for 3 units.
    ScriptedRandom r(unitDraws({4, 4, 4, 9, 2}, 10));
    ConsignmentDraws d(10);
    d.startInspection();
    QCOMPARE(d.placeInspected(r), 4);
    d.countInspected();
    QCOMPARE(d.placeInspected(r), 9);
    d.countInspected();
    QCOMPARE(d.placeInspected(r), 2);
    d.countInspected();
    // The counter moves only when countInspected is called, so the caller sets when a placement
    // counts. The redraws of unit 4 leave it untouched.
    QCOMPARE(r.draws, 5);
    QCOMPARE(r.reseeds, 0);
    // The inspection counts placed units, not draws.
    QCOMPARE(d.counter(), 3);
}

void TestForm4Drawing::moreInfestedThanUnitsOverflows()
{
    // 10 units with prevalence 0.9: 12 cells ask for 11 infested units. The
    // picture is refused before the first draw, saying why.
    ScriptedRandom r({0.5f});
    // The plan fails before asking the generator for anything. The one scripted value shows any
    // draw that does happen.
    try {
        planConsignment(kW, kH, 10, 0.9, 0.0f, 137, 202, r);
        QFAIL("not refused");
    } catch (const RuntimeError& e) {
        QCOMPARE(e.number(), int(ErrInvalidCall));
        QVERIFY(e.description().contains(QStringLiteral("11 infested units in a consignment of 10 units")));
    }
    // Refusing before any draw keeps the generator's sequence as it was for whatever runs next.
    QCOMPARE(r.draws, 0);

    // The draws themselves stay bounded by the 16-bit counter.
    ScriptedRandom s(unitDraws({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10));
    ConsignmentDraws d(10);
    d.startInfestation();
    for (int i = 0; i < 10; ++i)
        d.placeInfested(s);
    // With all 10 units infested, every further draw collides. The loop stops only when the 16-bit
    // counter would pass its limit.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, d.placeInfested(s));
    QCOMPARE(d.counter(), 32767);
    // The draw that would take the counter past 32767 is still taken before the error, so draws
    // end one above the counter.
    QCOMPARE(s.draws, 32768);
    QCOMPARE(d.infested().size(), 10);
}

void TestForm4Drawing::fullSampleCannotGrowPastTheUnits()
{
    // With all three units sampled, no unit is left for a fourth.
    ScriptedRandom r(unitDraws({1, 2, 3}, 3));
    ConsignmentDraws d(3);
    d.startInspection();
    for (int i = 0; i < 3; ++i)
        d.placeInspected(r);
    // The draw count is recorded here to show that the refused placement below takes no draw at
    // all.
    const int draws = r.draws;
    try {
        d.placeInspected(r);
        QFAIL("a fourth unit of three");
    } catch (const RuntimeError& e) {
        QCOMPARE(e.number(), int(ErrInvalidCall));
    }
    // The full sample is refused before any draw, unlike the infested overflow, which draws until
    // its counter stops it.
    QCOMPARE(r.draws, draws);
}

void TestForm4Drawing::verdictIsTheFirstInspectedInfestedUnit_data()
{
    QTest::addColumn<QList<int>>("infested");
    QTest::addColumn<QList<int>>("inspected");
    QTest::addColumn<int>("firstHit");
    QTest::newRow("disjoint") << QList<int>{5, 9} << QList<int>{1, 2, 3} << 0;
    QTest::newRow("one hit") << QList<int>{5, 9} << QList<int>{9, 2} << 9;
    // Unit 9 is both drawn and inspected first, yet the hit reported is 5. firstHit looks at unit
    // order, not draw order.
    QTest::newRow("lowest of two hits") << QList<int>{9, 5} << QList<int>{9, 5} << 5;
    QTest::newRow("no sample") << QList<int>{5} << QList<int>{} << 0;
}

void TestForm4Drawing::verdictIsTheFirstInspectedInfestedUnit()
{
    QFETCH(QList<int>, infested);
    QFETCH(QList<int>, inspected);
    QFETCH(int, firstHit);
    // The script holds the infested draws followed by the inspected ones, all as units of 10, in
    // the order the loops below consume them.
    ScriptedRandom r(unitDraws(infested + inspected, 10));
    ConsignmentDraws d(10);
    d.startInfestation();
    for (qsizetype i = 0; i < infested.size(); ++i)
        d.placeInfested(r);
    d.startInspection();
    for (qsizetype i = 0; i < inspected.size(); ++i)
        d.placeInspected(r);
    // firstHit is 0 when no inspected unit is infested, including when nothing is sampled. Any
    // nonzero hit makes the verdict Refused.
    QCOMPARE(d.firstHit(), firstHit);
    QCOMPARE(verdictText(firstHit != 0), firstHit ? QStringLiteral("Refused !") : QStringLiteral("Ingressed !"));
    QCOMPARE(verdictColor(firstHit != 0), firstHit ? QColor(255, 0, 0) : QColor(16, 146, 16));
}

void TestForm4Drawing::destinationDotTakesYThenX()
{
    // Each dot takes two draws, y first and then x.
    ScriptedRandom r({0.5f, 0.25f, 0.0f, 0.999f});
    // Each coordinate is int(draw × extent) + 1. The x is int(0.25 × 137) + 1 = 35 and the y is
    // int(0.5 × 202) + 1 = 102.
    QCOMPARE(destinationDot(r, 137, 202), QPointF(35, 102));
    // A draw of 0 gives 1 and a draw of 0.999 gives int(136.86) + 1 = 137, so dots stay within 1
    // to the extent.
    QCOMPARE(destinationDot(r, 137, 202), QPointF(137, 1));
}

void TestForm4Drawing::workedExampleOnThePage_data()
{
    QTest::addColumn<QList<int>>("inspected");
    QTest::addColumn<bool>("refused");
    // 100 units at 0.1 with a sample of 10: 12 x 9 cells, 11 infested units
    // (1 to 11), 10 inspected ones.
    QTest::newRow("ingressed") << QList<int>{20, 21, 22, 23, 24, 25, 26, 27, 28, 29} << false;
    // Unit 7 is both infested and inspected, so the consignment is refused.
    QTest::newRow("refused") << QList<int>{20, 21, 22, 23, 7, 25, 26, 27, 28, 29} << true;
}

void TestForm4Drawing::workedExampleOnThePage()
{
    QFETCH(QList<int>, inspected);
    QFETCH(bool, refused);
    test::ProgramFixture fx;
    const QList<int> infested{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The script holds 11 infested draws, then 10 inspected ones, then one y and x pair per dot.
    QList<float> draws = unitDraws(infested + inspected, 100);
    // There are 11 pairs, one per infested unit. Only an ingressed consignment consumes them.
    for (int i = 0; i < 11; ++i) // the dots: y then x
        draws << 0.05f * float(i) << 0.9f - 0.05f * float(i);

    ScriptedRandom plain(draws);
    // The plan runs on its own copy of the script, giving the reference the page's drawing must
    // match.
    const ConsignmentPlan plan = planConsignment(kW, kH, 100, 0.1, 10.0f, 137, 202, plain);
    QCOMPARE(plan.grid.cols, 12);
    QCOMPARE(plan.grid.rows, 9);
    QCOMPARE(plan.nInf, 11);
    QCOMPARE(plan.infested, (QList<int32_t>(infested.begin(), infested.end())));
    QCOMPARE(plan.inspected, (QList<int32_t>(inspected.begin(), inspected.end())));
    QCOMPARE(plan.refused, refused);
    // Destination dots appear only when the consignment is ingressed, one per infested unit.
    QCOMPARE(plan.dots.size(), refused ? 0 : 11);

    Form4& f = formRef<Form4>();
    f.load();
    ScriptedRandom onPage(draws);
    setRng(&onPage);
    IgnoreErrors h;
    QVERIFY(drawConsignment(f, boxedInputs(f), h));
    QCOMPARE(fx.msgs.count(), 0);
    auto* verdict = f.ctl<Label>(QStringLiteral("Label7"), 2);
    QCOMPARE(verdict->text(), refused ? QStringLiteral("Refused !") : QStringLiteral("Ingressed !"));
    QCOMPARE(verdict->foreColor(), refused ? QColor(255, 0, 0) : QColor(16, 146, 16));
    // The page draws exactly as many values as the plan, so it takes the same path through the
    // same sequence.
    QCOMPARE(onPage.draws, plain.draws);

    // The marks are painted where the units lie (the drawing is kept on the
    // hidden panel).
    const QImage picture = f.ctl<PictureBox>(QStringLiteral("Picture1"))->image();
    const auto px = [](QPointF p) { return p / 15.0; };
    for (int u : infested)
        QVERIFY2(leaningPixels(picture, px(plan.grid.centre(u)), plan.grid.infestedRadius() / 15, Qt::red) > 0,
                 qPrintable(QString::number(u)));
    for (int u : inspected)
        QVERIFY2(leaningPixels(picture, px(plan.grid.centre(u)), plan.grid.inspectedRadius() / 15, Qt::blue) > 0,
                 qPrintable(QString::number(u)));
    // Unit 50 is neither infested nor inspected. Searching it with the larger inspected radius
    // checks that no red spills onto it.
    QCOMPARE(leaningPixels(picture, px(plan.grid.centre(50)), plan.grid.inspectedRadius() / 15, Qt::red), 0);

    auto* destination = f.ctl<PictureBox>(QStringLiteral("Picture2"));
    const QImage dest = destination->image();
    int dotted = 0;
    for (const QPointF& d : plan.dots)
        dotted += leaningPixels(dest, d, 1, Qt::red) > 0;
    // Dots are searched in the destination image at their own coordinates, without the
    // twips-to-pixels division. A refused plan has no dots, so the count is 0 on both sides.
    QCOMPARE(dotted, plan.dots.size());
    // Clearing a refused destination changes nothing, so nothing beyond its cleared state was
    // painted there.
    if (refused) {
        destination->cls();
        QCOMPARE(destination->image(), dest);
    }
}

void TestForm4Drawing::moreInfestedThanUnitsRefusedOnThePage_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("prevalence");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("why");
    QTest::newRow("10 units at 0.9") << "10" << "0.9" << int(IdAbort) << "11 infested units in a consignment of 10";
    QTest::newRow("100 units at 0.95") << "100" << "0.95" << int(IdAbort)
                                       << "103 infested units in a consignment of 100";
    // 12 × 0.99 = 11.88 rounds to 12. Answering Ignore still ends the drawing unfinished.
    QTest::newRow("ignored") << "10" << "0.99" << int(IdIgnore) << "12 infested units in a consignment of 10";
}

// More infested units than units: one box under the page's title, before
// any draw, whatever the answer; the picture stays clean.
void TestForm4Drawing::moreInfestedThanUnitsRefusedOnThePage()
{
    QFETCH(QString, size);
    QFETCH(QString, prevalence);
    QFETCH(int, answer);
    QFETCH(QString, why);
    test::ProgramFixture fx;
    Form4& f = formRef<Form4>();
    f.load();
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 0)->setText(size);
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 1)->setText(prevalence);
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 2)->setText(QStringLiteral("2"));
    // The draws are scripted so that any draw taken by mistake would place units that show on the
    // picture.
    ScriptedRandom r(unitDraws({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10));
    setRng(&r);
    // Whatever the box is answered, the drawing must stop after that one box.
    fx.msgs.answer(answer);
    PictureBox* picture = f.ctl<PictureBox>(QStringLiteral("Picture1"));
    picture->cls();
    const QImage clean = picture->image();
    TrapErrors t(QStringLiteral("Unexpected error. Try again with new inputs"), QStringLiteral("Error on simulation Form4"));
    // A false return means the drawing was abandoned under the trap.
    QVERIFY(!drawConsignment(f, boxedInputs(f), t));
    QCOMPARE(fx.msgs.count(), 1);
    QCOMPARE(fx.msgs.last().title, QStringLiteral("Error on simulation Form4"));
    QVERIFY2(fx.msgs.last().text.contains(why), qPrintable(fx.msgs.last().text));
    // The refusal comes before the generator is touched.
    QCOMPARE(r.draws, 0);
    QCOMPARE(picture->image(), clean); // not even the grid lines
    QCOMPARE(f.ctl<Label>(QStringLiteral("Label7"), 2)->text(), QStringLiteral("Consignment"));
}

void TestForm4Drawing::largeConsignmentOnTheHiddenPanel()
{
    // Beyond the engine's units the hidden panel still draws, without a flag
    // per unit and without a line per cell.
    test::ProgramFixture fx;
    Form4& f = formRef<Form4>();
    f.load();
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 0)->setText(QStringLiteral("2000000000"));
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 1)->setText(QStringLiteral("0.00001"));
    f.ctl<QLineEdit>(QStringLiteral("Text1"), 2)->setText(QStringLiteral("300"));
    // With a seeded generator the run is repeatable, though its draws are not scripted.
    LcgRandom r(777);
    setRng(&r);
    IgnoreErrors h;
    QVERIFY(drawConsignment(f, boxedInputs(f), h));
    QCOMPARE(fx.msgs.count(), 0);
    // Both verdicts end in '!', while the label's untouched text does not. This shows the drawing
    // reached a verdict.
    QVERIFY(f.ctl<Label>(QStringLiteral("Label7"), 2)->text().endsWith(QLatin1Char('!')));
}

void TestForm4Drawing::unitThatCannotBePlacedEndsTheDrawing_data()
{
    QTest::addColumn<double>("N");
    QTest::addColumn<double>("prevalence");
    QTest::addColumn<double>("sample");
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<QString>("why");
    // A sample of 50 among 10 units cannot be placed once all 10 are inspected, so the placement
    // fails as an invalid call.
    QTest::newRow("a sample past the units") << 10.0 << 0.1 << 50.0 << false << "Invalid procedure call or argument";
    QTest::newRow("a sample of 1e308") << 100.0 << 0.1 << 1e308 << false << "Invalid procedure call or argument";
    QTest::newRow("a sample of 1e308, Qt's box") << 100.0 << 0.1 << 1e308 << true
                                                 << "Invalid procedure call or argument";
    // About 46,000 draws place 9905 infested units among 10000: the
    // counter stops them at 32767.
    QTest::newRow("infested units past the draw counter") << 10000.0 << 0.99 << 10.0 << false << "Overflow";
    // Qt's box variant shows the same failure raised through real message boxes that answer
    // Ignore.
    QTest::newRow("infested units past the draw counter, Qt's box") << 10000.0 << 0.99 << 10.0 << true << "Overflow";
}

// A unit that cannot be placed ends the drawing with its one box answered
// Ignore: no verdict, no endless search without a box. The watchdog ends
// the process, failing the test, should the drawing never return.
void TestForm4Drawing::unitThatCannotBePlacedEndsTheDrawing()
{
    QFETCH(double, N);
    QFETCH(double, prevalence);
    QFETCH(double, sample);
    QFETCH(bool, realBox);
    QFETCH(QString, why);
    test::ProgramFixture fx;
    Form4& f = formRef<Form4>();
    f.load();
    LcgRandom r(4242);
    setRng(&r);
    // Real boxes are used only when the test case asks for them. Otherwise the fixture's scripted
    // box answers.
    std::unique_ptr<test::RealBoxes> qtBoxes;
    if (realBox)
        qtBoxes = std::make_unique<test::RealBoxes>(IdIgnore);
    else
        fx.msgs.answer({IdIgnore, IdIgnore, IdIgnore});
    bool drawn = true;
    {
        // The watchdog brackets only the drawing, so a search that never ends is caught there
        // rather than in the checks.
        robust::Watchdog dog;
        dog.arm(QStringLiteral("Form4's drawing of %1 units, sample %2").arg(N).arg(sample));
        TrapErrors t(QStringLiteral("Unexpected error. Try again with new inputs"), QStringLiteral("Error on simulation Form4"));
        drawn = drawConsignment(f, ConsignmentInputs{N, prevalence, sample}, t);
        dog.disarm();
    }
    // The texts are copied before reset, which destroys the object holding them.
    const QStringList boxes = qtBoxes ? qtBoxes->texts : QStringList();
    qtBoxes.reset();
    // A drawing stopped by an error reports false even though the box was answered Ignore, and the
    // label keeps its text.
    QVERIFY(!drawn);
    if (realBox) {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(why), qPrintable(boxes.first()));
    } else {
        QCOMPARE(fx.msgs.count(), 1);
        QCOMPARE(fx.msgs.last().title, QStringLiteral("Error on simulation Form4"));
        QVERIFY2(fx.msgs.last().text.startsWith(why), qPrintable(fx.msgs.last().text));
    }
    QCOMPARE(f.ctl<Label>(QStringLiteral("Label7"), 2)->text(), QStringLiteral("Consignment"));
}

TAV_TEST_MAIN(TestForm4Drawing)
#include "tst_form4drawing.moc"
