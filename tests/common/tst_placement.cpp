// Every window that opens centred opens with its frame, title bar included,
// inside the screen's available area: centred where it fits, else from the
// area's top (and left) edge, only its bottom (right) running off. Run under
// a real X server with a window manager, whose frame the program learns only
// once the window shows, on the small screens of laptops at 1, 1.5 and 2
// (CMakeLists: 1024 x 600, 1366 x 768 and 1920 x 1080, with a panel along
// the top); offscreen too, where the frame is known beforehand.
#include "../output/outputkit.h"
#include "common/program.h"
#include "common/tabelaimp.h"
#include "common/window.h"
#include "framewatch.h"
#include "output/canvas.h"
#include "output/fprintpp.h"
#include "output/fprintpreview.h"
#include "platform/controls.h"
#include "shell/topics.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>

using namespace tav;

namespace {

Form& opened(const QString& name)
{
    if (name == QLatin1String("FPrintPreview")) {
        // A table to preview.
        TabelaImp& t = tabelaimp();
        t.clear();
        t.implinhas = 3;
        t.impcolunas = 2;
        for (int i = 0; i <= 3; ++i)
            t.setImprotulo(i, QString::number(i));
        return fprintpreview();
    }
    if (name == QLatin1String("FprintPP")) {
        // A picture to print.
        QImage img(300, 150, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(tempPictureFile(), "BMP");
        canvas()->resize(300, 150);
        return fprintpp();
    }
    return windowNamed(name);
}

QString described(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void opensWithItsTitleBarOnTheScreen_data();
    void opensWithItsTitleBarOnTheScreen();
    void appearsOnceWhereItStays_data();
    void appearsOnceWhereItStays();
};

void TestPlacement::opensWithItsTitleBarOnTheScreen_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("window");
    QStringList pages{QStringLiteral("Indice"),     QStringLiteral("FGrafico1"), QStringLiteral("FGrafico2"),
                      QStringLiteral("FGrafico3"),  QStringLiteral("FGrafico4"), QStringLiteral("FGrafico5"),
                      QStringLiteral("FGrafico6"),  QStringLiteral("FGrafico12"), QStringLiteral("FResultSim"),
                      QStringLiteral("FSimula1"),   QStringLiteral("FPrintPreview")};
    for (const Topic& t : topics())
        pages << t.window;
    // The first window, whose frame nothing tells before it shows.
    for (const QString& page : std::as_const(pages))
        QTest::newRow(qPrintable(page)) << QString() << page;
    // Opened from another, whose frame stands for its own.
    QTest::newRow("Form1 from Indice") << "Indice" << "Form1";
    QTest::newRow("FGrafico4 from Form2") << "Form2" << "FGrafico4";
    QTest::newRow("Form11 from Indice") << "Indice" << "Form11";
}

void TestPlacement::opensWithItsTitleBarOnTheScreen()
{
    QFETCH(QString, before);
    QFETCH(QString, window);
    test::OutputFixture f;
    if (!before.isEmpty()) {
        Form& first = windowNamed(before);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(first.widget()));
        QTRY_VERIFY(!first.widget()->windowHandle()->frameMargins().isNull());
    }
    Form& form = opened(window);
    form.show();
    FormWidget* w = form.widget();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window system has framed it: a title bar above the menus.
    QTRY_VERIFY(w->windowHandle()->frameMargins().top() > 0);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize outer = w->frameGeometry().size();
    const bool tall = outer.height() > available.height();
    const bool wide = outer.width() > available.width();
    // Where it lies once the window manager has placed it (it may be moved
    // once the program learns its frame): centred where it fits, within a
    // pixel either way for the halves. A window manager answers a move in
    // far less than the wait; a misplaced window fails in seconds.
    // At a fractional ratio the window is centred in device pixels, and Qt
    // rounds each edge of the logical frame by itself: a pixel more.
    const qreal ratio = w->devicePixelRatio();
    const int halves = ratio == std::floor(ratio) ? 1 : 2;
    const auto placed = [&] {
        const QRect at = w->frameGeometry();
        if (at.top() < available.top() || at.left() < available.left())
            return false;
        const int above = at.top() - available.top(), below = available.bottom() - at.bottom();
        const int left = at.left() - available.left(), right = available.right() - at.right();
        return (tall ? above == 0 : below >= 0 && qAbs(above - below) <= halves)
            && (wide ? left == 0 : right >= 0 && qAbs(left - right) <= halves);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(placed(), qPrintable(QStringLiteral("frame %1 (the window %2) in the available area %3")
                                          .arg(described(w->frameGeometry()), described(w->geometry()),
                                               described(available))),
                              2000);
}

void TestPlacement::appearsOnceWhereItStays_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("window");
    // A manager that answers no question before the window shows leaves
    // nothing to go by for the first window.
    if (qEnvironmentVariable("TAVRELO_X_WM") != QLatin1String("lateframe-noearly")) {
        QTest::newRow("Indice") << QString() << "Indice";
        QTest::newRow("FprintPP") << QString() << "FprintPP";
    }
    QTest::newRow("Form1 from Indice") << "Indice" << "Form1";
    QTest::newRow("FPrintPreview from FGrafico1") << "FGrafico1" << "FPrintPreview";
    QTest::newRow("FprintPP from Form1") << "Form1" << "FprintPP";
}

// A window appears once, where it stays: once its frame is mapped neither
// the frame nor the window moves or changes size, whenever the window
// manager tells the frame it drew (here the tests' own, which tells it only
// once the window has shown, and only when the test says), and the frame
// lies within the available area.
void TestPlacement::appearsOnceWhereItStays()
{
    QFETCH(QString, before);
    QFETCH(QString, window);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    test::OutputFixture f;
    if (!before.isEmpty()) {
        Form& first = windowNamed(before);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(first.widget()));
        test::sayFrame(first.widget());
        QTRY_VERIFY(!first.widget()->windowHandle()->frameMargins().isNull());
    }
    Form& form = opened(window);
    FormWidget* w = form.widget();
    test::FrameWatch watch(w);
    QVERIFY(watch.ok());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // What the program did on seeing the window shown reaches the manager
    // before it tells the frame.
    QVERIFY(test::managerCaughtUp());
    test::sayFrame(w);
    QTRY_VERIFY(w->windowHandle()->frameMargins().top() > 0);
    QVERIFY(test::managerCaughtUp());
    const QStringList changes = watch.changes();
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QStringLiteral("; "))));
    // A window the area holds lies within it (one taller than the area is
    // another matter: it starts at the area's top).
    QString said;
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (w->frameGeometry().height() <= area.height() && w->frameGeometry().width() <= area.width())
        QVERIFY2(test::frameWithinAvailableArea(w, &said), qPrintable(said));
}

TAV_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
