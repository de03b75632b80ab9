#pragma once
// The desktop around the program: finding and starting other programs and
// opening links with the desktop's handler. Tests replace it.

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QScreen;
class QWindow;

namespace tav {

class Desktop {
public:
    virtual ~Desktop() = default;
    // The full path of the first of these programs found on the PATH, or "".
    virtual QString findProgram(const QStringList& names) const;
    // Starts a program detached; false when it cannot be started.
    virtual bool startDetached(const QString& program) const;
    // Opens a web page or a mail link; the answer is not reported to the user.
    virtual bool openUrl(const QUrl& url) const;
};

Desktop& desktop();
void setDesktop(Desktop* d); // not owned; nullptr restores the real desktop

// The frame the window manager is to put around `window`, made and not yet
// shown, in device pixels: asked of the manager beforehand, as the desktops'
// common conventions allow, and answered within a limit. None where it
// cannot be told: not an X desktop, a manager that takes no such question,
// or no answer in time (after which that manager is not asked again).
std::optional<QMargins> frameToCome(QWindow* window);

// The lengths the window manager lets `window` take, in device pixels, as
// its size hints ask: `base` and whole `step`s past it. Qt asks for steps of
// a logical pixel rounded to device ones (two at 1.5); a window off them the
// manager cuts to the step below as it maps it, after it was placed. Steps of
// one where none are asked or they cannot be read (the window not made, not
// an X desktop).
struct SizeSteps {
    QSize base{0, 0};
    QSize step{1, 1};
};
SizeSteps sizeSteps(QWindow* window);

// The part of `screen` the window manager leaves to windows, in device
// pixels: the logical area rounds each of its edges by itself.
QRect workArea(const QScreen* screen);

} // namespace tav
