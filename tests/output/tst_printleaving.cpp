// Waits on the print service at their edges, through a real print service:
// leaving while a print waits, a window closed while its print waits, a
// service that has just failed, and the guards of a print that waits.

#include "common/messages.h"
#include "common/program.h"
#include "common/tabelaimp.h"
#include "output/canvas.h"
#include "output/fprintpp.h"
#include "output/fprintpreview.h"
#include "output/services.h"
#include "outputkit.h"
#include "platform/actions.h"
#include "platform/controls.h"
#include "printing/printtesting.h"
#include "printing/printrequests.h"
#include "printing/printwithdrawal.h"
#include "printing/printworker.h"
#include "../printing/printservicekit.h"
#include "printtestkit.h"
#include "starvation.h"
#include "shell/app.h"
#include "shell/indice.h"
#include "shell/topics.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <cups/cups.h>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace tav;
using tav::test::OfficeFixture;
using tav::test::OutputFixture;
using tav::test::PrintService;
using tav::test::allJobs;
using tav::test::fillTable;
using tav::test::heldJobs;
using tav::test::inspectionPageShowingItsTable;
using tav::test::LoopWatch;
using tav::test::ShortLimits;

namespace {

const QString kQueue = QStringLiteral("office");

// A bound on a job never withdrawn, not on how soon it is: the looking,
// every half second, may be held back long on a loaded machine.
constexpr int kWithdrawnWithinMs = 60000;

// The test's queue paused while this lives, as when a job waits its turn
// behind others'; it goes on after.
class QueuePaused {
public:
    explicit QueuePaused(PrintService& service) : service_(service)
    {
        service_.run(QStringLiteral("cupsdisable"), {kQueue});
    }
    ~QueuePaused() { service_.run(QStringLiteral("cupsenable"), {kQueue}); }
    QueuePaused(const QueuePaused&) = delete;
    QueuePaused& operator=(const QueuePaused&) = delete;

private:
    PrintService& service_;
};

// A job as the service keeps it.
struct ServiceJob {
    int id = 0;
    int state = 0;
    bool begun = false; // it was ever processing (time-at-processing set)
};

// The service's jobs, done or not.
QList<ServiceJob> jobsOf(const QString& socket)
{
    static const char* const wanted[] = {"job-id", "job-state", "time-at-processing"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)),
                  nullptr, wanted);
    ipp_t* response = test::askService(socket, request);
    QList<ServiceJob> jobs;
    ServiceJob job;
    const auto keep = [&] {
        if (job.id > 0)
            jobs.append(job);
        job = ServiceJob();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (ippGetGroupTag(a) != IPP_TAG_JOB || !name) {
            keep();
            continue;
        }
        if (qstrcmp(name, "job-id") == 0)
            job.id = ippGetInteger(a, 0);
        else if (qstrcmp(name, "job-state") == 0)
            job.state = ippGetInteger(a, 0);
        else if (qstrcmp(name, "time-at-processing") == 0)
            job.begun = ippGetValueTag(a) == IPP_TAG_INTEGER;
    }
    keep();
    ippDelete(response);
    return jobs;
}

// The job made last.
ServiceJob newestJob(const QString& socket)
{
    ServiceJob newest;
    for (const ServiceJob& j : jobsOf(socket))
        if (j.id > newest.id)
            newest = j;
    return newest;
}

// The page print of a picture, shown; false when the picture was not saved.
bool pagePrintOfAPictureShown()
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    if (!img.save(tempPictureFile(), "BMP"))
        return false;
    canvas()->resize(300, 200);
    fprintpp().show();
    return true;
}

// A clock for the program's end that moves on by a step at each reading:
// the end's caps are counted in its waits, whatever the machine's speed.
std::chrono::steady_clock::time_point countedClock()
{
    static std::atomic<long long> readings{0};
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start + std::chrono::milliseconds(5 * ++readings);
}

// A program that prints a table and is left while the service, stopped as
// the job goes out, does not answer: by File > Exit ("exit") or the start
// window's close box ("close"). It says "leaving" just before.
int leavingProgram(Application& app)
{
    setupApplication(app);
    // What it leaves to withdraw is looked for while the test looks, not
    // for the quarter of an hour a user's print is.
    printservice::setWithdrawalLifetimeForTesting(60000);
    if (qEnvironmentVariableIsSet("TAVRELO_LEAVING_COUNTED"))
        printservice::setEndClockForTesting(&countedClock);
    const QByteArray how = qgetenv("TAVRELO_LEAVING");
    // "waiting": left as the print waits; "looking": the print's window is
    // closed first, and the program left as the looking for what it left
    // at the service has just made its connection.
    const QByteArray when = qgetenv("TAVRELO_LEAVING_WHEN");
    const pid_t service = pid_t(qEnvironmentVariableIntValue("TAVRELO_LEAVING_SERVICE"));
    ScriptedMessages msgs;
    setMessages(&msgs);
    indice().show();
    fillTable(40);
    const auto leave = [how] {
        std::cerr << "leaving " << QDateTime::currentMSecsSinceEpoch() << std::endl;
        if (how == "close")
            indice().widget()->close();
        else
            encerra();
    };
    const bool looking = when == "looking" || when == "stuck looking";
    // Once the service is stopped, and the print waits on it: left, or the
    // print's window closed for the looking to begin.
    printservice::setStageHookForTesting([service, when, looking, leave](printservice::Stage s) {
        if (s != printservice::Stage::BeforeJob)
            return;
        ::kill(service, SIGSTOP);
        std::cerr << "stopped" << std::endl;
        if (looking)
            QMetaObject::invokeMethod(qApp, [] { fprintpreview().widget()->close(); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(qApp, leave, Qt::QueuedConnection);
        // A step of the library's that does not let go when told.
        if (when == "stuck call")
            std::this_thread::sleep_for(std::chrono::seconds(5));
    });
    QTimer::singleShot(0, [] {
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    });
    if (when == "stuck looking") {
        printservice::setLookHookForTesting([leave](int) {
            printservice::setLookHookForTesting({});
            QMetaObject::invokeMethod(qApp, leave, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::seconds(5));
        });
    } else if (when == "looking") {
        // The looking's thread waits there until the end has cut its
        // connection (or for five seconds): the stop comes before its first
        // request.
        printservice::setLookHookForTesting([leave](int socket) {
            printservice::setLookHookForTesting({});
            QMetaObject::invokeMethod(qApp, leave, Qt::QueuedConnection);
            pollfd cut{socket, POLLRDHUP, 0};
            ::poll(&cut, 1, 5000);
        });
    }
    return app.exec();
}

// A program that prints a table and is left (File > Exit) once the test
// has seen its job's release reach the service, while the release's answer
// is awaited: the test says so on its input. It says "leaving" just before.
int leavingAfterReleaseProgram(Application& app)
{
    setupApplication(app);
    printservice::setWithdrawalLifetimeForTesting(60000);
    ScriptedMessages msgs;
    setMessages(&msgs);
    indice().show();
    fillTable(40);
    QSocketNotifier told(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, &told, [&told] {
        told.setEnabled(false);
        std::cerr << "leaving" << std::endl;
        encerra();
    });
    QTimer::singleShot(0, [] {
        test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
        test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    });
    return app.exec();
}

} // namespace

class TestPrintLeaving : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void limitsAreTheProgramsOwn();
    void leavingNeverWaitsOnTheService_data();
    void leavingNeverWaitsOnTheService();
    void aStuckStepIsWaitedForItsCapAlone_data();
    void aStuckStepIsWaitedForItsCapAlone();
    void aClosedWindowTakesItsPrintWithIt();
    void pictureWindowShowsAtOnce();
    void aFailureIsRemembered();
    void aJobIsHeldUntilWhole();
    void aPrintClosedAsItIsHandedOver_data();
    void aPrintClosedAsItIsHandedOver();
    void anUnansweredJobIsNeverLeftHeld();
    void aReleaseGoneOutIsTheServices_data();
    void aReleaseGoneOutIsTheServices();
    void aPrintGoesOutOnceWhateverTheConnection_data();
    void aPrintGoesOutOnceWhateverTheConnection();
    void leavingAfterTheReleaseLeavesThePrint();
    void aWaitingPrintIsNotStartedTwice();
    void aJobAsksForTheJobAlone();

private:
    PrintService service_;
};

void TestPrintLeaving::initTestCase()
{
    // What the suite leaves to withdraw at its end is looked for a minute,
    // not for the quarter of an hour a user's print is, against a service
    // the suite has stopped by then.
    printservice::setWithdrawalLifetimeForTesting(60000);
    QString why;
    if (!test::startWithDefaultQueue(service_, kQueue, &why))
        QSKIP(qPrintable(why));
}

void TestPrintLeaving::cleanup()
{
    service_.thaw();
    if (service_.pid() > 0)
        ::kill(service_.pid(), SIGCONT);
    printservice::setStageHookForTesting({});
    printservice::setLimitsForTesting(-1, -1);
    resetProgram();
    service_.run(QStringLiteral("cancel"), {QStringLiteral("-a"), kQueue});
    service_.clearJobs();
}

// The limits the program runs with: 30 s for an answer, 3 to reach the
// service, a failure remembered for a minute.
void TestPrintLeaving::limitsAreTheProgramsOwn()
{
    printservice::setLimitsForTesting(100, 100, 100);
    printservice::setLimitsForTesting(-1, -1);
    QCOMPARE(printservice::answerLimitMs(), 30000);
    QCOMPARE(printservice::reachLimitMs(), 3000);
    QCOMPARE(printservice::kRememberedMs, 60000);
}

void TestPrintLeaving::leavingNeverWaitsOnTheService_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("when");
    QTest::newRow("File > Exit") << QStringLiteral("exit") << QStringLiteral("waiting");
    QTest::newRow("the start window's close box") << QStringLiteral("close") << QStringLiteral("waiting");
    // The print given up before: the looking for what it left has just
    // connected when the program is left.
    QTest::newRow("File > Exit as the looking begins") << QStringLiteral("exit") << QStringLiteral("looking");
    QTest::newRow("the close box as the looking begins") << QStringLiteral("close") << QStringLiteral("looking");
}

namespace {

// What a leaving program (leavingProgram) did, as it said it.
struct Leaving {
    bool ended = false;
    qint64 took = -1;   // from "leaving" to the process's end, in the test's clock
    int endWaited = -1; // its end's wait for its calls and withdrawals, in its own clock
    QByteArray said;
    int status = -1;
    bool normalExit = false;
};

// `counted`: the program's end goes by a clock that counts its waits
// (countedClock) rather than by the machine's.
Leaving runLeaving(const PrintService& service, const QString& how, const QString& when, bool counted = false)
{
    Leaving out;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRELO_LEAVING"), how);
    env.insert(QStringLiteral("TAVRELO_LEAVING_WHEN"), when);
    env.insert(QStringLiteral("TAVRELO_LEAVING_SERVICE"), QString::number(service.pid()));
    if (counted)
        env.insert(QStringLiteral("TAVRELO_LEAVING_COUNTED"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QCoreApplication::applicationFilePath(), {});
    qint64 finishedAt = -1;
    QObject::connect(&program, &QProcess::finished, &program,
                     [&] { finishedAt = QDateTime::currentMSecsSinceEpoch(); });
    // Bounds on a hang alone: an end that waits on the stopped service
    // shows as one that took the answer's limit.
    if (!program.waitForStarted(60000))
        return out;
    while (!out.said.contains("leaving") && program.state() != QProcess::NotRunning
           && program.waitForReadyRead(60000))
        out.said += program.readAllStandardError();
    out.ended = program.state() == QProcess::NotRunning || program.waitForFinished(2 * printservice::answerLimitMs());
    out.said += program.readAllStandardError();
    if (!out.ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    // The program stopped the service itself.
    ::kill(service.pid(), SIGCONT);
    const auto number = [&](const QByteArray& label) {
        const qsizetype at = out.said.indexOf(label);
        if (at < 0)
            return -1LL;
        const qsizetype from = at + label.size();
        qsizetype to = from;
        while (to < out.said.size() && std::isdigit(static_cast<unsigned char>(out.said[to])))
            ++to;
        return out.said.mid(from, to - from).toLongLong();
    };
    const qint64 leftAt = number("leaving ");
    out.took = leftAt < 0 || finishedAt < 0 ? -1 : finishedAt - leftAt;
    out.endWaited = int(number("end waited "));
    out.status = program.exitCode();
    out.normalExit = program.exitStatus() == QProcess::NormalExit;
    qInfo("ended %lld ms after leaving, its end waiting %d ms%s; status %d", out.took, out.endWaited,
          counted ? " as its waits count" : "", out.status);
    return out;
}

} // namespace

// Left while a print waits on a service that stopped as the job went out,
// or as the looking for what a print given up left has just connected:
// the process ends at once, and once the service goes on nothing of that
// print is left held or printed.
void TestPrintLeaving::leavingNeverWaitsOnTheService()
{
    QFETCH(QString, how);
    QFETCH(QString, when);
    const Leaving run = runLeaving(service_, how, when);
    QVERIFY2(run.said.contains("stopped") && run.said.indexOf("stopped") < run.said.indexOf("leaving"),
             run.said.constData());
    QVERIFY(run.ended);
    // The end does not wait on the stopped service, which would take the
    // answer's limit (30 s): what it waits is a cap of its own (half a
    // second for the call, a second for the looking; the stuck steps tell
    // those figures) and what the load adds, well within half the limit.
    const int bound = printservice::answerLimitMs() / 2;
    QVERIFY2(run.endWaited >= 0 && run.endWaited < bound, run.said.constData());
    QVERIFY2(run.took >= 0 && run.took < bound, qPrintable(QString::number(run.took)));
    QVERIFY(run.normalExit);
    QCOMPARE(run.status, 0);
    QVERIFY2(!run.said.contains("ERROR: AddressSanitizer") && !run.said.contains("runtime error"),
             run.said.constData());
    // The job the stopped service may still make is withdrawn once it
    // answers; nothing prints.
    QTest::qWait(1500);
    QTRY_COMPARE_WITH_TIMEOUT(heldJobs(service_.socket()), 0, kWithdrawnWithinMs);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
}

void TestPrintLeaving::aStuckStepIsWaitedForItsCapAlone_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("capMs");
    // The print's call inside a step that does not let go: half a second.
    QTest::newRow("the print's call stuck") << QStringLiteral("stuck call") << 500;
    // The looking for a print given up, stuck (a name looked up): a second.
    QTest::newRow("the looking stuck") << QStringLiteral("stuck looking") << 1000;
}

// A step the end cannot stop is waited for its cap, and no longer: the
// program ends, and what the print left is withdrawn after it all the same.
void TestPrintLeaving::aStuckStepIsWaitedForItsCapAlone()
{
    QFETCH(QString, when);
    QFETCH(int, capMs);
    const Leaving run = runLeaving(service_, QStringLiteral("exit"), when, true);
    QVERIFY2(run.said.contains("stopped") && run.said.indexOf("stopped") < run.said.indexOf("leaving"),
             run.said.constData());
    QVERIFY(run.ended);
    QVERIFY(run.normalExit);
    QCOMPARE(run.status, 0);
    // Waited out to its cap, counted in the end's waits: neither given up
    // before it, nor waited past it.
    QVERIFY2(run.endWaited >= capMs && run.endWaited < capMs + 100, run.said.constData());
    QVERIFY2(!run.said.contains("ERROR: AddressSanitizer") && !run.said.contains("runtime error"),
             run.said.constData());
    QTest::qWait(1500);
    QTRY_COMPARE_WITH_TIMEOUT(heldJobs(service_.socket()), 0, kWithdrawnWithinMs);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
}

// The print set-up window's print waits on a stopped service and the window
// is closed: the print ends with it, silently; nothing loads again or
// prints later, and nothing is left held.
void TestPrintLeaving::aClosedWindowTakesItsPrintWithIt()
{
    ShortLimits limits(1500, 1000);
    OfficeFixture f(false);
    QVERIFY(pagePrintOfAPictureShown());
    FprintPP& pp = fprintpp();
    // Closed once the print waits on the stopped service, however long the
    // way there took.
    QPointer<QWidget> window = pp.widget();
    printservice::setStageHookForTesting([&, window](printservice::Stage s) {
        if (s != printservice::Stage::BeforeJob)
            return;
        service_.freeze();
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    });
    test::click(pp.ctl(QStringLiteral("Command1")));
    printservice::setStageHookForTesting({});
    QTest::qWait(2500);
    const bool wasFrozen = service_.frozen();
    service_.thaw();
    QVERIFY(wasFrozen);
    QVERIFY(!pp.isLoaded());
    QCOMPARE(f.msgs.count(), 0);
    QTest::qWait(1000);
    QVERIFY(!pp.isLoaded());
    QTRY_COMPARE_WITH_TIMEOUT(heldJobs(service_.socket()), 0, kWithdrawnWithinMs);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
}

// With the service stopped, a page's Print picture shows the print set-up
// window at once; closed soon after, the page stays closed and no box
// comes for it.
void TestPrintLeaving::pictureWindowShowsAtOnce()
{
    OfficeFixture f(false);
    service_.freeze();
    Form& sampling = windowNamed(QStringLiteral("Form1"));
    sampling.show();
    QElapsedTimer clock;
    qint64 still = 0;
    // How often a wait on the service was under way while the click ran.
    int looks = 0, waited = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        ++looks;
        waited += printservice::waiting();
    });
    {
        LoopWatch watch;
        sampler.start(5);
        clock.start();
        test::click(sampling.ctl(QStringLiteral("Image7")));
        sampler.stop();
        still = watch.longestStill();
    }
    const qint64 took = clock.elapsed();
    QVERIFY(fprintpp().visible());
    sampling.unload();
    // Whatever a print would still ask of the stopped service has had time
    // to come back.
    QTest::qWait(2500);
    service_.thaw();
    qInfo("Print picture over after %lld ms (%d of %d looks in a wait); loop still at most %lld ms", took, waited, looks,
          still);
    // The window asks the stopped service nothing it waits for: no wait
    // under way as it shows, nor the answer's limit (30 s) waited.
    QCOMPARE(waited, 0);
    QVERIFY2(took < printservice::answerLimitMs() / 3, qPrintable(QString::number(took)));
    QVERIFY(!sampling.isLoaded());
    QCOMPARE(f.msgs.count(), 0);
}

// A service that has just failed to answer: the next print gives its box
// at once, without waiting again.
void TestPrintLeaving::aFailureIsRemembered()
{
    const int limit = 1500;
    ShortLimits limits(limit, 1000);
    OfficeFixture f(false);
    fillTable(20);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    service_.freeze();
    QElapsedTimer clock;
    clock.start();
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    const qint64 first = clock.elapsed();
    const int firstGivenUpAfter = printservice::lastGivenUpAfterMs();
    const int givenUpBefore = printservice::callsGivenUp();
    // How often a wait on the service was under way in the second print.
    int looks = 0, waited = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        ++looks;
        waited += printservice::waiting();
    });
    sampler.start(5);
    clock.restart();
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    const qint64 second = clock.elapsed();
    const int givenUpBySecond = printservice::callsGivenUp() - givenUpBefore;
    sampler.stop();
    service_.thaw();
    qInfo("first print's box after %lld ms (given up after %d ms in the worker's clock), the second's after %lld ms "
          "(%d of %d looks in a wait)",
          first, firstGivenUpAfter, second, waited, looks);
    QCOMPARE(f.msgs.count(), 2);
    QVERIFY2(first >= limit - 100, qPrintable(QString::number(first)));
    // The first waited for its limit, and not longer, as the worker counts:
    // what a loaded machine adds stays well short of a second limit waited.
    QVERIFY2(firstGivenUpAfter >= limit - 50 && firstGivenUpAfter < limit * 2,
             qPrintable(QString::number(firstGivenUpAfter)));
    // The second gave up at once: no call of its own was given up, and it
    // waited on nothing.
    QCOMPARE(givenUpBySecond, 0);
    QCOMPARE(waited, 0);
    // Once it answers again, it is asked again.
    QTRY_VERIFY_WITH_TIMEOUT(!printservice::knownNotToAnswer(), 5000);
    f.msgs.clear();
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(service_.jobs(1).size(), 1);
}

// At the moment the service has made the job, it holds it: nothing prints
// before the document is whole. A job waiting for its document shows as
// held either way: the job's own hold is what keeps it held once whole.
void TestPrintLeaving::aJobIsHeldUntilWhole()
{
    OfficeFixture f(false);
    fillTable(20);
    int held = -1;
    QList<QByteArray> holds;
    printservice::setStageHookForTesting([&](printservice::Stage s) {
        if (s != printservice::Stage::JobMade)
            return;
        held = heldJobs(service_.socket());
        for (const ServiceJob& j : jobsOf(service_.socket()))
            if (j.state == IPP_JSTATE_HELD)
                holds << test::jobAttribute(service_.socket(), j.id, "job-hold-until");
    });
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    printservice::setStageHookForTesting({});
    QCOMPARE(held, 1);
    QCOMPARE(holds, QList<QByteArray>{"indefinite"});
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(service_.jobs(1).size(), 1);
}

void TestPrintLeaving::aPrintClosedAsItIsHandedOver_data()
{
    // Where the hand-over stands when the window closes: at a stage of its
    // own (-1: while the release is held back on its way), whether a job is
    // made (a call given up sends nothing more), and whether the print then
    // goes out.
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("prints");
    QTest::newRow("before the job") << int(printservice::Stage::BeforeJob) << false << false;
    QTest::newRow("the job made") << int(printservice::Stage::JobMade) << true << false;
    QTest::newRow("the document whole, not let go") << int(printservice::Stage::BeforeRelease) << true << false;
    QTest::newRow("let go, the release not written yet") << int(printservice::Stage::Committed) << true << true;
    QTest::newRow("the release on its way") << -1 << true << true;
    QTest::newRow("let go") << int(printservice::Stage::Released) << true << true;
}

// The print set-up window's print, its window closed as the job is handed
// over: until the job is let go the print is withdrawn while still held,
// and never printed; from then on it prints whole and nothing is
// withdrawn. Either way the print ends silently, and no Cancel-Job ever
// reaches a job let go (the service's own records, and the requests that
// reach it).
void TestPrintLeaving::aPrintClosedAsItIsHandedOver()
{
    QFETCH(int, stage);
    QFETCH(bool, made);
    QFETCH(bool, prints);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    OfficeFixture f(false);
    QVERIFY(pagePrintOfAPictureShown());
    FprintPP& pp = fprintpp();
    const int jobsBefore = allJobs(service_.socket());
    const int withdrawalsBefore = printservice::jobsToWithdraw();

    // The hand-over waits at its stage until the window has closed and its
    // wait has had time to notice.
    std::mutex m;
    std::condition_variable cv;
    bool reached = false, goOn = false;
    printservice::setStageHookForTesting([&](printservice::Stage s) {
        if (int(s) != stage)
            return;
        std::unique_lock<std::mutex> l(m);
        reached = true;
        cv.wait_for(l, std::chrono::seconds(5), [&] { return goOn; });
    });
    if (stage < 0)
        proxy.hold(IPP_OP_RELEASE_JOB);
    bool closed = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        bool now = false;
        {
            std::lock_guard<std::mutex> l(m);
            now = reached;
        }
        if (stage < 0)
            now = proxy.held(IPP_OP_RELEASE_JOB) > 0;
        if (!now || closed)
            return;
        closed = true;
        watch.stop();
        pp.widget()->close();
        QTimer::singleShot(300, this, [&] {
            std::lock_guard<std::mutex> l(m);
            goOn = true;
            cv.notify_all();
            proxy.release(IPP_OP_RELEASE_JOB);
        });
    });
    watch.start();
    test::click(pp.ctl(QStringLiteral("Command1")));
    watch.stop();
    QVERIFY(QTest::qWaitFor([&] { return goOn; }, 2000));
    printservice::setStageHookForTesting({});
    QVERIFY(closed);
    QVERIFY(!pp.isLoaded());
    QCOMPARE(f.msgs.count(), 0);
    if (!made) {
        // Given up before it: the job is never asked for.
        QTest::qWait(500);
        QCOMPARE(proxy.seen(IPP_OP_CREATE_JOB), 0);
        QCOMPARE(allJobs(service_.socket()), jobsBefore);
        QCOMPARE(printservice::jobsToWithdraw(), withdrawalsBefore);
        return;
    }

    // The one job the print made, once it has come to its end and its
    // withdrawal, if any, is over.
    QTRY_COMPARE_WITH_TIMEOUT(allJobs(service_.socket()), jobsBefore + 1, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(newestJob(service_.socket()).state >= IPP_JSTATE_CANCELED, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), withdrawalsBefore, 8000);
    QTest::qWait(500);
    QCOMPARE(heldJobs(service_.socket()), 0);
    QCOMPARE(allJobs(service_.socket()), jobsBefore + 1);
    const ServiceJob job = newestJob(service_.socket());
    const int cancels = proxy.seen(IPP_OP_CANCEL_JOB);
    const QString figures = QStringLiteral("job %1: state %2, %3; %4 Cancel-Job, %5 Release-Job; %6 kept")
                                .arg(job.id)
                                .arg(job.state)
                                .arg(job.begun ? "begun" : "never begun")
                                .arg(cancels)
                                .arg(proxy.seen(IPP_OP_RELEASE_JOB))
                                .arg(service_.jobs(0, 0).size());
    qInfo("%s", qPrintable(figures));
    if (prints) {
        QVERIFY2(job.state == IPP_JSTATE_COMPLETED, qPrintable(figures));
        QVERIFY2(cancels == 0, qPrintable(figures));
        QVERIFY2(service_.jobs(1).size() == 1, qPrintable(figures));
        QVERIFY(!test::printedPages(service_.jobs(1).constFirst().pdf).isEmpty());
    } else {
        QVERIFY2(job.state == IPP_JSTATE_CANCELED && !job.begun, qPrintable(figures));
        QVERIFY2(proxy.seen(IPP_OP_RELEASE_JOB) == 0, qPrintable(figures));
        QVERIFY2(service_.jobs(0, 0).isEmpty(), qPrintable(figures));
    }
}

// Create-Job is held back on its way until after the give-up: the job the
// service makes of it then is withdrawn, not left held.
void TestPrintLeaving::anUnansweredJobIsNeverLeftHeld()
{
    ShortLimits limits(1500, 1000);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    OfficeFixture f(false);
    fillTable(20);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    const int before = allJobs(service_.socket());
    proxy.hold(IPP_OP_CREATE_JOB);
    test::click(fprintpreview().ctl(QStringLiteral("Command3")));
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(proxy.held(IPP_OP_CREATE_JOB), 1);
    // The request reaches the service after the give-up: the job is made,
    // and then withdrawn.
    proxy.release(IPP_OP_CREATE_JOB);
    QTRY_VERIFY_WITH_TIMEOUT(allJobs(service_.socket()) > before, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(heldJobs(service_.socket()), 0, kWithdrawnWithinMs);
    QTest::qWait(500);
    QCOMPARE(heldJobs(service_.socket()), 0);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
}

void TestPrintLeaving::aReleaseGoneOutIsTheServices_data()
{
    // What becomes of the release's answer, whether the window closes while
    // it is awaited, whether the job can be looked up afterwards, and whether
    // the user is told that the print may have gone out.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("lookedUp");
    QTest::addColumn<bool>("mayHaveGone");
    QTest::newRow("answer late, window closed") << "late" << true << true << false;
    QTest::newRow("answer after the limit") << "late" << false << true << false;
    QTest::newRow("answer lost") << "lost" << false << true << false;
    QTest::newRow("answer lost, job not to be looked up") << "lost" << false << false << true;
}

// The print set-up window's print on a paused queue, as when the job waits
// its turn behind others': the service carries the release out at once, but
// its answer comes after the limit or never. The job is the service's from
// then on: no Cancel-Job reaches the service, the job waits, and it prints
// once the queue goes on. The user is told nothing of the print when the
// window closed or the job is found let go (at most that the queue is
// paused), never "Printer error", and where the job cannot be looked up,
// that it may have gone out.
void TestPrintLeaving::aReleaseGoneOutIsTheServices()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, lookedUp);
    QFETCH(bool, mayHaveGone);
    ShortLimits limits(1500, 1000);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    const QueuePaused paused(service_);
    OfficeFixture f(false);
    QVERIFY(pagePrintOfAPictureShown());
    FprintPP& pp = fprintpp();
    const int withdrawalsBefore = printservice::jobsToWithdraw();
    if (answer == "late")
        proxy.delayAnswer(IPP_OP_RELEASE_JOB, 4000);
    else
        proxy.loseAnswer(IPP_OP_RELEASE_JOB);
    if (!lookedUp)
        proxy.hold(IPP_OP_GET_JOB_ATTRIBUTES);
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (closed && proxy.seen(IPP_OP_RELEASE_JOB) > 0) {
            watch.stop();
            pp.widget()->close();
        }
    });
    watch.start();
    test::click(pp.ctl(QStringLiteral("Command1")));
    watch.stop();
    QCOMPARE(proxy.seen(IPP_OP_RELEASE_JOB), 1);

    // The release's late answer comes, and what the program would withdraw
    // has been looked for more than once.
    QTest::qWait(answer == "late" ? 3500 : 1500);
    proxy.releaseAll();
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), withdrawalsBefore, 5000);
    const ServiceJob job = newestJob(service_.socket());
    const QString figures = QStringLiteral("job %1: state %2; %3 Cancel-Job; %4 box(es)%5")
                                .arg(job.id)
                                .arg(job.state)
                                .arg(proxy.seen(IPP_OP_CANCEL_JOB))
                                .arg(f.msgs.count())
                                .arg(f.msgs.count() ? QStringLiteral(": ") + f.msgs.last().text : QString());
    qInfo("%s", qPrintable(figures));
    QVERIFY2(proxy.seen(IPP_OP_CANCEL_JOB) == 0, qPrintable(figures));
    QVERIFY2(job.state == IPP_JSTATE_PENDING, qPrintable(figures));
    if (mayHaveGone) {
        QVERIFY2(f.msgs.count() == 1, qPrintable(figures));
        QVERIFY2((f.msgs.last().style & MbAbortRetryIgnore) == 0, qPrintable(figures));
        QVERIFY2(f.msgs.last().text.contains(QStringLiteral("may have been printed"))
                     && f.msgs.last().text.contains(QStringLiteral("print queue")),
                 qPrintable(figures));
    } else {
        // Nothing of the print's own; the queue's pause may be said.
        QVERIFY2(f.msgs.count() == 0 || (f.msgs.count() == 1 && f.msgs.last().text.contains(QStringLiteral("is paused"))),
                 qPrintable(figures));
    }
    // The queue goes on: the print comes out, once.
    service_.run(QStringLiteral("cupsenable"), {kQueue});
    QTRY_COMPARE_WITH_TIMEOUT(newestJob(service_.socket()).state, int(IPP_JSTATE_COMPLETED), 8000);
    QCOMPARE(service_.jobs(1).size(), 1);
    QCOMPARE(proxy.seen(IPP_OP_CANCEL_JOB), 0);
}

void TestPrintLeaving::aPrintGoesOutOnceWhateverTheConnection_data()
{
    // What the connection does around the release; how many releases reach
    // the proxy, and whether the print comes out.
    QTest::addColumn<QString>("connection");
    QTest::addColumn<int>("releases");
    QTest::addColumn<bool>("printed");
    // A service (or a proxy) that closes its connections after answering.
    QTest::newRow("the document answered with Connection: close") << "close" << 1 << true;
    // The connection takes nothing more once the document is answered, and
    // nothing on it says so: the release fails as it is written, none of it
    // reaching the service, and goes on a new connection.
    QTest::newRow("the release not taken as it goes") << "refused" << 1 << true;
    // The service read the release and lost the connection (or restarted)
    // before carrying it out: the job is found still held.
    QTest::newRow("the release read, the connection lost") << "dropped once" << 2 << true;
    QTest::newRow("every release read, the connection lost") << "dropped always" << 2 << false;
    // The first release read, the connection lost; the job is found still
    // held, and the service carries out that first release before the
    // second, which it refuses: the print comes out, and the box says it may
    // have, never that it did not.
    QTest::newRow("the release read, the connection lost, carried out late") << "late" << 2 << true;
}

// The print set-up window's print while the connection fails around its
// release: a release that did not go out goes on a new connection, and one
// the service read and did not carry out is sent again once the job is
// found still held under the print's own identity. The print comes out
// once, with no box; where it cannot be let go, it is withdrawn and the one
// box says it was held and not printed, never that it may have been; where
// the first release, carried out late, let it go, the box says it may have
// printed, never that it did not.
void TestPrintLeaving::aPrintGoesOutOnceWhateverTheConnection()
{
    QFETCH(QString, connection);
    QFETCH(int, releases);
    QFETCH(bool, printed);
    ShortLimits limits(5000, 1000);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    OfficeFixture f(false);
    QVERIFY(pagePrintOfAPictureShown());
    const int before = allJobs(service_.socket());
    if (connection == "close")
        proxy.closeAfterAnswer(IPP_OP_SEND_DOCUMENT);
    else if (connection == "refused")
        proxy.refuseAfterAnswer(IPP_OP_SEND_DOCUMENT);
    else if (connection == "late")
        proxy.carryOutLate(IPP_OP_RELEASE_JOB);
    else
        proxy.dropWhenRead(IPP_OP_RELEASE_JOB, connection == "dropped once" ? 1 : -1);
    test::click(fprintpp().ctl(QStringLiteral("Command1")));
    const ServiceJob job = newestJob(service_.socket());
    const QString figures = QStringLiteral("%1 job(s) made; job %2: state %3; %4 release(s), %5 Cancel-Job; %6 box(es)%7")
                                .arg(allJobs(service_.socket()) - before)
                                .arg(job.id)
                                .arg(job.state)
                                .arg(proxy.seen(IPP_OP_RELEASE_JOB))
                                .arg(proxy.seen(IPP_OP_CANCEL_JOB))
                                .arg(f.msgs.count())
                                .arg(f.msgs.count() ? QStringLiteral(": ") + f.msgs.last().text : QString());
    qInfo("%s", qPrintable(figures));
    QVERIFY2(allJobs(service_.socket()) - before == 1, qPrintable(figures));
    QVERIFY2(proxy.seen(IPP_OP_RELEASE_JOB) == releases, qPrintable(figures));
    if (connection == "late") {
        QVERIFY2(proxy.carriedOutLate(IPP_OP_RELEASE_JOB) == 1, qPrintable(figures));
        QVERIFY2(f.msgs.count() == 1, qPrintable(figures));
        QVERIFY2(f.msgs.last().text.contains(QStringLiteral("may have been printed"))
                     && f.msgs.last().text.contains(QStringLiteral("print queue")),
                 qPrintable(figures));
        QVERIFY2(proxy.seen(IPP_OP_CANCEL_JOB) == 0, qPrintable(figures));
        QCOMPARE(service_.jobs(1).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(newestJob(service_.socket()).state, int(IPP_JSTATE_COMPLETED), 8000);
    } else if (printed) {
        QVERIFY2(f.msgs.count() == 0, qPrintable(figures));
        QVERIFY2(proxy.seen(IPP_OP_CANCEL_JOB) == 0, qPrintable(figures));
        QCOMPARE(service_.jobs(1).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(newestJob(service_.socket()).state, int(IPP_JSTATE_COMPLETED), 8000);
    } else {
        QVERIFY2(f.msgs.count() == 1, qPrintable(figures));
        QVERIFY2(f.msgs.last().text.contains(QStringLiteral("held"))
                     && f.msgs.last().text.contains(QStringLiteral("did not print"))
                     && !f.msgs.last().text.contains(QStringLiteral("may have")),
                 qPrintable(figures));
        // Not left held for ever: withdrawn.
        QTRY_COMPARE_WITH_TIMEOUT(heldJobs(service_.socket()), 0, kWithdrawnWithinMs);
        QCOMPARE(service_.jobs(0, 0).size(), 0);
    }
}

// The program is left while the answer to its release is awaited, the job
// waiting its turn on a paused queue: neither the program nor anything
// after it withdraws the job; it prints once the queue goes on.
void TestPrintLeaving::leavingAfterTheReleaseLeavesThePrint()
{
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    const QueuePaused paused(service_);
    proxy.delayAnswer(IPP_OP_RELEASE_JOB, 10000);
    const int jobsBefore = allJobs(service_.socket());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVRELO_LEAVING_AFTER_RELEASE"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted(60000));
    // Left once the release has reached the service, its answer held back.
    QTRY_COMPARE_WITH_TIMEOUT(proxy.seen(IPP_OP_RELEASE_JOB), 1, 60000);
    program.write("leave\n");
    const bool ended = program.waitForFinished(60000);
    if (!ended)
        program.kill();
    const QByteArray said = program.readAllStandardError();
    QVERIFY2(ended && said.contains("leaving"), said.constData());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(proxy.seen(IPP_OP_RELEASE_JOB), 1);
    QCOMPARE(allJobs(service_.socket()), jobsBefore + 1);

    // Whatever the program left behind has had time to look more than once.
    QTest::qWait(4000);
    const ServiceJob job = newestJob(service_.socket());
    const QString figures = QStringLiteral("job %1: state %2; %3 Cancel-Job")
                                .arg(job.id)
                                .arg(job.state)
                                .arg(proxy.seen(IPP_OP_CANCEL_JOB));
    qInfo("%s", qPrintable(figures));
    QVERIFY2(proxy.seen(IPP_OP_CANCEL_JOB) == 0, qPrintable(figures));
    QVERIFY2(job.state == IPP_JSTATE_PENDING, qPrintable(figures));
    service_.run(QStringLiteral("cupsenable"), {kQueue});
    QTRY_COMPARE_WITH_TIMEOUT(newestJob(service_.socket()).state, int(IPP_JSTATE_COMPLETED), 8000);
    QCOMPARE(service_.jobs(1).size(), 1);
}

// While a table print waits on a stopped service, Print and Configure are
// clicked again: each returns at once; one box in all and no second job.
void TestPrintLeaving::aWaitingPrintIsNotStartedTwice()
{
    ShortLimits limits(1500, 1000);
    OfficeFixture f(false);
    fillTable(20);
    test::click(inspectionPageShowingItsTable().ctl(QStringLiteral("Image7")));
    FPrintPreview& w = fprintpreview();
    qint64 again = -1;
    int dialogsBefore = 0;
    // Once the service is stopped and the print waits on it, the clicks
    // again, from inside the wait.
    QObject waiting;
    printservice::setStageHookForTesting([&](printservice::Stage s) {
        if (s != printservice::Stage::BeforeJob)
            return;
        service_.freeze();
        QMetaObject::invokeMethod(
            &waiting,
            [&] {
                QElapsedTimer clock;
                clock.start();
                dialogsBefore = int(f.dialogs.printerRequests.size());
                test::click(w.ctl(QStringLiteral("Command3")));
                test::click(w.ctl(QStringLiteral("Command2")));
                again = clock.elapsed();
            },
            Qt::QueuedConnection);
    });
    test::click(w.ctl(QStringLiteral("Command3")));
    printservice::setStageHookForTesting({});
    service_.thaw();
    QVERIFY2(again >= 0 && again < 200, qPrintable(QString::number(again)));
    QCOMPARE(int(f.dialogs.printerRequests.size()), dialogsBefore);
    QCOMPARE(f.msgs.count(), 1);
    QTest::qWait(1500);
    QTRY_COMPARE_WITH_TIMEOUT(heldJobs(service_.socket()), 0, 5000);
    QCOMPARE(service_.jobs(0, 0).size(), 0);
}

// Once the saved options are read, a print asks the service for its job and
// nothing more: the print library's own look-ups of the printer before a job
// are not made, one of which, for a printer gone, asks again over a
// connection of the library's own that no limit of the program's bounds.
// The printer's absence is said as the service says it, within the limit.
void TestPrintLeaving::aJobAsksForTheJobAlone()
{
    ShortLimits limits(1500, 1000);
    test::ServiceBehindProxy behind(service_);
    QVERIFY2(behind.started(), qPrintable(behind.why()));
    test::IppProxy& proxy = behind.proxy();
    const QString gone = QStringLiteral("gone");
    QVERIFY(service_.addQueue(gone));
    service_.run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), gone});
    // Before the job, the queue's saved options are read (its attributes
    // asked for, the queue alone); after it, nothing of queues.
    std::atomic<int> listsBefore{-1}, attributesBefore{-1};
    printservice::setStageHookForTesting([&](printservice::Stage s) {
        if (s == printservice::Stage::BeforeJob) {
            listsBefore = proxy.seen(IPP_OP_CUPS_GET_PRINTERS);
            attributesBefore = proxy.seen(IPP_OP_GET_PRINTER_ATTRIBUTES);
            proxy.hold(IPP_OP_CUPS_GET_PRINTERS);
            proxy.hold(IPP_OP_GET_PRINTER_ATTRIBUTES);
        }
    });
    QElapsedTimer clock;
    clock.start();
    const printservice::JobAnswer answer
        = printservice::submitPdf(gone, QStringLiteral("gone"), QByteArray("%PDF-1.4\n%%EOF\n"), {});
    const qint64 took = clock.elapsed();
    printservice::setStageHookForTesting({});
    const int asked = proxy.seen(IPP_OP_CUPS_GET_PRINTERS) - listsBefore + proxy.seen(IPP_OP_GET_PRINTER_ATTRIBUTES)
                      - attributesBefore;
    proxy.releaseAll();
    qInfo("answered after %lld ms: \"%s\"", took, qPrintable(answer.error));
    QVERIFY(listsBefore >= 0);
    QVERIFY(!answer.ok());
    QCOMPARE(asked, 0);
    QVERIFY2(answer.error != printservice::outcomeText(printservice::Outcome::NoAnswer), qPrintable(answer.error));
    QVERIFY2(took < printservice::answerLimitMs(), qPrintable(QString::number(took)));
}

int main(int argc, char* argv[])
{
    // Registered first, so run last: after the program's end has stopped
    // its calls and its withdrawals.
    if (qEnvironmentVariableIsSet("TAVRELO_LEAVING"))
        std::atexit([] {
            std::cerr << "end waited " << printservice::endTookMs() << std::endl;
        });
    tav::Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet("TAVRELO_LEAVING"))
        return leavingProgram(app);
    if (qEnvironmentVariableIsSet("TAVRELO_LEAVING_AFTER_RELEASE"))
        return leavingAfterReleaseProgram(app);
    TestPrintLeaving tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_printleaving.moc"
