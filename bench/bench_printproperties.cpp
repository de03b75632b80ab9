#include "output/printproperties.h"
#include "repaint.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <functional>

namespace {

// A driver's description of `options` options in `groups` groups (0: none),
// with labels and choices as long as a photo printer driver's.
QList<tav::printservice::Property> driverOptions(int options, int groups)
{
    QList<tav::printservice::Property> out;
    for (int i = 0; i < options; ++i) {
        tav::printservice::Property p;
        p.keyword = "Stp" + QByteArray::number(i);
        p.label = QStringLiteral("Density Adjustment %1").arg(i);
        if (groups > 0)
            p.group = QStringLiteral("Output Control Extra %1").arg(i * groups / options);
        for (int c = 0; c < 3; ++c)
            p.choices.append({"c" + QByteArray::number(c), QStringLiteral("Choice %1 of %2, as the driver says it")
                                                                  .arg(c + 1)
                                                                  .arg(p.label)});
        p.current = "c1";
        out.append(p);
    }
    return out;
}

// Calls `painted` at every paint of the window named `window`.
class PaintTime : public QObject {
public:
    PaintTime(QString window, std::function<void()> painted) : window_(std::move(window)), painted_(std::move(painted))
    {
        qApp->installEventFilter(this);
    }
    ~PaintTime() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()
            && static_cast<QWidget*>(o)->window()->objectName() == window_)
            painted_();
        return false;
    }

private:
    QString window_;
    std::function<void()> painted_;
};

} // namespace

// Properties… opened on a driver of 2,000 (and 10,000) options in ten
// groups, and of 2,000 in none: the window built, shown and painted with its
// first fields (the rest follow once it is in sight, and are not counted).
static void BM_PrintPropertiesOpen(benchmark::State& state)
{
    const QList<tav::printservice::Property> options = driverOptions(int(state.range(0)), int(state.range(1)));
    bench::PaintWatch watch;
    // The moment of the window's first paint.
    QElapsedTimer clock;
    qint64 paintedAt = -1;
    PaintTime at(QStringLiteral("PrintProperties"), [&] {
        if (paintedAt < 0)
            paintedAt = clock.nsecsElapsed();
    });
    for (auto _ : state) {
        watch.expect(QStringLiteral("PrintProperties"));
        paintedAt = -1;
        clock.start();
        auto* box = new tav::PrintProperties(nullptr, QStringLiteral("photo"), options, {});
        box->show();
        bench::untilRepainted();
        if (!watch.painted() || paintedAt < 0) {
            state.SkipWithError("not painted");
            delete box;
            break;
        }
        state.SetIterationTime(double(paintedAt) / 1e9);
        delete box;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PrintPropertiesOpen)
    ->Args({2000, 10})
    ->Args({10000, 10})
    ->Args({2000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
