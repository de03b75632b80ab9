#pragma once
// A private X server with a window manager, for the tests that must see what
// a real window system does (the frame it puts around a window, where it
// places it, the pixels a fractional scale rounds to).
//
// A test program runs on one when TAVRELO_X_SCREEN names a screen size
// ("1366x768"): TAV_TEST_MAIN starts Xvfb on a free display of its own with
// a window manager on it (openbox; TAVRELO_X_WM may name icewm, or the
// tests' own lateframe or lateframe-noearly, support/lateframe), before the
// application picks its platform, and stops both
// at the end. They also end with the test program, however it ends (a
// failed check, a crash, a kill). Where they cannot start, the test program
// skips, saying why.

#include <QObject>
#include <QSize>
#include <QString>
#include <sys/types.h>

class QWidget;

namespace tav::test {

class PrivateDisplay {
public:
    // Starts one when TAVRELO_X_SCREEN asks for it; else does nothing.
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Why the display asked for is not there (empty: it is, or none was asked).
    const QString& why() const { return why_; }
    bool running() const { return server_ > 0 && manager_ > 0; }
    // ":N"
    const QString& name() const { return name_; }

private:
    bool start(QSize screen);
    void stop();

    QString why_;
    QString name_;
    QString dir_;
    pid_t server_ = 0;
    pid_t manager_ = 0;
};

// Whether `w`'s frame, as the window system shows it, lies within its
// screen's available area; `said` tells where both are. On X this is read
// from the server in device pixels: at a fractional ratio the logical
// rectangles Qt gives, each edge rounded by itself, may stand a pixel apart
// from where the window is.
// `bottomBorder` false: all but the frame's bottom border, which may run
// past the area's edge by its own width.
bool frameWithinAvailableArea(const QWidget* w, QString* said, bool bottomBorder = true);

// Run instead of the test object when the display asked for cannot start:
// the program skips with the reason.
class DisplayMissing : public QObject {
    Q_OBJECT
public:
    explicit DisplayMissing(QString why) : why_(std::move(why)) {}

private slots:
    void initTestCase();

private:
    QString why_;
};

} // namespace tav::test
