#include "common/window.h"

#include "common/errors.h"
#include "common/program.h"
#include "common/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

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
    : QMainWindow(nullptr), form_(form), client_(new QWidget(this))
{
    setObjectName(form->name());
    client_->setObjectName(form->name() + QStringLiteral("_client"));
    client_->setAutoFillBackground(true);
    client_->setMouseTracking(true);
    setCentralWidget(client_);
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
    resize(twips(width), twips(height) + menuHeight);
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

int Form::outerWidthTwips() const
{
    return widget_ ? pixelsToTwips(widget_->frameGeometry().width()) : 0;
}

int Form::outerHeightTwips() const
{
    return widget_ ? pixelsToTwips(widget_->frameGeometry().height()) : 0;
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
