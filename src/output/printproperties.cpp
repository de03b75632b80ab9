#include "output/printproperties.h"

#include "common/window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tav {

namespace {

// The fields made before the window shows: more than any screen shows.
constexpr qsizetype kRowsAtOnce = 150;

// A driver's text as a label shows it: an ampersand is the driver's, not a
// mnemonic.
QString shown(const QString& text) { return QString(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

// A choice's field, as wide as any other: as wide as the longest choice of
// all, as far as the window has room. Its list, as it opens, is as wide as
// its own longest choice needs.
class ChoiceBox : public QComboBox {
public:
    ChoiceBox(QWidget* parent, const QSize& hint) : QComboBox(parent), hint_(hint) {}
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }
    void showPopup() override
    {
        // What each choice's line needs: its text, and what the list's style
        // draws around it (a menu's item takes its text's size as given).
        QAbstractItemView* list = view();
        QStyleOptionViewItem item;
        item.initFrom(list);
        item.font = list->font();
        item.fontMetrics = list->fontMetrics();
        int widest = 0;
        for (int i = 0; i < count(); ++i) {
            item.rect = QRect(0, 0, item.fontMetrics.horizontalAdvance(itemText(i)), item.fontMetrics.height());
            widest = qMax(widest,
                          list->itemDelegate()->sizeHint(item, model()->index(i, modelColumn(), rootModelIndex())).width());
        }
        // The choices' own width, their frame and the scroll bar of a long list.
        int frame = 2 * list->frameWidth();
        if (count() > maxVisibleItems())
            frame += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        list->setMinimumWidth(widest + frame);
        QComboBox::showPopup();
    }

private:
    QSize hint_;
};

// The widths of many short texts in one font, taken quickly: a text's width
// is the sum of its characters' advances and of what each two neighbours
// change of them (their kerning), each measured once. Shaped whole, the
// texts of a driver of thousands of options took most of its window's
// build. A text with a character the font may shape together with others
// further on (a combining mark, a script whose letters join or reorder) is
// measured whole.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : metrics_(font)
    {
        advances_.fill(kUnknown);
    }
    qreal of(const QString& text)
    {
        qreal width = 0;
        char16_t before = 0;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || c >= kSimple)
                return metrics_.horizontalAdvance(text);
            width += advance(c);
            if (before)
                width += kerning(before, c);
            before = c;
        }
        return width;
    }

private:
    // Latin, Greek and the like: below the combining marks.
    static constexpr char16_t kSimple = 0x300;
    static constexpr qreal kUnknown = -1e9;
    qreal advance(char16_t c)
    {
        qreal& a = advances_[c];
        if (a == kUnknown)
            a = metrics_.horizontalAdvance(QChar(c));
        return a;
    }
    qreal kerning(char16_t a, char16_t b)
    {
        qreal* k;
        if (a < 0x80 && b < 0x80) {
            k = &latinPairs_[a * 0x80u + b];
        } else {
            auto it = pairs_.find(quint32(a) << 16 | b);
            if (it == pairs_.end())
                it = pairs_.insert(quint32(a) << 16 | b, kUnknown);
            k = &*it;
        }
        if (*k == kUnknown)
            *k = metrics_.horizontalAdvance(QString(QChar(a)) + QChar(b)) - advance(a) - advance(b);
        return *k;
    }
    QFontMetricsF metrics_;
    std::array<qreal, kSimple> advances_;
    std::vector<qreal> latinPairs_ = std::vector<qreal>(0x80 * 0x80, kUnknown);
    QHash<quint32, qreal> pairs_;
};

// The width of the longest choice's text of all the options.
int widestChoice(const QList<printservice::Property>& properties, const QFont& font)
{
    TextWidths widths(font);
    qreal widest = 0;
    for (const auto& p : properties)
        for (const auto& c : p.choices)
            widest = qMax(widest, widths.of(c.label.isEmpty() ? QString::fromLatin1(c.keyword) : c.label));
    return qCeil(widest);
}

// One group's options: as tall as they are, scrolling down where the window
// is shorter, and never wider than the window, so nothing hides sideways.
class GroupPage : public QScrollArea {
public:
    explicit GroupPage(QWidget* fields)
    {
        setWidget(fields);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes from field to field, scrolling them into sight; the
        // page itself is no stop.
        setFocusPolicy(Qt::NoFocus);
    }
    // All of the options (a scroll area's own hint stops at 24 lines); the
    // window is bounded by the screen, not by this.
    QSize sizeHint() const override { return withBar(widget()->sizeHint()); }
    QSize minimumSizeHint() const override
    {
        const int width = qMax(widget()->minimumSizeHint().width(), widget()->minimumWidth());
        return withBar(QSize(width, 4 * fontMetrics().height()));
    }

private:
    QSize withBar(QSize s) const
    {
        const int frame = 2 * frameWidth();
        return s + QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
    }
};

// The room a window has on `screen` once its frame is drawn; the frame is
// guessed from the parent's while the window has none yet.
QSize roomOn(QScreen* screen, const QWidget* w)
{
    const QWidget* framed = w->windowHandle() ? w : w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return roomWithin(screen, framed ? frameOf(framed) : QMargins());
}

} // namespace

QRect areaWithin(const QScreen* screen)
{
    const qreal ratio = screen->devicePixelRatio();
    const int rounding = ratio == std::floor(ratio) ? 0 : 2;
    return screen->availableGeometry().marginsRemoved(QMargins(rounding, rounding, rounding, rounding));
}

QSize roomWithin(const QScreen* screen, const QMargins& frame)
{
    return areaWithin(screen).size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

PrintProperties::PrintProperties(QWidget* parent, const QString& queue, const QList<printservice::Property>& properties,
                                 const QHash<QByteArray, QByteArray>& chosen)
    : QDialog(parent), properties_(properties), chosen_(chosen)
{
    setObjectName(QStringLiteral("PrintProperties"));
    setWindowTitle(QStringLiteral("Properties of %1").arg(queue));
    QScreen* screen = parent ? parent->screen() : this->screen();
    const QSize room = screen ? roomOn(screen, this) : QSize(640, 480);

    // The groups in the order the driver lists their first options.
    QList<QString> groups;
    QHash<QString, QList<int>> byGroup;
    for (qsizetype i = 0; i < properties_.size(); ++i) {
        auto& in = byGroup[properties_[i].group];
        if (in.isEmpty())
            groups.append(properties_[i].group);
        in.append(int(i));
    }
    if (groups.isEmpty())
        groups.append(QString());

    // Every tab as wide as the longest label and the longest choice of all
    // ask, as far as the screen allows, so that none is cut when its tab is
    // first shown; a label wider than the screen has to break into lines.
    const QFontMetrics metrics = fontMetrics();
    QComboBox sample;
    QStyleOptionComboBox opt;
    opt.initFrom(&sample);
    const auto fieldFor = [&](int text) {
        // The field draws its text a pixel in from each side.
        return sample.style()->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                QSize(text + 2, qMax(metrics.height(), 14) + 2), &sample);
    };
    // The least a field is, and what its longest choice asks.
    const QSize least = fieldFor(metrics.horizontalAdvance(QString(16, QLatin1Char('x'))));
    const QSize longest = fieldFor(widestChoice(properties_, sample.font())).expandedTo(least);
    fieldSize_ = longest;
    const int margins = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const int spacing = qMax(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    TextWidths labels(font());
    qreal longestLabel = 0;
    for (const auto& p : properties_)
        longestLabel = qMax(longestLabel, labels.of(shown(p.label.isEmpty() ? QString::fromLatin1(p.keyword) : p.label)));
    const int widest = qCeil(longestLabel);
    int wanted = widest + spacing + fieldSize_.width() + margins;

    auto* layout = new QVBoxLayout(this);
    QTabWidget* tabs = groups.size() > 1 ? new QTabWidget : nullptr;
    for (const QString& g : groups) {
        auto* fields = new QWidget;
        fields->setMinimumWidth(wanted);
        // The options come in parts, one under the other, spaced as rows.
        auto* parts = new QVBoxLayout(fields);
        parts->setSpacing(rowSpacing());
        parts->addStretch(1);
        auto* page = new GroupPage(fields);
        pages_.append({fields, page, byGroup.value(g), {}});
        if (tabs)
            tabs->addTab(page, shown(g));
        else
            layout->addWidget(page, 1);
    }
    if (tabs) {
        tabs->setUsesScrollButtons(true);
        tabs->setElideMode(Qt::ElideNone);
        connect(tabs, &QTabWidget::currentChanged, this, [this](int page) { fill(page); });
        layout->addWidget(tabs, 1);
        // The tab bar's arrows are for the mouse: the keys change tabs.
        for (QWidget* arrow : tabs->tabBar()->findChildren<QToolButton*>())
            arrow->setFocusPolicy(Qt::NoFocus);
        // From anywhere in the window, a field's own keys notwithstanding.
        auto* next = new QShortcut(this);
        next->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
        connect(next, &QShortcut::activated, this, [this] { turnTab(1); });
        auto* previous = new QShortcut(this);
        previous->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
        connect(previous, &QShortcut::activated, this, [this] { turnTab(-1); });
    }
    tabs_ = tabs;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    lastStops_ = {buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)};
    if (tabs)
        lastStops_ << tabs->tabBar();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // What the window adds around a tab's fields (its margins, the tabs'
    // frame, the scroll bar) leaves the fields the rest of the screen.
    const int chrome = minimumSizeHint().width() - wanted;
    if (wanted + chrome > room.width()) {
        // The fields give way first, down to their least, then the labels.
        wanted = qMax(least.width() + margins, room.width() - chrome);
        fieldSize_.setWidth(qBound(least.width(), wanted - margins - spacing - widest, longest.width()));
        for (const Page& p : pages_)
            p.fields->setMinimumWidth(wanted);
    }
    labelRoom_ = wanted - margins;
    // One column of labels across the parts, as wide as the longest label.
    labelWidth_ = qMin(widest, labelRoom_ - fieldSize_.width());
    const qsizetype first = pages_[0].options.size();
    fill(0);
    const qsizetype made = first - pages_[0].options.size();
    // The window opens with the focus on its first field.
    if (!pages_[0].boxes.isEmpty())
        pages_[0].boxes.first()->setFocus(Qt::OtherFocusReason);
    // As large as its options ask, as far as the screen allows: as tall as
    // its longest tab will be (each row as tall as the first tab's), so
    // that the window need not grow as the tabs are shown.
    qsizetype most = first;
    for (const Page& p : pages_.mid(1))
        most = qMax(most, p.options.size());
    const int row = qMax(fieldSize_.height(), metrics.height()) + rowSpacing();
    QSize size = sizeHint();
    size.rheight() += int(most - made) * row;
    resize(size.boundedTo(room));
}

int PrintProperties::rowSpacing() const
{
    // A style's spacing that is not given counts none.
    return qMax(0, style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
}

void PrintProperties::fill(int page)
{
    if (page < 0 || page >= pages_.size() || pages_[page].options.isEmpty())
        return;
    // In two parts: a screenful at once, so that the window opens as soon
    // with thousands of options as with a few, and the rest as the loop
    // turns. A part is made whole before it is laid out: fields added one
    // by one to a page in sight are each laid out again, which goes as the
    // square of them, and each part laid out costs more the more there are.
    QList<int>& left = pages_[page].options;
    const qsizetype now = pages_[page].started ? left.size() : std::min<qsizetype>(left.size(), kRowsAtOnce);
    pages_[page].started = true;
    const QList<int> options = left.first(now);
    left.remove(0, now);
    // The rest once the window is in sight: it opens first.
    if (!left.isEmpty() && isVisible())
        QTimer::singleShot(0, this, [this, page] { fill(page); });
    else if (!left.isEmpty())
        restOf_ = page;
    QWidget* fields = pages_[page].fields;
    // Made apart and put in place whole: laid out once, whatever is in sight.
    auto* part = new QWidget;
    auto* form = new QFormLayout(part);
    form->setContentsMargins(0, 0, 0, 0);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(rowSpacing());
    const QFontMetrics metrics = fontMetrics();
    for (int i : options) {
        const printservice::Property& p = properties_[i];
        // Made in place, with no call that would make the box's list before
        // it is opened: that list and its timers, times the options, made
        // the window's build go as their square.
        auto* box = new ChoiceBox(part, fieldSize_);
        box->setObjectName(QString::fromLatin1(p.keyword));
        const QByteArray current = chosen_.value(p.keyword, p.current);
        int at = 0;
        for (const auto& c : p.choices) {
            if (c.keyword == current)
                at = box->count();
            box->addItem(c.label.isEmpty() ? QString::fromLatin1(c.keyword) : c.label, QString::fromLatin1(c.keyword));
        }
        box->setCurrentIndex(at);
        auto* label = new QLabel(shown(p.label.isEmpty() ? QString::fromLatin1(p.keyword) : p.label), part);
        label->setBuddy(box);
        label->setMinimumWidth(labelWidth_);
        if (metrics.horizontalAdvance(label->text()) > labelRoom_)
            label->setWordWrap(true);
        form->addRow(label, box);
        boxes_.append({p.keyword, box, at});
        pages_[page].boxes.append(box);
    }
    // Before the stretch that keeps the parts at the top.
    auto* parts = static_cast<QVBoxLayout*>(fields->layout());
    parts->insertWidget(parts->count() - 1, part);
    // On a tab in sight, shown now rather than when the loop turns, so that
    // the window's size counts them.
    if (fields->isVisible())
        part->show();
    // The window's layout asks its tab again how large it would be.
    for (QWidget* w = pages_[page].view; w && w != this; w = w->parentWidget())
        w->updateGeometry();
    if (isVisible())
        fitScreen(true);
}

QList<QPair<QByteArray, QByteArray>> PrintProperties::changes() const
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const Box& b : boxes_)
        if (b.box->currentIndex() >= 0 && b.box->currentIndex() != b.shown)
            out.append({b.keyword, b.box->currentData().toString().toLatin1()});
    return out;
}

void PrintProperties::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    if (restOf_ >= 0)
        QTimer::singleShot(0, this, [this, page = std::exchange(restOf_, -1)] { fill(page); });
}

void PrintProperties::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    fitScreen(false);
    if (!exposeWatched_ && windowHandle()) {
        exposeWatched_ = true;
        windowHandle()->installEventFilter(this);
    }
}

bool PrintProperties::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Expose && placePending_ && watched == windowHandle() && windowHandle()->isExposed()
        && isVisible())
        fitScreen(false);
    return QDialog::eventFilter(watched, e);
}

void PrintProperties::turnTab(int by)
{
    const int count = tabs_->count();
    tabs_->setCurrentIndex(((tabs_->currentIndex() + by) % count + count) % count);
    // The keys go on from the new tab's first field.
    const QList<QComboBox*>& fields = pages_[tabs_->currentIndex()].boxes;
    if (!fields.isEmpty())
        fields.first()->setFocus(Qt::TabFocusReason);
}

bool PrintProperties::focusNextPrevChild(bool next)
{
    // The fields of the tab in sight in their order, then the buttons and
    // the tab bar, round: the fields are made after the buttons, so the
    // order they were made in would put them last.
    QList<QWidget*> stops;
    for (QComboBox* box : std::as_const(pages_[tabs_ ? tabs_->currentIndex() : 0].boxes))
        stops << box;
    stops << lastStops_;
    const qsizetype at = stops.indexOf(focusWidget());
    if (at < 0)
        return QDialog::focusNextPrevChild(next);
    const qsizetype n = stops.size();
    stops[(at + (next ? 1 : n - 1)) % n]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PrintProperties::fitScreen(bool grow)
{
    // Within the screen's available area, frame and all, however small it
    // is; grown, where there is room, for a tab that asks for more.
    QScreen* s = screen();
    if (!s)
        return;
    const QRect available = areaWithin(s);
    const QSize room = roomOn(s, this);
    setMaximumSize(room);
    if (grow)
        resize(size().expandedTo(sizeHint()).boundedTo(room));
    else if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    // While the window system frames it, its place is a passing one: moved
    // once exposed.
    const std::optional<QRect> settled = settledFrameGeometry(this);
    placePending_ = !settled;
    if (!settled)
        return;
    const QRect outer = *settled;
    const int x = qMax(available.left(), qMin(outer.left(), available.right() + 1 - outer.width()));
    const int y = qMax(available.top(), qMin(outer.top(), available.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        move(x, y);
}

} // namespace tav
