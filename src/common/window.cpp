#include "common/window.h"

#include "common/errors.h"
#include "common/program.h"
#include "common/twips.h"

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

// The frame the window system puts around `self`: its own once shown;
// before that, that of another of the program's windows, as the window
// system frames them alike (none before the first is shown).
QMargins expectedFrame(const QWidget* self)
{
    if (self->isVisible())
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
    fitWithin(screen->availableGeometry().size().shrunkBy(frame));
    // A top-level window's position is its frame's: the window system puts
    // the frame's corner there, whatever frame it draws.
    move(centredWithin(screen->availableGeometry(), size().grownBy(frame)));
    centredWithFrame_ = frame;
    if (QWindow* h = windowHandle())
        h->installEventFilter(this);
}

bool FormWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (centredWithFrame_ && watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // Framed now: centred again if the frame is not the one expected.
        const QMargins expected = *centredWithFrame_;
        centredWithFrame_.reset();
        if (frameOf(this) != expected)
            centre();
        centredWithFrame_.reset();
    }
    return QMainWindow::eventFilter(watched, e);
}

void FormWidget::setClientSizeTwips(int width, int height)
{
    const int menuHeight = menuWidget() ? menuBar()->sizeHint().height() : 0;
    designedClient_ = QSize(twips(width), twips(height));
    designed_ = QSize(twips(width), twips(height) + menuHeight);
    resize(designed_);
}

void FormWidget::fitWithin(const QSize& room)
{
    if (designed_.isEmpty())
        return;
    QSize fitted = designed_;
    // At a fractional ratio the area's logical size, rounded, may reach a
    // device pixel past the screen's edge.
    const qreal ratio = devicePixelRatioF();
    const QSize within = ratio == std::floor(ratio) ? room : room - QSize(1, 1);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    if (fitted.height() > within.height())
        fitted.rwidth() += bar;
    if (fitted.width() > within.width())
        fitted.rheight() += bar;
    fitted = fitted.boundedTo(within);
    // A window that fits keeps its size; one made smaller keeps its client
    // area whole, to scroll. Its size falls on whole device pixels, which
    // the window system then neither rounds nor places half a pixel off.
    if (fitted != designed_) {
        const auto onDevice = [ratio](int v) {
            while (v > 0 && std::abs(v * ratio - std::round(v * ratio)) > 1e-6)
                --v;
            return v;
        };
        fitted = QSize(onDevice(fitted.width()), onDevice(fitted.height()));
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
    // The native window is made as the window is first shown.
    if (e->type() == QEvent::Show && centredWithFrame_ && windowHandle())
        windowHandle()->installEventFilter(this);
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
