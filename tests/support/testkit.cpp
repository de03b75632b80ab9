/*
 * Gives window tests a deterministic clock, a fresh program state, automatic answers to real
 * message boxes, locale-aware number text and readings of picture-box pixels. TimerGate is an
 * application-wide event filter: it drops timer events of interval timers that belong to a program
 * window, and tick sends one synthetic timer event that every gate lets through because its
 * address sits in the static passing_. ProgramFixture's members are built before its constructor
 * body runs, so msgs exists and the gate is installed by the time setMessages points the program
 * at msgs. RealBoxes answers boxes from a zero-interval timer, which still fires inside a box's
 * modal loop.
 */
#include "testkit.h"

#include <QDialog>

#include "platform/actions.h"
#include "platform/controls.h"
#include "platform/pictures.h"
#include "shell/app.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

namespace tav::test {

namespace {
// A window's own timer: one of a dialog the window opened (the print
// dialog asking the service again) is the dialog's, and goes by the clock.
bool inWindow(const QObject* o)
{
    // The nearest QDialog or FormWidget up the parent chain decides. For example, a timer under a
    // QDialog that sits inside a FormWidget gives false.
    for (; o; o = o->parent()) {
        if (qobject_cast<const QDialog*>(o))
            return false;
        if (qobject_cast<const FormWidget*>(o))
            return true;
    }
    return false;
}
} // namespace

const QEvent* TimerGate::passing_ = nullptr;

TimerGate::TimerGate()
{
    // With no application yet, nothing is installed and the gate holds nothing back.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TimerGate::~TimerGate()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QList<QTimer*> TimerGate::running()
{
    QList<QTimer*> out;
    // Covers only visible forms whose widget is loaded, and only active timers with a nonzero
    // interval that inWindow accepts, which are the same timers the filter holds.
    for (Form* f : Form::all())
        if (f->visible())
            if (FormWidget* w = f->widgetIfLoaded())
                for (QTimer* t : w->findChildren<QTimer*>())
                    if (t->isActive() && t->interval() > 0 && inWindow(t))
                        out << t;
    return out;
}

void TimerGate::tick(QTimer* t)
{
    // On failure QVERIFY returns from tick before anything is sent.
    QVERIFY(t && t->isActive());
    QTimerEvent e(t->timerId());
    // The outer value is saved and restored, so a tick made while another is being delivered
    // leaves the outer one marked afterwards. sendEvent is synchronous, which keeps the stack
    // event valid for the whole delivery.
    const QEvent* outer = passing_;
    passing_ = &e;
    QCoreApplication::sendEvent(t, &e);
    passing_ = outer;
}

bool TimerGate::eventFilter(QObject* o, QEvent* e)
{
    // Returning true swallows the event. Zero-interval timers and timers outside windows always
    // pass.
    if (e->type() == QEvent::Timer && e != passing_)
        if (auto* t = qobject_cast<QTimer*>(o); t && t->interval() > 0 && inWindow(t))
            return true;
    return false;
}

ProgramFixture::ProgramFixture()
{
    // A tav::Application is set up; a plain QApplication is fatal; with no application at all, the
    // fixture just goes on.
    if (auto* app = qobject_cast<Application*>(QCoreApplication::instance()))
        setupApplication(*app);
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        qFatal("a window test runs under tav::Application (TAV_TEST_MAIN)");
    resetProgram();
    setMessages(&msgs);
    // Counts each exit instead of leaving the program.
    setExitHandler([this] { ++exits; });
}

ProgramFixture::~ProgramFixture()
{
    // The destructor body runs before the members are destroyed, so the program stops using msgs
    // before msgs goes away.
    resetProgram();
    setMessages(nullptr);
    setExitHandler(nullptr);
}

RealBoxes::RealBoxes(int answer) : answer_(answer), previous_(&messages()), timer_(new QTimer(this))
{
    // The previous service is restored by the destructor. An interval of 0 fires on every pass of
    // any event loop, including a box's modal one.
    setMessages(nullptr);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { answerOpenBox(); });
    timer_->start();
}

RealBoxes::~RealBoxes() { setMessages(previous_); }

void RealBoxes::answerOpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // answered_ skips a box already clicked while it closes; being a QPointer, it becomes null
    // once that box is deleted.
    if (!box || !box->isVisible() || box == answered_)
        return;
    answered_ = box;
    texts << box->text();
    const QString label = answer_ == IdAbort    ? QStringLiteral("&Abort")
                          : answer_ == IdRetry  ? QStringLiteral("&Retry")
                          : answer_ == IdIgnore ? QStringLiteral("&Ignore")
                          : answer_ == IdYes    ? QStringLiteral("&Yes")
                          : answer_ == IdNo     ? QStringLiteral("&No")
                                                : QStringLiteral("OK");
    // Labels are matched on their exact text, including the & mnemonic.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == label) {
            b->click();
            return;
        }
    // A box without that answer: its first button, so that no test waits on it.
    if (!box->buttons().isEmpty())
        box->buttons().first()->click();
}

void settle()
{
    // Three passes, so that what one pass posts, and what that posts in turn, also runs.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void trigger(QAction* a)
{
    QVERIFY(a);
    QVERIFY2(a->isEnabled(), qPrintable(a->objectName() + QStringLiteral(" is disabled")));
    a->trigger();
}

void type(QLineEdit* box, const QString& text)
{
    QVERIFY(box);
    // Clearing by selecting and deleting, then sending key events one by one, goes through the
    // same handlers as a user's typing.
    box->setFocus();
    box->selectAll();
    box->del();
    QTest::keyClicks(box, text);
}

// Example: "1,000.5" in a German locale becomes "1.000,5". A "." with no digit after it, or a ","
// with no digit on both sides, stays as it is.
QString shown(const QString& english)
{
    const QLocale loc;
    const auto digit = [&](int i) { return i >= 0 && i < english.size() && english[i].isDigit(); };
    QString out;
    for (int i = 0; i < english.size(); ++i) {
        const QChar c = english[i];
        if (c == u'.' && digit(i + 1))
            out += loc.decimalPoint();
        else if (c == u',' && digit(i - 1) && digit(i + 1))
            out += loc.groupSeparator();
        else
            out += c;
    }
    return out;
}

QStringList shown(const QStringList& english)
{
    QStringList out;
    for (const QString& s : english)
        out << shown(s);
    return out;
}

QString shownData(const char* column)
{
    return shown(*static_cast<const QString*>(QTest::qData(column, QMetaType::QString)));
}

QImage pictureBackground(const PictureBox* box)
{
    QImage back(box->size(), QImage::Format_RGB32);
    back.fill(box->backColor());
    QPainter p(&back);
    p.drawPixmap(0, 0, box->picture());
    return back;
}

QImage shownAtDevice(const PictureBox* box, bool withDrawing)
{
    const qreal ratio = box->drawing().isNull() ? 1.0 : box->drawing().devicePixelRatio();
    // A null drawing gives a ratio of 1.
    QImage out(pictures::deviceSize(box->size(), ratio), QImage::Format_RGB32);
    out.setDevicePixelRatio(ratio);
    out.fill(box->backColor());
    QPainter p(&out);
    p.drawPixmap(0, 0, pictures::atRatio(box->picture(), ratio));
    if (withDrawing)
        p.drawImage(0, 0, box->drawing());
    return out;
}

QList<int> linesAcross(const QImage& drawn, const QImage& back, const QColor& color, bool vertical)
{
    const int along = vertical ? drawn.height() / 2 + 5 : drawn.width() / 2 + 5;
    const int across = vertical ? drawn.width() : drawn.height();
    QList<int> at;
    for (int i = 0; i < across; ++i) {
        const int x = vertical ? i : along, y = vertical ? along : i;
        if (drawn.pixel(x, y) == back.pixel(x, y))
            continue;
        if (drawn.pixelColor(x, y) != color)
            return QList<int>{-1 - i};
        at << i;
    }
    return at;
}

} // namespace tav::test
