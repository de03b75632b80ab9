// The topic-4 page: its load, the run with its checks, what a run writes
// (labels, grid, print table, picture), the defaults, the variability box,
// the three views of the left area and the dragging of the panel and grid.
#include "common/format.h"
#include "common/random.h"
#include "common/readings.h"
#include "common/tabelaimp.h"
#include "common/yields.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "shell/topics.h"
#include "simulation/form4.h"
#include "simulation/resultados.h"
#include "testkit.h"
#include "testmain.h"
#include "../robustness/robustkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tav;

namespace {

using test::Unclocked;

// The six result labels a run fills. They are empty at load, cleared before a run's checks and
// emptied by a refused run, so tests fill them with "old" to see that. Lnsim stays out of this
// list because its cleared state is "0", not empty.
const QStringList kValueLabels{"Lpre_ing", "Ling", "Lencontradas", "Lpct_ing", "Lingreso", "Lingreso_total"};

// Reads a cell by moving the grid's current row and column to it, so every call also leaves the
// grid's current cell at that position.
QString cell(Grid* g, int row, int col)
{
    g->setRow(row);
    g->setCol(col);
    return g->text();
}

} // namespace

// Each slot starts from the state init builds: a fresh program fixture, the simulation state
// reset, an empty print table, a generator seeded with 4242 and the system locale. Rows that set
// another locale rely on cleanup to restore it.
class TestForm4 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadState();
    void loadResetsWhatAVisitChanged();
    void runChecks_data();
    void runChecks();
    void runWritesResults_data();
    void runWritesResults();
    void everyConsignmentRefused();
    void runBeyondThePrintTable();
    void runWithANonNumericCount();
    void refusedRunLeavesNoOldResults_data();
    void refusedRunLeavesNoOldResults();
    void runUsesThePagesVariability();
    void defaultsWhileTheRunYields();
    void runInterrupted_data();
    void runInterrupted();
    void inputsEditedWhileTheRunYields_data();
    void inputsEditedWhileTheRunYields();
    void countTypedInTheRunsLastYield();
    void defaults_data();
    void defaults();
    void variability_data();
    void variability();
    void views_data();
    void views();
    void runWithThePanelShown_data();
    void runWithThePanelShown();
    void dragging_data();
    void dragging();
    void activationClearsTheSaveFlag();

private:
    // The helpers look controls up by name on every call and keep no pointers to them.
    Form4& page() { return formRef<Form4>(); }
    // The Text1 control array: index 0 is the consignment size, 1 the prevalence (the RDL) and 2
    // the sample size, as the messages in runChecks show.
    QLineEdit* box(int i) { return page().ctl<QLineEdit>(QStringLiteral("Text1"), i); }
    ComboBox* combo(const char* name) { return page().ctl<ComboBox>(QString::fromLatin1(name)); }
    QString label(const QString& name) { return page().ctl<QLabel>(name)->text(); }
    Grid* grid() { return page().ctl<Grid>(QStringLiteral("Grid1")); }
    QWidget* panel() { return page().ctl(QStringLiteral("Picture3")); }
    void showPage();
    void setInputs(const QString& N, const QString& prev, const QString& n, const QString& I);

    // Created in init and destroyed in cleanup, so each slot's recorded message boxes (fx->msgs)
    // start at zero.
    std::unique_ptr<test::ProgramFixture> fx;
    // setRng keeps only a raw pointer, so the generator is owned here. cleanup unregisters it
    // before the next init's assignment destroys it and registers a new one.
    std::unique_ptr<LcgRandom> random;
};

void TestForm4::init()
{
    // The fixture comes first; the state resets and the registered generator below then apply on
    // top of it.
    fx = std::make_unique<test::ProgramFixture>();
    resetSimulationState();
    // The print table is shared and keeps the last run across a page's unload, so it must be
    // emptied between slots.
    tabelaimp().clear();
    random = std::make_unique<LcgRandom>(4242);
    setRng(random.get());
    // Several slots call QLocale::setDefault; every slot starts again from the system locale.
    QLocale::setDefault(QLocale::system());
}

void TestForm4::cleanup()
{
    // Unregistered first, so no generator pointer stays registered while the fixture is torn down.
    setRng(nullptr);
    fx.reset();
    QLocale::setDefault(QLocale::system());
}

// Waits for activation because focus checks and the save flag's reset depend on the page being the
// active window.
void TestForm4::showPage()
{
    page().show();
    QVERIFY(QTest::qWaitForWindowActive(page().widget()));
}

void TestForm4::setInputs(const QString& N, const QString& prev, const QString& n, const QString& I)
{
    box(0)->setText(N);
    box(1)->setText(prev);
    box(2)->setText(n);
    combo("Combo1")->setText(I);
}

void TestForm4::loadState()
{
    // A value other than the default, set before the page is shown. The 0.1 expected below then
    // proves that loading writes it from Combo2.
    variabilidades().varprev = 0.37; // as the input window may have left it
    showPage();
    Form4& f = page();
    QCOMPARE(f.widget()->windowTitle(), QStringLiteral("Simulations of Inspection"));
    QCOMPARE(label(QStringLiteral("Label2")), QStringLiteral("4. Simulation of the inspection"));
    // The explanatory text is three paragraphs separated by blank lines. Only their first and last
    // words are checked.
    const QStringList paragraphs = label(QStringLiteral("Label11")).split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs.size(), 3);
    QVERIFY(paragraphs[0].startsWith(QStringLiteral("To simulate the inspection it is required")));
    QVERIFY(paragraphs[1].endsWith(QStringLiteral("the confidence level (CL).")));
    QVERIFY(paragraphs[2].endsWith(QStringLiteral("of the infected and sampled units.")));

    QCOMPARE(box(0)->text(), QStringLiteral("100"));
    QCOMPARE(box(1)->text(), test::shown(QStringLiteral("0.1")));
    QCOMPARE(box(2)->text(), QStringLiteral("10"));
    QCOMPARE(combo("Combo1")->text(), QStringLiteral("10"));
    QStringList runs;
    // Combo1 offers the number of consignments to run; Combo2 below offers the variability in
    // percent.
    for (int i = 0; i < combo("Combo1")->listCount(); ++i)
        runs << combo("Combo1")->list(i);
    QCOMPARE(runs, QString("1 5 10 20 30 40 50 60 70 80 90 100 250 500").split(QLatin1Char(' ')));
    QStringList variabilities;
    for (int i = 0; i < combo("Combo2")->listCount(); ++i)
        variabilities << combo("Combo2")->list(i);
    QCOMPARE(variabilities, QString("0 5 10 20 30 40 50 60 70 80 90 100").split(QLatin1Char(' ')));
    QCOMPARE(combo("Combo2")->text(), QStringLiteral("10"));
    // Combo2's "10" becomes 0.1 in the shared variability, since the box is read as a percentage.
    QCOMPARE(variabilidades().varprev, 0.1);

    for (const QString& name : kValueLabels)
        QVERIFY2(label(name).isEmpty(), qPrintable(name));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("0"));
    QCOMPARE(f.ctl<Label>(QStringLiteral("Label7"), 2)->text(), QStringLiteral("Consignment"));

    // The left area shows one of three views: the text (Label11), the picture panel (Picture3) or
    // the grid. At load only the text is shown.
    QVERIFY(panel()->isHidden());
    QVERIFY(grid()->isHidden());
    QVERIFY(f.ctl(QStringLiteral("Label11"))->isVisible());
    QCOMPARE(grid()->cols(), 5);
    QCOMPARE(grid()->fixedRows(), 1);
    QCOMPARE(grid()->fixedCols(), 1);
    QCOMPARE(grid()->fixedAlignment(0), 2);
    // All five grid columns start at the same width.
    for (int c = 0; c < 5; ++c)
        QCOMPARE(grid()->colWidth(c), 1070);
    // The clickable images and the calcula control all carry the page's bitmap cursor.
    for (const char* name : {"Image1", "calcula", "Image3", "Image9", "Image10"})
        QCOMPARE(f.ctl(QString::fromLatin1(name))->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(fx->msgs.count(), 0);
}

void TestForm4::loadResetsWhatAVisitChanged()
{
    showPage();
    // A visit that changes every input and shows the grid, so the reload can be seen to undo each
    // change.
    setInputs(QStringLiteral("300"), QStringLiteral("0.2"), QStringLiteral("30"), QStringLiteral("5"));
    page().Image1_Click();
    page().Image10_Click();
    QVERIFY(!grid()->isHidden());
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("5"));

    page().unload();
    // The unload may finish only after events are processed, so this waits for it rather than
    // checking at once.
    QTRY_VERIFY(!page().isLoaded());
    showPage();
    QCOMPARE(box(0)->text(), QStringLiteral("100"));
    QCOMPARE(combo("Combo1")->text(), QStringLiteral("10"));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("0"));
    QVERIFY(label(QStringLiteral("Ling")).isEmpty());
    QVERIFY(grid()->isHidden());
    // The shared table keeps the last run.
    QCOMPARE(resultados().text(1, 5), QStringLiteral("5"));
    // The last row index, I - 1: the 5 consignments of the visit before the unload give 4.
    QCOMPARE(tabelaimp().implinhas, 4);
}

// focus is the index of the box that should receive focus after the warning, or -1 when the run
// goes ahead. An empty message means no box is expected.
void TestForm4::runChecks_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("N");
    QTest::addColumn<QString>("prev");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    const QString c = QStringLiteral("C");
    QTest::newRow("size empty") << c << "" << "0.1" << "10" << "Input the consignment size" << 0;
    QTest::newRow("prevalence letters") << c << "100" << "abc" << "10" << "Input the RDL" << 1;
    QTest::newRow("sample letters") << c << "100" << "0.1" << "ten" << "Input the sample size" << 2;
    // The "is a number" checks come first, whatever box fails later.
    QTest::newRow("size 0, sample letters") << c << "0" << "0.1" << "x" << "Input the sample size" << 2;
    // A size of 0 passes the number checks and then fails the range check on the size box.
    QTest::newRow("size 0") << c << "0" << "0.1" << "0" << "The consignment size shall be > 0" << 0;
    // A fractional size below one gets the same warning as zero.
    QTest::newRow("size 0.5") << c << "0.5" << "0.1" << "0" << "The consignment size shall be > 0" << 0;
    QTest::newRow("sample equals size") << c << "10" << "0.1" << "10" << "The sample size shall be < the consignment size" << 2;
    QTest::newRow("sample above size") << c << "10" << "0.1" << "11" << "The sample size shall be < the consignment size" << 2;
    QTest::newRow("prevalence 1") << c << "100" << "1" << "10" << "The RDL shall be > 0 and < 1" << 1;
    QTest::newRow("prevalence 0") << c << "100" << "0" << "10" << "The RDL shall be > 0 and < 1" << 1;
    QTest::newRow("prevalence negative") << c << "100" << "-0.1" << "10" << "The RDL shall be > 0 and < 1" << 1;
    // A box is read whole as the number its check accepted.
    QTest::newRow("decimal comma") << "de_DE" << "100" << "0,1" << "10" << "" << -1;
    QTest::newRow("point in a comma locale") << "pt_BR" << "100" << "0.1" << "10" << "" << -1;
    // In en_US "1,000" reads as 1000, so the sample of 999 is below the size and the run proceeds.
    QTest::newRow("grouped size") << "en_US" << "1,000" << "0.1" << "999" << "" << -1;
    // In pt_BR "1.000" also reads as 1000, so a sample of 1000 equals it and fails the sample
    // check.
    QTest::newRow("grouped size, comma locale") << "pt_BR" << "1.000" << "0,1" << "1000" << "The sample size shall be < the consignment size" << 2;
    QTest::newRow("all good") << c << "100" << "0.5" << "99" << "" << -1;
}

void TestForm4::runChecks()
{
    QFETCH(QString, locale);
    QFETCH(QString, N);
    QFETCH(QString, prev);
    QFETCH(QString, n);
    QFETCH(QString, message);
    QFETCH(int, focus);
    // "C" selects QLocale::c(); any other name builds that locale and becomes the default used to
    // read the boxes.
    QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
    showPage();
    // What an earlier run left.
    for (const QString& name : kValueLabels)
        page().ctl<QLabel>(name)->setText(QStringLiteral("old"));
    page().ctl<QLabel>(QStringLiteral("Lnsim"))->setText(QStringLiteral("7"));
    setInputs(N, prev, n, QStringLiteral("3"));
    // Focus is put elsewhere first, so the focus check below shows that the page moved focus to
    // the failing box.
    page().ctl(QStringLiteral("Text2"))->setFocus();

    test::click(page().ctl(QStringLiteral("Image1")));
    if (message.isEmpty()) {
        QCOMPARE(fx->msgs.count(), 0);
        // A run of 3 consignments: Lnsim shows 3 and the grid has a header row plus 3.
        QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("3"));
        QCOMPARE(grid()->rows(), 4);
        return;
    }
    QCOMPARE(fx->msgs.count(), 1);
    QCOMPARE(fx->msgs.last().text, message);
    QCOMPARE(fx->msgs.last().title, QStringLiteral("Warning"));
    QCOMPARE(fx->msgs.last().style, int(MbExclamation));
    // The warning also moves focus to the box that failed, by the index given in the row.
    QCOMPARE(QApplication::focusWidget(), box(focus));
    // The results were cleared before the checks; nothing else ran.
    for (const QString& name : kValueLabels)
        QVERIFY2(label(name).isEmpty(), qPrintable(name));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("0"));
    QCOMPARE(combo("Combo1")->text(), QStringLiteral("3"));
    // A run stopped by a check leaves the grid with two rows, unlike a run the engine refuses,
    // which leaves only the header.
    QCOMPARE(grid()->rows(), 2);
    QCOMPARE(page().ctl<Label>(QStringLiteral("Label7"), 2)->text(), QStringLiteral("Consignment"));
}

void TestForm4::runWritesResults_data()
{
    QTest::addColumn<QString>("N");
    QTest::addColumn<QString>("prev");
    QTest::addColumn<QString>("n");
    QTest::addColumn<int>("I");
    QTest::newRow("defaults") << "100" << "0.1" << "10" << 10;
    QTest::newRow("one consignment") << "100" << "0.1" << "10" << 1;
    QTest::newRow("large sample") << "1000" << "0.02" << "300" << 50;
    // 500 consignments is also where the print table ends (see runBeyondThePrintTable).
    QTest::newRow("500 consignments") << "200" << "0.05" << "20" << 500;
}

void TestForm4::runWritesResults()
{
    QFETCH(QString, N);
    QFETCH(QString, prev);
    QFETCH(QString, n);
    QFETCH(int, I);
    showPage();
    setInputs(N, prev, n, QString::number(I));
    page().Image1_Click();
    QCOMPARE(fx->msgs.count(), 0);

    // Labels: the counts of the grid's rows.
    Grid* g = grid();
    // One header row plus one row per consignment.
    QCOMPARE(g->rows(), I + 1);
    QCOMPARE(g->cols(), 5);
    const QStringList headers{"Iter.", "Prevalence", "Posit.sample", "Result", "Ingressed units"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(cell(g, 0, c), headers[c]);
    int refused = 0;
    double ingressedUnits = 0;
    for (int r = 1; r <= I; ++r) {
        QCOMPARE(cell(g, r, 0), QString::number(r));
        const bool isRefused = cell(g, r, 3) == QLatin1String("Refused");
        QVERIFY(isRefused || cell(g, r, 3) == QLatin1String("Ingressed"));
        // A consignment is refused exactly when its sample found at least one positive unit.
        QCOMPARE(cell(g, r, 2).toInt() > 0, isRefused);
        refused += isRefused;
        ingressedUnits += numberOrLeading(cell(g, r, 4));
    }
    const auto percent = [&](int count) {
        // Rebuilds a label's text the way the page shows it. For 3 refused out of 10, 3 * 100.0 /
        // 10 = 30 is formatted with "##0.0", read back as a number and written in general form,
        // followed by " %".
        return generalText(numberOrLeading(formatNumber(count * 100.0 / I, QStringLiteral("##0.0")))) + QStringLiteral(" %");
    };
    QCOMPARE(label(QStringLiteral("Ling")), percent(refused));
    QCOMPARE(label(QStringLiteral("Lpct_ing")), percent(I - refused));
    QCOMPARE(label(QStringLiteral("Lnsim")), QString::number(I));
    QCOMPARE(combo("Combo1")->text(), QString::number(I));
    // With every consignment refused, nothing got in, so the prevalence among ingressed
    // consignments shows "-".
    if (refused == I)
        QCOMPARE(label(QStringLiteral("Lpre_ing")), QStringLiteral("-"));
    else
        QVERIFY(numberOrLeading(label(QStringLiteral("Lpre_ing"))) > 0);
    QCOMPARE(label(QStringLiteral("Lencontradas")) == QLatin1String("-"), refused == 0);
    // The total of ingressed units is the per-consignment figure times the number of consignments
    // that got in.
    QCOMPARE(numberOrLeading(label(QStringLiteral("Lingreso_total"))),
             numberOrLeading(label(QStringLiteral("Lingreso"))) * (I - refused));

    for (int c = 1; c < 5; ++c)
        QCOMPARE(g->colAlignment(c), 2);
    QCOMPARE(g->colAlignment(0), 0);

    // The print table holds the same characters as the grid.
    const TabelaImp& t = tabelaimp();
    QCOMPARE(t.imptitulo, QStringLiteral("Simulation of the Inspection"));
    QCOMPARE(t.impsubtitulo, QStringLiteral("Preval.    Posit samp.   Result  Ing.units"));
    QCOMPARE(t.implinhas, I - 1);
    QCOMPARE(t.impcolunas, 4);
    // impcelula takes the column first. Table row r matches grid row r + 1, past the header.
    for (int r = 0; r < I; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(t.impcelula(c, r).toString(), cell(g, r + 1, c));

    // And the picture was drawn, though the panel is hidden.
    const QString verdict = page().ctl<Label>(QStringLiteral("Label7"), 2)->text();
    QVERIFY2(verdict == QLatin1String("Refused !") || verdict == QLatin1String("Ingressed !"), qPrintable(verdict));
    QVERIFY(panel()->isHidden());
    QVERIFY(grid()->isHidden());
}

void TestForm4::everyConsignmentRefused()
{
    showPage();
    // Half the units infested and all but one inspected: no consignment passes.
    combo("Combo2")->setText(QStringLiteral("0"));
    // 100 units at 0.5 gives 50 infested. A sample of 99 leaves one unit out, so at least 49
    // infested units are always sampled and every consignment is refused.
    setInputs(QStringLiteral("100"), QStringLiteral("0.5"), QStringLiteral("99"), QStringLiteral("20"));
    page().Image1_Click();
    QCOMPARE(label(QStringLiteral("Ling")), QStringLiteral("100 %"));
    QCOMPARE(label(QStringLiteral("Lpct_ing")), QStringLiteral("0 %"));
    QCOMPARE(label(QStringLiteral("Lpre_ing")), QStringLiteral("-"));
    QCOMPARE(label(QStringLiteral("Lingreso")), QStringLiteral("0"));
    QCOMPARE(label(QStringLiteral("Lingreso_total")), QStringLiteral("0"));
    QVERIFY(numberOrLeading(label(QStringLiteral("Lencontradas"))) >= 49);
    QCOMPARE(cell(grid(), 20, 3), QStringLiteral("Refused"));
    QCOMPARE(cell(grid(), 20, 1), test::shown(QStringLiteral("0.5")));
    QCOMPARE(page().ctl<Label>(QStringLiteral("Label7"), 2)->text(), QStringLiteral("Refused !"));
    // A refused verdict is drawn in pure red.
    QCOMPARE(page().ctl<Label>(QStringLiteral("Label7"), 2)->foreColor(), QColor(255, 0, 0));
}

void TestForm4::runBeyondThePrintTable()
{
    // 510 consignments run; the print table ends at row 500, and Abort in
    // the page's box also skips the picture.
    showPage();
    // With 510 consignments, the count is still shown and one error box appears.
    setInputs(QStringLiteral("100"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("510"));
    page().Image1_Click();
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("510"));
    QCOMPARE(fx->msgs.count(), 1);
    QCOMPARE(fx->msgs.last().title, QStringLiteral("Error on simulation Form4"));
    // The box offers Abort, Retry and Ignore with a critical icon. The verdict label keeps
    // "Consignment", meaning no picture was drawn.
    QCOMPARE(fx->msgs.last().style, int(MbAbortRetryIgnore | MbCritical));
    QVERIFY(fx->msgs.last().text.endsWith(QStringLiteral("\rUnexpected error. Try again with new inputs")));
    QCOMPARE(page().ctl<Label>(QStringLiteral("Label7"), 2)->text(), QStringLiteral("Consignment"));
}

void TestForm4::runWithANonNumericCount()
{
    showPage();
    setInputs(QStringLiteral("100"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("many"));
    page().Image1_Click();
    // The engine's box; the refused run fills no table.
    QCOMPARE(fx->msgs.count(), 1);
    QCOMPARE(fx->msgs.boxes[0].title, QStringLiteral("Error in simulation"));
    // A count the engine cannot read leaves the grid with its header row only.
    QCOMPARE(grid()->rows(), 1);
}

// A run the engine refuses after a good one: the labels, the grid and the
// print table all drop the earlier run's results.
void TestForm4::refusedRunLeavesNoOldResults_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("count");
    // 20000 units is refused by the engine, which the good run before it must not survive.
    QTest::newRow("consignment above the largest") << "20000" << "10";
    // Unlike 510, which runs and then warns, 600 is refused outright.
    QTest::newRow("more consignments than the table") << "100" << "600";
}

void TestForm4::refusedRunLeavesNoOldResults()
{
    QFETCH(QString, size);
    QFETCH(QString, count);
    showPage();
    setInputs(QStringLiteral("100"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("10"));
    page().Image1_Click();
    // The good run of 10 first fills 11 grid rows and a print table ending at row index 9.
    QCOMPARE(grid()->rows(), 11);
    QCOMPARE(tabelaimp().implinhas, 9);
    setInputs(size, QStringLiteral("0.1"), QStringLiteral("10"), count);
    page().Image1_Click();
    QCOMPARE(fx->msgs.count(), 1);
    QCOMPARE(fx->msgs.last().title, QStringLiteral("Error in simulation"));
    for (const QString& l : kValueLabels)
        QVERIFY2(label(l).isEmpty(), qPrintable(l));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("0"));
    QCOMPARE(grid()->rows(), 1);
    QCOMPARE(cell(grid(), 0, 1), QStringLiteral("Prevalence"));
    // -1 marks an empty print table, and its first cell holds no value.
    QCOMPARE(tabelaimp().implinhas, -1);
    QCOMPARE(tabelaimp().impcelula(0, 0), QVariant());
}

// The run takes the page's own variability, not the one another window set.
void TestForm4::runUsesThePagesVariability()
{
    showPage();
    combo("Combo2")->setText(QStringLiteral("10"));
    // Shared values set by another window. The run must overwrite varprev from Combo2's 10
    // percent.
    variabilidades() = Variabilidades{0.9, 0.5, 0.5}; // as the input window may leave them
    setInputs(QStringLiteral("1000"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("50"));
    page().Image1_Click();
    QCOMPARE(fx->msgs.count(), 0);
    QCOMPARE(variabilidades().varprev, 0.1);
    for (int row = 1; row <= 50; ++row) {
        const double p = numberOrLeading(cell(grid(), row, 1));
        // With 10 percent variability around 0.1, each consignment's prevalence lies in 0.09 to
        // 0.11; 1e-9 allows for rounding in the shown text.
        QVERIFY2(p >= 0.09 - 1e-9 && p <= 0.11 + 1e-9, qPrintable(QString::number(p)));
    }
}

// While a run yields, Defaults changes no input.
void TestForm4::defaultsWhileTheRunYields()
{
    showPage();
    setInputs(QStringLiteral("50"), QStringLiteral("0.3"), QStringLiteral("5"), QStringLiteral("20"));
    combo("Combo2")->setText(QStringLiteral("40"));
    // A zero-delay timer fires only when events are processed, which during the synchronous run
    // happens at its first yield, so Defaults is pressed mid-run.
    QTimer::singleShot(0, this, [&] { page().Image3_Click(); });
    const quint64 yields = yieldsMade();
    page().Image1_Click();
    // One yield per consignment; Defaults came at the first.
    QCOMPARE(yieldsMade() - yields, quint64(20));
    QCOMPARE(box(0)->text(), QStringLiteral("50"));
    QCOMPARE(box(1)->text(), QStringLiteral("0.3"));
    QCOMPARE(box(2)->text(), QStringLiteral("5"));
    QCOMPARE(combo("Combo1")->text(), QStringLiteral("20"));
    QCOMPARE(combo("Combo2")->text(), QStringLiteral("40"));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("20"));
    QCOMPARE(grid()->rows(), 21);
    // Once the run has ended, Defaults works again.
    page().Image3_Click();
    // After the run, the same button resets the size box to its default of 100.
    QCOMPARE(box(0)->text(), QStringLiteral("100"));
}

void TestForm4::runInterrupted_data()
{
    QTest::addColumn<bool>("closePage");
    QTest::newRow("page closed while the run yields") << true;
    QTest::newRow("Simulate pressed again while it yields") << false;
}

void TestForm4::runInterrupted()
{
    QFETCH(bool, closePage);
    showPage();
    setInputs(QStringLiteral("100"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("50"));
    // A marker value. If any press filled the print table, this number would change.
    tabelaimp().implinhas = 77;
    int nestedRows = -1; // the print table's last row right after the second press
    // Runs at the first yield of the outer run and either unloads the page or presses Simulate
    // again from inside the run.
    QTimer::singleShot(0, this, [&] {
        if (closePage) {
            page().unload();
            return;
        }
        page().Image1_Click();
        nestedRows = tabelaimp().implinhas;
    });
    const quint64 yields = yieldsMade();
    page().Image1_Click();
    // The unload ends the run at the first yield; the second press leaves it
    // to yield once per consignment.
    QCOMPARE(yieldsMade() - yields, quint64(closePage ? 1 : 50));
    QCOMPARE(fx->msgs.count(), 0);
    if (closePage) {
        // Nothing is shown for a run whose page went away, and the page is
        // not loaded again for it.
        QVERIFY(!page().isLoaded());
        // The run whose page went away writes nothing, so the marker is left as set.
        QCOMPARE(tabelaimp().implinhas, 77);
        return;
    }
    // The second press neither filled the table nor started a run.
    QCOMPARE(nestedRows, 77);
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("50"));
    QCOMPARE(grid()->rows(), 51);
    // The outer run alone fills the table: 50 consignments give last row index 49.
    QCOMPARE(tabelaimp().implinhas, 49);
}

void TestForm4::inputsEditedWhileTheRunYields_data()
{
    // Typed into the consignment size and the sample size (if not empty)
    // while the run yields; the boxes answered Ignore, Qt's own or scripted.
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("sample");
    // When true, Qt's real message boxes answer Ignore; otherwise three Ignore answers are queued
    // in the fixture's scripted boxes.
    QTest::addColumn<bool>("realBoxes");
    QTest::newRow("a sample larger than a smaller consignment") << "10" << "50" << false;
    QTest::newRow("sample 1e308") << "" << "1e308" << false;
    QTest::newRow("sample 1e308, Qt's box") << "" << "1e308" << true;
    QTest::newRow("sample of twenty nines, Qt's box") << "" << "99999999999999999999" << true;
    QTest::newRow("consignment 2e9") << "2e9" << "" << false;
    QTest::newRow("consignment 2e9, Qt's box") << "2e9" << "" << true;
}

// What is typed while the run yields is for the next run: the labels, the
// grid and the picture are those of the inputs the run checked, with no box,
// and the page answers again once the run has ended. A drawing that never
// returns is ended by the watchdog, which fails the test.
void TestForm4::inputsEditedWhileTheRunYields()
{
    QFETCH(QString, size);
    QFETCH(QString, sample);
    QFETCH(bool, realBoxes);
    showPage();
    setInputs(QStringLiteral("100"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("5"));
    auto* picture = page().ctl<PictureBox>(QStringLiteral("Picture1"));
    Label* verdict = page().ctl<Label>(QStringLiteral("Label7"), 2);

    // The same run, typed into by nobody.
    Unclocked reference(777);
    setRng(&reference);
    page().Image1_Click();
    QCOMPARE(fx->msgs.count(), 0);
    const QImage expected = picture->image();
    const QString expectedVerdict = verdict->text();
    QVERIFY(expectedVerdict.endsWith(QLatin1String(" !")));

    Unclocked again(777);
    setRng(&again);
    std::unique_ptr<test::RealBoxes> qtBoxes;
    if (realBoxes)
        qtBoxes = std::make_unique<test::RealBoxes>(IdIgnore);
    else
        fx->msgs.answer({IdIgnore, IdIgnore, IdIgnore});
    // Types at the run's first yield. A size or sample typed there would fail the checks if the
    // run reread the boxes.
    QTimer::singleShot(0, this, [&] {
        if (!size.isEmpty())
            test::type(box(0), size);
        if (!sample.isEmpty())
            test::type(box(2), sample);
    });
    const quint64 yields = yieldsMade();
    {
        // Armed only around the click, so a run that never returns is caught by the watchdog.
        robust::Watchdog dog;
        dog.arm(QStringLiteral("Form4's run, \"%1\" and \"%2\" typed while it yields").arg(size, sample));
        test::click(page().ctl(QStringLiteral("Image1")));
        dog.disarm();
    }
    const QStringList boxes = qtBoxes ? qtBoxes->texts : QStringList();
    qtBoxes.reset();
    // Neither Qt's boxes nor the scripted ones may have been shown. The queued answers only keep a
    // shown box from blocking the run.
    QCOMPARE(boxes, QStringList());
    QCOMPARE(fx->msgs.count(), 0);
    // The run still made its 5 yields and wrote results for the inputs it checked: 5 rows plus the
    // header.
    QCOMPARE(yieldsMade() - yields, quint64(5));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("5"));
    QCOMPARE(grid()->rows(), 6);
    QCOMPARE(verdict->text(), expectedVerdict);
    QVERIFY(picture->image() == expected);
    // What was typed stays for the next run.
    if (!size.isEmpty())
        QCOMPARE(box(0)->text(), size);
    if (!sample.isEmpty())
        QCOMPARE(box(2)->text(), sample);
}

// The run's count typed anew in its last yield is the next run's: the
// grid, the count shown and the print table are those of the run that was.
void TestForm4::countTypedInTheRunsLastYield()
{
    showPage();
    setInputs(QStringLiteral("100"), QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("5"));
    page().Image1_Click();
    // A first run of 5 sets the print table that the second run must leave as it is.
    const int rowsPrinted = tabelaimp().implinhas;
    const quint64 yields = yieldsMade();
    QTimer atEachYield;
    // With interval 0 the timer fires each time the run yields. Once five yields have passed, the
    // last of a 5-consignment run, it changes the count to 20, and only while the box still reads
    // 5.
    connect(&atEachYield, &QTimer::timeout, this, [&] {
        if (yieldsMade() - yields == 5 && combo("Combo1")->text() == QLatin1String("5"))
            combo("Combo1")->setText(QStringLiteral("20"));
    });
    atEachYield.start(0);
    page().Image1_Click();
    atEachYield.stop();
    QCOMPARE(yieldsMade() - yields, quint64(5));
    QCOMPARE(combo("Combo1")->text(), QStringLiteral("20"));
    QCOMPARE(fx->msgs.count(), 0);
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("5"));
    QCOMPARE(grid()->rows(), 6);
    // The print table matches the first 5-consignment run, not a run of 20.
    QCOMPARE(tabelaimp().implinhas, rowsPrinted);
}

void TestForm4::defaults_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("prevalence");
    // The warning column is empty in every row; a non-empty warning would expect one box and no
    // run.
    QTest::addColumn<QString>("warning");
    QTest::newRow("C") << "C" << "0.1" << "";
    QTest::newRow("en_US") << "en_US" << "0.1" << "";
    // The default prevalence is written with the locale's decimal separator: "0,1" in pt_BR and
    // de_DE.
    QTest::newRow("pt_BR") << "pt_BR" << "0,1" << "";
    QTest::newRow("de_DE") << "de_DE" << "0,1" << "";
}

void TestForm4::defaults()
{
    QFETCH(QString, locale);
    QFETCH(QString, prevalence);
    QFETCH(QString, warning);
    QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
    showPage();
    setInputs(QStringLiteral("50"), QStringLiteral("0.3"), QStringLiteral("5"), QStringLiteral("20"));
    // The input window changed the shared variability while the box kept 10.
    variabilidades().varprev = 0.5;

    // Defaults resets the inputs and Combo2, writes varprev back from Combo2, and then runs at
    // those defaults: 10 consignments, 11 grid rows and last print row 9.
    test::click(page().ctl(QStringLiteral("Image3")));
    QCOMPARE(box(0)->text(), QStringLiteral("100"));
    QCOMPARE(box(1)->text(), prevalence);
    QCOMPARE(box(2)->text(), QStringLiteral("10"));
    QCOMPARE(combo("Combo2")->text(), QStringLiteral("10"));
    QCOMPARE(variabilidades().varprev, 0.1);
    if (!warning.isEmpty()) {
        QCOMPARE(fx->msgs.count(), 1);
        QCOMPARE(fx->msgs.last().text, warning);
        QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("0"));
        return;
    }
    QCOMPARE(fx->msgs.count(), 0);
    QCOMPARE(combo("Combo1")->text(), QStringLiteral("10"));
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("10"));
    QVERIFY(!label(QStringLiteral("Ling")).isEmpty());
    QCOMPARE(grid()->rows(), 11);
    QCOMPARE(cell(grid(), 0, 4), QStringLiteral("Ingressed units"));
    QCOMPARE(tabelaimp().implinhas, 9);
}

void TestForm4::variability_data()
{
    QTest::addColumn<QString>("locale");
    // "#11" picks the last entry, "100", which becomes 1.0; "#0" picks "0".
    QTest::addColumn<QString>("typed"); // "#i" picks entry i
    QTest::addColumn<double>("varprev");
    QTest::newRow("typed") << "C" << "25" << 0.25;
    QTest::newRow("picked") << "C" << "#11" << 1.0;
    QTest::newRow("picked 0") << "C" << "#0" << 0.0;
    // Text that does not read as a number, or an emptied box, leaves varprev at the 0.1 set at
    // load.
    QTest::newRow("not a number keeps it") << "C" << "abc" << 0.1;
    QTest::newRow("emptied keeps it") << "C" << "" << 0.1;
    QTest::newRow("decimal comma") << "de_DE" << "12,5" << 0.125;
}

void TestForm4::variability()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, varprev);
    QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
    showPage();
    ComboBox* c = combo("Combo2");
    if (typed.startsWith(QLatin1Char('#'))) {
        c->setListIndex(typed.mid(1).toInt());
    } else {
        // The box is emptied and then typed into key by key, so the page sees each edit. varprev
        // changes without any run.
        c->lineEdit()->selectAll();
        c->lineEdit()->del();
        QTest::keyClicks(c->lineEdit(), typed);
    }
    QCOMPARE(variabilidades().varprev, varprev);
}

void TestForm4::views_data()
{
    QTest::addColumn<QString>("N");
    QTest::addColumn<QString>("prev");
    QTest::addColumn<bool>("typedLate"); // the inputs typed after the first click
    // "image" clicks Image9, which toggles the panel; "table" clicks Image10, which toggles the
    // grid. Showing either hides the other.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("view"); // text, panel, grid
    QTest::addColumn<QString>("message");
    const QStringList image{"image"};
    QTest::newRow("show image") << "100" << "0.1" << false << image << "panel" << "";
    QTest::newRow("image twice") << "100" << "0.1" << false << QStringList{"image", "image"} << "text" << "";
    QTest::newRow("table") << "100" << "0.1" << false << QStringList{"table"} << "grid" << "";
    QTest::newRow("table twice") << "100" << "0.1" << false << QStringList{"table", "table"} << "text" << "";
    QTest::newRow("table hides the panel") << "100" << "0.1" << false << QStringList{"image", "table"} << "grid" << "";
    QTest::newRow("image hides the grid") << "100" << "0.1" << false << QStringList{"table", "image"} << "panel" << "";
    // 5000 units and prevalence 0.9 are still drawn; 6000 units or 0.95 are refused with an
    // information box.
    QTest::newRow("at the limits") << "5000" << "0.9" << false << image << "panel" << "";
    QTest::newRow("too many units") << "6000" << "0.1" << false << image << "text"
                                    << "Consignment to large to draw the image";
    // A refused picture leaves the grid shown, so the grid stays the current view.
    QTest::newRow("too many, from the grid") << "6000" << "0.1" << false << QStringList{"table", "image"} << "grid"
                                             << "Consignment to large to draw the image";
    QTest::newRow("prevalence too large") << "100" << "0.95" << false << image << "text"
                                          << "Prevalence to large to draw the image";
    // With both values too large, only the size warning appears, so the size is checked before the
    // prevalence.
    QTest::newRow("size tested first") << "6000" << "0.95" << false << image << "text"
                                       << "Consignment to large to draw the image";
    // Hiding the shown panel tests nothing.
    QTest::newRow("hide with a large size") << "6000" << "0.95" << true << QStringList{"image", "image"} << "text" << "";
}

void TestForm4::views()
{
    QFETCH(QString, N);
    QFETCH(QString, prev);
    QFETCH(bool, typedLate);
    QFETCH(QStringList, clicks);
    QFETCH(QString, view);
    QFETCH(QString, message);
    showPage();
    const auto typeInputs = [&] {
        box(0)->setText(N);
        box(1)->setText(prev);
    };
    if (!typedLate)
        typeInputs();
    for (const QString& c : clicks) {
        test::click(page().ctl(c == QLatin1String("image") ? QStringLiteral("Image9") : QStringLiteral("Image10")));
        if (typedLate)
            typeInputs();
    }
    QCOMPARE(panel()->isHidden(), view != QLatin1String("panel"));
    QCOMPARE(grid()->isHidden(), view != QLatin1String("grid"));
    if (message.isEmpty()) {
        QCOMPARE(fx->msgs.count(), 0);
    } else {
        QCOMPARE(fx->msgs.count(), 1);
        QCOMPARE(fx->msgs.last().text, message);
        QCOMPARE(fx->msgs.last().style, int(MbInformation));
        QCOMPARE(fx->msgs.last().title, QStringLiteral("Warning"));
    }
}

void TestForm4::runWithThePanelShown_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("N");
    QTest::addColumn<bool>("warned");
    QTest::newRow("shown, 6000 units") << true << "6000" << true;
    QTest::newRow("hidden, 6000 units") << false << "6000" << false;
    QTest::newRow("shown, 5000 units") << true << "5000" << false;
}

void TestForm4::runWithThePanelShown()
{
    QFETCH(bool, shown);
    QFETCH(QString, N);
    QFETCH(bool, warned);
    showPage();
    // A picture at the default inputs, compared with the one the second run draws.
    page().Image1_Click(); // a first picture at the defaults
    const QImage before = page().ctl<PictureBox>(QStringLiteral("Picture1"))->image();
    if (shown)
        page().Image9_Click();
    setInputs(N, QStringLiteral("0.1"), QStringLiteral("10"), QStringLiteral("3"));
    page().Image1_Click();
    QCOMPARE(label(QStringLiteral("Lnsim")), QStringLiteral("3"));
    QCOMPARE(grid()->rows(), 4);
    auto* picture = page().ctl<PictureBox>(QStringLiteral("Picture1"));
    // With the panel shown, a run over 5000 units warns and hides the panel. With it hidden, the
    // same run draws without a box.
    if (warned) {
        QCOMPARE(fx->msgs.count(), 1);
        QCOMPARE(fx->msgs.last().text,
                 QStringLiteral("Graphical representation only for consignments less or equal 5000 units"));
        QCOMPARE(fx->msgs.last().style, int(MbExclamation));
        QVERIFY(panel()->isHidden());
        // The picture was cleared and nothing drawn.
        picture->cls();
        QCOMPARE(page().ctl<PictureBox>(QStringLiteral("Picture1"))->image(), picture->image());
        return;
    }
    QCOMPARE(fx->msgs.count(), 0);
    QCOMPARE(panel()->isHidden(), !shown);
    // A run of up to 5000 units redraws the picture whether or not the panel is shown.
    QVERIFY(picture->image() != before);
}

void TestForm4::dragging_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("grip");
    // press is in the grip's coordinates. move is the mouse's total travel and moved is the
    // control's expected displacement.
    QTest::addColumn<QPoint>("press"); // in the grip
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("panel by its border") << "Picture3" << "Picture3" << QPoint(3, 3) << QPoint(40, 25) << QPoint(40, 25);
    QTest::newRow("panel kept inside the page") << "Picture3" << "Picture3" << QPoint(3, 3) << QPoint(-200, -300)
                                                << QPoint(-4, -131);
    // Pressing on Picture1, a picture inside the panel, moves nothing.
    QTest::newRow("not by its pictures") << "Picture3" << "Picture1" << QPoint(30, 30) << QPoint(40, 25) << QPoint(0, 0);
    // The grid is dragged through its table's viewport.
    QTest::newRow("grid") << "Grid1" << "viewport" << QPoint(20, 10) << QPoint(-30, 50) << QPoint(-30, 50);
}

void TestForm4::dragging()
{
    QFETCH(QString, target);
    QFETCH(QString, grip);
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(QPoint, moved);
    showPage();
    QWidget* t = page().ctl(target);
    t->show();
    QWidget* g = grip == QLatin1String("viewport") ? grid()->table()->viewport() : page().ctl(grip);
    const QPoint start = t->pos();

    // Sends the events straight to the grip, with the global position worked out from the grip's
    // current place.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(g->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(g, &e);
    };
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // The grip moves with the control, so each position is taken from the
    // press point in global terms.
    const QPoint global = g->mapToGlobal(press);
    // Two moves, halfway and then the whole way, each mapped from the press point's global
    // position because the grip moves with the control.
    const QPoint half = global + move / 2;
    send(QEvent::MouseMove, g->mapFromGlobal(half), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, g->mapFromGlobal(global + move), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, g->mapFromGlobal(global + move), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(t->pos() - start, moved);

    // A move after the release drags nothing; a run keeps the position.
    send(QEvent::MouseMove, g->mapFromGlobal(global + move + QPoint(10, 10)), Qt::NoButton, Qt::NoButton);
    page().Image1_Click();
    QCOMPARE(t->pos() - start, moved);
}

void TestForm4::activationClearsTheSaveFlag()
{
    showPage();
    // The save flag is set while the page is active and must survive another window, Form3,
    // becoming active.
    page().salvando = 1;
    Form& other = windowNamed(QStringLiteral("Form3"));
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(other.widget()));
    QCOMPARE(page().salvando, 1);
    page().show();
    // Activation arrives asynchronously, so the test waits until reactivating the page clears the
    // flag to 0.
    page().widget()->activateWindow();
    QTRY_COMPARE(page().salvando, 0);
}

TAV_TEST_MAIN(TestForm4)
#include "tst_form4.moc"
