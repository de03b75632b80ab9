/*
 * Shows the inputs and averages of a simulation run in labels, with a results grid and a draggable
 * picture panel that holds five sliders. buildContent lays out the controls and wires their
 * signals, and pageLoad then hides the panel, the grid and the continuous-run button.
 * Form_Activate copies the input window's values onto the sliders while ajustando_ is 1. Each
 * slider change updates its labels, writes back to the input window and redraws the panel through
 * desenhabase. Image4_Click runs simula and fills the table, and Image1_Click repeats it on
 * Timer1; starting_ and timerStops_ let a stop that arrives during the first run cancel the start.
 * boundMoved_ marks sample changes caused by a new maximum, so those changes skip the redraw and,
 * during activation, the write-back.
 */
#include "simulation/fresultsim.h"

#include "common/colors.h"
#include "common/errors.h"
#include "platform/actions.h"
#include "platform/controls.h"
#include "platform/pictures.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/readings.h"
#include "common/runtime.h"
#include "platform/grid.h"
#include "platform/slider.h"
#include "simulation/desenhabase.h"
#include "simulation/fsimula1.h"
#include "simulation/preenchetabela.h"
#include "simulation/simula.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

namespace tav {

namespace {

// Names of the input-value labels that limpa clears only when its flag is 1. p1 and p2 are labels
// here, not the input window's sliders.
const QStringList kInputs = {QStringLiteral("Combo1"), QStringLiteral("Text1_0"), QStringLiteral("Text1_1"),
                             QStringLiteral("Text1_2"), QStringLiteral("p1"),      QStringLiteral("p2")};
// Result labels that limpa always clears. Lnsim is among them, although pageLoad sets it to "0"
// rather than empty.
const QStringList kResults = {QStringLiteral("Ling"),         QStringLiteral("Lpct_ing"),
                              QStringLiteral("Lpre_ing"),     QStringLiteral("Lencontradas"),
                              QStringLiteral("Lingreso"),     QStringLiteral("Lnsim"),
                              QStringLiteral("Lingreso_total"), QStringLiteral("Lp1medio"),
                              QStringLiteral("Lp2medio"),     QStringLiteral("Np1medio"),
                              QStringLiteral("Np2medio")};

// Pairs a caption's text with the object name of the value label placed beside it, so code can
// later find that label by name.
struct Row {
    const char* caption;
    const char* value;
};

// Places a bold caption named Label1 with the given index. Every call in buildContent passes the
// next value of n, so each caption gets its own index.
Label* caption(QWidget* c, int index, int left, int top, int width, const QString& text)
{
    Label* l = place<Label>(c, arrayName(QStringLiteral("Label1"), index), left, top, width, 285);
    l->setText(text);
    l->setFont(arial(8.25, true));
    return l;
}

// The value label takes the given name directly, which is how limpa, sliderChanged and FSimula1
// find it with ctl<Label>(name).
Label* value(QWidget* c, const QString& name, int left, int top, int width)
{
    Label* l = place<Label>(c, name, left, top, width, 285);
    l->setFont(arial(8.25, true));
    l->setForeColor(vbColor(0x00800000));
    return l;
}

// Moves a control inside its window while a mouse button held on it (or on
// the widget that takes its mouse events) moves.
class DragMover : public QObject {
public:
    // moved_ may differ from the watched object: the grid's filter watches its table viewport,
    // which receives the mouse events, but moves the grid itself.
    DragMover(QWidget* moved, QObject* parent) : QObject(parent), moved_(moved) {}

protected:
    // Works in global coordinates: the offset from the press point is added to the position saved
    // at the press. This keeps the drag steady while the widget moves under the cursor. Only moves
    // during a drag are consumed; presses and releases pass on.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        Q_UNUSED(watched);
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            dragging_ = true;
            from_ = m->globalPosition().toPoint();
            start_ = moved_->pos();
            break;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                auto* m = static_cast<QMouseEvent*>(e);
                moved_->move(start_ + (m->globalPosition().toPoint() - from_));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease: dragging_ = false; break;
        default: break;
        }
        return false;
    }

private:
    QWidget* moved_;
    bool dragging_ = false;
    QPoint from_, start_;
};

// One picture box inside the panel, with its heading label Label4 at index heading. scale selects
// twips or pixel drawing.
struct PanelPicture {
    const char* name;
    int left;
    int width;
    uint32_t back;
    int scale;
    int heading; // Label4 index
    const char* caption;
};

// Headings 3, 1 and 2 are the same Label4 indexes that desenhabase hands to the drawing as the
// verdict, host and established labels.
const PanelPicture kPictures[] = {
    {"Picture1", 120, 3390, 0x00E0E0E0, PictureBox::ScaleTwips, 0, "Consignment"},
    {"Picture4", 3945, 2055, 0x00FFFFC0, PictureBox::ScalePixels, 3, "Consignment"},
    {"Picture2", 6375, 2055, 0x00FFFFC0, PictureBox::ScalePixels, 1, "Host"},
    {"Picture3", 8835, 2055, 0x00C0FFC0, PictureBox::ScalePixels, 2, "Established"},
};

// index is the N in HscrollN, and caption and valueLabel are indexes into Label13 and Label14. The
// counts keep their real value, while the probabilities are stored times 10000.
struct PanelSlider {
    int index; // Hscroll index
    int left, width;
    int min, max;
    int caption; // Label13 index
    const char* text;
    int valueLabel; // Label14 index
};

// Hscroll4 (consignment size) and Hscroll3 (sample size) are counts shown as integers. Hscroll5, 1
// and 2 are fractions: a position of 2500 reads 0.2500. Hscroll3's value goes to Label14 index 1,
// which Form_Activate also writes directly.
const PanelSlider kSliders[] = {
    {4, 165, 1455, 10, 5000, 0, "Cons. size:", 4},
    {5, 1815, 1515, 1, 9999, 1, "Prevalence:", 0},
    {3, 3975, 2055, 1, 9999, 2, "Sample size:", 1},
    {1, 6450, 2055, 1, 9999, 3, "Probability P1:", 2},
    {2, 8895, 2055, 1, 9999, 4, "Probability P2:", 3},
};

// Linear search by slider index. An index that is not in the table falls back to the first entry
// rather than failing.
const PanelSlider& sliderSpec(int index)
{
    for (const PanelSlider& s : kSliders)
        if (s.index == index)
            return s;
    return kSliders[0];
}

QString hscroll(int i) { return QStringLiteral("Hscroll%1").arg(i); }

// The input window's boxes, as this window reads them.
QString inputText(const char* name) { return formRef<FSimula1>().ctl<QLineEdit>(QString::fromLatin1(name))->text(); }
// Parses the input window's box as a number, or as its leading number when the text has more after
// it. formRef reaches that window even while it is unloaded, as FSimula1::Image1_Click's own
// comments describe.
double inputValue(const char* name) { return numberOrLeading(inputText(name)); }

} // namespace

FResultSim::FResultSim()
    : ToolbarPage(QStringLiteral("FResultSim"),
                  PageDesign{QStringLiteral("Simulation results"), 0x00C0E0FF, 11880, 8310, true, -30,
                             QStringLiteral("Simulation results")})
{
}

// The labels, value fields, grid, panel and buttons are placed here. Their visibility and the
// grid's layout are set later, in pageLoad.
void FResultSim::buildContent(FormWidget* w)
{
    QWidget* c = w->client();
    // Counts Label1 indexes in creation order: 0 for Data, 1 to 6 for the input captions, 7 for
    // Results, 8 to 16 for the rows and 17 and 18 for the last line.
    int n = 0;
    Label* data = caption(c, n++, 240, 1380, 1500, QStringLiteral("Data"));
    data->setFont(arial(18, true, true));
    data->resize(data->width(), 30);

    // The inputs in two columns above the line, the results below it.
    const Row inputs[] = {{"Consignment size", "Text1_0"}, {"Prevalence", "Text1_1"}, {"Sample size", "Text1_2"},
                          {"Iteractions", "Combo1"},       {"P1", "p1"},             {"P2", "p2"}};
    for (int i = 0; i < 6; ++i) {
        // The first three inputs go in the left column and the rest in the right, 240 apart. For
        // example i = 4 gives left 6240 and top 1770 + 240 = 2010.
        const int left = i < 3 ? 2040 : 6240, top = 1770 + (i % 3) * 240;
        caption(c, n++, left, top, 1800, QString::fromLatin1(inputs[i].caption));
        value(c, QString::fromLatin1(inputs[i].value), left + 1860, top, 1500);
    }

    Label* results = caption(c, n++, 240, 2640, 2000, QStringLiteral("Results"));
    results->setFont(arial(18, true, true));
    results->resize(results->width(), 30);
    const Row rows[] = {
        {"Refused consignments", "Ling"},
        {"Ingressed consignments", "Lpct_ing"},
        {"Average prevalence per ingressed consignment", "Lpre_ing"},
        {"Average positive samples found per consignment", "Lencontradas"},
        {"Ingressed infected units per consignment", "Lingreso"},
        {"Avarage probability to get to the host (p1)", "Lp1medio"},
        {"Avarage probability to find suitable conditions (p2)", "Lp2medio"},
        {"Number of individuals that could get to the host per ingressed consignment", "Np1medio"},
        {"Number of induviduals that could establishes per ingressed consignment", "Np2medio"},
    };
    // Rows step 330 from 3120, so after the nine rows the closing line sits at 3120 + 9 × 330 =
    // 6090.
    int top = 3120;
    for (const Row& r : rows) {
        caption(c, n++, 240, top, 6600, QString::fromLatin1(r.caption));
        value(c, QString::fromLatin1(r.value), 6960, top, 1800);
        top += 330;
    }
    caption(c, n++, 240, top, 2400, QStringLiteral("Ingressed infected units in"));
    value(c, QStringLiteral("Lnsim"), 2700, top, 600);
    caption(c, n++, 3360, top, 1200, QStringLiteral("consignments"));
    value(c, QStringLiteral("Lingreso_total"), 6960, top, 1800);

    // The grid and the panel cover the results area. pageLoad hides both, and Image9_Click and
    // Image10_Click show at most one of them at a time.
    auto* grid = place<Grid>(c, QStringLiteral("Grid1"), 2190, 2565, 5730, 3840);
    auto* panel = place<PictureBox>(c, QStringLiteral("Picture5"), 30, 2475, 11145, 4485);
    panel->setBackColor(Qt::black);
    for (const PanelPicture& p : kPictures) {
        // The picture boxes and headings are children of the panel, so their positions are
        // relative to it and they move with it when it is dragged.
        auto* pic = place<PictureBox>(panel, QString::fromLatin1(p.name), p.left, 600, p.width, 3030);
        pic->setBackColor(vbColor(p.back));
        pic->setScaleMode(p.scale);
        if (p.scale == PictureBox::ScalePixels)
            pic->setDrawWidth(2);
        Label* h = place<Label>(panel, arrayName(QStringLiteral("Label4"), p.heading), p.left, 240, p.width, 330);
        h->setText(QString::fromLatin1(p.caption));
        h->setFont(arial(12, true, true));
        h->setForeColor(vbColor(0x0000FFFF));
    }
    for (const PanelSlider& s : kSliders) {
        Label* cap = place<Label>(panel, arrayName(QStringLiteral("Label13"), s.caption), s.left, 3675, 1100, 285);
        cap->setText(QString::fromLatin1(s.text));
        cap->setFont(arial(8.25, true));
        cap->setForeColor(vbColor(0x00C0FFFF));
        // Autosize must come first so that the width read on the next line is the text's width,
        // not 1100.
        cap->setAutoSize(true);
        // The value follows its caption on the same line.
        const int valueLeft = (cap->x() + cap->width()) * 15 + 60;
        Label* val = place<Label>(panel, arrayName(QStringLiteral("Label14"), s.valueLabel), valueLeft, 3675, 800, 285);
        val->setFont(arial(8.25, true));
        val->setForeColor(vbColor(0x00C0FFFF));
        auto* sl = place<Slider>(panel, hscroll(s.index), s.left, 4035, s.width, 255);
        sl->setMin(s.min);
        sl->setMax(s.max);
        sl->setLargeChange(10);
        sl->setSmallChange(1);
        sl->setTickFrequency(500);
        sl->setValue(10);
        const int i = s.index;
        // Each lambda captures the slider's own index, and sliderChanged uses it for both the
        // lookup in kSliders and the kMirror mapping.
        onSignal(sl, &Slider::changed, this, [this, i] { sliderChanged(i); });
        onSignal(sl, &Slider::scrolled, this, [this, i] { sliderScrolled(i); });
    }
    // Each filter is parented to the widget it moves, so it is deleted with that widget.
    panel->installEventFilter(new DragMover(panel, panel));
    grid->table()->viewport()->installEventFilter(new DragMover(grid, grid));

    auto* again = place<ImageButton>(c, QStringLiteral("Image4"), 450, 7470, 1425, 360);
    again->setPicture(pictures::word(QStringLiteral("Simulate again"), 95, 24));
    onSignal(again, &ImageButton::clicked, this, [this] { Image4_Click(); });
    auto* change = place<ImageButton>(c, QStringLiteral("Image3"), 2250, 7470, 1425, 360);
    change->setPicture(pictures::word(QStringLiteral("Change inputs"), 95, 24));
    onSignal(change, &ImageButton::clicked, this, [this] { Image3_Click(); });
    auto* continuous = place<ImageButton>(c, QStringLiteral("Image1"), 4275, 7485, 1710, 360);
    continuous->setPicture(pictures::word(QStringLiteral("Conrinuous simulation"), 114, 24));
    onSignal(continuous, &ImageButton::clicked, this, [this] { Image1_Click(); });
    // The two faces of the continuous-run button, never shown.
    auto* start = place<PictureBox>(c, QStringLiteral("Picture8"), 6240, 7485, 1710, 360);
    start->setPicture(pictures::word(QStringLiteral("Conrinuous simulation"), 114, 24));
    start->hide();
    auto* stop = place<PictureBox>(c, QStringLiteral("Picture9"), 8040, 7485, 1710, 360);
    stop->setPicture(pictures::word(QStringLiteral("Stop"), 114, 24));
    stop->hide();

    // Image9 and Image10 are found rather than placed here, and they are connected only when they
    // exist in the window.
    if (auto* show = w->findChild<ImageButton*>(QStringLiteral("Image9")))
        onSignal(show, &ImageButton::clicked, this, [this] { Image9_Click(); });
    if (auto* table = w->findChild<ImageButton*>(QStringLiteral("Image10")))
        onSignal(table, &ImageButton::clicked, this, [this] { Image10_Click(); });

    // Timer1 is found later by its object name. Once Image1_Click starts it, each tick runs
    // Image4_Click, which means one more run, or only a redraw while the panel is shown.
    auto* timer = new QTimer(w);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setInterval(1000);
    onSignal(timer, &QTimer::timeout, this, [this] { Image4_Click(); });
}

void FResultSim::pageLoad()
{
    TrapErrors t(QStringLiteral("Check your instalation for Grid32.ocx"), QStringLiteral("Error loading form"));
    // Each control gets its own step, so one that cannot be found does not keep the rest from
    // getting the hand cursor.
    for (const char* name : {"Frame4", "Image3", "Image4", "Image1", "Hscroll1", "Hscroll2", "Hscroll3", "Hscroll4",
                             "Hscroll5"})
        t.step([&] { setHandCursor(ctl(QString::fromLatin1(name))); });
    t.step([&] { ctl(QStringLiteral("Picture5"))->hide(); });
    t.step([&] { ctl(QStringLiteral("Image1"))->hide(); });
    for (const char* name : {"Lpre_ing", "Ling", "Lencontradas", "Lpct_ing", "Lingreso", "Lingreso_total"})
        t.step([&] { ctl<Label>(QString::fromLatin1(name))->clear(); });
    // Lnsim starts at "0" rather than empty, unlike the other results cleared on the line above.
    t.step([&] { ctl<Label>(QStringLiteral("Lnsim"))->setText(QStringLiteral("0")); });
    // One fixed header row and one fixed label column, with six equal columns of 1070. Row 0, the
    // header, is selected.
    t.step([&] {
        Grid* g = ctl<Grid>(QStringLiteral("Grid1"));
        g->setCols(6);
        g->setFixedRows(1);
        g->setFixedCols(1);
        g->setFixedAlignment(0, 2);
        g->setRow(0);
        for (int col = 0; col <= 5; ++col)
            g->setColWidth(col, 1070);
        g->hide();
    });
}

// f is only read. With 1 the input labels are cleared first; with any other value only the results
// are.
void FResultSim::limpa(int& f)
{
    IgnoreErrors e;
    if (f == 1)
        for (const QString& name : kInputs)
            e.step([&] { ctl<Label>(name)->clear(); });
    for (const QString& name : kResults)
        e.step([&] { ctl<Label>(name)->clear(); });
}

// Clears inputs and results, then stops any continuous run before the input window is shown, so no
// tick runs while the inputs are being edited.
void FResultSim::Image3_Click()
{
    IgnoreErrors e;
    e.step([&] {
        int inputsToo = 1;
        limpa(inputsToo);
    });
    e.step([&] { stopTimer(); });
    e.step([] { formRef<FSimula1>().show(); });
}

// Clearing starting_ makes continuousOn report off even during the first run. The counter lets
// Image1_Click see that a stop came while that run yielded.
void FResultSim::stopTimer()
{
    starting_ = false;
    ctl<QTimer>(QStringLiteral("Timer1"))->stop();
    ++timerStops_;
}

bool FResultSim::continuousOn()
{
    return starting_ || ctl<QTimer>(QStringLiteral("Timer1"))->isActive();
}

// True when either the panel or the grid is visible. When neither is, the callers hide the
// continuous-run button and stop the timer.
bool FResultSim::viewShown()
{
    return !ctl(QStringLiteral("Picture5"))->isHidden() || !ctl(QStringLiteral("Grid1"))->isHidden();
}

void FResultSim::setStartFace()
{
    ctl<ImageButton>(QStringLiteral("Image1"))
        ->setPicture(ctl<PictureBox>(QStringLiteral("Picture8"))->picture());
}

// Collects the panel's four pictures and their heading labels by index, with ninfestadas_, for the
// free desenhabase drawing routine.
void FResultSim::desenhabase(int flag, int32_t pop, float inf, int32_t samp, float pr1, float pr2)
{
    BaseSurface s;
    s.consignment = ctl<PictureBox>(QStringLiteral("Picture1"));
    s.ingressed = ctl<PictureBox>(QStringLiteral("Picture4"));
    s.host = ctl<PictureBox>(QStringLiteral("Picture2"));
    s.established = ctl<PictureBox>(QStringLiteral("Picture3"));
    s.verdict = ctl<Label>(QStringLiteral("Label4"), 3);
    s.hostLabel = ctl<Label>(QStringLiteral("Label4"), 1);
    s.establishedLabel = ctl<Label>(QStringLiteral("Label4"), 2);
    s.window = widget();
    tav::desenhabase(s, ninfestadas_, flag, pop, inf, samp, pr1, pr2);
}

// While ajustando_ is 1, sliderChanged still updates the labels and the input window but returns
// before any redraw. salvando_ is reset on every activation.
void FResultSim::Form_Activate()
{
    IgnoreErrors e;
    salvando_ = 0;
    ajustando_ = 1;
    // The sample is read before any slider moves: a slider's change writes
    // back into the input window.
    int32_t sample = 0;
    bool sampleRead = false;
    e.step([&] {
        sample = clng(inputValue("Text1_2"));
        sampleRead = true;
    });
    // The input window holds p1 and p2 as fractions, and this slider uses a scale of 10000: 0.3333
    // becomes position 3333.
    e.step([&] { ctl<Slider>(QStringLiteral("Hscroll1"))->setValue(clng(inputValue("lp1") * 10000)); });
    e.step([&] { ctl<Slider>(QStringLiteral("Hscroll2"))->setValue(clng(inputValue("lp2") * 10000)); });
    e.step([&] { ctl<Slider>(QStringLiteral("Hscroll5"))->setValue(clng(inputValue("Text1_1") * 10000)); });
    // The consignment size before the sample: its change sets the sample's
    // maximum to 90 %, which must not cut a sample the input window allows
    // (up to N - 1), so the sample's own range and value come last. The value
    // goes first when it fits, so that the new maximum never moves it.
    e.step([&] { ctl<Slider>(QStringLiteral("Hscroll4"))->setValue(clng(inputValue("Text1_0"))); });
    // The maximum is N − 1, read with localeValue. For example, with N = 1000 and a sample of 950,
    // the consignment change above already capped the maximum at 900, so the first set is skipped;
    // the maximum then becomes 999 and the sample is set to 950.
    e.step([&] {
        auto* s = ctl<Slider>(QStringLiteral("Hscroll3"));
        const int32_t max = clng(localeValue(inputText("Text1_0")) - 1);
        if (sampleRead && sample <= s->max())
            s->setValue(sample);
        setSampleMax(max);
        if (sampleRead)
            s->setValue(sample);
    });
    // Label14 index 1 is written from the sample slider's final value, whichever of the sets above
    // moved it.
    e.step([&] {
        ctl<Label>(QStringLiteral("Label14"), 1)
            ->setText(QString::number(ctl<Slider>(QStringLiteral("Hscroll3"))->value()));
    });
    ajustando_ = 0;

    bool shown = false;
    e.step([&] { shown = viewShown(); });
    // With a view shown, the continuous-run button appears and the panel is redrawn with flag 0
    // from the input window's values. Otherwise any continuous run stops and the button shows its
    // start face.
    if (shown) {
        e.step([&] { ctl(QStringLiteral("Image1"))->show(); });
        e.step([&] {
            desenhabase(0, clng(inputValue("Text1_0")), float(inputValue("Text1_1")), clng(inputValue("Text1_2")),
                        float(inputValue("lp1")), float(inputValue("lp2")));
        });
    } else {
        e.step([&] { ctl(QStringLiteral("Image1"))->hide(); });
        e.step([&] { stopTimer(); });
        e.step([&] { setStartFace(); });
    }
}

// Updates the value label and the mirrored result label, writes the value back to the input
// window, and redraws the panel unless the change came from activation or from a bound.
void FResultSim::sliderChanged(int index)
{
    IgnoreErrors e;
    const PanelSlider& spec = sliderSpec(index);
    int v = 0;
    // A slider that cannot be read leaves everything unchanged.
    if (!e.step([&] { v = ctl<Slider>(hscroll(index))->value(); }))
        return;
    // Counts show as integers and probabilities as four-decimal fractions, so a p1 position of
    // 1234 shows as "0.1234".
    const bool count = index == 3 || index == 4;
    const QString text = count ? QString::number(v) : formatNumber(v / 10000.0, QStringLiteral("0.0000"));
    e.step([&] { ctl<Label>(QStringLiteral("Label14"), spec.valueLabel)->setText(text); });
    // For indexes 1 to 5, the name of this window's result label and of the matching input-window
    // control. For 3 to 5 that control is a text box; for 1 and 2 the input window's slider of the
    // same index is used instead. Slot 0 is unused.
    static const char* const kMirror[6] = {nullptr, "p1", "p2", "Text1_2", "Text1_0", "Text1_1"};
    e.step([&] { ctl<Label>(QString::fromLatin1(kMirror[index]))->setText(text); });

    FSimula1& input = formRef<FSimula1>();
    if (index >= 3) {
        // The activation follows the input window: a bound it moves on the
        // way is not an input.
        if (!(boundMoved_ && ajustando_ == 1))
            e.step([&] { input.ctl<QLineEdit>(QString::fromLatin1(kMirror[index]))->setText(text); });
    } else {
        // p1 goes back one step above x x 30000, p2 does not.
        e.step([&] {
            // The shown four-decimal text is read back, not v. For example v = 3333 gives
            // "0.3333", then 9999, and p1 adds 1 to reach 10000, while p2 stays at 9999.
            const double x = numberOrLeading(ctl<Label>(QStringLiteral("Label14"), spec.valueLabel)->text());
            input.ctl<Slider>(hscroll(index))->setValue(clng(x * 30000 + (index == 1 ? 1 : 0)));
        });
    }
    if (index == 4) {
        e.step([&] {
            auto* sample = ctl<Slider>(QStringLiteral("Hscroll3"));
            // The sample may be at most 90 % of the consignment, rounded down: 1000 gives 900 and
            // 15 gives 13. Ticks fall at a tenth of that maximum, here 90.
            setSampleMax(int(std::floor(0.9 * v)));
            sample->setTickFrequency(clng(sample->max() / 10.0));
        });
    }
    // A sample moved by a bound is redrawn by the change that moved it.
    if (ajustando_ == 1 || boundMoved_)
        return;

    // The moved slider supplies its own input and the others come from the input window, except
    // that a consignment change takes the prevalence from Hscroll5. Flags 3 and 4 mark p1 and p2
    // changes, and 0 marks all others.
    e.step([&] {
        auto slider = [this](int i) { return ctl<Slider>(hscroll(i))->value(); };
        const int32_t pop = index == 4 ? v : clng(inputValue("Text1_0"));
        const float inf = index == 4 ? float(slider(5) / 10000.0)
                          : index == 5 ? float(v / 10000.0)
                                       : float(inputValue("Text1_1"));
        const int32_t samp = index == 3 ? v : clng(inputValue("Text1_2"));
        const float pr1 = index == 1 ? float(v / 10000.0) : float(inputValue("lp1"));
        const float pr2 = index == 2 ? float(v / 10000.0) : float(inputValue("lp2"));
        const int flag = index == 1 ? 3 : index == 2 ? 4 : 0;
        desenhabase(flag, pop, inf, samp, pr1, pr2);
    });
}

// Only the outermost call clears boundMoved_, and the destructor does so even if setMax throws. A
// nested call leaves the flag to its caller.
void FResultSim::setSampleMax(int max)
{
    // A sample the new maximum moves reports its change with the flag set:
    // its labels follow at once, its redraw is left to the caller.
    const bool outer = !boundMoved_;
    boundMoved_ = true;
    struct Restore {
        bool& flag;
        bool outer;
        ~Restore() { if (outer) flag = false; }
    } restore{boundMoved_, outer};
    // A sample that the new maximum moves is reported through the changed signal while the flag is
    // still set, so sliderChanged keeps its label update but skips the redraw.
    ctl<Slider>(QStringLiteral("Hscroll3"))->setMax(max);
}

// While a probability slider is dragged, its tip shows the four-decimal value, for example 2500 as
// 0.2500.
void FResultSim::sliderScrolled(int index)
{
    // The counts show no tip.
    if (index == 3 || index == 4)
        return;
    ignoring([&] {
        auto* s = ctl<Slider>(hscroll(index));
        s->setText(formatNumber(s->value() / 10000.0, QStringLiteral("0.0000")));
    });
}

// Toggles the panel. Hiding it stops any continuous run. Showing it is refused when the last run's
// consignment size is above kMaxDrawnConsignment or its prevalence is above 0.9, and a refusal
// leaves the grid and button as they were.
void FResultSim::Image9_Click()
{
    IgnoreErrors e;
    bool panelShown = false;
    e.step([&] { panelShown = !ctl(QStringLiteral("Picture5"))->isHidden(); });
    if (panelShown) {
        e.step([&] { ctl(QStringLiteral("Picture5"))->hide(); });
        e.step([&] { stopTimer(); });
        e.step([&] { setStartFace(); });
    } else {
        bool refused = false;
        e.step([&] {
            // Reads this window's Text1_0 label, meaning the size that the last run copied here,
            // not the input window's box.
            if (numberOrLeading(ctl<Label>(QStringLiteral("Text1_0"))->text()) > kMaxDrawnConsignment) {
                refused = true;
                msgbox(QStringLiteral("Consignment to large to draw the image"), MbInformation,
                       QStringLiteral("Warning"));
            }
        });
        if (refused)
            return;
        e.step([&] {
            if (numberOrLeading(ctl<Label>(QStringLiteral("Text1_1"))->text()) > 0.9) {
                refused = true;
                msgbox(QStringLiteral("Prevalence to large to draw the image"), MbInformation,
                       QStringLiteral("Warning"));
            }
        });
        if (refused)
            return;
        e.step([&] { ctl(QStringLiteral("Picture5"))->show(); });
        e.step([&] { ctl(QStringLiteral("Grid1"))->hide(); });
    }
    // The continuous-run button follows whether any view is left visible.
    bool shown = false;
    e.step([&] { shown = viewShown(); });
    if (shown) {
        e.step([&] { ctl(QStringLiteral("Image1"))->show(); });
    } else {
        e.step([&] { ctl(QStringLiteral("Image1"))->hide(); });
        e.step([&] { stopTimer(); });
    }
}

// Toggles the grid. Showing the grid hides the panel, so the two views are never shown together
// from here.
void FResultSim::Image10_Click()
{
    IgnoreErrors e;
    e.step([&] {
        QWidget* grid = ctl(QStringLiteral("Grid1"));
        if (!grid->isHidden()) {
            grid->hide();
        } else {
            grid->show();
            ctl(QStringLiteral("Picture5"))->hide();
        }
    });
    bool shown = false;
    e.step([&] { shown = viewShown(); });
    if (shown) {
        e.step([&] { ctl(QStringLiteral("Image1"))->show(); });
    } else {
        e.step([&] { ctl(QStringLiteral("Image1"))->hide(); });
        e.step([&] { stopTimer(); });
        e.step([&] { setStartFace(); });
    }
}

// A panel that cannot be queried makes the call do nothing at all.
void FResultSim::Image4_Click()
{
    IgnoreErrors e;
    bool panelShown = false;
    if (!e.step([&] { panelShown = !ctl(QStringLiteral("Picture5"))->isHidden(); }))
        return;
    // With the panel shown, this only redraws from the slider positions and runs nothing, and the
    // timer's ticks take this same path.
    if (panelShown) {
        e.step([&] {
            auto slider = [this](int i) { return ctl<Slider>(hscroll(i))->value(); };
            desenhabase(0, slider(4), float(slider(5) / 10000.0), slider(3), float(slider(1) / 10000.0),
                        float(slider(2) / 10000.0));
        });
        return;
    }
    // A tick or a click while a run yields starts no second run: the run in
    // progress fills the window when it ends.
    if (simulaRunning())
        return;
    // Only the results are cleared; the inputs of the last run stay shown.
    e.step([&] {
        int resultsOnly = 0;
        limpa(resultsOnly);
    });
    // The run takes the input window's variabilities, whatever another
    // window set since.
    e.step([&] { formRef<FSimula1>().applyVariabilities(); });
    // Busy is the default, so a simula step that throws neither clears the results nor draws or
    // fills anything.
    SimulaEnd end = SimulaEnd::Busy;
    SimulaRan ran;
    // ran receives the inputs the run read and the consignment count it left, which the drawing
    // and the table below use.
    e.step([&] { end = simula(inputValue("lp1"), inputValue("lp2"), *this, &ran); });
    // A run the engine refused leaves no results: labels, grid and print
    // table say so together.
    if (end == SimulaEnd::Failed && isLoaded()) {
        e.step([&] {
            int resultsOnly = 0;
            limpa(resultsOnly);
        });
        clearRunTable(*this);
    }
    // Only a run that ended here has a picture and rows to show: not a start
    // refused, nor a window unloaded while the run yielded.
    if (end != SimulaEnd::Finished)
        return;
    // The picture and the table are the run's: the inputs and probabilities
    // it read before it yielded, and the count it left. What is typed into the
    // input window meanwhile (Change inputs shows it) is for the next run.
    const SimulationInputs& in = ran.inputs;
    e.step([&] { desenhabase(0, in.N, float(in.prevalence), in.n, float(in.prob1), float(in.prob2)); });
    // Fills the grid from the run's own count, passing false where the input window passes true,
    // and e for its error steps.
    e.step([&] { preenchetabela(*this, ran.count, 6, false, e); });
}

// The first press runs once at once and then starts the timer. A press while continuousOn is true
// stops the run and restores the start face.
void FResultSim::Image1_Click()
{
    IgnoreErrors e;
    // The button runs the continuous simulation until its next press, which
    // may come while the first run yields, before the timer runs.
    bool on = false;
    e.step([&] { on = continuousOn(); });
    if (on) {
        e.step([&] { stopTimer(); });
        e.step([&] { setStartFace(); });
        return;
    }
    // Any stopTimer call during the first run raises this count, and that cancels the start below.
    const quint64 stops = timerStops_;
    starting_ = true;
    // This run may yield, and clicks on this window are handled while it does, including this
    // button again or Change inputs.
    e.step([&] { Image4_Click(); });
    // The first run is over; or, pressed while another run yielded, this
    // press had that run for its first, and its timer follows at once.
    starting_ = false;
    // The run may have closed the window; and what was clicked while it
    // yielded may have stopped the continuous simulation it starts (Change
    // inputs, a view switch that leaves no view, this button again), which
    // then does not start.
    if (!isLoaded() || timerStops_ != stops)
        return;
    // The button now shows the Stop face from Picture9, and the timer runs Image4_Click every 1000
    // ms until stopTimer.
    e.step([&] {
        ctl<ImageButton>(QStringLiteral("Image1"))
            ->setPicture(ctl<PictureBox>(QStringLiteral("Picture9"))->picture());
    });
    e.step([&] { ctl<QTimer>(QStringLiteral("Timer1"))->start(); });
}

// The timer is stopped before ToolbarPage records the window, so no tick can run against an
// unloaded window.
void FResultSim::formUnload(bool& cancel)
{
    // The continuous run stops before the window records itself.
    ignoring([&] { ctl<QTimer>(QStringLiteral("Timer1"))->stop(); });
    ToolbarPage::formUnload(cancel);
}

} // namespace tav
