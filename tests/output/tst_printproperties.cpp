// A driver's options in Properties and its papers in the print dialog: in
// the driver's own groups, order and words, whole on the screen at every
// ratio, and quick to open however many options the driver has.

#include "output/printdialog.h"
#include "output/printproperties.h"
#include "../printing/printservicekit.h"
#include "printtestkit.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

using namespace tav;
using tav::test::ModalAnswer;
using tav::test::part;
using printservice::Description;
using printservice::Property;
using printservice::Survey;

namespace {

// The print service as a made-up one: one printer, described at once.
class ReadySource : public PrintDialogSource {
public:
    explicit ReadySource(const Description& d) : description_(d) {}
    void survey(QObject*, std::function<void(const Survey&)> done) override
    {
        Survey s;
        s.answered = true;
        printservice::Queue q;
        q.name = QStringLiteral("photo");
        s.queues = {q};
        s.defaultQueue = q.name;
        done(s);
    }
    void describe(QObject*, const QString& queue, std::function<void(const Description&)> done) override
    {
        Description d = description_;
        d.queue = queue;
        done(d);
    }

private:
    Description description_;
};

// Groups as a photo printer's driver names them, in its order (not the
// alphabet's).
const QStringList kGroups = {
    QStringLiteral("Printer Features Common"), QStringLiteral("Output Control Common"),
    QStringLiteral("Colour Adjustment"),       QStringLiteral("Advanced Output Control"),
    QStringLiteral("Image Quality"),           QStringLiteral("Black and White Printing"),
    QStringLiteral("Paper Feed"),              QStringLiteral("Borderless Printing"),
    QStringLiteral("Ink Settings"),            QStringLiteral("Extra Printer Features"),
};

// `options` driver options spread over the first `groups` groups in order
// (none: no group), a few in the first and many in some later ones, with
// labels and choices as long as a driver's.
Description madeUp(int options, int groups)
{
    static const int kWeights[] = {3, 20, 8, 15, 5, 25, 10, 12, 7, 10};
    QList<int> upTo; // the last option of each group, plus one
    int total = 0;
    for (int g = 0; g < groups; ++g)
        total += kWeights[g % std::size(kWeights)];
    for (int g = 0, sum = 0; g < groups; ++g) {
        sum += kWeights[g % std::size(kWeights)];
        upTo << int(qint64(sum) * options / total);
    }
    static const char* const kWords[] = {"Dither Algorithm", "Density Adjustment", "Paper Feed Adjustment Level",
                                         "Cyan Balance", "Print Quality", "Ink Set", "Colour Correction"};
    Description d;
    d.answered = true;
    printservice::Media a4;
    a4.name = "iso_a4_210x297mm";
    a4.label = QStringLiteral("A4");
    d.media = {a4};
    d.defaultMedia = a4.name;
    for (int i = 0; i < options; ++i) {
        Property p;
        p.keyword = "Stp" + QByteArray::number(i);
        p.label = QStringLiteral("%1 %2").arg(QLatin1String(kWords[i % std::size(kWords)])).arg(i);
        if (groups > 0)
            p.group = kGroups.value(int(std::upper_bound(upTo.begin(), upTo.end(), i) - upTo.begin()));
        for (int c = 0; c < 3; ++c)
            p.choices.append({"c" + QByteArray::number(c), QStringLiteral("Choice %1 of %2, as the driver says it")
                                                                  .arg(c + 1)
                                                                  .arg(p.label)});
        p.current = "c1";
        d.properties.append(p);
    }
    return d;
}

// The pages of Properties, each with its title: one per group, or the one
// page of a driver without groups.
QList<QPair<QString, QWidget*>> pagesOf(QDialog* box)
{
    QList<QPair<QString, QWidget*>> out;
    if (auto* tabs = box->findChild<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            out.append({tabs->tabText(i).remove(QLatin1Char('&')), tabs->widget(i)});
    } else {
        out.append({QString(), box});
    }
    return out;
}

// The options' fields on a page as they stand from top to bottom, with the
// label of each.
QList<QPair<QLabel*, QComboBox*>> fieldsOf(QWidget* page)
{
    QList<QPair<QLabel*, QComboBox*>> out;
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        QLabel* label = nullptr;
        for (QLabel* l : labels)
            if (l->buddy() == box)
                label = l;
        out.append({label, box});
    }
    std::sort(out.begin(), out.end(), [page](const auto& a, const auto& b) {
        return a.second->mapTo(page, QPoint()).y() < b.second->mapTo(page, QPoint()).y();
    });
    return out;
}

// Shows each page in turn: what on it is cut or out of reach sideways, and
// a page that scrolls in a window shorter than the screen allows.
QStringList cutOnPages(QDialog* box, int* seen)
{
    QStringList cut;
    const int tall = box->screen()->availableGeometry().height();
    auto* tabs = box->findChild<QTabWidget*>();
    const auto pages = pagesOf(box);
    for (int i = 0; i < pages.size(); ++i) {
        if (tabs) {
            tabs->setCurrentIndex(i);
            // Laid out, down to the scroll bars.
            for (int round = 0; round < 4; ++round) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QApplication::processEvents();
            }
        }
        QWidget* page = pages[i].second;
        QList<QScrollArea*> scrolls = page->findChildren<QScrollArea*>();
        if (auto* own = qobject_cast<QScrollArea*>(page))
            scrolls << own;
        for (QScrollArea* scroll : scrolls) {
            if (scroll->horizontalScrollBar()->isVisible())
                cut << pages[i].first + QStringLiteral(": a sideways scroll bar");
            // What does not fit scrolls, and the window is then as tall as
            // the screen lets it be, not a few rows of it.
            if (scroll->verticalScrollBar()->isVisible() && box->frameGeometry().height() < tall * 3 / 4)
                cut << pages[i].first
                           + QStringLiteral(": scrolls in a window %1 of %2 high").arg(box->frameGeometry().height()).arg(tall);
        }
        for (const auto& [label, field] : fieldsOf(page)) {
            ++*seen;
            if (!label) {
                cut << pages[i].first + QStringLiteral(": %1 has no label").arg(field->objectName());
                continue;
            }
            QWidget* view = label->parentWidget();
            while (view && !qobject_cast<QScrollArea*>(view->parentWidget()) && view != box)
                view = view->parentWidget();
            const QRect within = view ? view->rect() : box->rect();
            const QRect l(label->mapTo(view, QPoint()), label->size());
            const QRect f(field->mapTo(view, QPoint()), field->size());
            if (label->sizeHint().width() > label->width() || l.left() < within.left() || l.right() > within.right()
                || f.left() < within.left() || f.right() > within.right())
                cut << QStringLiteral("%1: \"%2\" at %3..%4 (it needs %5) in 0..%6, its field at %7..%8")
                           .arg(pages[i].first, label->text())
                           .arg(l.left())
                           .arg(l.right())
                           .arg(label->sizeHint().width())
                           .arg(within.width())
                           .arg(f.left())
                           .arg(f.right());
        }
    }
    if (tabs)
        tabs->setCurrentIndex(0);
    return cut;
}

// Properties of a printer described as `described`, opened from its print
// dialog: `act` sees the window once it is in sight and active, all of its
// first tab's fields made. False when it never was.
bool withProperties(const Description& described, const std::function<void(QDialog*)>& act)
{
    ReadySource source(described);
    QWidget parent;
    parent.show();
    if (!QTest::qWaitForWindowExposed(&parent))
        return false;
    bool acted = false;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        ModalAnswer inner(QStringLiteral("PrintProperties"), [&](QDialog* p) {
            if (!QTest::qWaitForWindowActive(p))
                return;
            const auto pages = pagesOf(p);
            const QString first = pages[0].first;
            qsizetype options = 0;
            for (const Property& property : described.properties)
                options += property.group == first || pages.size() == 1 ? 1 : 0;
            if (!QTest::qWaitFor([&] { return pages[0].second->findChildren<QComboBox*>().size() >= options; }, 10000))
                return;
            // The window gives its first field the focus once it is active:
            // on a loaded machine a moment after it shows.
            (void)QTest::qWaitFor(
                [&] {
                    QWidget* f = QApplication::focusWidget();
                    return f && p->isAncestorOf(f);
                },
                10000);
            acted = true;
            act(p);
            p->reject();
        });
        part<QPushButton>(d, "properties")->click();
        d->reject();
    });
    execPrintDialog(&parent, {}, source);
    return acted;
}

// What a focus stop is, for a message: its name, else its class; a tab bar
// by its class.
QString stopName(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    if (qobject_cast<const QTabBar*>(w))
        return QStringLiteral("QTabBar");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The text of each choice of `box` that shows cut both in the field and in
// the list it opens.
QStringList cutChoices(QComboBox* box)
{
    QStringList cut;
    QStyleOptionComboBox field;
    field.initFrom(box);
    field.editable = box->isEditable();
    const int room = box->style()->subControlRect(QStyle::CC_ComboBox, &field, QStyle::SC_ComboBoxEditField, box).width();
    QList<int> unfit;
    for (int i = 0; i < box->count(); ++i)
        if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
            unfit << i;
    if (unfit.isEmpty())
        return cut;
    box->showPopup();
    QAbstractItemView* list = box->view();
    QApplication::processEvents();
    for (int i : unfit) {
        const QModelIndex index = box->model()->index(i, box->modelColumn(), box->rootModelIndex());
        QStyleOptionViewItem item;
        item.initFrom(list);
        item.font = list->font();
        item.fontMetrics = list->fontMetrics();
        // A menu's item takes the size given as its text's.
        item.rect = QRect(0, 0, list->fontMetrics().horizontalAdvance(box->itemText(i)), list->fontMetrics().height());
        const int needs = list->itemDelegate()->sizeHint(item, index).width();
        const QRect shown = list->visualRect(index).intersected(list->viewport()->rect());
        const QRect onScreen(list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
        if (needs > shown.width() || !box->screen()->geometry().contains(onScreen))
            cut << QStringLiteral("%1: \"%2\" needs %3 of %4 in its field, %5 of %6 in its list")
                       .arg(box->objectName(), box->itemText(i))
                       .arg(box->fontMetrics().horizontalAdvance(box->itemText(i)))
                       .arg(room)
                       .arg(needs)
                       .arg(shown.width());
    }
    box->hidePopup();
    return cut;
}

// The choices of `box` that its closed field shows cut.
QStringList cutInTheField(QComboBox* box)
{
    QStyleOptionComboBox field;
    field.initFrom(box);
    field.editable = box->isEditable();
    // The text is drawn a pixel in from each side of the field's text room.
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &field, QStyle::SC_ComboBoxEditField, box).width() - 2;
    QStringList cut;
    for (int i = 0; i < box->count(); ++i)
        if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
            cut << QStringLiteral("%1: \"%2\" needs %3 of %4")
                       .arg(box->objectName(), box->itemText(i))
                       .arg(box->fontMetrics().horizontalAdvance(box->itemText(i)))
                       .arg(room);
    return cut;
}

// What every field of Properties shows cut of its choices while closed,
// with the window's width and the most its screen allows; none where the
// window has room, as it grows to the screen's width for them.
QStringList cutInClosedFields(QDialog* p, int* seen)
{
    QStringList cut;
    auto* tabs = p->findChild<QTabWidget*>();
    const auto pages = pagesOf(p);
    // The room the window may take: the screen's area, less the pixels kept
    // clear of its edges at a fractional ratio.
    const int most = areaWithin(p->screen()).width();
    for (int i = 0; i < pages.size(); ++i) {
        if (tabs)
            tabs->setCurrentIndex(i);
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        for (const auto& [label, box] : fieldsOf(pages[i].second)) {
            ++*seen;
            // As wide as the screen allows, the window leaves a choice of
            // more cut (it reads whole in the list, everyChoiceReadsWhole).
            if (p->frameGeometry().width() >= most - 2)
                continue;
            for (const QString& c : cutInTheField(box))
                cut << QStringLiteral("%1 (window %2 of %3)").arg(c).arg(p->frameGeometry().width()).arg(most);
        }
    }
    return cut;
}

} // namespace

class TestPrintProperties : public QObject {
    Q_OBJECT

private slots:
    void propertiesFitTheScreen_data();
    void propertiesFitTheScreen();
    void openingGrowsLinearly();
    void aScreenfulBeforeTheWindowShows_data();
    void aScreenfulBeforeTheWindowShows();
    void keyboardGoesThroughTheFields_data();
    void keyboardGoesThroughTheFields();
    void ctrlKeysChangeTabs_data();
    void ctrlKeysChangeTabs();
    void everyChoiceReadsWhole_data();
    void everyChoiceReadsWhole();
    void paperNamesAreTheDrivers_data();
    void paperNamesAreTheDrivers();
    void propertiesInTheDriversGroups();
    void closedFieldsShowTheirChoices_data();
    void closedFieldsShowTheirChoices();
    void onlyValuesTheDriverReads_data();
    void onlyValuesTheDriverReads();

private:
    // The test's own print service, started by the first test that needs it.
    test::PrintService* service()
    {
        if (!service_) {
            service_ = std::make_unique<test::PrintService>();
            if (!service_->start(&why_) || !service_->addQueue(kGrouped, {}, test::PrintService::Driver::Grouped)
                || !service_->addQueue(kTwins, {}, test::PrintService::Driver::Twins)
                || !service_->addQueue(kCustom, {}, test::PrintService::Driver::CustomValue)
                || !service_->addQueue(kNear, {}, test::PrintService::Driver::NearSizes)) {
                if (why_.isEmpty())
                    why_ = QStringLiteral("the grouped, the twins', the custom value's or the near sizes' queue was not made");
                failedToStart_ = true;
            }
        }
        return failedToStart_ ? nullptr : service_.get();
    }
    const QString kGrouped = QStringLiteral("grouped");
    const QString kTwins = QStringLiteral("twins");
    const QString kCustom = QStringLiteral("custom");
    const QString kNear = QStringLiteral("near");
    std::unique_ptr<test::PrintService> service_;
    QString why_;
    bool failedToStart_ = false;
};

void TestPrintProperties::propertiesFitTheScreen_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("groups");
    QTest::newRow("a photo driver: 115 options in 10 groups") << 115 << 10;
    QTest::newRow("40 options in no group") << 40 << 0;
}

// Properties of a driver as large as a photo printer's: a tab for each of
// its groups in its order, as tall as the screen allows, every label whole
// and nothing out of reach sideways, and a choice made on its last tab
// reaches the print's options. Runs at 1.5 and 2 and on the screens of
// 1366x768 and 1920x1080 too (CMakeLists).
void TestPrintProperties::propertiesFitTheScreen()
{
    QFETCH(int, options);
    QFETCH(int, groups);
    const Description described = madeUp(options, groups);
    ReadySource source(described);
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const QRect available = parent.screen()->availableGeometry();
    QStringList titles, cut;
    QString outer;
    bool inside = false;
    int seen = 0;
    QByteArray keyword, picked;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        ModalAnswer inner(QStringLiteral("PrintProperties"), [&](QDialog* p) {
            if (!QTest::qWaitForWindowExposed(p))
                return;
            for (const auto& [title, page] : pagesOf(p))
                titles << title;
            cut = cutOnPages(p, &seen);
            inside = available.contains(p->frameGeometry());
            if (!inside)
                outer = QStringLiteral("%1,%2 %3x%4")
                            .arg(p->frameGeometry().x())
                            .arg(p->frameGeometry().y())
                            .arg(p->frameGeometry().width())
                            .arg(p->frameGeometry().height());
            const auto pages = pagesOf(p);
            if (auto* tabs = p->findChild<QTabWidget*>())
                tabs->setCurrentIndex(tabs->count() - 1);
            const auto fields = fieldsOf(pages.last().second);
            if (!fields.isEmpty()) {
                QComboBox* box = fields.last().second;
                box->setCurrentIndex(0);
                keyword = box->objectName().toLatin1();
                picked = box->currentData().toString().toLatin1();
            }
            part<QPushButton>(p, "ok")->click();
        });
        part<QPushButton>(d, "properties")->click();
        part<QPushButton>(d, "print")->click();
    });
    const std::optional<PrintChoice> choice = execPrintDialog(&parent, {}, source);
    QCOMPARE(answer.answered, 1);
    QStringList expected;
    for (const Property& p : described.properties)
        if (!expected.contains(p.group))
            expected << p.group;
    QCOMPARE(titles.join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | ")));
    QCOMPARE(seen, options);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 5).join(QLatin1Char('\n'))));
    QVERIFY2(inside, qPrintable(outer + QStringLiteral(" within %1x%2").arg(available.width()).arg(available.height())));
    QVERIFY(choice);
    QVERIFY(!keyword.isEmpty());
    QCOMPARE(printservice::optionValue(choice->options, keyword), picked);
}

// Opening Properties takes a time in step with the driver's options: five
// times the options, about five times the time (it took 21 times as long
// when the build went as their square), up to every option's field made.
// All in one group; the quicker of two openings counts.
void TestPrintProperties::openingGrowsLinearly()
{
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QList<qint64> took;
    for (int options : {2000, 10000}) {
        ReadySource source(madeUp(options, 0));
        qint64 quickest = -1;
        for (int round = 0; round < 2; ++round) {
            QElapsedTimer clock;
            qint64 shown = -1;
            ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
                ModalAnswer inner(QStringLiteral("PrintProperties"), [&](QDialog* p) {
                    // Every option's field made, whether before the window
                    // showed or after.
                    while (p->findChildren<QComboBox*>().size() < options && clock.elapsed() < 60000)
                        QCoreApplication::processEvents();
                    shown = clock.elapsed();
                    p->reject();
                });
                clock.start();
                part<QPushButton>(d, "properties")->click();
                d->reject();
            });
            execPrintDialog(&parent, {}, source);
            QVERIFY(shown >= 0);
            quickest = quickest < 0 ? shown : std::min(quickest, shown);
        }
        took << std::max<qint64>(quickest, 1);
        qInfo("%d options: %lld ms", options, quickest);
    }
    QVERIFY2(took[1] < took[0] * 9, qPrintable(QStringLiteral("%1 ms, then %2 ms").arg(took[0]).arg(took[1])));
}

void TestPrintProperties::keyboardGoesThroughTheFields_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("groups");
    QTest::newRow("a photo driver: 115 options in 10 groups") << 115 << 10;
    QTest::newRow("400 options in no group, made in two parts") << 400 << 0;
}

// Tab from the window's first focus goes through the first tab's fields in
// their order, then OK and Cancel, and comes back round to the first field
// (the tab bar, where there is one, last): real key events, on a window
// whose fields are made after it opens.
void TestPrintProperties::keyboardGoesThroughTheFields()
{
    QFETCH(int, options);
    QFETCH(int, groups);
    QStringList stops, expected;
    bool round = false;
    QVERIFY(withProperties(madeUp(options, groups), [&](QDialog* p) {
        for (const auto& [label, box] : fieldsOf(pagesOf(p)[0].second))
            expected << box->objectName();
        expected << QStringLiteral("ok") << QStringLiteral("cancel");
        QWidget* first = QApplication::focusWidget();
        stops << stopName(first);
        for (int i = 0; i < expected.size() + 3 && !round; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            round = QApplication::focusWidget() == first;
            if (!round)
                stops << stopName(QApplication::focusWidget());
        }
    }));
    const QStringList rest = stops.mid(expected.size());
    QCOMPARE(stops.mid(0, expected.size()), expected);
    QVERIFY2(rest.isEmpty() || (groups > 0 && rest == QStringList{QStringLiteral("QTabBar")}),
             qPrintable(rest.join(QStringLiteral(", "))));
    QVERIFY(round);
}

void TestPrintProperties::ctrlKeysChangeTabs_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("from"); // the focus: a field, or a button
    QTest::addColumn<int>("step");
    const int ctrl = int(Qt::ControlModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Tab in a field") << int(Qt::Key_Tab) << ctrl << QStringLiteral("field") << 1;
    QTest::newRow("Ctrl+PgDown in a field") << int(Qt::Key_PageDown) << ctrl << QStringLiteral("field") << 1;
    QTest::newRow("Ctrl+Shift+Tab in a field") << int(Qt::Key_Backtab) << ctrlShift << QStringLiteral("field") << -1;
    QTest::newRow("Ctrl+PgUp in a field") << int(Qt::Key_PageUp) << ctrl << QStringLiteral("field") << -1;
    QTest::newRow("Ctrl+Tab on OK") << int(Qt::Key_Tab) << ctrl << QStringLiteral("ok") << 1;
    QTest::newRow("Ctrl+PgUp on Cancel") << int(Qt::Key_PageUp) << ctrl << QStringLiteral("cancel") << -1;
}

// The tab changes by the keys from wherever the focus is, twice in a row
// (the second from where the first left the focus), and the focus goes to
// the new tab's first field.
void TestPrintProperties::ctrlKeysChangeTabs()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, from);
    QFETCH(int, step);
    QList<int> at;
    QStringList focus, expected;
    QVERIFY(withProperties(madeUp(115, 10), [&](QDialog* p) {
        auto* tabs = p->findChild<QTabWidget*>();
        tabs->setCurrentIndex(4);
        QApplication::processEvents();
        QWidget* start = from == QLatin1String("field") ? fieldsOf(tabs->widget(4)).value(1).second
                                                        : p->findChild<QWidget*>(from);
        start->setFocus(Qt::OtherFocusReason);
        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QApplication::processEvents();
            at << tabs->currentIndex();
            focus << stopName(QApplication::focusWidget());
            expected << stopName(fieldsOf(tabs->currentWidget()).value(0).second);
        }
    }));
    QCOMPARE(at, (QList<int>{4 + step, 4 + 2 * step}));
    QCOMPARE(focus, expected);
}

void TestPrintProperties::everyChoiceReadsWhole_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("groups");
    QTest::newRow("a photo driver: 115 options in 10 groups") << 115 << 10;
    QTest::newRow("40 options in no group") << 40 << 0;
}

// Every choice of every field reads whole: in its field, or else in the
// list the field opens.
void TestPrintProperties::everyChoiceReadsWhole()
{
    QFETCH(int, options);
    QFETCH(int, groups);
    QStringList cut;
    int seen = 0;
    QVERIFY(withProperties(madeUp(options, groups), [&](QDialog* p) {
        auto* tabs = p->findChild<QTabWidget*>();
        const auto pages = pagesOf(p);
        for (int i = 0; i < pages.size(); ++i) {
            if (tabs)
                tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const auto& [label, box] : fieldsOf(pages[i].second)) {
                ++seen;
                cut << cutChoices(box);
            }
        }
    }));
    QCOMPARE(seen, options);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 5).join(QLatin1Char('\n'))));
}

// The option fields Properties holds as it is first shown, and as it is
// first painted.
class FieldsAtFirstSight : public QObject {
public:
    FieldsAtFirstSight() { qApp->installEventFilter(this); }
    ~FieldsAtFirstSight() override { qApp->removeEventFilter(this); }
    int atShow = -1;
    int atPaint = -1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::Paint) && o->objectName() == QLatin1String("PrintProperties")) {
            int& at = e->type() == QEvent::Show ? atShow : atPaint;
            if (at < 0)
                at = int(o->findChildren<QComboBox*>().size());
        }
        return false;
    }
};

void TestPrintProperties::aScreenfulBeforeTheWindowShows_data()
{
    QTest::addColumn<int>("groups");
    QTest::newRow("10,000 options in 10 groups") << 10;
    QTest::newRow("10,000 options in no group") << 0;
}

// A driver with thousands of options: the window shows, and is first
// painted, with a screenful of fields made; the others, on its first tab
// and the rest, come after.
void TestPrintProperties::aScreenfulBeforeTheWindowShows()
{
    QFETCH(int, groups);
    const int options = 10000;
    // More rows than the tallest screen shows, far fewer than the options.
    const int screenful = 300;
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    ReadySource source(madeUp(options, groups));
    FieldsAtFirstSight seen;
    int later = -1;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        ModalAnswer inner(QStringLiteral("PrintProperties"), [&](QDialog* p) {
            (void)QTest::qWaitFor([&] { return seen.atPaint >= 0; }, 10000);
            (void)QTest::qWaitFor([&] { return p->findChildren<QComboBox*>().size() > seen.atPaint; }, 10000);
            later = int(p->findChildren<QComboBox*>().size());
            p->reject();
        });
        part<QPushButton>(d, "properties")->click();
        d->reject();
    });
    execPrintDialog(&parent, {}, source);
    qInfo("%d fields at the first show, %d at the first paint, %d a moment later", seen.atShow, seen.atPaint, later);
    QVERIFY(seen.atShow > 0);
    QVERIFY(seen.atPaint > 0);
    QVERIFY2(seen.atShow <= screenful, qPrintable(QString::number(seen.atShow)));
    QVERIFY2(seen.atPaint <= screenful, qPrintable(QString::number(seen.atPaint)));
    // The first tab's rest is made once painted.
    QVERIFY2(later > seen.atPaint, qPrintable(QString::number(later)));
}

void TestPrintProperties::paperNamesAreTheDrivers_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("saved"); // the user's saved option for the queue
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the driver's default") << kGrouped << QString() << QStringLiteral("B4 (ISO)");
    QTest::newRow("a paper saved by its keyword") << kGrouped << QStringLiteral("PageSize=ARCHB") << QStringLiteral("Arch B");
    QTest::newRow("a paper of no standard size, saved")
        << kGrouped << QStringLiteral("PageSize=w200h300") << QStringLiteral("Small Card");
    QTest::newRow("papers of one size: the default, second of its size")
        << kTwins << QString() << QStringLiteral("ANSI A");
    QTest::newRow("papers of one size: the first, saved by its keyword")
        << kTwins << QStringLiteral("PageSize=Letter") << QStringLiteral("US Letter");
    QTest::newRow("papers of one size: the second, saved by its keyword")
        << kTwins << QStringLiteral("PageSize=TabloidExtra") << QStringLiteral("Tabloid Extra");
    // The service prints the first of the two under its name.
    QTest::newRow("papers of one size: saved by the service's name")
        << kTwins << QStringLiteral("media=na_ledger_11x17in") << QStringLiteral("ANSI B");
    // The service names the driver's B6 and Mexican Oficio by the standard
    // papers near their sizes, JIS B6 and Oficio: each is the driver's, not
    // a second "B6" or "Oficio" beside the driver's own.
    QTest::newRow("papers a little off their standard sizes") << kNear << QString() << QStringLiteral("A4");
    QTest::newRow("papers a little off their standard sizes, one saved by the service's name")
        << kNear << QStringLiteral("media=na_oficio_8.5x13.4in") << QStringLiteral("Mexico Oficio");
}

// The paper list of a printer whose driver names its papers: every paper of
// the driver, two of the same size as two, under the driver's names in the
// driver's order and each once, what the user saved or else the driver's default chosen,
// through the real print service.
void TestPrintProperties::paperNamesAreTheDrivers()
{
    QFETCH(QString, queue);
    QFETCH(QString, saved);
    QFETCH(QString, chosen);
    test::PrintService* s = service();
    if (!s)
        QSKIP(qPrintable(why_));
    const QString folder = s->home() + QStringLiteral("/.cups");
    QDir().mkpath(folder);
    QFile options(folder + QStringLiteral("/lpoptions"));
    if (!saved.isEmpty()) {
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write(QStringLiteral("Dest %1 %2\n").arg(queue, saved).toUtf8());
        options.close();
    }
    const auto removed = qScopeGuard([&] { QFile::remove(options.fileName()); });
    const QList<test::GroupedPaper>& papers = queue == kTwins  ? test::kTwinPapers
                                              : queue == kNear ? test::kNearPapers
                                                               : test::kGroupedPapers;
    PrintDialogRequest r;
    r.queue = queue;
    PrintDialog d(nullptr, r, serviceSource());
    d.show();
    auto* paper = part<QComboBox>(&d, "paper");
    auto* printer = part<QComboBox>(&d, "printer");
    QTRY_VERIFY_WITH_TIMEOUT(printer->currentData().toString() == queue && paper->count() > 0, 20000);
    QStringList shown, expected;
    for (int i = 0; i < paper->count(); ++i)
        shown << paper->itemText(i);
    for (const test::GroupedPaper& p : papers)
        expected << p.text;
    // The two the driver names "B6" are told apart by their sizes, and the
    // paper the service lists beyond the driver's has its size beside its
    // name.
    if (queue == kNear)
        expected = QStringList{QStringLiteral("A4"),
                               QStringLiteral("Letter"),
                               QStringLiteral("B6 (128 \u00d7 182 mm)"),
                               QStringLiteral("Oficio"),
                               QStringLiteral("Mexico Oficio"),
                               QStringLiteral("B6 (125 \u00d7 176 mm)"),
                               QStringLiteral("B9 (45 \u00d7 64 mm)")};
    QCOMPARE(shown.join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | ")));
    QCOMPARE(paper->currentText(), chosen);
    // Each is the paper its name says, by a name the service has for it.
    const QByteArrayList served = test::servedMedia(s->socket(), queue);
    for (int i = 0; i < paper->count(); ++i) {
        QVERIFY2(served.contains(paper->itemData(i).toString().toUtf8()), qPrintable(paper->itemData(i).toString()));
        if (i >= papers.size())
            continue; // the service's own
        pwg_media_t* m = pwgMediaForPWG(paper->itemData(i).toString().toUtf8().constData());
        QVERIFY2(m, qPrintable(paper->itemData(i).toString()));
        QVERIFY2(std::abs(m->width * 72.0 / 2540 - papers[i].width) < 1.5
                     && std::abs(m->length * 72.0 / 2540 - papers[i].length) < 1.5,
                 qPrintable(paper->itemData(i).toString()));
    }
    d.reject();
}

// Properties of that printer, through the real print service: a tab for
// each of the driver's groups in its order (a subgroup's options with its
// group's), its options in its order and words, and a choice made there
// reaches the print's options.
void TestPrintProperties::propertiesInTheDriversGroups()
{
    test::PrintService* s = service();
    if (!s)
        QSKIP(qPrintable(why_));
    PrintDialogRequest r;
    r.queue = kGrouped;
    PrintDialog d(nullptr, r, serviceSource());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* properties = part<QPushButton>(&d, "properties");
    QTRY_VERIFY_WITH_TIMEOUT(properties->isEnabled(), 20000);
    QList<QPair<QString, QStringList>> shown;
    QStringList quality;
    ModalAnswer answer(QStringLiteral("PrintProperties"), [&](QDialog* p) {
        auto* tabs = p->findChild<QTabWidget*>();
        for (const auto& [title, page] : pagesOf(p)) {
            if (tabs) {
                tabs->setCurrentWidget(page);
                QApplication::processEvents();
            }
            QStringList labels;
            for (const auto& [label, box] : fieldsOf(page))
                labels << (label ? label->text().remove(QLatin1Char('&')) : box->objectName());
            shown.append({title, labels});
        }
        auto* mode = part<QComboBox>(p, "StpQuality");
        for (int i = 0; i < mode->count(); ++i)
            quality << mode->itemText(i);
        auto* slot = part<QComboBox>(p, "InputSlot");
        slot->setCurrentIndex(slot->findData(QStringLiteral("Manual")));
        part<QPushButton>(p, "ok")->click();
    });
    properties->click();
    QCOMPARE(answer.answered, 1);
    QCOMPARE(shown, test::kGroupedOptions);
    QCOMPARE(quality, (QStringList{QStringLiteral("Fast Draft"), QStringLiteral("Standard"), QStringLiteral("Best Photo")}));
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(printservice::optionValue(d.choice()->options, "InputSlot"), QByteArray("Manual"));
}

// The same drivers as for the open lists.
void TestPrintProperties::closedFieldsShowTheirChoices_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QString>("longest"); // the longest choice of all, in a driver of a few options
    QTest::newRow("a photo driver: 115 options in 10 groups") << 115 << 10 << "";
    QTest::newRow("40 options in no group") << 40 << 0 << "";
    // Texts whose letters the font draws closer or further than each alone.
    QTest::newRow("capitals kerned") << 4 << 0 << "AVAVAVAVAV TYTYTYTY LTLTLT WAWAWA \"Yo\" F.P.T.V.";
    QTest::newRow("ligatures") << 4 << 0 << "office affinity ffi ffl fifty-fifty fjord";
    QTest::newRow("accented Latin") << 4 << 0 << "Qualit\u00e9 sup\u00e9rieure, \u00e9conomie d'encre \u00c5\u00c6\u00d8";
    QTest::newRow("combining marks") << 4 << 0 << "Cafe\u0301 nai\u0308ve re\u0301sume\u0301 a\u030a";
    QTest::newRow("a joined script") << 4 << 0 << "\u062c\u0648\u062f\u0629 \u0639\u0627\u0644\u064a\u0629 \u0644\u0644\u0637\u0628\u0627\u0639\u0629";
    QTest::newRow("a script that reorders") << 4 << 0 << "\u0909\u091a\u094d\u091a \u0917\u0941\u0923\u0935\u0924\u094d\u0924\u093e \u0915\u093f";
    QTest::newRow("ideographs") << 4 << 0 << "\u9ad8\u54c1\u8cea\u5370\u5237\u3001\u5199\u771f\u7528\u7d19";
}

// Every field, closed, shows each of its choices whole: the fields are as
// wide as their longest choice, the window as wide as they need, up to
// the screen's width. Runs at 1.5 and 2 and on the small screens too
// (CMakeLists), where the window stops at the screen's width.
void TestPrintProperties::closedFieldsShowTheirChoices()
{
    QFETCH(int, options);
    QFETCH(int, groups);
    QFETCH(QString, longest);
    Description d = madeUp(options, groups);
    if (!longest.isEmpty())
        for (Property& p : d.properties)
            p.choices = {{"short", QStringLiteral("Short")}, {"longest", longest}};
    QStringList cut;
    int seen = 0;
    QVERIFY(withProperties(d, [&](QDialog* p) { cut = cutInClosedFields(p, &seen); }));
    QCOMPARE(seen, options);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 5).join(QLatin1Char('\n'))));
}

void TestPrintProperties::onlyValuesTheDriverReads_data()
{
    QTest::addColumn<QString>("saved"); // the user's saved option for the queue
    QTest::addColumn<QStringList>("choices"); // the hub's field
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("picked"); // the entry picked, as its text begins; empty: none
    QTest::addColumn<QString>("value"); // what the entry picked stands for, as the driver reads it
    QTest::addColumn<QByteArray>("sent"); // the hub's option in the print's; empty: none
    const QStringList driver{QStringLiteral("Normal"), QStringLiteral("Small (16 mm)"), QStringLiteral("Large (43 mm)")};
    QTest::newRow("nothing saved, a choice picked")
        << QString() << driver << QStringLiteral("Normal") << QStringLiteral("Large") << QStringLiteral("Large")
        << QByteArray("Large");
    QTest::newRow("a value of the user's saved, left as it is")
        << QStringLiteral("StpCDInnerDiameter=Custom.60") << (QStringList(driver) << QStringLiteral("Custom (60 pt)"))
        << QStringLiteral("Custom (60 pt)") << QString() << QString() << QByteArray();
    QTest::newRow("a value of the user's saved, another picked, then the value again")
        << QStringLiteral("StpCDInnerDiameter=Custom.60") << (QStringList(driver) << QStringLiteral("Custom (60 pt)"))
        << QStringLiteral("Custom (60 pt)") << QStringLiteral("Custom (60 pt)") << QStringLiteral("Custom.60")
        << QByteArray();
    QTest::newRow("a value of the user's saved in millimetres, left as it is")
        << QStringLiteral("StpCDInnerDiameter=Custom.21.5mm")
        << (QStringList(driver) << QStringLiteral("Custom (21.5 mm)")) << QStringLiteral("Custom (21.5 mm)") << QString()
        << QString() << QByteArray();
    QTest::newRow("a value of the user's saved, a choice picked")
        << QStringLiteral("StpCDInnerDiameter=Custom.60") << (QStringList(driver) << QStringLiteral("Custom (60 pt)"))
        << QStringLiteral("Custom (60 pt)") << QStringLiteral("Small") << QStringLiteral("Small")
        << QByteArray("Small");
}

// A driver's option that also takes a value of the user's own offers no
// bare "Custom", which would send the option with no value: only the
// driver's choices, and a value the user saved as it is saved, in its unit
// (the driver's, where the value names none) as the driver's choices show
// theirs. Its long
// choices show whole in their closed fields. Through the real print
// service, with the driver's own description.
void TestPrintProperties::onlyValuesTheDriverReads()
{
    QFETCH(QString, saved);
    QFETCH(QStringList, choices);
    QFETCH(QString, shown);
    QFETCH(QString, picked);
    QFETCH(QString, value);
    QFETCH(QByteArray, sent);
    test::PrintService* s = service();
    if (!s)
        QSKIP(qPrintable(why_));
    const QString folder = s->home() + QStringLiteral("/.cups");
    QDir().mkpath(folder);
    QFile options(folder + QStringLiteral("/lpoptions"));
    if (!saved.isEmpty()) {
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write(QStringLiteral("Dest %1 %2\n").arg(kCustom, saved).toUtf8());
        options.close();
    }
    const auto removed = qScopeGuard([&] { QFile::remove(options.fileName()); });
    PrintDialogRequest r;
    r.queue = kCustom;
    PrintDialog d(nullptr, r, serviceSource());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* properties = part<QPushButton>(&d, "properties");
    QTRY_VERIFY_WITH_TIMEOUT(properties->isEnabled(), 20000);
    QStringList listed, cut;
    QString opened, pickedValue;
    int seen = 0;
    ModalAnswer answer(QStringLiteral("PrintProperties"), [&](QDialog* p) {
        if (!QTest::qWaitForWindowExposed(p))
            return;
        cut = cutInClosedFields(p, &seen);
        auto* hub = part<QComboBox>(p, "StpCDInnerDiameter");
        for (int i = 0; i < hub->count(); ++i)
            listed << hub->itemText(i);
        opened = hub->currentText();
        if (!picked.isEmpty()) {
            // As a user picks it, by what it says.
            const int at = hub->findText(picked, Qt::MatchStartsWith);
            QVERIFY2(at >= 0, qPrintable(picked));
            // Away and back: a value picked again is the value saved.
            if (at == hub->currentIndex())
                hub->setCurrentIndex(0);
            hub->setCurrentIndex(at);
            pickedValue = hub->currentData().toString();
        }
        part<QPushButton>(p, "ok")->click();
    });
    properties->click();
    QCOMPARE(answer.answered, 1);
    QCOMPARE(listed, choices);
    QCOMPARE(opened, shown);
    QCOMPARE(pickedValue, value);
    QCOMPARE(seen, 2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(printservice::optionValue(d.choice()->options, "StpCDInnerDiameter"), sent);
}

TAV_TEST_MAIN(TestPrintProperties)
#include "tst_printproperties.moc"
