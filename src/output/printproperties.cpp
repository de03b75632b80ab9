#include "output/printproperties.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace tav {

namespace {

// A driver's text as a label shows it: an ampersand is the driver's, not a
// mnemonic.
QString shown(const QString& text) { return QString(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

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
    }
    // All of the options (a scroll area's own hint stops at 24 lines); the
    // window is bounded by the screen, not by this.
    QSize sizeHint() const override { return withBar(widget()->sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return withBar(QSize(widget()->minimumSizeHint().width(), 4 * fontMetrics().height()));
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
    const QMargins frame = framed && framed->windowHandle() ? framed->windowHandle()->frameMargins() : QMargins();
    return screen->availableGeometry().size().shrunkBy(frame).expandedTo(QSize(1, 1));
}

} // namespace

PrintProperties::PrintProperties(QWidget* parent, const QString& queue, const QList<printservice::Property>& properties,
                                 const QHash<QByteArray, QByteArray>& chosen)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintProperties"));
    setWindowTitle(QStringLiteral("Properties of %1").arg(queue));
    QScreen* screen = parent ? parent->screen() : this->screen();
    const QSize room = screen ? roomOn(screen, this) : QSize(640, 480);

    // The groups in the order the driver lists their first options.
    QList<QString> groups;
    QHash<QString, QList<const printservice::Property*>> byGroup;
    for (const auto& p : properties) {
        auto& in = byGroup[p.group];
        if (in.isEmpty())
            groups.append(p.group);
        in.append(&p);
    }

    // A choice's field may be narrower than its longest choice (the list
    // shows them whole); a label is never cut, but one wider than the
    // screen has to break into lines.
    const QFontMetrics metrics = fontMetrics();
    const int labelRoom = room.width() - 4 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin)
                          - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int fieldWidth = 0;
    boxes_.reserve(properties.size());
    auto pageOf = [&](const QList<const printservice::Property*>& options) {
        auto* fields = new QWidget;
        auto* form = new QFormLayout(fields);
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (const printservice::Property* p : options) {
            // Made in place, with no call that would make the box's list
            // before it is opened: that list and its timers, times the
            // options, made the window's build go as their square.
            auto* box = new QComboBox(fields);
            box->setObjectName(QString::fromLatin1(p->keyword));
            const QByteArray current = chosen.value(p->keyword, p->current);
            int at = 0;
            for (const auto& c : p->choices) {
                if (c.keyword == current)
                    at = box->count();
                box->addItem(c.label.isEmpty() ? QString::fromLatin1(c.keyword) : c.label,
                             QString::fromLatin1(c.keyword));
            }
            box->setCurrentIndex(at);
            if (fieldWidth == 0) {
                QStyleOptionComboBox opt;
                opt.initFrom(box);
                fieldWidth = box->style()
                                 ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                    QSize(metrics.horizontalAdvance(QString(12, QLatin1Char('x'))),
                                                          metrics.height()),
                                                    box)
                                 .width();
            }
            box->setMinimumWidth(fieldWidth);
            auto* label = new QLabel(shown(p->label.isEmpty() ? QString::fromLatin1(p->keyword) : p->label), fields);
            label->setBuddy(box);
            if (metrics.horizontalAdvance(label->text()) > labelRoom)
                label->setWordWrap(true);
            form->addRow(label, box);
            boxes_.append({p->keyword, box, at});
        }
        return new GroupPage(fields);
    };

    auto* layout = new QVBoxLayout(this);
    if (groups.size() > 1) {
        auto* tabs = new QTabWidget;
        tabs->setUsesScrollButtons(true);
        tabs->setElideMode(Qt::ElideNone);
        for (const QString& g : groups)
            tabs->addTab(pageOf(byGroup.value(g)), shown(g));
        layout->addWidget(tabs, 1);
    } else {
        layout->addWidget(pageOf(groups.isEmpty() ? QList<const printservice::Property*>() : byGroup.value(groups[0])),
                          1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // As large as its options ask, as far as the screen allows.
    resize(sizeHint().boundedTo(room));
}

QList<QPair<QByteArray, QByteArray>> PrintProperties::changes() const
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const Box& b : boxes_)
        if (b.box->currentIndex() >= 0 && b.box->currentIndex() != b.shown)
            out.append({b.keyword, b.box->currentData().toString().toLatin1()});
    return out;
}

void PrintProperties::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Within the screen's available area, frame and all, however small it is.
    QScreen* s = screen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    const QSize room = roomOn(s, this);
    setMaximumSize(room);
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    const QRect outer = frameGeometry();
    const int x = qMax(available.left(), qMin(outer.left(), available.right() + 1 - outer.width()));
    const int y = qMax(available.top(), qMin(outer.top(), available.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        move(x, y);
}

} // namespace tav
