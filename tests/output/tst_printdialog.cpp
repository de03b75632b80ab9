// The program's own print dialog: filled from answers that come later or
// never, live while it waits, and what it chooses as a print's choice.

#include "output/printdialog.h"
#include "output/printproperties.h"
#include "common/window.h"
#include "printing/printjoboptions.h"

#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

// What outputkit.h and services.h take in, before the renaming below.
#include "printing/printjoboptions.h"
#include "platform/busy.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include "outputkit.h"
#include "../printing/printservicekit.h"
#include "printtestkit.h"
#include "common/runtime.h"
#include "common/safefile.h"
#include "output/printjob.h"
#include "framewatch.h"
#include "common/program.h"
#include "common/tabelaimp.h"
#include "output/canvas.h"
#include "output/fprintpp.h"
#include "output/fprintpreview.h"
#include "platform/controls.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QPainter>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace tav;
using tav::test::ModalAnswer;
using tav::test::part;
using printservice::Description;
using printservice::Media;
using printservice::Property;
using printservice::Queue;
using printservice::Survey;
using tav::test::OutputFixture;
using tav::test::PrintService;

namespace {

enum class When { Now, Later, Never };

// The print service as scripted: each answer comes at once, after a moment,
// or only when the test releases it. As with the service's own calls,
// nothing reaches a context that is gone.
class FakeSource : public PrintDialogSource {
public:
    static constexpr int kLaterMs = 60;
    Survey surveyAnswer;
    When surveyWhen = When::Now;
    QMap<QString, Description> descriptions; // by queue, as asked; a queue not here does not answer
    QMap<QString, When> describeWhen;        // Now unless listed
    int surveys = 0;
    QList<qint64> surveyedAt; // ms from the source's making, each survey's
    QStringList asked;  // the queues described, in order
    int delivered = 0;  // answers that reached a live context

    void survey(QObject* context, std::function<void(const Survey&)> done) override
    {
        ++surveys;
        surveyedAt << clock_.elapsed();
        send(context, surveyWhen, QStringLiteral("survey"), [done, s = surveyAnswer] { done(s); });
    }
    void describe(QObject* context, const QString& queue, std::function<void(const Description&)> done) override
    {
        asked << queue;
        Description d = descriptions.value(queue);
        if (!descriptions.contains(queue)) {
            d.answered = false;
            d.error = QStringLiteral("no answer");
        }
        d.queue = queue;
        send(context, describeWhen.value(queue, When::Now), queue, [done, d] { done(d); });
    }
    // Lets the held answers for `what` (the survey or a queue; all when
    // empty) arrive, oldest first.
    void release(const QString& what = QString())
    {
        const auto held = held_;
        held_.clear();
        for (const auto& [name, answer] : held) {
            if (what.isEmpty() || name == what)
                answer();
            else
                held_.append({name, answer});
        }
    }
    qsizetype held() const { return held_.size(); }
    // Late answers not come yet, whether or not they reach anything.
    int coming() const { return coming_; }

private:
    void send(QObject* context, When when, const QString& what, std::function<void()> answer)
    {
        const QPointer<QObject> guard(context);
        auto deliver = [this, guard, answer] {
            if (!guard)
                return;
            ++delivered;
            answer();
        };
        switch (when) {
        case When::Now: deliver(); break;
        case When::Later:
            ++coming_;
            QTimer::singleShot(kLaterMs, &anchor_, [this, deliver] {
                --coming_;
                deliver();
            });
            break;
        case When::Never: held_.append({what, deliver}); break;
        }
    }
    QList<QPair<QString, std::function<void()>>> held_;
    int coming_ = 0;
    QElapsedTimer clock_ = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    QObject anchor_; // a late answer goes with the source
};

Queue queue(const QString& name, const QString& info, const QString& location,
            Queue::State state = Queue::State::Idle, bool accepting = true)
{
    Queue q;
    q.name = name;
    q.info = info;
    q.location = location;
    q.state = state;
    q.accepting = accepting;
    return q;
}

Survey twoPrinters()
{
    Survey s;
    s.answered = true;
    s.queues = {queue(QStringLiteral("office"), QStringLiteral("Office laser"), QStringLiteral("Room 12")),
                queue(QStringLiteral("lab"), QString(), QStringLiteral("Lab"), Queue::State::Printing)};
    s.defaultQueue = QStringLiteral("office");
    return s;
}

Media media(const char* name, const char* label)
{
    Media m;
    m.name = name;
    m.label = QString::fromLatin1(label);
    return m;
}

Property driverOption(const QByteArray& keyword, const char* label, QList<QByteArray> choices, const char* current)
{
    Property p;
    p.keyword = keyword;
    p.label = QString::fromLatin1(label);
    for (const QByteArray& c : choices)
        p.choices.append({c, QString::fromLatin1(c).toUpper()});
    p.current = current;
    return p;
}

// A colour printer with two-sided printing and two driver options.
Description officeDescription()
{
    Description d;
    d.answered = true;
    d.media = {media("iso_a4_210x297mm", "A4"), media("na_letter_8.5x11in", "Letter"),
               media("iso_a5_148x210mm", "A5")};
    d.defaultMedia = "iso_a4_210x297mm";
    d.colourCapable = true;
    d.colour = true;
    d.sides = {QStringLiteral("one-sided"), QStringLiteral("two-sided-long-edge"),
               QStringLiteral("two-sided-short-edge")};
    d.sidesDefault = QStringLiteral("one-sided");
    d.properties = {driverOption("Resolution", "Output Resolution", {"300dpi", "600dpi"}, "300dpi"),
                    driverOption("MediaType", "Media Type", {"plain", "photo"}, "plain"),
                    driverOption("Quality", "Print Quality", {"draft", "normal"}, "")}; // no default given
    return d;
}

// A grey, one-sided printer with letter paper and no driver options.
Description labDescription()
{
    Description d;
    d.answered = true;
    d.media = {media("na_legal_8.5x14in", "Legal"), media("na_letter_8.5x11in", "Letter")};
    d.defaultMedia = "na_letter_8.5x11in";
    d.sides = {QStringLiteral("one-sided")};
    d.sidesDefault = QStringLiteral("one-sided");
    return d;
}

// Both printers answering at once.
void answerAll(FakeSource& s)
{
    s.surveyAnswer = twoPrinters();
    s.descriptions.insert(QStringLiteral("office"), officeDescription());
    s.descriptions.insert(QStringLiteral("lab"), labDescription());
}

void choose(QComboBox* box, const QVariant& data)
{
    const int at = box->findData(data);
    QVERIFY2(at >= 0, qPrintable(box->objectName() + QStringLiteral(": no ") + data.toString()));
    box->setCurrentIndex(at);
}

void chooseFileEntry(QWidget* d)
{
    auto* printer = part<QComboBox>(d, "printer");
    printer->setCurrentIndex(printer->findText(PrintDialog::fileEntryText()));
}

// Types a number into a spin box as a user would; it counts once Print is
// pressed or the box is left.
void typeNumber(QSpinBox* box, int n)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(n));
}

// The dialog once it has heard what it asked about the printer, whatever
// it heard: it waits on nothing more.
bool settled(QDialog* d)
{
    const QString said = part<QLabel>(d, "status")->text();
    return !said.endsWith(QChar(0x2026));
}

// The width a closed field has for its text: drawn a pixel in from each
// side of its text's room.
int textRoom(QComboBox* box)
{
    QStyleOptionComboBox field;
    field.initFrom(box);
    field.editable = box->isEditable();
    return box->style()->subControlRect(QStyle::CC_ComboBox, &field, QStyle::SC_ComboBoxEditField, box).width() - 2;
}

QString shownOptions(const printservice::OptionList& options)
{
    QStringList out;
    for (const auto& [name, value] : options)
        out << QString::fromLatin1(name + '=' + value);
    return out.join(QLatin1Char(' '));
}

QString shownChoice(const std::optional<PrintChoice>& c)
{
    if (!c)
        return QStringLiteral("(cancelled)");
    return QStringLiteral("queue '%1' file '%2' media '%3' %4 copies %5%6 pages %7-%8 sides '%9' colour %10 options [%11]")
        .arg(c->queue, c->file, QString::fromLatin1(c->media))
        .arg(c->orientation == PrintChoice::Orientation::Printer     ? QStringLiteral("printer's orientation")
             : c->orientation == PrintChoice::Orientation::Portrait ? QStringLiteral("portrait")
                                                                    : QStringLiteral("landscape"))
        .arg(c->copies)
        .arg(c->collate ? QString() : QStringLiteral(" uncollated"))
        .arg(c->fromPage)
        .arg(c->toPage)
        .arg(c->sides)
        .arg(c->colour == PrintChoice::Colour::Printer ? QStringLiteral("printer")
             : c->colour == PrintChoice::Colour::Colour ? QStringLiteral("colour")
                                                        : QStringLiteral("grey"))
        .arg(shownOptions(c->options));
}

PrintChoice officeDefaults()
{
    PrintChoice c;
    c.queue = QStringLiteral("office");
    c.media = "iso_a4_210x297mm";
    c.orientation = PrintChoice::Orientation::Portrait;
    c.sides = QStringLiteral("one-sided");
    // The colour shown and left alone is the printer's.
    c.colour = PrintChoice::Colour::Printer;
    return c;
}

// A file's name in the system's temporary folder, not made.
QString tempFileName(const char* name) { return QDir::tempPath() + QLatin1Char('/') + QLatin1String(name); }

// The key goes where the user's would: to the focused control.
void pressKey(QDialog* d, Qt::Key key)
{
    QWidget* target = d->focusWidget() ? d->focusWidget() : d;
    QTest::keyClick(target, key);
}

// Opens Properties, `set` chooses in it, and OK or Cancel closes it.
void throughProperties(QDialog* d, std::function<void(QDialog*)> set, bool ok)
{
    ModalAnswer answer(QStringLiteral("PrintProperties"), [&](QDialog* box) {
        set(box);
        part<QPushButton>(box, ok ? "ok" : "cancel")->click();
    });
    part<QPushButton>(d, "properties")->click();
    QCOMPARE(answer.answered, 1);
}

using Steps = std::function<void(QDialog*)>;

} // namespace

Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(std::optional<tav::PrintChoice>)
Q_DECLARE_METATYPE(When)
Q_DECLARE_METATYPE(tav::printservice::Queue)

class TestPrintDialog : public QObject {
    Q_OBJECT

private slots:
    void init() { test::failOnQtWarnings(); }
    void entryText_data();
    void entryText();
    void opensOn_data();
    void opensOn();
    void titleAndSetUp_data();
    void titleAndSetUp();
    void fieldsReachTheChoice_data();
    void fieldsReachTheChoice();
    void savedOptionsComeBack_data();
    void savedOptionsComeBack();
    void propertiesKeptOnlyByOk();
    void pageRangeStaysInOrder_data();
    void pageRangeStaysInOrder();
    void fileNeedsAName();
    void keysPrintAndCancel_data();
    void keysPrintAndCancel();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
    void answersAfterClosingChangeNothing();
    void queueNotAnsweringIsMarked();
    void answerForAQueueLeftIsIgnored();
    void tabOrder_data();
    void tabOrder();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void opensInsideTheAreaOnALoadedMachine_data();
    void opensInsideTheAreaOnALoadedMachine();
    void nothingHiddenWhateverTheStatus_data();
    void nothingHiddenWhateverTheStatus();
    void printerFieldShowsItsEntriesWhole_data();
    void printerFieldShowsItsEntriesWhole();
    void copiesStartFromTheSaved_data();
    void copiesStartFromTheSaved();
    void mnemonicsReachTheirFields_data();
    void mnemonicsReachTheirFields();
    void aFileThereIsReplacedOnlyWhenAsked_data();
    void aFileThereIsReplacedOnlyWhenAsked();
    void noToTheRealBoxKeepsTheFile();
    void aFileThatCannotBeWrittenIsSaid_data();
    void aFileThatCannotBeWrittenIsSaid();
    void orientationFollowsTheQueue_data();
    void orientationFollowsTheQueue();
    void printersAppearWhenTheServiceComesUp();
    void asksAgainUntilTheServiceAnswers_data();
    void asksAgainUntilTheServiceAnswers();
    void statesStayCurrent_data();
    void statesStayCurrent();
    void cleanupTestCase();

private:
    // The test's own print service, started on first use; nullptr (and the
    // reason) where it cannot run.
    PrintService* service(QString* why);
    std::unique_ptr<PrintService> service_;
    QString serviceWhy_;
};

PrintService* TestPrintDialog::service(QString* why)
{
    if (!service_ && serviceWhy_.isEmpty()) {
        service_ = std::make_unique<PrintService>();
        QString reason;
        if (!service_->start(&reason) || !service_->addQueue(QStringLiteral("office"))
            || !service_->addQueue(QStringLiteral("wide"), {QStringLiteral("orientation-requested-default=4")})) {
            serviceWhy_ = reason.isEmpty() ? QStringLiteral("the queues were not made") : reason;
            service_.reset();
        } else {
            service_->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("office")});
        }
    }
    *why = serviceWhy_;
    return service_.get();
}

void TestPrintDialog::cleanupTestCase() { service_.reset(); }

void TestPrintDialog::entryText_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<Queue>("queue");
    QTest::addColumn<bool>("answering");
    QTest::addColumn<QString>("text");
    const QString dash = QStringLiteral(" \u2014 ");
    QTest::newRow("idle, info and location")
        << "office" << queue(QStringLiteral("office"), QStringLiteral("Office laser"), QStringLiteral("Room 12"))
        << true << "office (idle)" + dash + "Office laser, Room 12";
    QTest::newRow("printing, location alone")
        << "lab" << queue(QStringLiteral("lab"), QString(), QStringLiteral("Lab"), Queue::State::Printing) << true
        << "lab (printing)" + dash + "Lab";
    QTest::newRow("paused, refusing jobs, nothing said")
        << "old" << queue(QStringLiteral("old"), QString(), QString(), Queue::State::Paused, false) << true
        << "old (paused, not accepting jobs)";
    QTest::newRow("an instance") << "office/draft" << queue(QStringLiteral("office"), QString(), QString()) << true
                                 << "office/draft (idle)";
    QTest::newRow("not answering")
        << "office" << queue(QStringLiteral("office"), QStringLiteral("Office laser"), QString()) << false
        << "office (not answering)" + dash + "Office laser";
}

void TestPrintDialog::entryText()
{
    QFETCH(QString, asked);
    QFETCH(Queue, queue);
    QFETCH(bool, answering);
    QFETCH(QString, text);
    QCOMPARE(queueEntryText(asked, queue, answering), text);
}

void TestPrintDialog::opensOn_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("defaultQueue");
    QTest::addColumn<int>("queues");    // of twoPrinters(), from the first
    QTest::addColumn<bool>("answered"); // the survey
    QTest::addColumn<bool>("typedFirst"); // a file name typed before the survey answered
    QTest::addColumn<QString>("selected"); // the entry's data; empty: the file entry
    QTest::addColumn<QString>("status");   // part of it

    QTest::newRow("the requested queue") << "lab" << "office" << 2 << true << false << "lab" << "";
    QTest::newRow("its instance kept") << "lab/draft" << "office" << 2 << true << false << "lab/draft" << "";
    QTest::newRow("none requested: the default") << "" << "office" << 2 << true << false << "office" << "";
    QTest::newRow("the default's instance") << "" << "lab/wide" << 2 << true << false << "lab/wide" << "";
    QTest::newRow("requested one gone: the default") << "gone" << "lab" << 2 << true << false << "lab" << "";
    QTest::newRow("no default: the first") << "gone" << "" << 2 << true << false << "office" << "";
    QTest::newRow("default not listed: the first") << "" << "gone" << 2 << true << false << "office" << "";
    QTest::newRow("no queues") << "office" << "" << 0 << true << false << "" << "No printer";
    QTest::newRow("no answer") << "office" << "" << 0 << false << false << "" << "does not answer";
    QTest::newRow("a file named meanwhile") << "" << "office" << 2 << true << true << "" << "";
}

void TestPrintDialog::opensOn()
{
    QFETCH(QString, requested);
    QFETCH(QString, defaultQueue);
    QFETCH(int, queues);
    QFETCH(bool, answered);
    QFETCH(bool, typedFirst);
    QFETCH(QString, selected);
    QFETCH(QString, status);

    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.surveyAnswer.answered = answered;
    source.surveyAnswer.queues = source.surveyAnswer.queues.mid(0, queues);
    source.surveyAnswer.defaultQueue = defaultQueue;
    for (const char* instance : {"lab/draft", "lab/wide"})
        source.descriptions.insert(QString::fromLatin1(instance), labDescription());
    source.surveyWhen = When::Never;
    PrintDialogRequest request;
    request.queue = requested;
    request.proposedFile = tempFileName("tav-Report.pdf");
    PrintDialog d(nullptr, request, source);
    d.show();

    // At once: the file entry alone, the service being asked.
    auto* printer = part<QComboBox>(&d, "printer");
    QCOMPARE(printer->count(), 1);
    QCOMPARE(printer->itemText(0), PrintDialog::fileEntryText());
    QVERIFY(part<QLabel>(&d, "status")->text().contains(QLatin1String("Asking")));
    QCOMPARE(part<QLineEdit>(&d, "fileName")->text(), tempFileName("tav-Report.pdf"));
    if (typedFirst)
        test::type(part<QLineEdit>(&d, "fileName"), tempFileName("tav-Mine.pdf"));

    source.release();
    QCOMPARE(printer->count(), queues + 1);
    QCOMPARE(printer->itemText(printer->count() - 1), PrintDialog::fileEntryText());
    QCOMPARE(printer->currentData().toString(), selected);
    QVERIFY2(part<QLabel>(&d, "status")->text().contains(status), qPrintable(part<QLabel>(&d, "status")->text()));
    QCOMPARE(part<QLineEdit>(&d, "fileName")->isEnabled(), selected.isEmpty());
    QCOMPARE(source.asked, selected.isEmpty() ? QStringList() : QStringList{selected});
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->queue, selected);
    QCOMPARE(d.choice()->file.isEmpty(), !selected.isEmpty());
}

void TestPrintDialog::titleAndSetUp_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("pages"); // offered
    QTest::newRow("untitled") << "" << 0 << "Print" << "Print" << true;
    QTest::newRow("titled, no selection") << "Print the table" << 4 << "Print the table" << "Print" << true;
    // Setting up the printer for a table keeps its pages: the table's
    // prints follow them.
    QTest::newRow("printer set-up") << "" << 64 << "Print Setup" << "OK" << true;
    QTest::newRow("titled printer set-up") << "Printer" << 64 << "Printer" << "OK" << true;
}

void TestPrintDialog::titleAndSetUp()
{
    QFETCH(QString, title);
    QFETCH(int, flags);
    QFETCH(QString, shownTitle);
    QFETCH(QString, button);
    QFETCH(bool, pages);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialogRequest request;
    request.title = title;
    request.flags = flags;
    request.lastPage = 9;
    PrintDialog d(nullptr, request, source);
    d.show();
    QCOMPARE(d.windowTitle(), shownTitle);
    QCOMPARE(part<QPushButton>(&d, "print")->text(), button);
    QCOMPARE(part<QRadioButton>(&d, "pagesRange")->isVisible(), pages);
    part<QRadioButton>(&d, "pagesRange")->setChecked(true);
    part<QSpinBox>(&d, "fromPage")->setValue(3);
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->fromPage, pages ? 3 : 0);
    QCOMPARE(d.choice()->toPage, pages ? 9 : 0);
}

void TestPrintDialog::fieldsReachTheChoice_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<std::optional<PrintChoice>>("expected");

    QTest::newRow("as it opens") << Steps([](QDialog*) {}) << std::optional(officeDefaults());

    PrintChoice c = officeDefaults();
    c.copies = 3;
    c.collate = false;
    QTest::newRow("three copies, not collated") << Steps([](QDialog* d) {
        typeNumber(part<QSpinBox>(d, "copies"), 3);
        QVERIFY(part<QCheckBox>(d, "collate")->isEnabled());
        part<QCheckBox>(d, "collate")->click();
    }) << std::optional(c);

    c = officeDefaults();
    c.fromPage = 2;
    c.toPage = 4;
    QTest::newRow("pages 2 to 4") << Steps([](QDialog* d) {
        part<QRadioButton>(d, "pagesRange")->click();
        typeNumber(part<QSpinBox>(d, "toPage"), 4);
        typeNumber(part<QSpinBox>(d, "fromPage"), 2);
    }) << std::optional(c);

    QTest::newRow("a range chosen, then all pages") << Steps([](QDialog* d) {
        part<QRadioButton>(d, "pagesRange")->click();
        typeNumber(part<QSpinBox>(d, "toPage"), 4);
        part<QRadioButton>(d, "pagesAll")->click();
    }) << std::optional(officeDefaults());

    c = officeDefaults();
    c.media = "na_letter_8.5x11in";
    QTest::newRow("letter") << Steps([](QDialog* d) {
        choose(part<QComboBox>(d, "paper"), QStringLiteral("na_letter_8.5x11in"));
    }) << std::optional(c);

    c = officeDefaults();
    c.sides = QStringLiteral("two-sided-short-edge");
    QTest::newRow("two-sided, short edge") << Steps([](QDialog* d) {
        choose(part<QComboBox>(d, "sides"), QStringLiteral("two-sided-short-edge"));
    }) << std::optional(c);

    c = officeDefaults();
    c.colour = PrintChoice::Colour::Grey;
    QTest::newRow("grey") << Steps([](QDialog* d) {
        part<QComboBox>(d, "colour")->setCurrentIndex(part<QComboBox>(d, "colour")->findText(QStringLiteral("Grey")));
    }) << std::optional(c);

    c = officeDefaults();
    c.options = {{"Resolution", "600dpi"}};
    QTest::newRow("a driver's option") << Steps([](QDialog* d) {
        throughProperties(d, [](QDialog* box) { choose(part<QComboBox>(box, "Resolution"), QStringLiteral("600dpi")); },
                          true);
    }) << std::optional(c);

    QTest::newRow("Properties left as they opened") << Steps([](QDialog* d) {
        throughProperties(d, [](QDialog*) {}, true);
    }) << std::optional(officeDefaults());

    // The fields the lab's printer lacks are left to it.
    c = PrintChoice();
    c.queue = QStringLiteral("lab");
    c.media = "na_legal_8.5x14in";
    c.orientation = PrintChoice::Orientation::Portrait;
    QTest::newRow("the other printer, grey and one-sided") << Steps([](QDialog* d) {
        choose(part<QComboBox>(d, "printer"), QStringLiteral("lab"));
        QVERIFY(!part<QComboBox>(d, "sides")->isEnabled());
        QVERIFY(!part<QComboBox>(d, "colour")->isEnabled());
        QVERIFY(!part<QPushButton>(d, "properties")->isEnabled());
        QCOMPARE(part<QComboBox>(d, "paper")->currentText(), QStringLiteral("Letter"));
        choose(part<QComboBox>(d, "paper"), QStringLiteral("na_legal_8.5x14in"));
    }) << std::optional(c);

    c = PrintChoice();
    c.file = tempFileName("tav-out.pdf");
    c.media = "iso_a5_148x210mm";
    c.orientation = PrintChoice::Orientation::Landscape;
    c.copies = 2;
    QTest::newRow("a PDF file") << Steps([](QDialog* d) {
        choose(part<QComboBox>(d, "sides"), QStringLiteral("two-sided-long-edge"));
        chooseFileEntry(d);
        QVERIFY(part<QLineEdit>(d, "fileName")->isEnabled());
        QCOMPARE(part<QComboBox>(d, "paper")->itemData(0).toString(), QStringLiteral("iso_a4_210x297mm"));
        choose(part<QComboBox>(d, "paper"), QStringLiteral("iso_a5_148x210mm"));
        QCOMPARE(part<QComboBox>(d, "orientation")->currentText(), QStringLiteral("Portrait"));
        part<QComboBox>(d, "orientation")->setCurrentIndex(1);
        test::type(part<QLineEdit>(d, "fileName"), tempFileName("tav-out.pdf"));
        typeNumber(part<QSpinBox>(d, "copies"), 2);
    }) << std::optional(c);

    c = officeDefaults();
    c.sides = QStringLiteral("two-sided-long-edge");
    QTest::newRow("the file entry, then the printer again") << Steps([](QDialog* d) {
        chooseFileEntry(d);
        choose(part<QComboBox>(d, "printer"), QStringLiteral("office"));
        QVERIFY(!part<QLineEdit>(d, "fileName")->isEnabled());
        choose(part<QComboBox>(d, "sides"), QStringLiteral("two-sided-long-edge"));
    }) << std::optional(c);
}

void TestPrintDialog::fieldsReachTheChoice()
{
    QFETCH(Steps, steps);
    QFETCH(std::optional<PrintChoice>, expected);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialogRequest request;
    request.lastPage = 9;
    PrintDialog d(nullptr, request, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    steps(&d);
    if (QTest::currentTestFailed())
        return;
    part<QPushButton>(&d, "print")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(shownChoice(d.choice()), shownChoice(expected));
}

void TestPrintDialog::savedOptionsComeBack_data()
{
    QTest::addColumn<printservice::OptionList>("saved");
    QTest::addColumn<QString>("sidesShown");
    QTest::addColumn<QString>("colourShown");
    QTest::addColumn<QString>("paperShown");
    QTest::addColumn<bool>("changeResolution"); // to 600dpi, through Properties
    QTest::addColumn<printservice::OptionList>("options");

    using L = printservice::OptionList;
    // The saved options themselves are read when the job is made: the
    // choice carries the driver's options chosen in Properties alone.
    QTest::newRow("nothing saved") << L{} << "one-sided" << "Colour" << "A4" << false << L{};
    QTest::newRow("number-up and sides")
        << L{{"number-up", "2"}, {"sides", "two-sided-long-edge"}} << "two-sided-long-edge" << "Colour" << "A4"
        << false << L{};
    QTest::newRow("the later of two")
        << L{{"sides", "two-sided-long-edge"}, {"sides", "two-sided-short-edge"}} << "two-sided-short-edge"
        << "Colour" << "A4" << false << L{};
    QTest::newRow("grey and letter") << L{{"print-color-mode", "monochrome"}, {"media", "Letter"}} << "one-sided"
                                     << "Grey" << "Letter" << false << L{};
    QTest::newRow("the driver's black-only grey") << L{{"ColorModel", "KGray"}} << "one-sided" << "Grey" << "A4"
                                                  << false << L{};
    QTest::newRow("the driver's colour over a saved grey mode")
        << L{{"print-color-mode", "monochrome"}, {"ColorModel", "RGB"}} << "one-sided" << "Colour" << "A4" << false
        << L{};
    QTest::newRow("a saved driver's option changed")
        << L{{"Resolution", "300dpi"}, {"number-up", "4"}} << "one-sided" << "Colour" << "A4" << true
        << L{{"Resolution", "600dpi"}};
    QTest::newRow("a driver's option saved twice, changed")
        << L{{"Resolution", "150dpi"}, {"Resolution", "300dpi"}} << "one-sided" << "Colour" << "A4" << true
        << L{{"Resolution", "600dpi"}};
    QTest::newRow("a driver's option added") << L{{"number-up", "4"}} << "one-sided" << "Colour" << "A4" << true
                                             << L{{"Resolution", "600dpi"}};
}

void TestPrintDialog::savedOptionsComeBack()
{
    QFETCH(printservice::OptionList, saved);
    QFETCH(QString, sidesShown);
    QFETCH(QString, colourShown);
    QFETCH(QString, paperShown);
    QFETCH(bool, changeResolution);
    QFETCH(printservice::OptionList, options);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.descriptions[QStringLiteral("office")].saved = saved;
    source.descriptions[QStringLiteral("office")].savedColour = printservice::savedColourOf(saved);
    PrintDialog d(nullptr, {}, source);
    d.show();
    QCOMPARE(part<QComboBox>(&d, "sides")->currentData().toString(), sidesShown);
    QCOMPARE(part<QComboBox>(&d, "colour")->currentText(), colourShown);
    QCOMPARE(part<QComboBox>(&d, "paper")->currentText(), paperShown);
    if (changeResolution)
        throughProperties(
            &d, [](QDialog* box) { choose(part<QComboBox>(box, "Resolution"), QStringLiteral("600dpi")); }, true);
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(shownOptions(d.choice()->options), shownOptions(options));
    QCOMPARE(d.choice()->sides, sidesShown);
    // The colour shown and left alone leaves what was saved to decide.
    QCOMPARE(int(d.choice()->colour), int(PrintChoice::Colour::Printer));
}

// OK keeps what was chosen for this dialog (shown when Properties opens
// again); Cancel drops it; another printer starts from its own.
void TestPrintDialog::propertiesKeptOnlyByOk()
{
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.descriptions.insert(QStringLiteral("spare"), officeDescription());
    source.surveyAnswer.queues.append(queue(QStringLiteral("spare"), QString(), QString()));
    PrintDialog d(nullptr, {}, source);
    d.show();
    throughProperties(&d, [](QDialog* box) {
        QCOMPARE(part<QComboBox>(box, "Resolution")->currentData().toString(), QStringLiteral("300dpi"));
        choose(part<QComboBox>(box, "Resolution"), QStringLiteral("600dpi"));
    }, true);
    throughProperties(&d, [](QDialog* box) {
        QCOMPARE(part<QComboBox>(box, "Resolution")->currentData().toString(), QStringLiteral("600dpi"));
        choose(part<QComboBox>(box, "MediaType"), QStringLiteral("photo"));
        choose(part<QComboBox>(box, "Resolution"), QStringLiteral("300dpi"));
    }, false);
    throughProperties(&d, [](QDialog* box) {
        QCOMPARE(part<QComboBox>(box, "MediaType")->currentData().toString(), QStringLiteral("plain"));
        QCOMPARE(part<QComboBox>(box, "Resolution")->currentData().toString(), QStringLiteral("600dpi"));
    }, false);
    choose(part<QComboBox>(&d, "printer"), QStringLiteral("spare"));
    throughProperties(&d, [](QDialog* box) {
        QCOMPARE(part<QComboBox>(box, "Resolution")->currentData().toString(), QStringLiteral("300dpi"));
    }, true);
    choose(part<QComboBox>(&d, "printer"), QStringLiteral("office"));
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(shownOptions(d.choice()->options), QString());
}

void TestPrintDialog::pageRangeStaysInOrder_data()
{
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<QList<int>>("typed"); // from, to, from, ... in turn
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("to follows a later from") << 9 << QList<int>{5} << 5 << 9;
    QTest::newRow("to raised to from") << 9 << QList<int>{1, 3, 6} << 6 << 6;
    QTest::newRow("from lowered to to") << 9 << QList<int>{5, 8, 7, 2} << 2 << 2;
    QTest::newRow("two digits typed") << 30 << QList<int>{4, 12} << 4 << 12;
    QTest::newRow("capped by the last page") << 9 << QList<int>{3, 95} << 3 << 9;
    QTest::newRow("pages unknown") << 0 << QList<int>{40, 120} << 40 << 120;
}

void TestPrintDialog::pageRangeStaysInOrder()
{
    QFETCH(int, lastPage);
    QFETCH(QList<int>, typed);
    QFETCH(int, from);
    QFETCH(int, to);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialogRequest request;
    request.lastPage = lastPage;
    PrintDialog d(nullptr, request, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* fromBox = part<QSpinBox>(&d, "fromPage");
    auto* toBox = part<QSpinBox>(&d, "toPage");
    QVERIFY(!fromBox->isEnabled());
    part<QRadioButton>(&d, "pagesRange")->click();
    QVERIFY(fromBox->isEnabled() && toBox->isEnabled());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QSpinBox* box = i % 2 == 0 ? fromBox : toBox;
        typeNumber(box, typed[i]);
        box->clearFocus(); // leaving the box takes the number
    }
    QCOMPARE(fromBox->value(), from);
    QCOMPARE(toBox->value(), to);
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->fromPage, from);
    QCOMPARE(d.choice()->toPage, to);
}

// Print with the file entry and no name does nothing; Browse proposes the
// name there and puts the one chosen in its place.
void TestPrintDialog::fileNeedsAName()
{
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialog d(nullptr, {}, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    chooseFileEntry(&d);
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.isVisible());
    QVERIFY(!d.choice());
    QVERIFY(part<QLabel>(&d, "status")->text().contains(QLatin1String("PDF file")));

    test::type(part<QLineEdit>(&d, "fileName"), tempFileName("tav-draft"));
    f.dialogs.answerSave(std::nullopt);
    part<QPushButton>(&d, "browse")->click();
    QCOMPARE(part<QLineEdit>(&d, "fileName")->text(), tempFileName("tav-draft"));
    f.dialogs.answerSave(tempFileName("tav-chosen.pdf"));
    part<QPushButton>(&d, "browse")->click();
    QCOMPARE(f.dialogs.saveRequests.size(), 2);
    const SaveRequest& r = f.dialogs.saveRequests.constFirst();
    QCOMPARE(r.filter, QStringLiteral("PDF files (*.pdf)|*.pdf|All files(*.*)|*.*"));
    QCOMPARE(r.defaultExt, QStringLiteral(".pdf"));
    QCOMPARE(r.fileName, tempFileName("tav-draft"));
    QCOMPARE(part<QLineEdit>(&d, "fileName")->text(), tempFileName("tav-chosen.pdf"));
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->file, tempFileName("tav-chosen.pdf"));
    QVERIFY(d.choice()->queue.isEmpty());
}

void TestPrintDialog::keysPrintAndCancel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("prints");
    QTest::newRow("Enter prints") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << false;
}

// Through the modal loop, keys pressed on the printer list.
void TestPrintDialog::keysPrintAndCancel()
{
    QFETCH(int, key);
    QFETCH(bool, prints);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    QWidget parent;
    parent.show();
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        QCOMPARE(d->parentWidget(), &parent);
        QCOMPARE(d->windowTitle(), QStringLiteral("Print"));
        // Keys reach the dialog once it is the active window.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->focusWidget(), part<QComboBox>(d, "printer"));
        pressKey(d, Qt::Key(key));
    });
    const auto choice = execPrintDialog(&parent, {}, source);
    QCOMPARE(answer.answered, 1);
    QCOMPARE(shownChoice(choice), shownChoice(prints ? std::optional(officeDefaults()) : std::nullopt));
}

void TestPrintDialog::cancelWhileWaiting_data()
{
    QTest::addColumn<When>("survey");
    QTest::addColumn<When>("describe");
    QTest::addColumn<bool>("escape"); // else the Cancel button
    QTest::newRow("the survey, never answered; Escape") << When::Never << When::Now << true;
    QTest::newRow("the survey, never answered; Cancel") << When::Never << When::Now << false;
    QTest::newRow("the survey, answered late; Cancel") << When::Later << When::Now << false;
    QTest::newRow("a description, never answered; Escape") << When::Now << When::Never << true;
    QTest::newRow("a description, answered late; Escape") << When::Now << When::Later << true;
    QTest::newRow("a description, answered late; Cancel") << When::Now << When::Later << false;
}

// The dialog goes at once, whatever it waits for, and an answer that comes
// after it has gone reaches nothing.
void TestPrintDialog::cancelWhileWaiting()
{
    QFETCH(When, survey);
    QFETCH(When, describe);
    QFETCH(bool, escape);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.surveyWhen = survey;
    source.describeWhen.insert(QStringLiteral("office"), describe);
    QPointer<QDialog> seen;
    bool waited = false, goneAtOnce = false;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        seen = d;
        auto* printer = part<QComboBox>(d, "printer");
        waited = part<QLabel>(d, "status")->text().contains(QLatin1String("Asking"))
              && (printer->count() == 1 || !part<QComboBox>(d, "paper")->isEnabled());
        if (escape)
            pressKey(d, Qt::Key_Escape);
        else
            part<QPushButton>(d, "cancel")->click();
        goneAtOnce = !d->isVisible();
    });
    const auto choice = execPrintDialog(nullptr, {}, source);
    QCOMPARE(answer.answered, 1);
    QVERIFY(waited);
    QVERIFY(goneAtOnce);
    QVERIFY(!choice);
    QVERIFY(!seen); // deleted
    const int delivered = source.delivered;
    source.release();
    QTRY_COMPARE(source.coming(), 0);
    QCOMPARE(source.delivered, delivered);
}

// A dialog closed but still there takes no late answer: it asks nothing
// more and stays closed, with no choice.
void TestPrintDialog::answersAfterClosingChangeNothing()
{
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.surveyWhen = When::Never;
    PrintDialog d(nullptr, {}, source);
    d.show();
    part<QPushButton>(&d, "cancel")->click();
    QVERIFY(!d.isVisible());
    source.release();
    QCOMPARE(source.delivered, 1);
    QVERIFY(source.asked.isEmpty());
    QCOMPARE(part<QComboBox>(&d, "printer")->count(), 1);

    source.surveyWhen = When::Now;
    source.describeWhen.insert(QStringLiteral("office"), When::Never);
    PrintDialog e(nullptr, {}, source);
    e.show();
    QTest::keyClick(&e, Qt::Key_Escape);
    source.release();
    QVERIFY(!e.isVisible());
    QVERIFY(!e.choice());
    QVERIFY(!part<QComboBox>(&e, "paper")->isEnabled());
}

// A queue that does not answer is marked so in the list and the status,
// and can still be printed to (the print reports the failure itself).
void TestPrintDialog::queueNotAnsweringIsMarked()
{
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.descriptions.remove(QStringLiteral("lab"));
    PrintDialog d(nullptr, {}, source);
    d.show();
    auto* printer = part<QComboBox>(&d, "printer");
    choose(printer, QStringLiteral("lab"));
    QVERIFY2(printer->currentText().startsWith(QLatin1String("lab (not answering)")), qPrintable(printer->currentText()));
    QVERIFY(part<QLabel>(&d, "status")->text().contains(QLatin1String("lab does not answer")));
    for (const char* name : {"paper", "sides", "colour", "properties"})
        QVERIFY2(!part<QWidget>(&d, name)->isEnabled(), name);
    // The others are still as they were.
    QCOMPARE(printer->itemText(printer->findData(QStringLiteral("office"))),
             queueEntryText(QStringLiteral("office"), twoPrinters().queues[0]));
    // Answering again, it is no longer marked.
    choose(printer, QStringLiteral("office"));
    source.descriptions.insert(QStringLiteral("lab"), labDescription());
    choose(printer, QStringLiteral("lab"));
    QCOMPARE(printer->currentText(), queueEntryText(QStringLiteral("lab"), twoPrinters().queues[1]));
    source.descriptions.remove(QStringLiteral("lab"));
    choose(printer, QStringLiteral("office"));
    choose(printer, QStringLiteral("lab"));
    part<QPushButton>(&d, "print")->click();
    PrintChoice expected;
    expected.queue = QStringLiteral("lab");
    QCOMPARE(shownChoice(d.choice()), shownChoice(expected));
}

// Switching on while a queue is being asked: its answer, when it comes,
// changes nothing; switching back asks again.
void TestPrintDialog::answerForAQueueLeftIsIgnored()
{
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.describeWhen.insert(QStringLiteral("office"), When::Never);
    source.describeWhen.insert(QStringLiteral("lab"), When::Never);
    PrintDialog d(nullptr, {}, source);
    d.show();
    auto* printer = part<QComboBox>(&d, "printer");
    auto* paper = part<QComboBox>(&d, "paper");
    QCOMPARE(printer->currentData().toString(), QStringLiteral("office"));
    QVERIFY(!paper->isEnabled());
    QVERIFY(!part<QPushButton>(&d, "properties")->isEnabled());
    choose(printer, QStringLiteral("lab"));
    source.release(QStringLiteral("office"));
    QVERIFY(!paper->isEnabled());
    QVERIFY(!part<QPushButton>(&d, "properties")->isEnabled());
    QVERIFY(part<QLabel>(&d, "status")->text().contains(QLatin1String("lab")));
    source.release(QStringLiteral("lab"));
    QVERIFY(paper->isEnabled());
    QCOMPARE(paper->currentText(), QStringLiteral("Letter"));
    QVERIFY(!part<QComboBox>(&d, "colour")->isEnabled());

    choose(printer, QStringLiteral("office"));
    choose(printer, QStringLiteral("lab"));
    choose(printer, QStringLiteral("office"));
    QCOMPARE(source.asked, (QStringList{"office", "lab", "office", "lab", "office"}));
    // The earlier asks, the office's and the lab's, answer with the last.
    QCOMPARE(source.held(), 3);
    source.release(QStringLiteral("office"));
    QCOMPARE(paper->currentText(), QStringLiteral("A4"));
    choose(paper, QStringLiteral("iso_a5_148x210mm"));
    source.release(QStringLiteral("lab"));
    QCOMPARE(paper->currentText(), QStringLiteral("A5"));
    QVERIFY(part<QComboBox>(&d, "colour")->isEnabled());
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->queue, QStringLiteral("office"));
    QCOMPARE(d.choice()->media, QByteArray("iso_a5_148x210mm"));
}

void TestPrintDialog::tabOrder_data()
{
    QTest::addColumn<bool>("file");
    // Of the two option buttons, Tab reaches the one chosen.
    QTest::newRow("a printer") << false;
    QTest::newRow("a PDF file") << true;
}

void TestPrintDialog::tabOrder()
{
    QFETCH(bool, file);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialog d(nullptr, {}, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    if (file)
        chooseFileEntry(&d);
    part<QSpinBox>(&d, "copies")->setValue(2);
    test::click(part<QRadioButton>(&d, "pagesRange"));
    QVERIFY(part<QRadioButton>(&d, "pagesRange")->isChecked());
    part<QComboBox>(&d, "printer")->setFocus();
    QStringList visited;
    for (int i = 0; i < 17; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected =
        file ? QStringList{"printer",  "fileName", "browse", "paper",  "orientation", "copies", "collate",
                           "pagesRange", "fromPage", "toPage", "print", "cancel"}
             : QStringList{"printer", "paper",  "orientation", "copies", "collate", "pagesRange", "fromPage",
                           "toPage",  "sides",  "colour",      "properties", "print", "cancel"};
    QCOMPARE(visited.mid(0, expected.size() + 1), expected + QStringList{"printer"});
}

void TestPrintDialog::fitsTheScreen_data()
{
    QTest::addColumn<bool>("properties");
    QTest::newRow("the dialog") << false;
    QTest::newRow("its Properties, forty of them") << true;
}

// However small the screen (800 x 600 at 2 is 400 x 300), the dialog and
// its Properties lie within its available area, frame and all, with Print
// and Cancel in sight. Runs at 1.25, 1.5 and 2 too (CMakeLists).
void TestPrintDialog::fitsTheScreen()
{
    QFETCH(bool, properties);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    for (int i = 0; i < 30; ++i)
        source.surveyAnswer.queues.append(queue(QStringLiteral("printer-with-a-long-name-%1").arg(i),
                                                QStringLiteral("A printer described at great length, floor %1").arg(i),
                                                QStringLiteral("The building at the far end of the yard")));
    for (int i = 0; i < 40; ++i)
        source.descriptions[QStringLiteral("office")].properties.append(
            driverOption(QByteArray("Option") + QByteArray::number(i), "An option of the driver with a long label",
                     {"first-choice-with-a-long-name", "second"}, "second"));
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QString outer;
    bool inside = false, buttonsSeen = false;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QDialog* shown = d;
        if (properties) {
            ModalAnswer box(QStringLiteral("PrintProperties"), [&](QDialog* p) {
                QVERIFY(QTest::qWaitForWindowExposed(p));
                shown = p;
                // Once the window system has framed and placed it.
                inside = QTest::qWaitFor([&] { return test::frameWithinAvailableArea(p, &outer); });
                buttonsSeen = p->rect().contains(QRect(part<QPushButton>(p, "ok")->mapTo(p, QPoint()),
                                                       part<QPushButton>(p, "ok")->size()));
                p->reject();
            });
            part<QPushButton>(d, "properties")->click();
        } else {
            inside = QTest::qWaitFor([&] { return test::frameWithinAvailableArea(d, &outer); });
            buttonsSeen = true;
            for (const char* name : {"print", "cancel"}) {
                auto* b = part<QPushButton>(d, name);
                buttonsSeen = buttonsSeen && d->rect().contains(QRect(b->mapTo(d, QPoint()), b->size()));
            }
        }
        d->reject();
    });
    execPrintDialog(&parent, {}, source);
    QCOMPARE(answer.answered, 1);
    QVERIFY2(inside, qPrintable(outer));
    QVERIFY(buttonsSeen);
}

void TestPrintDialog::opensInsideTheAreaOnALoadedMachine_data()
{
    QTest::addColumn<QString>("over"); // the window it opens over
    QTest::addColumn<bool>("properties");
    QTest::addColumn<bool>("later"); // the printers listed once it shows
    QTest::newRow("over the print set-up window") << "FprintPP" << false << false;
    QTest::newRow("over the table preview") << "FPrintPreview" << false << false;
    QTest::newRow("over the table preview, printers listed late") << "FPrintPreview" << false << true;
    QTest::newRow("Properties, over the print set-up window") << "FprintPP" << true << false;
}

// Opened again and again, the dialog (and a driver's Properties) appears
// once, with its frame within the work area from the moment it is mapped,
// and stays there, on however slow a machine: CMakeLists runs this on one
// CPU beside a busy loop.
void TestPrintDialog::opensInsideTheAreaOnALoadedMachine()
{
    QFETCH(QString, over);
    QFETCH(bool, properties);
    QFETCH(bool, later);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    if (later)
        source.surveyWhen = When::Later;
    Form* parent = nullptr;
    if (over == QLatin1String("FprintPP")) {
        QImage img(300, 150, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(tempPictureFile(), "BMP"));
        canvas()->resize(300, 150);
        parent = &fprintpp();
    } else {
        TabelaImp& t = tabelaimp();
        t.clear();
        t.implinhas = 3;
        t.impcolunas = 2;
        for (int i = 0; i <= 3; ++i)
            t.setImprotulo(i, QString::number(i));
        parent = &fprintpreview();
    }
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent->widget()));
    test::sayFrame(parent->widget());
    test::FrameWatch watch;
    QVERIFY(watch.ok());
    const QRect area = watch.workArea();
    QStringList outside;
    int opens = 0;
    const auto check = [&](QWidget* shown) {
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QVERIFY(test::managerCaughtUp());
        const QList<QRect> frames = watch.framesOf(shown);
        if (frames.isEmpty())
            outside << QStringLiteral("open %1: the frame never seen mapped").arg(opens);
        // Where it first appears it stays.
        if (frames.size() > 1) {
            QStringList at;
            for (const QRect& r : frames)
                at << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            outside << QStringLiteral("open %1: the frame moved once mapped: %2").arg(opens).arg(at.join(QStringLiteral(" -> ")));
        }
        for (const QRect& r : frames)
            if (!area.contains(r))
                outside << QStringLiteral("open %1: frame %2,%3 %4x%5 in %6,%7 %8x%9")
                               .arg(opens).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                               .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    };
    for (opens = 0; opens < 20; ++opens) {
        ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
            if (properties) {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                ModalAnswer box(QStringLiteral("PrintProperties"), [&](QDialog* p) {
                    check(p);
                    p->reject();
                });
                QTRY_VERIFY(part<QPushButton>(d, "properties")->isEnabled());
                part<QPushButton>(d, "properties")->click();
                QCOMPARE(box.answered, 1);
            } else {
                if (later) {
                    QVERIFY(QTest::qWaitForWindowExposed(d));
                    QTRY_VERIFY(part<QComboBox>(d, "printer")->count() > 1);
                }
                check(d);
            }
            d->reject();
        });
        execPrintDialog(parent->widget(), {}, source);
        QCOMPARE(answer.answered, 1);
    }
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

void TestPrintDialog::nothingHiddenWhateverTheStatus_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("the service stopped") << "service stopped";
    QTest::newRow("the printer does not answer") << "printer silent";
    QTest::newRow("a long file name refused") << "file refused";
    QTest::newRow("a hundred printers, the first not answering") << "hundred printers";
}

// Whatever the status says, in two lines or more, and however many the
// printers, the dialog grows to hold it: no scroll bar, and every field and
// button whole within the dialog and its fields' view, the frame within the
// screen's available area. Run on a screen of 1366 x 768 at 1, 1.5 and 2,
// and under a real X server with a window manager at 1, 1.25, 1.5, 1.75
// and 2 (CMakeLists), where the window manager has its say on the size.
void TestPrintDialog::nothingHiddenWhateverTheStatus()
{
    QFETCH(QString, state);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    if (state == QLatin1String("service stopped")) {
        source.surveyAnswer = Survey();
        source.surveyAnswer.error = QStringLiteral("The print service is not running");
    } else if (state == QLatin1String("printer silent")) {
        source.descriptions.remove(QStringLiteral("office"));
    } else if (state == QLatin1String("hundred printers")) {
        source.descriptions.remove(QStringLiteral("office"));
        for (int i = 0; i < 100; ++i)
            source.surveyAnswer.queues.append(queue(QStringLiteral("printer-with-a-long-name-%1").arg(i),
                                                    QStringLiteral("A printer described at great length, floor %1").arg(i),
                                                    QStringLiteral("The building at the far end of the yard")));
    }
    PrintDialogRequest request;
    request.proposedFile = QDir::homePath() + QStringLiteral("/Documents/Inspection of imported consignments.pdf");
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    PrintDialog d(&parent, request, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* status = part<QLabel>(&d, "status");
    if (state == QLatin1String("file refused")) {
        chooseFileEntry(&d);
        test::type(part<QLineEdit>(&d, "fileName"),
                   QStringLiteral("/a/folder/that/is/not/there/with/a/long/name/Inspection of imported consignments.pdf"));
        test::click(part<QPushButton>(&d, "print"));
        QVERIFY(!d.choice());
    }
    QVERIFY(!status->text().isEmpty());
    // Laid out again, as the window system would.
    QTRY_VERIFY(status->height() >= status->heightForWidth(status->width()));
    QTest::qWait(50);
    const QString said = QStringLiteral("\"%1\" in %2x%3").arg(status->text()).arg(d.width()).arg(d.height());
    qInfo("%s on %dx%d", qPrintable(said), d.screen()->availableGeometry().width(),
          d.screen()->availableGeometry().height());
    // Once the window system has framed and placed it, title bar and all.
    // Grown while shown, at a fractional ratio, the window may land a device
    // pixel or two lower than Qt asked and believes (it rounds the frame's
    // place on the way): its frame's bottom border may run past the area's
    // edge by its own width.
    QString where;
    QTRY_VERIFY2(test::frameWithinAvailableArea(&d, &where, false), qPrintable(where + QLatin1Char(' ') + said));
    auto* scroll = d.findChild<QAbstractScrollArea*>();
    QVERIFY(scroll);
    // Once it has grown to what the status now asks for.
    QTRY_VERIFY2(!scroll->verticalScrollBar()->isVisible(), qPrintable(said));
    QTRY_VERIFY2(!scroll->horizontalScrollBar()->isVisible(), qPrintable(said));
    const QRect view(scroll->viewport()->mapTo(&d, QPoint()), scroll->viewport()->size());
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&d) || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect at(w->mapTo(&d, QPoint()), w->size());
        const bool inFields = scroll->viewport()->isAncestorOf(w);
        QVERIFY2(d.rect().contains(at) && (!inFields || view.contains(at)),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; view %6,%7 %8x%9; %10")
                                .arg(w->objectName()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                .arg(view.x()).arg(view.y()).arg(view.width()).arg(view.height()).arg(said)));
    }
}

void TestPrintDialog::printerFieldShowsItsEntriesWhole_data()
{
    QTest::addColumn<int>("queues");
    QTest::addColumn<QString>("name"); // %1: the queue's number
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("answering"); // the queue the dialog opens on
    QTest::addColumn<bool>("served");    // by the test's own print service, else as scripted

    const QString building = QStringLiteral("Phytosanitary_Inspection_Post_Building_%1");
    QTest::newRow("a hundred names differing at their ends") << 100 << building << "" << "" << true << false;
    QTest::newRow("a hundred, described and placed")
        << 100 << building << "Laser printer of the inspection post" << "Ground floor, by the loading bay" << true
        << false;
    // Its entry grows once the dialog is in sight: "(not answering)".
    QTest::newRow("the one opened on not answering") << 100 << building << "" << "" << false << false;
    QTest::newRow("a description longer than the screen")
        << 3 << QStringLiteral("office_%1") << QStringLiteral("A printer described at great length ").repeated(12)
        << "" << true << false;
    QTest::newRow("a hundred served by the print service") << 100 << building << "" << "" << true << true;
}

// The closed printer field shows each of its entries whole, name and state:
// it is as wide as its longest entry, the dialog growing for it up to the
// screen's width (there, the entry reads whole in the list it opens). Runs
// on a screen of 1366 x 768 at 1, 1.5 and 2, and under a real X server with
// a window manager (CMakeLists).
void TestPrintDialog::printerFieldShowsItsEntriesWhole()
{
    QFETCH(int, queues);
    QFETCH(QString, name);
    QFETCH(QString, info);
    QFETCH(QString, location);
    QFETCH(bool, answering);
    QFETCH(bool, served);
    PrintService* service = nullptr;
    if (served) {
        QString why;
        service = this->service(&why);
        if (!service)
            QSKIP(qPrintable(why));
    }
    OutputFixture f;
    FakeSource source;
    source.surveyAnswer.answered = true;
    QStringList made;
    const auto removeThem = qScopeGuard([&] {
        for (const QString& q : made)
            service->run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
    });
    for (int i = 1; i <= queues; ++i) {
        const QString queue = name.arg(i, 2, 10, QLatin1Char('0'));
        source.surveyAnswer.queues.append(::queue(queue, info, location));
        if (answering || i != 1)
            source.descriptions.insert(queue, labDescription());
        if (service) {
            made << queue;
            QVERIFY(service->addQueue(queue));
        }
    }
    source.surveyAnswer.defaultQueue = source.surveyAnswer.queues[0].name;
    // The description comes once the dialog is in sight.
    source.describeWhen.insert(source.surveyAnswer.defaultQueue, When::Later);
    PrintDialogRequest request;
    request.queue = source.surveyAnswer.defaultQueue;
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QStringList cut;
    QString where, width;
    bool inside = false, sideways = true;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        QVERIFY(QTest::qWaitForWindowExposed(d));
        auto* printer = part<QComboBox>(d, "printer");
        QVERIFY(QTest::qWaitFor([&] { return settled(d); }, 10000));
        QCOMPARE(printer->count(), served ? queues + 3 : queues + 1);
        QVERIFY(printer->currentText().contains(answering ? QLatin1String("(idle)") : QLatin1String("(not answering)")));
        // The area a window may take, less the pixels kept clear of its edges
        // at a fractional ratio.
        const int most = areaWithin(d->screen()).width();
        // Once the dialog has grown for its entries, as far as it may.
        const auto whole = [&] {
            cut.clear();
            // By the window and its frame: Qt may keep the frame's place and
            // size from before the window manager framed it.
            const QMargins frame = frameOf(d);
            const int outer = d->width() + frame.left() + frame.right();
            width = QStringLiteral("window %1 of %2").arg(outer).arg(most);
            if (outer < most - 2)
                for (int i = 0; i < printer->count(); ++i)
                    if (const int needs = printer->fontMetrics().horizontalAdvance(printer->itemText(i));
                        needs > textRoom(printer))
                        cut << QStringLiteral("\"%1\" needs %2 of %3").arg(printer->itemText(i)).arg(needs).arg(textRoom(printer));
            return cut.isEmpty();
        };
        (void)QTest::qWaitFor(whole, 5000);
        inside = QTest::qWaitFor([&] { return test::frameWithinAvailableArea(d, &where, false); }, 5000);
        sideways = d->findChild<QAbstractScrollArea*>()->horizontalScrollBar()->isVisible();
        d->reject();
    });
    execPrintDialog(&parent, request, served ? serviceSource() : source);
    QCOMPARE(answer.answered, 1);
    QVERIFY2(inside, qPrintable(where));
    QVERIFY(!sideways);
    QVERIFY2(cut.isEmpty(), qPrintable(width + QLatin1String(": ") + cut.mid(0, 3).join(QLatin1String("; "))));
}

void TestPrintDialog::copiesStartFromTheSaved_data()
{
    QTest::addColumn<QByteArray>("saved"); // the user's saved copies; empty: none
    QTest::addColumn<int>("typed");        // 0: none
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("copies"); // in the choice; 0: as saved

    QTest::newRow("none saved, none typed") << QByteArray() << 0 << 1 << 0;
    QTest::newRow("none saved, two typed") << QByteArray() << 2 << 1 << 2;
    QTest::newRow("two saved, none typed") << QByteArray("2") << 0 << 2 << 0;
    QTest::newRow("two saved, three typed") << QByteArray("2") << 3 << 2 << 3;
    QTest::newRow("two saved, one typed") << QByteArray("2") << 1 << 2 << 1;
    QTest::newRow("a saved number no field takes") << QByteArray("many") << 0 << 1 << 0;
}

// The copies field starts from what the user saved for the printer; the
// choice carries a number only when the user set one.
void TestPrintDialog::copiesStartFromTheSaved()
{
    QFETCH(QByteArray, saved);
    QFETCH(int, typed);
    QFETCH(int, shown);
    QFETCH(int, copies);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    if (!saved.isEmpty())
        source.descriptions[QStringLiteral("office")].saved = {{"number-up", "2"}, {"copies", saved}};
    PrintDialog d(nullptr, {}, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* box = part<QSpinBox>(&d, "copies");
    QCOMPARE(box->value(), shown);
    QCOMPARE(part<QCheckBox>(&d, "collate")->isEnabled(), shown > 1);
    if (typed)
        typeNumber(box, typed);
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->copies, copies);
    QVERIFY(d.choice()->options.isEmpty());
    // Another printer starts from its own, unless the user set a number.
    if (!typed) {
        PrintDialog e(nullptr, {}, source);
        e.show();
        choose(part<QComboBox>(&e, "printer"), QStringLiteral("lab"));
        QCOMPARE(part<QSpinBox>(&e, "copies")->value(), 1);
        choose(part<QComboBox>(&e, "printer"), QStringLiteral("office"));
        QCOMPARE(part<QSpinBox>(&e, "copies")->value(), shown);
    }
}

void TestPrintDialog::mnemonicsReachTheirFields_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("field");
    QTest::newRow("Alt+P") << int(Qt::Key_P) << false << "printer";
    QTest::newRow("Alt+F") << int(Qt::Key_F) << true << "fileName";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << false << "paper";
    QTest::newRow("Alt+N") << int(Qt::Key_N) << false << "orientation";
    QTest::newRow("Alt+N, a file") << int(Qt::Key_N) << true << "orientation";
    QTest::newRow("Alt+C") << int(Qt::Key_C) << false << "copies";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << false << "sides";
    QTest::newRow("Alt+U") << int(Qt::Key_U) << false << "colour";
}

// Each field's label takes the user there by its underlined letter.
void TestPrintDialog::mnemonicsReachTheirFields()
{
    QFETCH(int, key);
    QFETCH(bool, file);
    QFETCH(QString, field);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialog d(nullptr, {}, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    if (file)
        chooseFileEntry(&d);
    part<QPushButton>(&d, "cancel")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
}

void TestPrintDialog::aFileThereIsReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("there");    // the file is there before
    QTest::addColumn<bool>("browsed");  // chosen through Browse, whose dialog asks itself
    QTest::addColumn<bool>("tilde");    // typed as ~/name
    QTest::addColumn<int>("answer");    // to the question, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("printed");
    QTest::newRow("there, No") << true << false << false << int(IdNo) << true << false;
    QTest::newRow("there, Yes") << true << false << false << int(IdYes) << true << true;
    QTest::newRow("there, under ~, No") << true << false << true << int(IdNo) << true << false;
    QTest::newRow("there, Enter in the box") << true << false << false << 0 << true << false;
    QTest::newRow("not there") << false << false << false << int(IdNo) << false << true;
    QTest::newRow("not there, under ~") << false << false << true << int(IdNo) << false << true;
    QTest::newRow("there, asked by Browse") << true << true << false << int(IdNo) << false << true;
}

// Print to a file that is there asks the question users know; No leaves
// the dialog open on the file's name, and the file as it was.
void TestPrintDialog::aFileThereIsReplacedOnlyWhenAsked()
{
    QFETCH(bool, there);
    QFETCH(bool, browsed);
    QFETCH(bool, tilde);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, printed);
    OutputFixture f;
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString file = home.filePath(QStringLiteral("report.pdf"));
    if (there) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4 old");
    }
    FakeSource source;
    answerAll(source);
    PrintDialog d(nullptr, {}, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    chooseFileEntry(&d);
    if (browsed) {
        f.dialogs.answerSave(file);
        part<QPushButton>(&d, "browse")->click();
    } else {
        test::type(part<QLineEdit>(&d, "fileName"), tilde ? QStringLiteral("~/report.pdf") : file);
    }
    if (answer)
        f.msgs.answer(answer);
    part<QPushButton>(&d, "print")->click();
    qputenv("HOME", savedHome);
    QCOMPARE(f.msgs.count(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(f.msgs.last().text, QStringLiteral("report.pdf already exists. Do you want to replace it?"));
        QCOMPARE(f.msgs.last().style, int(MbYesNo | MbExclamation | MbDefaultButton2));
    }
    QCOMPARE(d.isVisible(), !printed);
    QCOMPARE(bool(d.choice()), printed);
    if (printed)
        QCOMPARE(d.choice()->file, file);
    else
        QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(&d, "fileName"));
}

// The question is a real box, answered No from inside its loop; the file
// is then byte for byte as it was, and Cancel prints nothing.
void TestPrintDialog::noToTheRealBoxKeepsTheFile()
{
    OutputFixture f;
    setMessages(nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.pdf"));
    const QByteArray before("%PDF-1.4 old");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(before);
    }
    FakeSource source;
    answerAll(source);
    PrintDialogRequest request;
    request.proposedFile = file;
    QString question;
    bool stayed = false;
    ModalAnswer answer(QStringLiteral("PrintDialog"), [&](QDialog* d) {
        chooseFileEntry(d);
        QTimer no;
        connect(&no, &QTimer::timeout, d, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String("&No"))
                    b->click();
            // Whatever it asked, the box goes.
            if (box->isVisible())
                box->reject();
        });
        no.start(20);
        part<QPushButton>(d, "print")->click();
        no.stop();
        stayed = d->isVisible();
        if (stayed)
            part<QPushButton>(d, "cancel")->click();
    });
    const auto choice = execPrintDialog(nullptr, request, source);
    setMessages(&f.msgs);
    QCOMPARE(answer.answered, 1);
    // Whatever the dialog chose is printed, as the program would.
    if (choice) {
        SystemPrinter printer;
        DocSettings settings;
        settings.choice = choice;
        TAV_PRINTING({
            QVERIFY(printer.beginDoc(settings));
            printer.painter().drawText(QPointF(100, 100), QStringLiteral("A print"));
            QVERIFY(printer.endDoc());
        });
    }
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray after = kept.readAll();
    QVERIFY2(after == before, qPrintable(QStringLiteral("%1 bytes became %2").arg(before.size()).arg(after.size())));
    QCOMPARE(question, QStringLiteral("kept.pdf already exists. Do you want to replace it?"));
    QVERIFY(stayed);
    QVERIFY(!choice);
}

namespace {

bool readOnlyFileSystem(const QString& folder)
{
    struct statvfs fs {};
    return !folder.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

// The user the tests drop to, where they run as root.
constexpr uid_t kUnprivileged = 65534;

// Runs the current test's current row again in a process of its own as an
// ordinary user, in a mount namespace of its own where TAV_READONLY_DIR is
// a read-only file system; the row passes, fails or skips as it does there.
// Its home and temporary folder are under `top`, removed after it.
void runRowAsOrdinaryUser()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed: the row needs an ordinary user");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString home = top.filePath(QStringLiteral("home"));
    const QString readOnly = top.filePath(QStringLiteral("ro"));
    // A shared folder such as /tmp, with root's file that anyone may write.
    const QString shared = top.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/run")) && QDir().mkpath(readOnly) && QDir().mkpath(shared));
    for (const QString& d : {top.path(), readOnly})
        QVERIFY(::chmod(QFile::encodeName(d).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    {
        QFile others(shared + QStringLiteral("/others.pdf"));
        QVERIFY(others.open(QIODevice::WriteOnly));
        QVERIFY(::chmod(QFile::encodeName(others.fileName()).constData(), 0666) == 0);
    }
    for (const QString& d : {home, home + QStringLiteral("/run")})
        QVERIFY(::chown(QFile::encodeName(d).constData(), kUnprivileged, kUnprivileged) == 0
                && ::chmod(QFile::encodeName(d).constData(), 0700) == 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("TAV_READONLY_DIR"), readOnly);
    env.insert(QStringLiteral("TAV_SHARED_DIR"), shared);
    const QStringList drop{QStringLiteral("--reuid=%1").arg(kUnprivileged),
                           QStringLiteral("--regid=%1").arg(kUnprivileged), QStringLiteral("--clear-groups"),
                           QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                           QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                       QString::fromLatin1(QTest::currentDataTag()))};
    // The mount goes with the namespace, however the run ends.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    if (!unshare.isEmpty() && QProcess::execute(unshare, {QStringLiteral("--mount"), QStringLiteral("true")}) == 0)
        run.start(unshare, QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                       QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("sh"),
                                       QStringLiteral("-c"),
                                       QStringLiteral("mount -t tmpfs -o ro,size=64k,mode=0755 tmpfs \"$0\" "
                                                      "2>/dev/null; exec \"$@\""),
                                       readOnly, setpriv}
                               + drop);
    else
        run.start(setpriv, drop);
    const bool ended = run.waitForFinished(120000);
    if (!ended) {
        run.kill();
        run.waitForFinished(5000);
    }
    const QString out = QString::fromLocal8Bit(run.readAll());
    QVERIFY2(ended, qPrintable(out));
    const qsizetype skipped = out.indexOf(QLatin1String("SKIP   :"));
    if (skipped >= 0 && run.exitCode() == 0)
        QSKIP(qPrintable(out.mid(skipped).section(QLatin1Char('\n'), 0, 1).simplified()));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(out));
}

} // namespace

void TestPrintDialog::aFileThatCannotBeWrittenIsSaid_data()
{
    // Under a folder of the test's own ("<dir>", also the home folder "~"),
    // where "locked" is a folder the user may read but not write; "<ro>": a
    // read-only file system; "<shared>": a sticky folder anyone may write,
    // made by root.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said"); // part of the status, <dir> and <ro> as above
    // As the user the program runs as, not root: run as root, the row runs
    // again as an ordinary user.
    QTest::addColumn<bool>("ordinaryUser");
    QTest::newRow("a folder that does not exist") << "<dir>/gone/out.pdf" << "The folder <dir>/gone does not exist."
                                                  << false;
    QTest::newRow("one under ~ that does not exist") << "~/gone/out.pdf" << "The folder <dir>/gone does not exist."
                                                     << false;
    QTest::newRow("a folder's own name") << "<dir>/sub" << "<dir>/sub is a folder" << false;
    QTest::newRow("a folder's name with its slash") << "<dir>/sub/" << "is a folder" << false;
    QTest::newRow("the home folder") << "~" << "<dir> is a folder" << false;
    QTest::newRow("a file as a folder") << "<dir>/plain/out.pdf" << "The folder <dir>/plain does not exist." << false;
    QTest::newRow("a device") << "/dev/null" << "/dev/null cannot be written" << false;
    QTest::newRow("a FIFO") << "<dir>/fifo" << "<dir>/fifo cannot be written" << false;
    QTest::newRow("a new file in a folder the user may not write")
        << "<dir>/locked/out.pdf" << "You may not write in the folder <dir>/locked:" << true;
    QTest::newRow("the user's own file in that folder")
        << "<dir>/locked/mine.pdf" << "You may not write in the folder <dir>/locked:" << true;
    QTest::newRow("a file the user may not write") << "<dir>/readonly.pdf" << "<dir>/readonly.pdf cannot be written"
                                                   << true;
    QTest::newRow("a read-only file system") << "<ro>/out.pdf" << "The folder <ro> is on a read-only disk:" << true;
    QTest::newRow("root's file anyone may write, in a sticky folder")
        << "<shared>/others.pdf" << "<shared>/others.pdf cannot be written" << true;
}

// A file the writer would refuse is said in the dialog, which stays open
// on the file's name; no box, no choice. Mended, it prints. Where it is the
// user's rights that refuse it, the writer itself fails on it too.
void TestPrintDialog::aFileThatCannotBeWrittenIsSaid()
{
    QFETCH(bool, ordinaryUser);
    if (ordinaryUser && ::geteuid() == 0) {
        runRowAsOrdinaryUser();
        return;
    }
    QFETCH(QString, name);
    QFETCH(QString, said);
    const QString readOnly = qEnvironmentVariable("TAV_READONLY_DIR");
    if (name.startsWith(QLatin1String("<ro>")) && !readOnlyFileSystem(readOnly))
        QSKIP("No read-only file system here (it needs a mount of root's)");
    const QString shared = qEnvironmentVariable("TAV_SHARED_DIR");
    if (name.startsWith(QLatin1String("<shared>")) && shared.isEmpty())
        QSKIP("No file of another user here (root makes it)");
    OutputFixture f;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QFile mine(locked + QStringLiteral("/mine.pdf"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        QFile readonly(dir.filePath(QStringLiteral("readonly.pdf")));
        QVERIFY(readonly.open(QIODevice::WriteOnly));
        QVERIFY(readonly.setPermissions(QFileDevice::ReadOwner));
    }
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0555) == 0);
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
    for (QString* s : {&name, &said})
        s->replace(QLatin1String("<dir>"), dir.path())
            .replace(QLatin1String("<ro>"), readOnly)
            .replace(QLatin1String("<shared>"), shared);
    if (ordinaryUser) {
        // The writer does fail there.
        bool writerFailed = false;
        try {
            writeFileWhole(name, "%PDF-");
        } catch (const RuntimeError&) {
            writerFailed = true;
        }
        QVERIFY(writerFailed);
    }

    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    FakeSource source;
    answerAll(source);
    PrintDialog d(nullptr, {}, source);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    chooseFileEntry(&d);
    test::type(part<QLineEdit>(&d, "fileName"), name);
    test::click(part<QPushButton>(&d, "print"));
    qputenv("HOME", savedHome);
    QVERIFY(d.isVisible());
    QVERIFY(!d.choice());
    const QString status = part<QLabel>(&d, "status")->text();
    QVERIFY2(status.contains(said), qPrintable(status));
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(&d, "fileName"));
    QCOMPARE(f.msgs.count(), 0);
    // Mended, it prints.
    test::type(part<QLineEdit>(&d, "fileName"), dir.filePath(QStringLiteral("out.pdf")));
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->file, dir.filePath(QStringLiteral("out.pdf")));
}

void TestPrintDialog::orientationFollowsTheQueue_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("saved"); // the user's lpoptions line
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen"); // by the user; empty: none
    QTest::addColumn<int>("orientation"); // in the choice

    const int portrait = int(PrintChoice::Orientation::Portrait);
    const int landscape = int(PrintChoice::Orientation::Landscape);
    QTest::newRow("a portrait queue") << "office" << "" << "Portrait" << "" << portrait;
    QTest::newRow("a landscape queue") << "wide" << "" << "Landscape" << "" << landscape;
    QTest::newRow("saved landscape on a portrait queue")
        << "office" << "Dest office orientation-requested=4" << "Landscape" << "" << landscape;
    QTest::newRow("saved portrait on a landscape queue")
        << "wide" << "Dest wide orientation-requested=3" << "Portrait" << "" << portrait;
    QTest::newRow("saved for another queue") << "office" << "Dest wide orientation-requested=3" << "Portrait" << ""
                                             << portrait;
    QTest::newRow("landscape chosen on a portrait queue")
        << "office" << "" << "Portrait" << "Landscape" << landscape;
    QTest::newRow("portrait chosen on a landscape queue") << "wide" << "" << "Landscape" << "Portrait" << portrait;
    QTest::newRow("a file") << "" << "Dest office orientation-requested=4" << "Portrait" << "" << portrait;
}

// Against the test's own print service: the orientation shown is what the
// user saved for the queue, else the queue's default, and the choice
// carries the one shown or chosen.
void TestPrintDialog::orientationFollowsTheQueue()
{
    QFETCH(QString, queue);
    QFETCH(QString, saved);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(int, orientation);
    QString why;
    PrintService* s = service(&why);
    if (!s)
        QSKIP(qPrintable(why));
    OutputFixture f;
    QTemporaryDir folder;
    const QString lpoptions = s->home() + QStringLiteral("/.cups/lpoptions");
    QDir().mkpath(s->home() + QStringLiteral("/.cups"));
    QFile::remove(lpoptions);
    if (!saved.isEmpty()) {
        QFile out(lpoptions);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(saved.toUtf8() + '\n');
    }
    PrintDialogRequest request;
    request.queue = queue;
    request.proposedFile = folder.filePath(QStringLiteral("out.pdf"));
    PrintDialog d(nullptr, request, serviceSource());
    d.show();
    auto* printer = part<QComboBox>(&d, "printer");
    auto* box = part<QComboBox>(&d, "orientation");
    QTRY_VERIFY_WITH_TIMEOUT(printer->count() == 3, 10000);
    if (queue.isEmpty())
        chooseFileEntry(&d);
    QTRY_VERIFY_WITH_TIMEOUT(box->isEnabled(), 10000);
    QFile::remove(lpoptions);
    QCOMPARE(printer->currentData().toString(), queue);
    QCOMPARE(box->currentText(), shown);
    if (!chosen.isEmpty())
        box->setCurrentIndex(box->findText(chosen));
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(int(d.choice()->orientation), orientation);
}

// The dialog opened while the service is not there keeps asking: once the
// service is up, its printers are listed within a few seconds, and Print
// prints to the service's default printer, not to the file proposed.
void TestPrintDialog::printersAppearWhenTheServiceComesUp()
{
    QString why;
    PrintService* s = service(&why);
    if (!s)
        QSKIP(qPrintable(why));
    OutputFixture f;
    QTemporaryDir folder;
    const QString proposed = folder.filePath(QStringLiteral("Report.pdf"));
    s->stop(); // its socket goes with it
    s->clearJobs();
    PrintDialogRequest request;
    request.proposedFile = proposed;
    PrintDialog d(nullptr, request, serviceSource());
    d.show();
    auto* printer = part<QComboBox>(&d, "printer");
    auto* status = part<QLabel>(&d, "status");
    QTRY_VERIFY_WITH_TIMEOUT(!status->text().contains(QLatin1String("Asking")), 5000);
    const QString down = status->text();
    qInfo("not there: \"%s\"", qPrintable(down));
    QCOMPARE(printer->count(), 1);
    const bool resumed = s->resume(&why);
    QVERIFY2(resumed, qPrintable(why));
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(printer->count() == 3, 8000);
    const qint64 listedAfter = clock.elapsed();
    qInfo("listed %lld ms after the service came up", listedAfter);
    QVERIFY2(down.contains(QLatin1String("PDF file can still be written")), qPrintable(down));
    QCOMPARE(printer->currentData().toString(), QStringLiteral("office"));
    QTRY_VERIFY_WITH_TIMEOUT(part<QComboBox>(&d, "paper")->isEnabled(), 10000);
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->queue, QStringLiteral("office"));
    QVERIFY(d.choice()->file.isEmpty());

    // Printed as the program prints it.
    SystemPrinter p;
    DocSettings settings;
    settings.choice = d.choice();
    TAV_PRINTING({
        QVERIFY(p.beginDoc(settings));
        p.painter().drawText(QPointF(600, 600), QStringLiteral("Listening"));
        QVERIFY(p.endDoc());
    });
    QCOMPARE(s->jobs(1).size(), 1);
    QVERIFY(!QFileInfo::exists(proposed));
}

void TestPrintDialog::asksAgainUntilTheServiceAnswers_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("typedFirst"); // a file named while the service was away
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("not running") << "The print service is not running" << false << false;
    QTest::newRow("refused, a file named meanwhile") << "The print service refused the connection" << true << false;
    QTest::newRow("no answer in time") << "The print service did not answer in time" << false << false;
    QTest::newRow("closed before it answers") << "The print service is not running" << false << true;
}

// While the service has not answered, the dialog says why in the worker's
// own words and asks again every few seconds; the printers it then lists
// leave a file the user named in place. A closed dialog asks no more.
void TestPrintDialog::asksAgainUntilTheServiceAnswers()
{
    QFETCH(QString, error);
    QFETCH(bool, typedFirst);
    QFETCH(bool, closedFirst);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    source.surveyAnswer = Survey();
    source.surveyAnswer.error = error;
    PrintDialogRequest request;
    request.proposedFile = tempFileName("tav-Report.pdf");
    PrintDialog d(nullptr, request, source);
    d.show();
    auto* printer = part<QComboBox>(&d, "printer");
    const QString status = part<QLabel>(&d, "status")->text();
    QVERIFY2(status.startsWith(error + QStringLiteral(". A PDF file can still be written")), qPrintable(status));
    QCOMPARE(printer->count(), 1);
    // Asked again by the dialog's own timer, two seconds after the failure:
    // its figure as the dialog counts it, whatever the load makes of it.
    int armed = 0;
    for (const QTimer* t : d.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        armed += t->isActive() && t->isSingleShot() && t->interval() == 2000;
    QCOMPARE(armed, 1);
    if (typedFirst)
        test::type(part<QLineEdit>(&d, "fileName"), tempFileName("tav-Mine.pdf"));
    if (closedFirst) {
        part<QPushButton>(&d, "cancel")->click();
        source.surveyAnswer = twoPrinters();
        QTest::qWait(3000);
        QCOMPARE(source.surveys, 1);
        QCOMPARE(printer->count(), 1);
        return;
    }
    source.surveyAnswer = twoPrinters();
    QTRY_COMPARE_WITH_TIMEOUT(printer->count(), 3, 10000);
    QCOMPARE(source.surveys, 2);
    // Not sooner: a timer fires a little early at most (a loaded machine
    // makes it later, not sooner).
    const qint64 again = source.surveyedAt[1] - source.surveyedAt[0];
    QVERIFY2(again >= 1800, qPrintable(QString::number(again)));
    QCOMPARE(printer->currentData().toString(), typedFirst ? QString() : QStringLiteral("office"));
    if (typedFirst) {
        // Asked again for the printers' states, the file named stays chosen.
        QTRY_VERIFY_WITH_TIMEOUT(source.surveys >= 3, 15000);
        QCOMPARE(printer->currentData().toString(), QString());
        QCOMPARE(part<QLineEdit>(&d, "fileName")->text(), tempFileName("tav-Mine.pdf"));
    }
    part<QPushButton>(&d, "print")->click();
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->queue, typedFirst ? QString() : QStringLiteral("office"));
    QCOMPARE(d.choice()->file, typedFirst ? tempFileName("tav-Mine.pdf") : QString());
}

void TestPrintDialog::statesStayCurrent_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("office"); // the office entry afterwards
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("refused"); // the status Print leaves; empty: it prints
    QTest::newRow("paused") << "paused" << "office (paused) \u2014 Office laser, Room 12" << 3 << QString();
    QTest::newRow("refusing jobs") << "refusing" << "office (idle, not accepting jobs) \u2014 Office laser, Room 12" << 3
                                   << "The printer office does not accept jobs now.";
    QTest::newRow("removed") << "removed" << "office (no longer there)" << 3
                             << "The printer office is no longer there: choose another printer.";
    QTest::newRow("the service stopped") << "stopped" << "office (not answering) \u2014 Office laser, Room 12" << 3
                                         << QString();
    QTest::newRow("another printer added") << "added" << "office (idle) \u2014 Office laser, Room 12" << 4 << QString();
}

// While the dialog is open the printers' states are read again every few
// seconds: the entries say what the service says now, while the printer
// chosen, its fields and what the user set stay as they were. Print on a
// printer listed as gone or as taking no jobs says so in the status, and
// the dialog stays open as it was, for another printer to be chosen.
void TestPrintDialog::statesStayCurrent()
{
    QFETCH(QString, change);
    QFETCH(QString, office);
    QFETCH(int, entries);
    QFETCH(QString, refused);
    OutputFixture f;
    FakeSource source;
    answerAll(source);
    PrintDialog d(nullptr, {}, source);
    d.show();
    auto* printer = part<QComboBox>(&d, "printer");
    QCOMPARE(printer->currentData().toString(), QStringLiteral("office"));
    QCOMPARE(printer->itemText(0), QStringLiteral("office (idle) \u2014 Office laser, Room 12"));
    choose(part<QComboBox>(&d, "paper"), QStringLiteral("na_letter_8.5x11in"));
    typeNumber(part<QSpinBox>(&d, "copies"), 3);
    part<QSpinBox>(&d, "copies")->interpretText();
    const qsizetype described = source.asked.size();
    const int surveys = source.surveys;
    Queue& q = source.surveyAnswer.queues[0];
    if (change == QLatin1String("paused"))
        q.state = Queue::State::Paused;
    else if (change == QLatin1String("refusing"))
        q.accepting = false;
    else if (change == QLatin1String("removed"))
        source.surveyAnswer.queues.removeFirst();
    else if (change == QLatin1String("stopped"))
        source.surveyAnswer = Survey();
    else
        source.surveyAnswer.queues.append(queue(QStringLiteral("annex"), QString(), QString()));
    // Asked again every few seconds: the next round comes, however long a
    // loaded machine holds the dialog's timer back.
    QTRY_VERIFY_WITH_TIMEOUT(source.surveys > surveys, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(printer->itemText(printer->findData(QStringLiteral("office"))), office, 5000);
    QCOMPARE(printer->count(), entries);
    QCOMPARE(printer->itemText(printer->count() - 1), PrintDialog::fileEntryText());
    QCOMPARE(printer->currentData().toString(), QStringLiteral("office"));
    QCOMPARE(source.asked.size(), described);
    const int boxes = f.msgs.count();
    part<QPushButton>(&d, "print")->click();
    QCOMPARE(f.msgs.count(), boxes);
    if (!refused.isEmpty()) {
        QVERIFY(!d.choice());
        QVERIFY(d.isVisible());
        QCOMPARE(part<QLabel>(&d, "status")->text(), refused);
        // As the user left it: the printer and what was set for it.
        QCOMPARE(printer->currentData().toString(), QStringLiteral("office"));
        QCOMPARE(part<QComboBox>(&d, "paper")->currentData().toString(), QStringLiteral("na_letter_8.5x11in"));
        QCOMPARE(part<QSpinBox>(&d, "copies")->value(), 3);
        // Another printer taken, its print goes.
        choose(printer, QStringLiteral("lab"));
        QTRY_VERIFY_WITH_TIMEOUT(part<QComboBox>(&d, "paper")->isEnabled(), 5000);
        part<QPushButton>(&d, "print")->click();
        QVERIFY2(d.choice(), qPrintable(part<QLabel>(&d, "status")->text()));
        QCOMPARE(d.choice()->queue, QStringLiteral("lab"));
        return;
    }
    QVERIFY(d.choice());
    QCOMPARE(d.choice()->queue, QStringLiteral("office"));
    QCOMPARE(d.choice()->media, QByteArray("na_letter_8.5x11in"));
    QCOMPARE(d.choice()->copies, 3);
}

TAV_TEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
