#include "platform/actions.h"

#include "common/window.h"
#include "printing/printwithdrawal.h"

#include <QPointer>
#include <malloc.h>

namespace tav {

namespace {

// Every window shown anew gets a new backing store, and a picture drawn anew
// a new image: megabytes at 2x. When the heap gave such memory back to the
// kernel at once, every page of the next one faulted on its first touch,
// which made a window switch at 2x cost four times its drawing. Keeping a
// margin at the heap's top lets the next window reuse pages already mapped.
void keepPictureMemoryMapped()
{
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

// A process started to withdraw the print jobs the program left (see
// printing/printwithdrawal.h) does that and ends, before any of Qt is made.
int& withdrawIfAsked(int& argc, char** argv)
{
    printservice::runWithdrawalIfAsked(argc, argv);
    return argc;
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(withdrawIfAsked(argc, argv), argv), gui_(std::this_thread::get_id())
{
    keepPictureMemoryMapped();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Events of worker threads are no user action.
    if (std::this_thread::get_id() != gui_)
        return QApplication::notify(receiver, event);
    const EventDelivery delivery;
    // A window the program shows is placed before the window system maps
    // it: a form before anything else hears of it, so that it lays itself
    // out on its place's size; any other window once it has placed itself
    // (a dialog over its parent, as it hears it is shown).
    QPointer<QWidget> shown;
    if (event->type() == QEvent::Show && !event->spontaneous() && receiver->isWidgetType()) {
        auto* w = static_cast<QWidget*>(receiver);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w->testAttribute(Qt::WA_DontShowOnScreen))
            shown = w;
    }
    const bool form = qobject_cast<FormWidget*>(shown.data()) != nullptr;
    if (shown && form)
        placeAsShown(shown);
    const bool handled = QApplication::notify(receiver, event);
    if (shown && !form)
        placeAsShown(shown);
    return handled;
}

bool reachesProgram(const QObject* sender)
{
    for (const QObject* o = sender; o; o = o->parent())
        if (auto* w = qobject_cast<const FormWidget*>(o))
            return w->isCurrent();
    return true;
}

} // namespace tav
