// Every chart's title and axis titles are drawn whole, on the screen and in
// the chart's picture: the chart library shortens a title longer than its
// place (a vertical axis title longer than the plot is high) to an ellipsis.
// Run at 1, 1.5 and 2 (CMakeLists).
#include "common/window.h"
#include "platform/chart.h"
#include "shell/topics.h"
#include "testkit.h"
#include "testmain.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTest>
#include <QTextDocument>

using namespace tav;

namespace {

// The text a title item shows, its lines joined by spaces.
QString shownText(const QGraphicsTextItem* item)
{
    QString t = item->document()->toPlainText();
    t.replace(QChar::LineSeparator, QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.simplified();
}

// The chart's text items, where they stand in the scene.
QList<QGraphicsTextItem*> textItems(const Chart* c)
{
    QList<QGraphicsTextItem*> items;
    for (QGraphicsItem* i : c->chart()->scene()->items())
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(i); t && t->isVisible())
            items << t;
    return items;
}

// What is wrong with the title's drawing; empty when it is drawn whole
// inside the chart.
QString titleFault(const Chart* c, const QString& title)
{
    if (title.trimmed().isEmpty())
        return {};
    const QRectF inside = c->chart()->mapRectToScene(c->chart()->rect());
    QStringList seen;
    for (const QGraphicsTextItem* t : textItems(c)) {
        const QString shown = shownText(t);
        if (shown == title.simplified()) {
            const QRectF at = t->sceneBoundingRect();
            if (inside.adjusted(-1, -1, 1, 1).contains(at))
                return {};
            return QStringLiteral("\"%1\" drawn past the chart's edge").arg(title);
        }
        seen << shown;
    }
    return QStringLiteral("\"%1\" not drawn whole; drawn: %2").arg(title, seen.join(QStringLiteral(" | ")));
}

} // namespace

class TestChartTitles : public QObject {
    Q_OBJECT
private slots:
    void titlesLongerThanTheirPlace_data();
    void titlesLongerThanTheirPlace();
    void titlesDrawnWhole_data();
    void titlesDrawnWhole();
};

void TestChartTitles::titlesLongerThanTheirPlace_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("legend");
    const QSize graph12(382, 199);
    QTest::newRow("a vertical title as long as the plot is high")
        << graph12 << "Efficacy and refused consignaments" << "Refused Consig. (%)" << "Measure efficacy" << QString();
    QTest::newRow("the same above a legend")
        << graph12 << "Efficacy and refused consignaments" << "Refused Consig. (%)" << "Measure efficacy"
        << "Refused";
    QTest::newRow("a lower chart") << QSize(382, 160) << "Efficacy" << "Refused Consig. (%)" << "Measure efficacy"
                                   << QString();
    QTest::newRow("a narrow chart") << QSize(220, 240) << "Sample size and detection"
                                    << "Sample size" << "Required detection level of the consignment" << QString();
    QTest::newRow("a long heading") << QSize(260, 199) << "Probability of detection and refused consignments by size"
                                    << "Probability" << "Size" << QString();
    QTest::newRow("marks in a title") << QSize(382, 150) << "A & B" << "Refused <Consig.> & (%)" << "x" << QString();
}

void TestChartTitles::titlesLongerThanTheirPlace()
{
    QFETCH(QSize, size);
    QFETCH(QString, title);
    QFETCH(QString, left);
    QFETCH(QString, bottom);
    QFETCH(QString, legend);
    test::ProgramFixture fx;
    QWidget window;
    Chart* c = new Chart(&window);
    c->resize(size);
    c->setNumPoints(5);
    for (int p = 1; p <= 5; ++p) {
        c->setThisPoint(p);
        c->setGraphData(p * 10);
        c->setLabelText(QString::number(p / 5.0));
    }
    c->setLegendText(legend);
    c->setGraphTitle(title);
    c->setLeftTitle(left);
    c->setBottomTitle(bottom);
    c->setDrawMode(2);
    // The picture, taken at once, hidden.
    c->image();
    for (const QString& t : {title, left, bottom})
        QVERIFY2(titleFault(c, t).isEmpty(), qPrintable(QStringLiteral("picture: ") + titleFault(c, t)));
    // On the screen.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString& t : {title, left, bottom})
        QTRY_VERIFY2(titleFault(c, t).isEmpty(), qPrintable(titleFault(c, t)));
}

void TestChartTitles::titlesDrawnWhole_data()
{
    QTest::addColumn<QString>("window");
    for (const char* page : {"FGrafico1", "FGrafico2", "FGrafico3", "FGrafico4", "FGrafico5", "FGrafico6",
                             "FGrafico12"})
        QTest::newRow(page) << page;
}

void TestChartTitles::titlesDrawnWhole()
{
    QFETCH(QString, window);
    test::ProgramFixture fx;
    Form& form = windowNamed(window);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(form.widget()));
    const QList<Chart*> charts = form.widget()->findChildren<Chart*>();
    QVERIFY(!charts.isEmpty());
    for (Chart* c : charts) {
        if (!c->isVisible())
            continue;
        const QStringList titles{c->graphTitle(), c->leftTitle(), c->bottomTitle()};
        // On the screen, once the chart has laid itself out.
        for (const QString& title : titles)
            QTRY_VERIFY2(titleFault(c, title).isEmpty(),
                         qPrintable(c->objectName() + QStringLiteral(": ") + titleFault(c, title)));
        // In its picture, taken at once.
        c->refresh();
        c->image();
        for (const QString& title : titles)
            QVERIFY2(titleFault(c, title).isEmpty(),
                     qPrintable(c->objectName() + QStringLiteral(" picture: ") + titleFault(c, title)));
    }
}

TAV_TEST_MAIN(TestChartTitles)
#include "tst_charttitles.moc"
