#include "common/window.h"

#include "common/errors.h"
#include "common/program.h"
#include "common/twips.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <cmath>

#include <cmath>

namespace tav {

namespace {
QList<Form*>& registry()
{
    static QList<Form*> forms;
    return forms;
}
QList<std::function<void()>>& resetters()
{
    static QList<std::function<void()>> r;
    return r;
}
QPointer<Form> g_active;
std::function<void(Form&)> g_builtHook;

// Where the frame's top left corner goes for a window of `outer` size (frame
// included) centred in `available`: where it does not fit, the area's top
// (left) edge.
QPoint centredWithin(const QRect& available, const QSize& outer)
{
    return {available.left() + qMax(0, (available.width() - outer.width()) / 2),
            available.top() + qMax(0, (available.height() - outer.height()) / 2)};
}

// The windows unloaded during the action in progress.
QList<QPointer<FormWidget>>& closed()
{
    static QList<QPointer<FormWidget>> c;
    return c;
}
} // namespace

// The frame the window system has put around `w`: none until it is shown.
// While the window manager is still framing a window, Qt may tell it a
// frame of no size, and so margins below none, which would give the window
// more room than the screen has.
QMargins frameOf(const QWidget* w)
{
    const QWindow* h = w->windowHandle();
    if (!h || !w->isVisible())
        return QMargins();
    const QMargins m = h->frameMargins();
    return QMargins(qMax(0, m.left()), qMax(0, m.top()), qMax(0, m.right()), qMax(0, m.bottom()));
}

std::optional<QRect> settledFrameGeometry(const QWidget* w)
{
    const QWindow* h = w->windowHandle();
    if (h && h->isVisible() && !h->isExposed())
        return std::nullopt;
    return w->frameGeometry();
}

// The frame the window system puts around `self`: its own once shown;
// before that, that of another of the program's windows, as the window
// system frames them alike (none before the first is shown).
QMargins expectedFrame(const QWidget* self)
{
    // Shown and not yet mapped (as it is placed), it has none of its own.
    const QWindow* h = self->windowHandle();
    if (self->isVisible() && h && h->isExposed())
        return frameOf(self);
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    windows.prepend(QApplication::activeWindow());
    for (const QWidget* w : std::as_const(windows)) {
        if (!w || w == self || !qobject_cast<const FormWidget*>(w))
            continue;
        const QMargins m = frameOf(w);
        if (!m.isNull())
            return m;
    }
    return {};
}

FormWidget::FormWidget(Form* form)
    : QMainWindow(nullptr), form_(form), client_(new QWidget), scroller_(new QScrollArea(this))
{
    setObjectName(form->name());
    client_->setObjectName(form->name() + QStringLiteral("_client"));
    client_->setAutoFillBackground(true);
    client_->setMouseTracking(true);
    // The client fills the window and scrolls only where the window is
    // smaller than it: no frame, no focus stop of its own.
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(client_);
    setCentralWidget(scroller_);
    connect(scroller_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FormWidget::keepPinned);
    connect(scroller_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FormWidget::keepPinned);
}

FormWidget::~FormWidget()
{
    // Controls torn down with the window raise no notice: once this body has
    // run, the window no longer knows itself as a FormWidget to stop them.
    for (QObject* c : findChildren<QObject*>())
        c->blockSignals(true);
}

bool FormWidget::isCurrent() const { return form_ && form_->widget_ == this; }

void FormWidget::centre()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = expectedFrame(this);
    // At a fractional ratio the area's logical size, rounded, may reach a
    // device pixel past the screen's edge.
    const qreal ratio = devicePixelRatioF();
    QSize room = screen->availableGeometry().size().shrunkBy(frame);
    if (ratio != std::floor(ratio))
        room -= QSize(1, 1);
    fitWithin(room, SizeSteps{});
    // A top-level window's position is its frame's: the window system puts
    // the frame's corner there, whatever frame it draws.
    move(centredWithin(screen->availableGeometry(), size().grownBy(frame)));
}

namespace {

// Whether a window `device` pixels long along an axis is as long as the
// window manager lets it be, by its steps.
bool keptLength(int device, const SizeSteps& steps, Qt::Orientation along)
{
    const int base = along == Qt::Horizontal ? steps.base.width() : steps.base.height();
    const int step = along == Qt::Horizontal ? steps.step.width() : steps.step.height();
    return step <= 1 || (device >= base && (device - base) % step == 0);
}

// Device pixels of a window on a screen whose logical geometry starts at
// `origin`, as Qt converts them: the origin kept, each coordinate and each
// size rounded by itself.
struct Scale {
    qreal ratio;
    QPoint origin;
    SizeSteps steps;
    int at(int logical, int o) const { return o + qRound((logical - o) * ratio); }
    int length(int logical) const { return qRound(logical * ratio); }
    // Whether the window manager leaves a window of `logical` length along
    // an axis as long as Qt asks.
    bool kept(int logical, Qt::Orientation along) const { return keptLength(length(logical), steps, along); }
    // The logical coordinates whose device ones lie nearest `device`.
    QList<int> near(int device, int o) const
    {
        const int guess = o + int(std::floor((device - o) / ratio));
        return {guess, guess + 1, guess - 1, guess + 2};
    }
};

QMargins scaled(const QMargins& m, qreal ratio)
{
    return {qRound(m.left() * ratio), qRound(m.top() * ratio), qRound(m.right() * ratio), qRound(m.bottom() * ratio)};
}

// The largest logical length whose device length is at most `room` and
// one the window manager keeps.
int fittingLength(const Scale& s, int room, Qt::Orientation along)
{
    int l = qMax(0, int(std::floor(room / s.ratio)) + 1);
    while (l > 0 && (s.length(l) > room || !s.kept(l, along)))
        --l;
    return l;
}

} // namespace

void placeAsShown(QWidget* w)
{
    QWindow* h = w->windowHandle();
    QScreen* screen = w->screen();
    if (!h || !screen || !h->handle())
        return;
    auto* fw = qobject_cast<FormWidget*>(w);
    Form* form = fw && fw->isCurrent() ? fw->form() : nullptr;
    const bool centred = form && form->centred();
    const bool filling = form && form->fillsScreen();
    const Scale s{screen->devicePixelRatio(), screen->geometry().topLeft(), sizeSteps(h)};
    const QRect area = workArea(screen);
    QMargins frame;
    if (const std::optional<QMargins> told = frameToCome(h))
        frame = *told;
    else if (const QMargins m = expectedFrame(w); !m.isNull())
        frame = scaled(m, s.ratio);
    else // what the platform knows already, where it knows it beforehand
        frame = scaled(h->frameMargins(), s.ratio);
    QSize size = w->size();
    // Along one axis, for a window `length` logical pixels long with its
    // frame `before` and `after` it, the area from `first` to `last`: the
    // logical coordinate that puts the frame's corner nearest where it is
    // to go (centred, or `current` moved inside) with the frame inside the
    // area, and whether it is inside; in device pixels throughout.
    const auto place = [&](int length, int before, int after, int first, int last, int current, int o) {
        const int outer = s.length(length) + before + after;
        const int room = last - first + 1;
        // Twice the corner's place: a centre may fall between two pixels.
        int corner2 = 2 * first + qMax(0, room - outer);
        if (!centred && !filling)
            corner2 = 2 * qMax(first, qMin(current, last + 1 - outer));
        int best = 0, bestScore = INT_MAX;
        for (int p : s.near((corner2 + 1) / 2 + before, o)) {
            const int at = s.at(p, o);
            const bool inside = at - before >= first && at - before + outer - 1 <= last;
            const int score = (inside ? 0 : 1000000) + qAbs(2 * (at - before) - corner2);
            if (score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
        return std::pair{best, bestScore < 1000000};
    };
    // A window covering the area: the largest whose frame the area holds
    // at a corner its position can take (at a ratio over 1 not every
    // device pixel is a logical one's).
    const auto fill = [&](int room, int before, int after, int first, int last, int o, int minimum, int maximum,
                          Qt::Orientation along) {
        int length = fittingLength(s, room - before - after, along);
        for (int tries = 0; tries < 4 && length > minimum; ++tries) {
            if (place(length, before, after, first, last, 0, o).second)
                break;
            length = fittingLength(s, s.length(length) - 1, along);
        }
        return qBound(minimum, length, maximum);
    };
    const auto fillArea = [&](const QSize& minimum, const QSize& maximum) {
        return QSize(fill(area.width(), frame.left(), frame.right(), area.left(), area.right(), s.origin.x(),
                          minimum.width(), maximum.width(), Qt::Horizontal),
                     fill(area.height(), frame.top(), frame.bottom(), area.top(), area.bottom(), s.origin.y(),
                          minimum.height(), maximum.height(), Qt::Vertical));
    };
    const QSize anySize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Any other window (a dialog) no larger than the area leaves it.
    if (!form)
        size = size.boundedTo(fillArea(QSize(0, 0), anySize)).expandedTo(w->minimumSize());
    // A window larger than the area leaves it, by the frame it is now to
    // have, fitted to it; what does not fit scrolls.
    if (form && !filling) {
        fw->fitWithin(fillArea(QSize(0, 0), anySize), s.steps);
        size = w->size();
    }
    if (filling)
        size = fillArea(w->minimumSize(), w->maximumSize());
    // Where Qt or the program put it (its frame's corner), for a window
    // that keeps its place.
    const QPoint at(s.at(w->x(), s.origin.x()), s.at(w->y(), s.origin.y()));
    const int x = place(size.width(), frame.left(), frame.right(), area.left(), area.right(), at.x(), s.origin.x()).first;
    const int y = place(size.height(), frame.top(), frame.bottom(), area.top(), area.bottom(), at.y(), s.origin.y()).first;
    // The window's own rectangle: the window system frames it where it is.
    const bool moved = w->testAttribute(Qt::WA_Moved);
    w->setGeometry(QRect(QPoint(x, y), size));
    // A dialog shown again is placed over its parent afresh.
    if (!form)
        w->setAttribute(Qt::WA_Moved, moved);
}

void FormWidget::setClientSizeTwips(int width, int height)
{
    const int menuHeight = menuWidget() ? menuBar()->sizeHint().height() : 0;
    designedClient_ = QSize(twips(width), twips(height));
    designed_ = QSize(twips(width), twips(height) + menuHeight);
    resize(designed_);
}

void FormWidget::fitWithin(const QSize& within, const SizeSteps& steps)
{
    if (designed_.isEmpty())
        return;
    QSize fitted = designed_;
    const qreal ratio = devicePixelRatioF();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    if (fitted.height() > within.height())
        fitted.rwidth() += bar;
    if (fitted.width() > within.width())
        fitted.rheight() += bar;
    fitted = fitted.boundedTo(within);
    // A window that fits keeps its size; one made smaller keeps its client
    // area whole, to scroll. Its size falls on whole device pixels, which
    // the window system then neither rounds nor places half a pixel off,
    // and on the window manager's steps, which it would cut once placed.
    if (fitted != designed_) {
        const auto onDevice = [&](int v, Qt::Orientation along) {
            while (v > 0
                   && (std::abs(v * ratio - std::round(v * ratio)) > 1e-6
                       || !keptLength(int(std::round(v * ratio)), steps, along)))
                --v;
            return v;
        };
        fitted = QSize(onDevice(fitted.width(), Qt::Horizontal), onDevice(fitted.height(), Qt::Vertical));
        client_->setMinimumSize(designedClient_);
        resize(fitted);
    }
}

int FormWidget::clientTop() const { return scroller_->y(); }

void FormWidget::pinToTop(QWidget* band)
{
    pinned_ = band;
    pinnedAt_ = band->pos();
    keepPinned();
}

void FormWidget::keepPinned()
{
    if (!pinned_)
        return;
    const QPoint scrolled(scroller_->horizontalScrollBar()->value(), scroller_->verticalScrollBar()->value());
    pinned_->move(pinnedAt_ + scrolled);
    // Over the page while the page scrolls under it; in its own place among
    // the controls again at rest, where it may touch the one below it.
    if (scrolled.isNull()) {
        if (pinnedUnder_)
            pinned_->stackUnder(pinnedUnder_);
        pinnedUnder_ = nullptr;
    } else if (!pinnedUnder_) {
        const QObjectList& siblings = pinned_->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(pinned_) + 1; i < siblings.size() && !pinnedUnder_; ++i)
            pinnedUnder_ = qobject_cast<QWidget*>(siblings[i]);
        pinned_->raise();
    }
}

// Widget by widget, each whole and clipped only by its parents, in the order
// they stack: drawn with its children, a widget partly scrolled out of view
// leaves out what lies outside the view, or lets a sibling below show over
// it.
void FormWidget::paintWhole(QPainter& p, QWidget* w, QPoint at, const QRegion& clip)
{
    const QRegion inside = clip & QRect(at, w->size());
    if (inside.isEmpty())
        return;
    p.save();
    p.setClipRegion(inside);
    w->render(&p, at, QRegion(), QWidget::DrawWindowBackground);
    p.restore();
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow() && !c->isHidden())
            paintWhole(p, c, at + c->pos(), inside);
    }
}

QSize FormWidget::wholeSize() const
{
    // Only a window fitted to the screen keeps a client area larger than
    // itself.
    if (client_->minimumSize().isEmpty())
        return size();
    const int menu = designed_.height() - designedClient_.height();
    return {std::max(designedClient_.width(), client_->width()),
            menu + std::max(designedClient_.height(), client_->height())};
}

QPixmap FormWidget::grabWhole()
{
    const QSize whole = wholeSize();
    if (whole == size())
        return grab();
    const qreal ratio = devicePixelRatioF();
    QPixmap out((QSizeF(whole) * ratio).toSize());
    out.setDevicePixelRatio(ratio);
    out.fill(palette().color(QPalette::Window));
    QPainter p(&out);
    if (QWidget* menu = menuWidget()) {
        menu->render(&p);
        // The bar runs on to the page's right edge as its empty end does.
        if (menu->width() < whole.width() && menu->width() > 0)
            p.drawPixmap(QRect(menu->width(), 0, whole.width() - menu->width(), menu->height()),
                         menu->grab(QRect(menu->width() - 1, 0, 1, menu->height())));
    }
    // The band in its designed place while the client is drawn.
    if (pinned_) {
        pinned_->move(pinnedAt_);
        if (pinnedUnder_)
            pinned_->stackUnder(pinnedUnder_);
        pinnedUnder_ = nullptr;
    }
    paintWhole(p, client_, QPoint(0, clientTop()), QRect(QPoint(0, clientTop()), client_->size()));
    keepPinned();
    return out;
}

void FormWidget::closeEvent(QCloseEvent* e)
{
    // The close box unloads the form; the unload procedure may cancel it.
    e->ignore();
    if (isCurrent() && !programEnded())
        runHandler([&] { form_->unload(); });
}

void FormWidget::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // The client follows the window at once, shown or not (the scroll area
    // sizes it only once shown), so that the resize procedure reads its
    // new size.
    if (layout())
        layout()->activate();
    client_->resize(scroller_->maximumViewportSize().expandedTo(client_->minimumSize()));
    if (isCurrent() && !form_->building_ && !programEnded())
        runHandler([&] { form_->formResize(); });
}

bool FormWidget::event(QEvent* e)
{
    // The window's own events (close box, resize, activation) reach its
    // procedures here rather than through a signal: each is one action.
    const ActionScope action;
    if (e->type() == QEvent::WindowActivate && isCurrent() && !programEnded())
        runHandler([&] { form_->activated(); });
    return QMainWindow::event(e);
}

Form::Form(const QString& name) : name_(name)
{
    registry().append(this);
    setActionsEndedHook(&Form::releaseClosed);
}

Form::~Form()
{
    registry().removeAll(this);
    if (ultimoform() == this)
        setUltimoform(nullptr);
    if (widget_)
        destroyWidget(false);
}

FormWidget* Form::widget()
{
    if (!widget_)
        load();
    if (!widget_)
        throwMissing(QString());
    return widget_;
}

void Form::load()
{
    if (widget_ || programEnded())
        return;
    widget_ = new FormWidget(this);
    building_ = true;
    build(widget_);
    building_ = false;
    ++loads_;
    if (centred())
        widget_->centre();
    if (g_builtHook)
        g_builtHook(*this);
    formLoad();
}

void Form::show()
{
    if (programEnded())
        return;
    load();
    if (!widget_)
        return;
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
}

void Form::hide()
{
    if (widget_)
        widget_->hide();
}

void Form::unload()
{
    if (!widget_ || programEnded())
        return;
    bool cancel = false;
    formUnload(cancel);
    if (cancel || !widget_ || programEnded())
        return;
    destroyWidget(true);
    ++unloads_;
}

void Form::destroyWidget(bool deferred)
{
    FormWidget* w = widget_;
    widget_ = nullptr;
    if (g_active == this)
        g_active = nullptr;
    for (QTimer* t : w->findChildren<QTimer*>())
        t->stop();
    w->hide();
    if (deferred) {
        // Released when the outermost action ends: an event of one of its
        // controls may still be on its way up the stack (a key press whose
        // change notice opened a box, in whose loop the window was closed).
        closed().append(w);
        if (!actionRunning())
            releaseClosed();
    } else {
        delete w;
    }
}

void Form::releaseClosed()
{
    if (closed().isEmpty())
        return;
    const auto ws = closed();
    closed().clear();
    // Posted from the delivery that is ending, so they run once that
    // delivery has returned to the loop.
    for (FormWidget* w : ws)
        if (w)
            w->deleteLater();
}

bool Form::visible() const { return widget_ && widget_->isVisible(); }

// The whole window's, as designed, where the screen shows it smaller.
int Form::outerWidthTwips() const
{
    return widget_ ? pixelsToTwips(widget_->frameGeometry().width() + widget_->wholeSize().width() - widget_->width())
                   : 0;
}

int Form::outerHeightTwips() const
{
    return widget_
        ? pixelsToTwips(widget_->frameGeometry().height() + widget_->wholeSize().height() - widget_->height())
        : 0;
}

void Form::throwMissing(const QString& name) const
{
    throw RuntimeError(ErrObjectRequired,
                       QStringLiteral("Object required: %1.%2").arg(name_, name));
}

void Form::activated()
{
    // Only a change of the program's active form counts: closing a message
    // box re-activates the window under it without a new activation.
    if (g_active == this)
        return;
    g_active = this;
    formActivate();
}

QList<Form*> Form::all() { return registry(); }

Form* Form::find(const QString& name)
{
    for (Form* f : registry())
        if (f->name() == name)
            return f;
    return nullptr;
}

Form* Form::activeForm() { return g_active; }

void Form::shutdownAll()
{
    for (Form* f : registry()) {
        if (!f->widget_)
            continue;
        for (QTimer* t : f->widget_->findChildren<QTimer*>())
            t->stop();
        f->widget_->hide();
    }
}

void Form::resetAll()
{
    const auto ws = closed();
    closed().clear();
    for (FormWidget* w : ws)
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (Form* f : registry())
        if (f->widget_)
            f->destroyWidget(false);
    const auto rs = resetters();
    resetters().clear();
    for (const auto& r : rs)
        r();
    g_active = nullptr;
    QApplication::processEvents();
}

void Form::setBuiltHook(std::function<void(Form&)> hook) { g_builtHook = std::move(hook); }

void Form::registerReset(std::function<void()> reset) { resetters().append(std::move(reset)); }

} // namespace tav
