/*
 * Simulates the inspection of a series of consignments and turns the outcome into table rows and
 * label texts. SimulationRun checks the inputs once, then each step draws one consignment: its
 * infestation D, the distinct infested units, a sample of distinct inspected units, and, if it is
 * ingressed, the P1 and P2 draws, adding the outcome to running totals. simulate drives a run to
 * its end with no window. simula is the window adapter: it reads the inputs from named controls,
 * runs one consignment per event-loop yield, stores each row in resultados and writes the result
 * labels from the totals. A global flag refuses a second run while one is yielding, and every
 * control access first checks that the starting window is still the loaded one.
 */
#include "simulation/simula.h"

#include "common/errors.h"
#include "common/format.h"
#include "common/program.h"
#include "common/random.h"
#include "common/readings.h"
#include "common/runtime.h"
#include "common/window.h"
#include "common/yields.h"
#include "platform/combo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace tav {

namespace {

// Unit states. An infestation pick takes only sound units, while an inspection pick takes any unit
// not yet inspected, so infested units stay in the sample's reach.
constexpr uint8_t kSound = 0;
constexpr uint8_t kInfested = 1;
constexpr uint8_t kInspected = 2;

// Collisions a unit draw redraws before it picks among the eligible units
// directly; this bounds every pick at kRedraws + 2 draws. Once a pick of an
// infestation or an inspection has fallen back, the rest of it picks directly
// (few units are left eligible by then).
constexpr int kRedraws = 16;

// A number shown through a picture pattern and read back: the value rounded
// the way the pattern shows it.
double readBack(double v, const QString& pattern)
{
    const QString text = formatNumber(checked(v), pattern);
    bool ok = false;
    // The text is parsed with the default QLocale. Text that does not parse raises a type mismatch
    // instead of returning a wrong value.
    const double r = QLocale().toDouble(text, &ok);
    if (!ok)
        raise(ErrTypeMismatch);
    return r;
}

// The same as readBack(v, pattern) for a pattern with `decimals` fraction
// digits and no grouping, without building the text: the rounding on the
// 15-digit decimal form can only differ from rounding v itself near a half,
// and there the text is built.
double roundShown(double v, int decimals, const QString& pattern)
{
    // decimals must be in 0..4. Example: v = 0.07123 with 4 decimals gives x = 712.3, whole 712, f
    // 0.3, so the result is 0.0712.
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    const double scale = kScale[decimals];
    const double x = std::fabs(checked(v)) * scale;
    // From 1e7 scaled units up, the text path always decides.
    if (x < 1e7) {
        const double whole = std::floor(x);
        const double f = x - whole;
        // Only a fraction within 1e-6 of a half falls through to the text. The sign is restored
        // after rounding the magnitude, so -0.07126 gives -0.0713.
        if (std::fabs(f - 0.5) > 1e-6) {
            const double r = (f > 0.5 ? whole + 1.0 : whole) / scale;
            return v < 0 ? -r : r;
        }
    }
    return readBack(v, pattern);
}

RuntimeError refused(const char* why)
{
    // Callers throw the error this returns.
    return RuntimeError(ErrInvalidCall, QString::fromLatin1(why));
}

// A uniform draw of a probability around its mean, both ends kept in [0, 1].
double drawProbability(double mean, double variability, RandomSource& r)
{
    // The variability is relative to the mean. Mean 0.2 with variability 0.5 gives lo 0.1 and hi
    // 0.3.
    const double hi = std::clamp(mean + variability * mean, 0.0, 1.0);
    const double lo = std::clamp(mean - variability * mean, 0.0, 1.0);
    return std::clamp(lo + (hi - lo) * double(r.next()), 0.0, 1.0);
}

} // namespace

// The unit states of one consignment (0 sound, 1 infested, 2 inspected) and,
// once a pick had to fall back, the list of the units still eligible.
struct SimulationRun::Units {
    // Indexed by unit number 1..N; index 0 is unused.
    std::array<uint8_t, kMaxUnits + 1> state{};
    std::array<int16_t, kMaxUnits + 1> list{};
    // pos[unit] is the unit's slot in list. It is meaningful only while listed is true.
    std::array<int16_t, kMaxUnits + 1> pos{};
    int size = 0;
    bool listed = false;

    void mark(int unit, uint8_t s)
    {
        state[size_t(unit)] = s;
        if (!listed)
            return;
        // Swap-remove: the last listed unit moves into the marked unit's slot and size shrinks by
        // one. The marked unit must be listed, which holds because pick returns a listed unit and
        // step marks it at once.
        const int p = pos[size_t(unit)];
        const int last = list[size_t(--size)];
        list[size_t(p)] = int16_t(last);
        pos[size_t(last)] = int16_t(p);
    }
};

int infestedUnits(double D)
{
    // Zero, negative and NaN D infest no unit.
    if (!(D > 0.0))
        return 0;
    // The tolerance grows with D. 7.0000000001 gives 7, and 7.3 gives 8.
    return int(std::ceil(D - 1e-9 * std::max(1.0, D)));
}

SimulationRun::SimulationRun(const SimulationInputs& in) : in_(in)
{
    // Checked before the I < 1 early return, so it applies even to a run of no consignment.
    if (in.I > kMaxConsignments)
        raise(ErrSubscript);
    // With no consignment, nothing else is checked and no Units are allocated. done() is true at
    // once, so step is never reached.
    if (in.I < 1)
        return;
    checked(in.prevalence);
    checked(in.varprev);
    if (in.N < 1)
        throw refused("Consignment size below 1");
    if (in.N > kMaxUnits)
        raise(ErrSubscript);
    if (in.n < 0)
        throw refused("Negative sample size");
    if (in.n > in.N)
        throw refused("Sample size larger than the consignment size");
    if (in.varprev < 0.0)
        throw refused("Negative variability");
    if (in.establishment()) {
        checked(in.prob1);
        checked(in.prob2);
        checked(in.varp1);
        checked(in.varp2);
        if (in.varp1 < 0.0 || in.varp2 < 0.0)
            throw refused("Negative variability");
    }
    // The bounds of the D draw. Example: prevalence 0.05, N 200 and varprev 0.4 give mean 10, hi_
    // 14 and lo_ 6.
    const double mean = checked(in.prevalence * in.N);
    hi_ = std::min(checked(mean + mean * in.varprev), double(in.N));
    lo_ = std::max(checked(mean - mean * in.varprev), 0.0);
    units_ = std::make_unique<Units>();
}

SimulationRun::~SimulationRun() = default;

int SimulationRun::pick(RandomSource& r, bool inspection)
{
    Units& u = *units_;
    const int N = in_.N;
    // Infestation accepts only sound units. Inspection accepts sound or infested units that are
    // not yet inspected.
    const auto eligible = [&](int unit) {
        const uint8_t s = u.state[size_t(unit)];
        return inspection ? s != kInspected : s == kSound;
    };
    if (!u.listed)
        for (int tries = 0; tries <= kRedraws; ++tries) {
            // r x N + 1 is at least 1, so truncating is the floor.
            const int unit = std::min(int(double(r.next()) * N + 1.0), N);
            if (eligible(unit))
                return unit;
        }
    // The list is built once per phase from the current states. From then on, mark keeps it equal
    // to the eligible set.
    if (!u.listed) {
        u.size = 0;
        for (int unit = 1; unit <= N; ++unit)
            if (eligible(unit)) {
                u.pos[size_t(unit)] = int16_t(u.size);
                u.list[size_t(u.size++)] = int16_t(unit);
            }
        u.listed = true;
    }
    if (u.size == 0) // the checks leave enough units; never reached
        raise(ErrInvalidCall);
    // The clamp keeps a draw that gives u.size on the last index.
    const int index = std::clamp(int(double(r.next()) * u.size), 0, u.size - 1);
    return u.list[size_t(index)];
}

SimulationRow SimulationRun::step(RandomSource& r)
{
    if (done())
        raise(ErrSubscript);
    SimulationRow row;
    row.k = ++k_;
    const int N = in_.N;
    Units& u = *units_;
    // Every consignment starts with all units sound.
    std::fill_n(u.state.begin() + 1, N, kSound);

    // D is uniform in [lo_, hi_]. Example: lo_ 6, hi_ 14 and a draw of 0.25 give D = 8.
    row.D = std::clamp(lo_ + (hi_ - lo_) * double(r.next()), 0.0, double(N));
    // Example: D 7.3 with N 200 gives 0.0365.
    row.prevalence = roundShown(row.D / N, 4, QStringLiteral("0.####"));

    row.infested = std::min(infestedUnits(row.D), N);
    // Each phase starts with redraws. The infestation list holds only sound units, so it must not
    // serve the inspection phase, hence the reset at the next phase too.
    u.listed = false;
    for (int j = 0; j < row.infested; ++j)
        u.mark(pick(r, false), kInfested);

    u.listed = false;
    // n picks of distinct units, because each picked unit is marked inspected. The constructor
    // guarantees n <= N.
    for (int j = 0; j < in_.n; ++j) {
        const int unit = pick(r, true);
        if (u.state[size_t(unit)] == kInfested)
            ++row.found;
        u.mark(unit, kInspected);
    }

    // A refused consignment adds nothing to the prevalence sums and draws no P1 or P2, so the
    // draws that follow shift.
    if (row.found > 0) {
        row.refused = true;
        ++totals_.refused;
        totals_.found += row.found;
        return row;
    }
    // Example: D 7.3 gives 7.
    row.ingressed = roundShown(row.D, 0, QStringLiteral("#######"));
    totals_.sumPrevalence += row.prevalence;
    if (in_.establishment()) {
        row.drewP = true;
        row.p1 = drawProbability(in_.prob1, in_.varp1, r);
        row.p2 = drawProbability(in_.prob2, in_.varp2, r);
        row.host = row.D * row.p1;
        row.est = row.host * row.p2;
        totals_.sumP1 += row.p1;
        totals_.sumP2 += row.p2;
        totals_.sumHost += row.host;
        totals_.sumEst += row.est;
    }
    ++totals_.ingressed;
    return row;
}

SimulationResult simulate(const SimulationInputs& in, RandomSource& r)
{
    SimulationRun run(in);
    SimulationResult result;
    result.rows.reserve(std::max(in.I, 0));
    while (!run.done())
        result.rows.append(run.step(r));
    result.totals = run.totals();
    return result;
}

QStringList resultLabelNames(bool establishment)
{
    // simula writes the labels in this order.
    QStringList names{QStringLiteral("Lpre_ing"), QStringLiteral("Lencontradas"), QStringLiteral("Lingreso"),
                      QStringLiteral("Ling"),     QStringLiteral("Lpct_ing"),     QStringLiteral("Lnsim"),
                      QStringLiteral("Lingreso_total")};
    if (establishment)
        names << QStringLiteral("p1") << QStringLiteral("p2") << QStringLiteral("Np1medio")
              << QStringLiteral("Np2medio") << QStringLiteral("Lp1medio") << QStringLiteral("Lp2medio");
    return names;
}

QString resultLabelText(const QString& name, const SimulationInputs& in, const SimulationTotals& t)
{
    const double A = t.ingressed;
    const double R = t.refused;
    // A run of fewer than one consignment counts as zero consignments for the percentages.
    const double I = in.I < 1 ? 0.0 : double(in.I);
    // The mean rounded prevalence of the ingressed consignments.
    const double m = t.ingressed >= 1 ? t.sumPrevalence / A : 0.0;
    const auto perIngressed = [&](double sum, const char* pattern) {
        // Shows "-" when no consignment was ingressed.
        return t.ingressed == 0 ? QStringLiteral("-")
                                : generalText(readBack(sum / A, QString::fromLatin1(pattern)));
    };
    const auto percent = [&](double count) {
        return generalText(readBack(cdiv(count * 100.0, I), QStringLiteral("##0.0"))) + QStringLiteral(" %");
    };
    const auto ingressPerConsignment = [&] {
        // Example: N 200 and m 0.0365 give 7.3, shown as 7.
        return t.ingressed == 0 ? 0.0 : readBack(in.N * m, QStringLiteral("0"));
    };

    if (name == QLatin1String("Lpre_ing"))
        return perIngressed(t.sumPrevalence, "#.####");
    if (name == QLatin1String("Lencontradas"))
        return t.refused == 0 ? QStringLiteral("-")
                              : generalText(readBack(cdiv(t.found, R), QStringLiteral("###.#")));
    if (name == QLatin1String("Lingreso"))
        return generalText(ingressPerConsignment());
    if (name == QLatin1String("Ling"))
        return percent(R);
    if (name == QLatin1String("Lpct_ing"))
        return percent(A);
    if (name == QLatin1String("Lingreso_total"))
        return generalText(checked(ingressPerConsignment() * A));
    if (name == QLatin1String("p1"))
        return formatNumber(in.prob1, QStringLiteral("0.####"));
    if (name == QLatin1String("p2"))
        return formatNumber(in.prob2, QStringLiteral("0.####"));
    if (name == QLatin1String("Np1medio"))
        return perIngressed(t.sumHost, "####0");
    if (name == QLatin1String("Np2medio"))
        return perIngressed(t.sumEst, "####0");
    if (name == QLatin1String("Lp1medio"))
        return perIngressed(t.sumP1, "0.####");
    if (name == QLatin1String("Lp2medio"))
        return perIngressed(t.sumP2, "0.####");
    // A name outside resultLabelNames raises.
    raise(ErrInvalidCall);
}

// ---- the window adapter ----

namespace {

// Set while simula runs. simula yields, so the user can ask for a second run meanwhile.
bool g_running = false;

// The window went away while the run yielded or while an error box was open.
struct WindowGone {};

} // namespace

QString controlText(QWidget* w)
{
    // Tried before QComboBox, so a ComboBox answers with its own text().
    if (auto* c = qobject_cast<ComboBox*>(w))
        return c->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    throw RuntimeError(438, QStringLiteral("Object doesn't support this property or method"));
}

void setControlText(QWidget* w, const QString& text)
{
    if (auto* c = qobject_cast<ComboBox*>(w))
        return c->setText(text);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable box takes any text. A non-editable box only selects an existing item, and
        // any other text raises.
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            const int i = c->findText(text);
            if (i < 0)
                throw RuntimeError(383, QStringLiteral("'Text' property is read-only"));
            c->setCurrentIndex(i);
        }
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->setText(text);
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->setText(text);
    throw RuntimeError(438, QStringLiteral("Object doesn't support this property or method"));
}

namespace {

void storeRow(const SimulationRow& row)
{
    Resultados& t = resultados();
    // Row k of resultados, columns 1 to 6.
    t.setCell(1, row.k, int(row.k));
    t.setCell(2, row.k, row.prevalence);
    t.setCell(3, row.k, row.found);
    t.setCell(4, row.k, row.refused ? QStringLiteral("Refused") : QStringLiteral("Ingressed"));
    t.setCell(5, row.k, row.ingressed);
    // An establishment below 1 is stored as the number 0. Otherwise it is stored as the
    // whole-number text, for example 3.6 gives "4".
    if (row.est >= 1.0) // its "#0" text
        t.setCell(6, row.k, QString::number(qint64(roundShown(row.est, 0, QStringLiteral("#0")))));
    else
        t.setCell(6, row.k, 0);
}

void clearRows(int count)
{
    Resultados& t = resultados();
    // Only the first count rows are cleared, with column 6 reset to 0 as storeRow writes it.
    for (int row = 1; row <= count; ++row) {
        for (int c = 1; c <= 5; ++c)
            t.setCell(c, row, QString());
        t.setCell(6, row, 0);
    }
}

} // namespace

bool simulaRunning() { return g_running; }

SimulaEnd simula(double prob1, double prob2, Form& frm, SimulaRan* ran)
{
    // A call made while another run yields returns Busy at once.
    if (g_running)
        return SimulaEnd::Busy;
    g_running = true;
    // Clears the flag on every exit, including exceptions.
    struct Running {
        ~Running() { g_running = false; }
    } running;

    TrapErrors t(QStringLiteral("Try again with new inputs"), QStringLiteral("Error in simulation"));
    // A step the error box let pass (Ignore) or ended (Abort) leaves a run
    // that is not the one asked for: the caller is told so.
    bool failed = false;
    const auto step = [&](const std::function<void()>& f) {
        // done turns true only if f returns without throwing. go false ends the run; go true after
        // an unfinished f still marks the run failed.
        bool done = false;
        const bool go = t.step([&] {
            done = false;
            f();
            done = true;
        });
        failed = failed || !done;
        return go;
    };
    // QPointer becomes null once the form is destroyed.
    QPointer<Form> form(&frm);
    QPointer<FormWidget> widget;
    if (!step([&] { widget = frm.widget(); }))
        return SimulaEnd::Failed;

    const auto alive = [&] {
        // The window must be the same widget, still loaded, and the program must not have ended.
        return form && widget && form->widgetIfLoaded() == widget.data() && !programEnded();
    };
    // Controls are reached only while the window that started the run is the
    // one loaded, so a run never loads a window again or touches a destroyed one.
    const auto control = [&](const QString& name) -> QWidget* {
        if (!alive())
            throw WindowGone{};
        return frm.ctl<QWidget>(name);
    };

    try {
        SimulationInputs in;
        in.prob1 = prob1;
        in.prob2 = prob2;
        // The variabilities are taken once, before any yield.
        const Variabilidades vars = variabilidades();
        in.varprev = vars.varprev;
        in.varp1 = vars.varp1;
        in.varp2 = vars.varp2;
        const auto value = [&](const char* name) { return numberOrLeading(controlText(control(QString::fromLatin1(name)))); };
        // The count Combo1 shows, as this run leaves it: Lnsim and the
        // caller's table take it, not what is typed into the box meanwhile.
        QString count;
        const auto report = [&] {
            if (ran)
                *ran = SimulaRan{in, count};
        };
        // The && chain stops at the first read that ends the run.
        if (!(step([&] { in.N = clng(value("Text1_0")); }) && step([&] { in.prevalence = value("Text1_1"); })
              && step([&] { in.n = clng(value("Text1_2")); }) && step([&] {
                     count = controlText(control(QStringLiteral("Combo1")));
                     in.I = clng(numberOrLeading(count));
                 })))
            return SimulaEnd::Failed;
        // Reported after all inputs are read, so the caller sees them even if the run then fails.
        report();

        std::optional<SimulationRun> run;
        if (!step([&] {
                run.reset();
                // A refusing constructor leaves run empty. If the error box lets that pass, the
                // loop below is skipped and the labels use empty totals.
                run.emplace(in);
                clearRows(in.I);
            }))
            return SimulaEnd::Failed;

        while (run && !run->done()) {
            // Combo1 shows the number of the consignment about to be simulated.
            const int k = run->count() + 1;
            if (!step([&] {
                    setControlText(control(QStringLiteral("Combo1")), QString::number(k));
                    count = QString::number(k);
                    report();
                }))
                return SimulaEnd::Failed;
            // The window may close or reload during the yield, so it is checked again before the
            // step draws.
            yieldToEventLoop();
            if (!alive())
                return SimulaEnd::WindowClosed;
            // Draws from the shared generator returned by rng().
            if (!step([&] { storeRow(run->step(rng())); }))
                return SimulaEnd::Failed;
        }

        // The totals used when no run was built.
        const SimulationTotals none;
        const SimulationTotals& totals = run ? run->totals() : none;
        for (const QString& name : resultLabelNames(in.establishment())) {
            if (!step([&] {
                    QWidget* label = control(name);
                    // Lnsim shows the count text this run left in Combo1.
                    setControlText(label, name == QLatin1String("Lnsim") ? count : resultLabelText(name, in, totals));
                }))
                return SimulaEnd::Failed;
        }
    } catch (const WindowGone&) {
        // A WindowGone thrown by control and reaching here ends the run as WindowClosed.
        return SimulaEnd::WindowClosed;
    }
    // Even a run that reached the end reports Failed if any step was let pass unfinished.
    return failed ? SimulaEnd::Failed : SimulaEnd::Finished;
}

} // namespace tav
