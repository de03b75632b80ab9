// The simulation input window: its start values, the inputs it remembers
// between visits, the typed probabilities, the defaults, the checks of the
// run and the run itself on the results window.
#include "common/random.h"
#include "common/tabelaimp.h"
#include "common/yields.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/slider.h"
#include "simulation/fresultsim.h"
#include "simulation/fsimula1.h"
#include "simulation/memsimula.h"
#include "simulation/resultados.h"
#include "testkit.h"
#include "testmain.h"

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace tav;

namespace {

FSimula1& input() { return formRef<FSimula1>(); }
FResultSim& results() { return formRef<FResultSim>(); }
TextBox* box(const QString& name) { return input().ctl<TextBox>(name); }
ComboBox* combo(const QString& name) { return input().ctl<ComboBox>(name); }
Slider* slider(const QString& name) { return input().ctl<Slider>(name); }
QString resultText(const QString& name) { return results().ctl<QLabel>(name)->text(); }

// Names starting with "Combo" go to a combo box and every other name to a text box, so the data
// rows below can mix both kinds of control.
void setInput(const QString& name, const QString& text)
{
    if (name.startsWith(QLatin1String("Combo")))
        combo(name)->setText(text);
    else
        box(name)->setText(text);
}

} // namespace

// Each test starts from a new program fixture, a cleared simulation state and printing table, and
// a random source reseeded to 12345. Results that depend on random draws then do not change with
// test order.
class TestFSimula1 : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ProgramFixture> fx;
    LcgRandom lcg{12345};

private slots:
    void init()
    {
        // The fixture is made before the simulation state and the table are reset, so the resets
        // act on the fixture that this test uses.
        fx = std::make_unique<test::ProgramFixture>();
        resetSimulationState();
        tabelaimp().clear();
        lcg = LcgRandom(12345);
        // The generator is a member, and setRng is given its address. It is reseeded in place, so
        // that address stays the same from test to test.
        setRng(&lcg);
    }
    void cleanup()
    {
        // The random source is set back to null before the fixture is released, so no later code
        // draws from this test's generator.
        setRng(nullptr);
        fx.reset();
    }

    // The first show should give the load's start values. Combo1 offers 14 counts, and its last
    // entry is 500. Each of the three variability combos offers 12 entries.
    void firstOpen()
    {
        input().show();
        QVERIFY(input().widget()->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box(QStringLiteral("Text1_0"))->text(), QStringLiteral(" 1000"));
        QCOMPARE(box(QStringLiteral("Text1_1"))->text(), test::shown(QStringLiteral(" 0.1")));
        QCOMPARE(box(QStringLiteral("Text1_2"))->text(), QStringLiteral("10"));
        QCOMPARE(combo(QStringLiteral("Combo1"))->text(), QStringLiteral("10"));
        QCOMPARE(combo(QStringLiteral("Combo1"))->listCount(), 14);
        QCOMPARE(combo(QStringLiteral("Combo1"))->list(13), QStringLiteral("500"));
        for (const char* name : {"Combo2", "Combo3", "Combo4"}) {
            QCOMPARE(combo(QString::fromLatin1(name))->text(), QStringLiteral("10"));
            QCOMPARE(combo(QString::fromLatin1(name))->listCount(), 12);
        }
        // Each variability is its combo's percentage divided by 100: "10" gives 0.1.
        QCOMPARE(variabilidades().varprev, 0.1);
        QCOMPARE(variabilidades().varp1, 0.1);
        QCOMPARE(variabilidades().varp2, 0.1);
        for (int i = 1; i <= 2; ++i) {
            // Both sliders run from 1 to 29999 and start at 10000. Their boxes show position /
            // 30000, so 10000 / 30000 = 0.33333.
            QCOMPARE(slider(QStringLiteral("Hscroll%1").arg(i))->value(), 10000);
            QCOMPARE(slider(QStringLiteral("Hscroll%1").arg(i))->min(), 1);
            QCOMPARE(slider(QStringLiteral("Hscroll%1").arg(i))->max(), 29999);
            QCOMPARE(box(QStringLiteral("lp%1").arg(i))->text(), test::shown(QStringLiteral("0.33333")));
        }
    }

    // Each input comes back, after an unload, as the text of its leading
    // number; the variability boxes set their variables again.
    void rememberedAcrossUnloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("restored");
        // The leading space of " 0.25" is lost: only the number's own text comes back.
        QTest::newRow("prevalence") << "Text1_1" << " 0.25" << "0.25";
        // A text with no leading number comes back as "0", and "250 units" keeps only its 250.
        QTest::newRow("size, not a number") << "Text1_0" << "abc" << "0";
        QTest::newRow("size with a tail") << "Text1_0" << "250 units" << "250";
        QTest::newRow("sample") << "Text1_2" << "33" << "33";
        QTest::newRow("consignments") << "Combo1" << "250" << "250";
        QTest::newRow("variability") << "Combo2" << "30" << "30";
        QTest::newRow("RDL") << "Text2" << " 0.05" << "0.05";
        QTest::newRow("CL") << "Text3" << "0.95" << "0.95";
        QTest::newRow("p1 variability") << "Combo3" << "40" << "40";
        QTest::newRow("p2 variability") << "Combo4" << "5" << "5";
    }
    void rememberedAcrossUnloads()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, restored);
        input().show();
        setInput(name, typed);
        // The unload must really drop the window, or the next show would keep the typed text
        // instead of rebuilding it from what was remembered.
        input().unload();
        QVERIFY(!input().isLoaded());
        input().show();
        // The control is read by the same name rule that setInput uses.
        const QString shown = name.startsWith(QLatin1String("Combo")) ? combo(name)->text() : box(name)->text();
        QCOMPARE(shown, test::shown(restored));
        // Combo2's restored "30" sets the prevalence variability again, to 30 / 100 = 0.3.
        if (name == QLatin1String("Combo2"))
            QCOMPARE(variabilidades().varprev, 0.3);
        // The other inputs start from the load's values.
        if (name != QLatin1String("Text1_2"))
            QCOMPARE(box(QStringLiteral("Text1_2"))->text(), QStringLiteral("10"));
    }

    void slidersRemembered()
    {
        input().show();
        slider(QStringLiteral("Hscroll1"))->setValue(27000);
        slider(QStringLiteral("Hscroll2"))->setValue(1);
        input().unload();
        // Hscroll1's position is remembered in slot 9 of memsimula.
        QCOMPARE(memsimula()[9].toInt(), 27000);
        input().show();
        // After the reload the boxes follow the remembered positions: 27000 / 30000 = 0.9, and 1 /
        // 30000 = 0.0000333…, which is shown as 0.00003.
        QCOMPARE(box(QStringLiteral("lp1"))->text(), test::shown(QStringLiteral("0.9")));
        QCOMPARE(box(QStringLiteral("lp2"))->text(), test::shown(QStringLiteral("0.00003")));
    }

    void variabilityNotANumberKeepsTheLast()
    {
        input().show();
        combo(QStringLiteral("Combo3"))->setText(QStringLiteral("20"));
        // The text "20" gives varp1 = 20 / 100 = 0.2.
        QCOMPARE(variabilidades().varp1, 0.2);
        combo(QStringLiteral("Combo3"))->setText(QStringLiteral("abc"));
        // Text that is not a number leaves varp1 at its last value, 0.2, and does not set it to
        // zero.
        QCOMPARE(variabilidades().varp1, 0.2);
        combo(QStringLiteral("Combo3"))->setListIndex(11);
        // Index 11 is the last of Combo3's 12 entries and gives a variability of 1.0.
        QCOMPARE(variabilidades().varp1, 1.0);
    }

    // A typed probability reaches its slider when the box loses the focus;
    // the typed text stays.
    void typedProbability_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");
        // The slider position is probability × 30000, so 0.9 gives 27000.
        QTest::newRow("0.9") << "0.9" << 27000;
        // 0.90001 × 30000 = 27000.03, which also lands on 27000. The box keeps the five decimals
        // that were typed.
        QTest::newRow("kept as typed") << "0.90001" << 27000;
        // A probability of 1 or more, 0 itself, or text that is not a number leaves the slider at
        // its start position of 10000.
        QTest::newRow("above 1") << "5" << 10000;
        QTest::newRow("0") << "0" << 10000;
        QTest::newRow("not a number") << "abc" << 10000;
    }
    void typedProbability()
    {
        QFETCH(QString, typed);
        QFETCH(int, position);
        input().show();
        // The window has to be active for the focus change at the end of the test to reach the
        // box.
        input().widget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(input().widget()));
        test::type(box(QStringLiteral("lp1")), typed);
        // Typing alone does not move the slider. The value is sent only when the focus leaves lp1.
        QCOMPARE(slider(QStringLiteral("Hscroll1"))->value(), 10000);
        box(QStringLiteral("Text1_0"))->setFocus();
        QCOMPARE(slider(QStringLiteral("Hscroll1"))->value(), position);
        QCOMPARE(box(QStringLiteral("lp1"))->text(), typed);
        QCOMPARE(input().digitando(), 0);
    }

    void dragTip()
    {
        input().show();
        // While the handle is held down, the slider's own text follows the drag: 4500 / 30000 =
        // 0.15.
        Slider* s = slider(QStringLiteral("Hscroll2"));
        s->slider()->setSliderDown(true);
        s->slider()->setSliderPosition(4500);
        QCOMPARE(s->text(), test::shown(QStringLiteral("0.15")));
        s->slider()->setSliderDown(false);
        // The lp2 box is updated only when the handle is released, and it gets the same 0.15.
        QCOMPARE(box(QStringLiteral("lp2"))->text(), test::shown(QStringLiteral("0.15")));
    }

    void defaults()
    {
        input().show();
        for (const char* name : {"Text1_0", "Text1_1", "Text1_2", "Text2", "Text3"})
            box(QString::fromLatin1(name))->setText(QStringLiteral("0.5"));
        combo(QStringLiteral("Combo1"))->setText(QStringLiteral("250"));
        combo(QStringLiteral("Combo2"))->setText(QStringLiteral("50"));
        // Image2 puts the run's inputs back to their defaults, including Combo2's variability (0.1
        // again).
        test::click(input().ctl(QStringLiteral("Image2")));
        QCOMPARE(box(QStringLiteral("Text1_0"))->text(), QStringLiteral("1000"));
        QCOMPARE(box(QStringLiteral("Text1_1"))->text(), test::shown(QStringLiteral("0.1")));
        QCOMPARE(box(QStringLiteral("Text1_2"))->text(), QStringLiteral("10"));
        QCOMPARE(combo(QStringLiteral("Combo1"))->text(), QStringLiteral("10"));
        QCOMPARE(variabilidades().varprev, 0.1);
        // The default slider position is 9999, not the load's 10000. The boxes therefore show 9999
        // / 30000 = 0.3333, with four places.
        QCOMPARE(slider(QStringLiteral("Hscroll1"))->value(), 9999);
        QCOMPARE(box(QStringLiteral("lp1"))->text(), test::shown(QStringLiteral("0.3333")));
        QCOMPARE(box(QStringLiteral("lp2"))->text(), test::shown(QStringLiteral("0.3333")));
        // The calculator keeps its boxes.
        QCOMPARE(box(QStringLiteral("Text2"))->text(), QStringLiteral("0.5"));
        QCOMPARE(box(QStringLiteral("Text3"))->text(), QStringLiteral("0.5"));
    }

    void checksOfTheRun_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("prevalence");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The checks run in a fixed order. A bad size is reported even when the prevalence is also
        // bad, and the sample is only checked once size and prevalence pass.
        QTest::newRow("size not a number") << "abc" << "x" << "" << "Input the consignment size" << "Text1_0";
        QTest::newRow("prevalence not a number") << "100" << "x" << "" << "Input the Required Detection Level"
                                                 << "Text1_1";
        QTest::newRow("sample empty") << "100" << "0.1" << "" << "Input the sample size" << "Text1_2";
        // With a size of 0.5 the test expects the "> 0" message, with the focus on the size box.
        QTest::newRow("size 0.5") << "0.5" << "0.1" << "0.2" << "The consignment size shal be > 0" << "Text1_0";
        QTest::newRow("sample equal to size") << "100" << "0.1" << "100"
                                              << "The sample size shall be < the consignment size" << "Text1_2";
        // The RDL range is open, so both 1 and 0 are rejected with the same message.
        QTest::newRow("prevalence 1") << "100" << "1" << "10" << "The RDL shall be > 0 and < 1" << "Text1_1";
        QTest::newRow("prevalence 0") << "100" << "0" << "10" << "The RDL shall be > 0 and < 1" << "Text1_1";
    }
    void checksOfTheRun()
    {
        QFETCH(QString, size);
        QFETCH(QString, prevalence);
        QFETCH(QString, sample);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        input().show();
        input().widget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(input().widget()));
        box(QStringLiteral("Text1_0"))->setText(size);
        box(QStringLiteral("Text1_1"))->setText(prevalence);
        box(QStringLiteral("Text1_2"))->setText(sample);
        // The focus is put on Combo1 first, so that the check's move of the focus to the faulty
        // box can be observed.
        combo(QStringLiteral("Combo1"))->setFocus();
        test::click(input().ctl(QStringLiteral("Image1")));
        // Only one warning may appear for the click. A second message would mean a later check
        // also fired.
        QCOMPARE(fx->msgs.count(), 1);
        QCOMPARE(fx->msgs.last().text, message);
        QCOMPARE(fx->msgs.last().title, QStringLiteral("Warning"));
        QCOMPARE(fx->msgs.last().style, int(MbExclamation));
        // QTRY waits, in case the focus reaches the box only after the events have been processed.
        QTRY_VERIFY(box(focus)->hasFocus());
        // Nothing reached the results window.
        QVERIFY(!results().isLoaded());
        QVERIFY(input().visible());
    }

    void runFillsTheResultsWindow()
    {
        // The results window is shown first so that the run has an open window to fill.
        results().show();
        input().show();
        box(QStringLiteral("Text1_0"))->setText(QStringLiteral(" 100"));
        // The results window shows the prevalence with four decimals, so 0.12346 appears as
        // 0.1235.
        box(QStringLiteral("Text1_1"))->setText(QStringLiteral("0.12346"));
        box(QStringLiteral("Text1_2"))->setText(QStringLiteral("10"));
        combo(QStringLiteral("Combo1"))->setText(QStringLiteral("12"));
        // A position of 15000 gives p1 = 15000 / 30000 = 0.5. Hscroll2 stays at 10000, so p2 =
        // 0.3333.
        slider(QStringLiteral("Hscroll1"))->setValue(15000);
        // Picture5 is made visible so that the check below can see the run hide it.
        results().ctl(QStringLiteral("Picture5"))->show();

        // The click handler is called directly, so no window activation or focus is needed.
        input().Image1_Click();

        QCOMPARE(fx->msgs.count(), 0);
        QCOMPARE(resultText(QStringLiteral("Text1_0")), QStringLiteral("100"));
        QCOMPARE(resultText(QStringLiteral("Text1_1")), test::shown(QStringLiteral("0.1235")));
        QCOMPARE(resultText(QStringLiteral("Text1_2")), QStringLiteral("10"));
        QCOMPARE(resultText(QStringLiteral("Combo1")), QStringLiteral("12"));
        QCOMPARE(resultText(QStringLiteral("Lnsim")), QStringLiteral("12"));
        QCOMPARE(resultText(QStringLiteral("p1")), test::shown(QStringLiteral("0.5")));
        QCOMPARE(resultText(QStringLiteral("p2")), test::shown(QStringLiteral("0.3333")));
        QVERIFY(resultText(QStringLiteral("Ling")).endsWith(QLatin1String(" %")));
        QVERIFY(results().visible());
        QVERIFY(results().ctl(QStringLiteral("Picture5"))->isHidden());

        // The input window came back hidden, with the inputs it remembered.
        QVERIFY(input().isLoaded());
        QVERIFY(!input().visible());
        // A load count of 2 means one load from the show and one more during the run.
        QCOMPARE(input().loadCount(), 2);
        QCOMPARE(combo(QStringLiteral("Combo1"))->text(), QStringLiteral("12"));
        // The results window's activation wrote its sliders back: p1 one
        // step above its x 30000.
        QCOMPARE(slider(QStringLiteral("Hscroll1"))->value(), 15001);

        Grid* g = results().ctl<Grid>(QStringLiteral("Grid1"));
        // Thirteen rows are the header plus one row for each of the 12 consignments, and the last
        // row is labelled "12".
        QCOMPARE(g->rows(), 13);
        g->setRow(0);
        g->setCol(5);
        QCOMPARE(g->text(), QStringLiteral("Established"));
        g->setRow(12);
        g->setCol(0);
        QCOMPARE(g->text(), QStringLiteral("12"));
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(g->colAlignment(c), 2);
        // implinhas holds the last row index of the printing table: 12 data rows give 11.
        QCOMPARE(tabelaimp().implinhas, 11);
        QCOMPARE(tabelaimp().impcolunas, 5);
        QCOMPARE(tabelaimp().imptitulo, QStringLiteral("Simulation of the Inspection"));
        // Table cell (3, 11) matches result cell (4, 12). The table is one column and one row
        // behind the results.
        QCOMPARE(tabelaimp().impcelula(3, 11).toString(), resultados().text(4, 12));
    }

    // A consignment the checks pass but the engine refuses (above its
    // 10000 units), after a good run: the results window shows no old rows.
    void refusedRunLeavesNoOldResults()
    {
        results().show();
        input().show();
        box(QStringLiteral("Text1_0"))->setText(QStringLiteral("100"));
        box(QStringLiteral("Text1_1"))->setText(QStringLiteral("0.1"));
        box(QStringLiteral("Text1_2"))->setText(QStringLiteral("10"));
        combo(QStringLiteral("Combo1"))->setText(QStringLiteral("5"));
        input().Image1_Click();
        // The good run of 5 consignments leaves 6 grid rows, the header plus 5.
        QCOMPARE(results().ctl<Grid>(QStringLiteral("Grid1"))->rows(), 6);
        input().show();
        // A size of 20000 passes the input checks, because the sample of 10 is below it. The
        // engine is left to refuse it.
        box(QStringLiteral("Text1_0"))->setText(QStringLiteral("20000"));
        input().Image1_Click();
        QCOMPARE(fx->msgs.count(), 1);
        QCOMPARE(fx->msgs.last().title, QStringLiteral("Error in simulation"));
        QVERIFY(resultText(QStringLiteral("Ling")).isEmpty());
        QVERIFY(resultText(QStringLiteral("Lingreso")).isEmpty());
        // After the refusal the grid keeps only its header. implinhas of -1 is the last index of
        // an empty table.
        QCOMPARE(results().ctl<Grid>(QStringLiteral("Grid1"))->rows(), 1);
        QCOMPARE(tabelaimp().implinhas, -1);
    }

    void countTypedWhileTheRunYields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("realBoxes");
        // The rows with false use the fixture's message queue. The row with true uses Qt's real
        // message boxes.
        QTest::newRow("300") << "300" << false;
        QTest::newRow("1e308") << "1e308" << false;
        QTest::newRow("1e308, Qt's box") << "1e308" << true;
    }
    // The input window opened again by the results window's change-inputs
    // button while the run yields there, and a count typed into it: that
    // count is for the next run; the table holds the consignments that ran,
    // with no box, whatever a box would be answered.
    void countTypedWhileTheRunYields()
    {
        QFETCH(QString, typed);
        QFETCH(bool, realBoxes);
        results().show();
        input().show();
        box(QStringLiteral("Text1_0"))->setText(QStringLiteral("100"));
        box(QStringLiteral("Text1_1"))->setText(QStringLiteral("0.1"));
        box(QStringLiteral("Text1_2"))->setText(QStringLiteral("10"));
        combo(QStringLiteral("Combo1"))->setText(QStringLiteral("5"));
        // Either way, any box shown would be answered Ignore, so no box can block the run. The
        // test then checks that none was shown.
        std::unique_ptr<test::RealBoxes> qtBoxes;
        if (realBoxes)
            qtBoxes = std::make_unique<test::RealBoxes>(IdIgnore);
        else
            fx->msgs.answer({IdIgnore, IdIgnore, IdIgnore});
        bool typedIn = false;
        // A zero-delay timer fires at the first event-loop pass, which happens inside one of the
        // run's yields. The results window's button then reopens the input window and a new count
        // is typed while the run is still going.
        QTimer::singleShot(0, this, [&] {
            test::click(results().ctl(QStringLiteral("Image3")));
            QVERIFY(input().visible());
            test::type(combo(QStringLiteral("Combo1"))->lineEdit(), typed);
            typedIn = true;
        });
        // The counter is read just before the run, so that the difference below counts only this
        // run's yields.
        const quint64 yields = yieldsMade();
        test::click(input().ctl(QStringLiteral("Image1")));
        // The texts of the real boxes are copied before the helper is released.
        const QStringList boxes = qtBoxes ? qtBoxes->texts : QStringList();
        qtBoxes.reset();
        QVERIFY(typedIn);
        // Five yields go with this run of 5 consignments. The run kept its count of 5 after "300"
        // or "1e308" was typed.
        QCOMPARE(yieldsMade() - yields, quint64(5));
        QCOMPARE(boxes, QStringList());
        QCOMPARE(fx->msgs.count(), 0);
        QCOMPARE(resultText(QStringLiteral("Lnsim")), QStringLiteral("5"));
        Grid* g = results().ctl<Grid>(QStringLiteral("Grid1"));
        QCOMPARE(g->rows(), 6);
        g->setRow(5);
        g->setCol(0);
        QCOMPARE(g->text(), QStringLiteral("5"));
        QCOMPARE(tabelaimp().implinhas, 4);
        QCOMPARE(tabelaimp().impcelula(3, 4).toString(), resultados().text(4, 5));
        // The typed count stays in Combo1 for the next run.
        QCOMPARE(combo(QStringLiteral("Combo1"))->text(), typed);
    }

    // A run started while the results window's own run yields: the engine
    // refuses it and the table keeps the run in progress.
    void runWhileTheEngineIsBusy()
    {
        results().show();
        // The labels are filled before the run because the results window's run takes its inputs
        // from them: 100 units, 0.1 prevalence, a sample of 10 and 20 consignments.
        for (const char* name : {"Text1_0", "Text1_1", "Text1_2", "Combo1"})
            results().ctl<QLabel>(QString::fromLatin1(name))->setText(QStringLiteral("100"));
        results().ctl<QLabel>(QStringLiteral("Text1_1"))->setText(QStringLiteral("0.1"));
        results().ctl<QLabel>(QStringLiteral("Text1_2"))->setText(QStringLiteral("10"));
        results().ctl<QLabel>(QStringLiteral("Combo1"))->setText(QStringLiteral("20"));
        // Combo1 holds 3 here. If the input window's run had been accepted, it would have put 3
        // consignments in place of the 20.
        combo(QStringLiteral("Combo1"))->setText(QStringLiteral("3"));
        bool ran = false;
        // This timer also fires during one of the running simulation's yields, so Image1_Click
        // arrives while the engine is busy.
        QTimer::singleShot(0, &input(), [&] {
            ran = true;
            input().Image1_Click();
        });
        const quint64 yields = yieldsMade();
        results().Image4_Click();
        // Twenty yields match the 20 consignments of the results window's run.
        QCOMPARE(yieldsMade() - yields, quint64(20));
        QVERIFY(ran);
        // The refused run shows no message.
        QCOMPARE(fx->msgs.count(), 0);
        QCOMPARE(resultText(QStringLiteral("Lnsim")), QStringLiteral("20"));
        QCOMPARE(results().ctl<Grid>(QStringLiteral("Grid1"))->rows(), 21);
        // Twenty data rows give 21 grid rows and a last table index of 19.
        QCOMPARE(tabelaimp().implinhas, 19);
    }

    void cancelClosesTheSimulation()
    {
        results().show();
        input().show();
        box(QStringLiteral("Text1_2"))->setText(QStringLiteral("44"));
        // Image3 on the input window unloads both simulation windows and leaves Form5 visible.
        test::click(input().ctl(QStringLiteral("Image3")));
        QVERIFY(!input().isLoaded());
        QVERIFY(!results().isLoaded());
        QVERIFY(Form::find(QStringLiteral("Form5"))->visible());
        // Slot 3 of memsimula holds the sample box's text, so cancelling still keeps the "44" that
        // was typed.
        QCOMPARE(memsimula()[3].toString(), QStringLiteral("44"));
    }
};

TAV_TEST_MAIN(TestFSimula1)
#include "tst_fsimula1.moc"
