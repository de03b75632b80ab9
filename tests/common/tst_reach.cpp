// Every control of every window within the pointer's reach on the screens of
// laptops: a window taller than the screen's available area opens fitting
// it, and its lower part is scrolled into view with the wheel or the scroll
// bar, its menus and toolbar staying in view. Run under a real X server with
// a window manager and a panel along the screen's bottom (CMakeLists:
// 1366 x 768 at 1.5 and 1920 x 1080 at 2); the pointer's moves, wheel turns
// and clicks go through the server, so a control off the screen or under
// another window is not reached.
#include "../output/outputkit.h"
#include "common/twips.h"
#include "common/window.h"
#include "output/capture.h"
#include "platform/controls.h"
#include "platform/slider.h"
#include "shell/topics.h"
#include "testmain.h"
#include "xpointer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace tav;

namespace {

// A panel's height along the screen's bottom, device pixels.
constexpr int kPanel = 32;

QString described(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QScrollArea* scroller(FormWidget* w) { return qobject_cast<QScrollArea*>(w->centralWidget()); }

// The part of the screen where the window's client area shows: its view
// and the available area both.
QRect clientInView(FormWidget* w)
{
    const QRect area = w->screen()->availableGeometry();
    QScrollArea* s = scroller(w);
    return (s ? onScreen(s->viewport()) : onScreen(w->client())).intersected(area);
}

// The lowest control of the window that takes clicks, a button or a slider.
QWidget* lowestControl(FormWidget* w)
{
    QWidget* lowest = nullptr;
    int bottom = -1;
    const auto consider = [&](QWidget* c) {
        if (!c->isVisibleTo(w) || !c->isEnabled())
            return;
        const int b = c->mapTo(w->client(), QPoint(0, c->height())).y();
        if (b > bottom) {
            bottom = b;
            lowest = c;
        }
    };
    for (QWidget* c : w->client()->findChildren<ImageButton*>())
        consider(c);
    for (QWidget* c : w->client()->findChildren<Slider*>())
        consider(c);
    return lowest;
}

// A point of the client in view where the wheel reaches the client itself:
// its background or a caption, not a control that takes the wheel.
std::optional<QPoint> wheelSpot(FormWidget* w)
{
    const QRect view = clientInView(w);
    for (int y = view.center().y(); y < view.bottom(); y += 8)
        for (int x = view.left() + 8; x < view.right(); x += 8) {
            const QPoint at = w->client()->mapFromGlobal(QPoint(x, y));
            const QWidget* under = w->client()->childAt(at);
            if (!under || qobject_cast<const QLabel*>(under))
                return QPoint(x, y);
        }
    return std::nullopt;
}

// The scroll bar's trough after its handle, where a click pages on.
std::optional<QPoint> pageOnSpot(QScrollBar* bar)
{
    if (!bar->isVisible() || bar->value() >= bar->maximum())
        return std::nullopt;
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect page = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddPage, bar);
    if (page.isEmpty())
        return std::nullopt;
    return bar->mapToGlobal(page.center());
}

// A point on a slider's groove near its far end, where a click pages on.
QPoint grooveSpot(QSlider* s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    opt.orientation = s->orientation();
    if (s->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.singleStep = s->singleStep();
    opt.pageStep = s->pageStep();
    opt.tickPosition = s->tickPosition();
    opt.tickInterval = s->tickInterval();
    const QRect groove = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, s);
    return s->mapToGlobal(QPoint(groove.right() - groove.width() / 6, groove.center().y()));
}

// Whether the whole control shows in the client's view on the screen, clear
// of the toolbar pinned along the view's top.
bool inView(FormWidget* w, QWidget* control)
{
    QRect view = clientInView(w);
    if (const QWidget* toolbar = w->client()->findChild<QWidget*>(QStringLiteral("Frame4")))
        view.setTop(std::max(view.top(), onScreen(toolbar).bottom() + 1));
    return view.contains(onScreen(control));
}

// The share of the pixels two pictures of one size have alike.
double sameShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    qsizetype same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            same += a.pixel(x, y) == b.pixel(x, y);
    return double(same) / (qsizetype(a.width()) * a.height());
}

void setSimulationInputs()
{
    Form& input = windowNamed(QStringLiteral("FSimula1"));
    Form& results = windowNamed(QStringLiteral("FResultSim"));
    const QStringList values{QStringLiteral("100"), test::shown(QStringLiteral("0.05")), QStringLiteral("1")};
    for (int i = 0; i < 3; ++i) {
        input.ctl<QLineEdit>(QStringLiteral("Text1"), i)->setText(values[i]);
        results.ctl<QLabel>(QStringLiteral("Text1"), i)->setText(values[i]);
    }
    results.ctl<QLabel>(QStringLiteral("Combo1"))->setText(QStringLiteral("5"));
    for (const char* s : {"Hscroll1", "Hscroll2"})
        input.ctl<Slider>(QString::fromLatin1(s))->setValue(15000);
}

} // namespace

class TestReach : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { panel_.reset(); }
    void bottomControlsTakeTheClick_data();
    void bottomControlsTakeTheClick();
    void scrolledPageIsTakenWhole_data();
    void scrolledPageIsTakenWhole();

private:
    // Opens the window and waits until the window manager has framed and
    // placed it.
    FormWidget* opened(Form& form);
    std::unique_ptr<test::XPanel> panel_;
};

void TestReach::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the private X server (TAVRELO_X_SCREEN)");
    panel_ = std::make_unique<test::XPanel>(kPanel);
    QTRY_VERIFY2(panel_->placed(), "the panel shrinks the available area");
}

FormWidget* TestReach::opened(Form& form)
{
    form.show();
    FormWidget* w = form.widget();
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    // Framed, and the frame within the available area once the program
    // knows it.
    QString said;
    const bool within = QTest::qWaitFor(
        [&] { return w->windowHandle()->frameMargins().top() > 0 && test::frameWithinAvailableArea(w, &said); });
    if (!within)
        qWarning("%s: %s", qPrintable(form.name()), qPrintable(said));
    // Active, as its controls look once the user works in it.
    return within && QTest::qWaitForWindowActive(w) ? w : nullptr;
}

void TestReach::bottomControlsTakeTheClick_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the window's lowest button or slider
    QTest::addColumn<bool>("wheel");      // else the scroll bar
    QTest::addColumn<QString>("counter"); // a caption the click changes, if any

    QTest::newRow("FResultSim: Simulate again by the wheel") << "FResultSim" << "Image4" << true << "Lnsim";
    QTest::newRow("FResultSim: Change inputs by the bar") << "FResultSim" << "Image3" << false << QString();
    QTest::newRow("Form1: Calculate by the wheel") << "Form1" << "Image1" << true << QString();
    QTest::newRow("Form4 by the bar") << "Form4" << QString() << false << QString();
    QTest::newRow("Form11: a lower slider by the wheel") << "Form11" << "Hscroll3" << true << QString();
    QTest::newRow("Form11 by the bar") << "Form11" << QString() << false << QString();
    for (const char* page : {"FGrafico1", "FGrafico2", "FGrafico3", "FGrafico4", "FGrafico5", "FGrafico6", "FGrafico12"})
        QTest::newRow(page) << page << QString() << true << QString();
}

void TestReach::bottomControlsTakeTheClick()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(bool, wheel);
    QFETCH(QString, counter);
    test::OutputFixture fx;
    if (window == QLatin1String("FResultSim"))
        setSimulationInputs();
    Form& form = windowNamed(window);
    FormWidget* w = opened(form);
    QVERIFY(w);
    QWidget* target = control.isEmpty() ? lowestControl(w) : form.ctl(control);
    QVERIFY(target);
    const QRect area = w->screen()->availableGeometry();
    QVERIFY2(area.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("frame %1 in %2").arg(described(w->frameGeometry()), described(area))));

    test::XPointer pointer;
    QVERIFY(pointer.ok());
    // Scrolled a notch or a page at a time until the control is in view;
    // each step must move the page.
    for (int step = 0; !inView(w, target); ++step) {
        QScrollArea* s = scroller(w);
        QVERIFY2(s && step < 60, qPrintable(QStringLiteral("%1 at %2 never comes into the view %3")
                                                .arg(target->objectName(), described(onScreen(target)),
                                                     described(clientInView(w)))));
        QScrollBar* bar = s->verticalScrollBar();
        const int before = bar->value();
        const std::optional<QPoint> at = wheel ? wheelSpot(w) : pageOnSpot(bar);
        QVERIFY2(at, "somewhere to scroll from");
        if (wheel)
            pointer.turnWheel(*at, true);
        else
            pointer.click(*at);
        QTRY_VERIFY2(bar->value() > before,
                     qPrintable(QStringLiteral("the page scrolls on from %1 of %2 (%3 at %4, %5 in view)")
                                    .arg(before).arg(bar->maximum())
                                    .arg(described(QRect(*at, QSize(1, 1))), described(onScreen(target)),
                                         described(clientInView(w)))));
    }
    // The menus and the toolbar still in view.
    if (QWidget* menu = w->menuWidget())
        QVERIFY(area.contains(onScreen(menu)));
    if (const auto* toolbar = w->client()->findChild<QWidget*>(QStringLiteral("Frame4"))) {
        const auto buttons = toolbar->findChildren<ImageButton*>();
        QVERIFY(!buttons.isEmpty());
        for (const ImageButton* b : buttons)
            QVERIFY2(clientInView(w).contains(onScreen(b)), qPrintable(b->objectName()));
    }

    const QString counted = counter.isEmpty() ? QString() : form.ctl<QLabel>(counter)->text();
    auto* button = qobject_cast<ImageButton*>(target);
    auto* slider = qobject_cast<Slider*>(target);
    QVERIFY(button || slider);
    QSignalSpy clicks(button ? static_cast<QObject*>(button) : slider,
                      button ? SIGNAL(clicked()) : SIGNAL(changed()));
    const QRect at = onScreen(target);
    // A slider is paged on from its far end, a button is clicked in its middle.
    pointer.click(slider ? grooveSpot(slider->slider()) : at.center());
    QTRY_VERIFY2(clicks.count() > 0, qPrintable(target->objectName()));
    if (!counter.isEmpty())
        QTRY_VERIFY(form.ctl<QLabel>(counter)->text() != counted);
    test::settle();
}

void TestReach::scrolledPageIsTakenWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // one at the page's foot
    QTest::newRow("FResultSim") << "FResultSim" << "Image4";
    QTest::newRow("Form11") << "Form11" << "Image4";
    QTest::newRow("FGrafico12") << "FGrafico12" << "Image1";
}

void TestReach::scrolledPageIsTakenWhole()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    test::OutputFixture fx;
    Form& form = windowNamed(window);
    FormWidget* w = opened(form);
    QVERIFY(w);
    QScrollArea* s = scroller(w);
    QVERIFY(s);
    QScrollBar* bar = s->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the page scrolls");
    const QSize designed(twips(11880), twips(8310));
    // The client starts under the menu bar.
    const int clientTop = w->menuWidget() ? w->menuWidget()->height() : 0;

    // The pointer away from the window: no control under it takes the
    // hover look as the page scrolls.
    test::XPointer pointer;
    QVERIFY(pointer.ok());
    const QRect area = w->screen()->availableGeometry();
    pointer.moveTo(QPoint(area.right(), area.top() + area.height() / 2));
    QTRY_VERIFY(!w->underMouse());

    // Scrolled to its end, where the control at the page's foot shows, and
    // back at its top: the same picture, the whole page as designed.
    QWidget* lowest = form.ctl(control);
    bar->setValue(bar->maximum());
    test::settle();
    QVERIFY(inView(w, lowest));
    const QImage shown = w->grab(QRect(lowest->mapTo(w, QPoint(0, 0)), lowest->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    copiajanela(form);
    const QImage end = fx.clip.image();
    bar->setValue(0);
    test::settle();
    copiajanela(form);
    const QImage top = fx.clip.image();
    QVERIFY(!top.isNull());
    QCOMPARE(end.size(), top.size());
    // Alike to the pixel but for the tick marks of a slider the screen has
    // not shown yet, which the style draws a shade lighter.
    QVERIFY2(sameShare(end, top) > 0.999, qPrintable(QStringLiteral("%1 alike").arg(sameShare(end, top))));
    const qreal ratio = w->devicePixelRatioF();
    const QMargins frame = w->windowHandle()->frameMargins();
    QCOMPARE(top.width(), qRound((designed.width() + frame.left() + frame.right()) * ratio));
    QVERIFY2(top.height() >= qRound((clientTop + designed.height()) * ratio),
             qPrintable(QStringLiteral("%1 high").arg(top.height())));
    // The page's Width and Height are its design's.
    QCOMPARE(form.outerWidthTwips(), pixelsToTwips(designed.width() + frame.left() + frame.right()));
    QCOMPARE(form.outerHeightTwips(),
             pixelsToTwips(clientTop + designed.height() + frame.top() + frame.bottom()));
    // The control in the picture where the page has it, as it shows
    // on the screen scrolled into view.
    const QPoint place = lowest->mapTo(w->client(), QPoint(0, 0))
        + QPoint(frame.left(), qRound(top.height() / ratio) - frame.bottom() - designed.height());
    // Alike, to the few device pixels the rounding of the frame, the title
    // band and the control's place at a fractional ratio may add up to.
    const QRect at((QPointF(place) * ratio).toPoint(), shown.size());
    double alike = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            alike = std::max(alike, sameShare(top.copy(at.translated(dx, dy)).convertToFormat(QImage::Format_RGB32), shown));
    QVERIFY2(alike > 0.9, qPrintable(QStringLiteral("%1 of %2 alike").arg(alike).arg(lowest->objectName())));
}

TAV_TEST_MAIN(TestReach)
#include "tst_reach.moc"
