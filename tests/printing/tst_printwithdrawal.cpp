// The withdrawal of the jobs a print given up left at the service, against
// a print service of the test's own: only the job of the print's identity
// goes, however late the service makes it, while the user's other held
// jobs of the same title, or of the number it was given, stay; a job of
// its identity already let go is sent no cancel; and it goes on after the
// program ends.

#include "printing/printtesting.h"
#include "printing/printwithdrawal.h"

#include "ippproxy.h"
#include "printservicekit.h"
#include "../output/printtestkit.h"
#include "starvation.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcessEnvironment>
#include <QSet>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

using namespace tav;

namespace {

const QString kQueue = QStringLiteral("desk");
// Its jobs print until the test lets them.
const QString kSlowQueue = QStringLiteral("slowdesk");
// The program's title for a print, the same for every print of a window.
const QString kTitle = QStringLiteral("Tavrelo - Sampling");
// Set in the environment of this test run again as a program of its own:
// "socket uuid uuid number lifetime" (see actAsProgram).
const char kProgramVar[] = "TAVRELO_TEST_WITHDRAWING";
// The program's test setting for how long a job is looked for, as it hands
// it to the process after it when a test set it.
const char kLifetimeVar[] = "TAVRELO_WITHDRAWAL_TEST_MS";
// Where a print library that read only its environment would look.
const QByteArray kNoService = "/dev/null/no-print-service";

// A process's parent and command name, from /proc.
bool processStat(pid_t pid, pid_t* parent)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    const QList<QByteArray> after = s.mid(s.lastIndexOf(')') + 2).split(' ');
    *parent = pid_t(after.value(1).toInt());
    return true;
}

} // namespace

class TestPrintWithdrawal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void withdrawsOnlyItsOwnJob_data();
    void withdrawsOnlyItsOwnJob();
    void leavesAJobOnceLetGo();
    void leavesAJobLetGoBeforeItEnds_data();
    void leavesAJobLetGoBeforeItEnds();
    void goesOnAfterTheProgramEnds();
    void actAsProgram();

private:
    enum Number { None, Own, Anothers };
    bool asProgram() const { return qEnvironmentVariableIsSet(kProgramVar); }
    // A job of the title, made by hand as the user (lp), with `uuid` as
    // its identity, held unless told; its number, 0 when it was not made.
    int plant(const QByteArray& uuid, bool held = true, const QString& queue = kQueue) const;
    QSet<int> pending() const;
    // The job's identity and state as the service answers for it.
    QByteArray uuidOf(int id) const { return test::jobAttribute(service_.socket(), id, "job-uuid"); }
    int stateOf(int id) const { return test::jobAttribute(service_.socket(), id, "job-state").toInt(); }
    // The process the child program left behind: a child of this one once
    // the program ended, since this one takes in its orphans.
    pid_t detachedProcess() const;

    test::PrintService service_;
    QTemporaryDir dir_;
    QString pdf_;
    pid_t detached_ = 0;
};

void TestPrintWithdrawal::initTestCase()
{
    if (asProgram())
        return;
    QString reason;
    if (!service_.start(&reason))
        QSKIP(qPrintable(reason));
    QVERIFY(service_.addQueue(kQueue));
    QVERIFY(service_.addSlowQueue(kSlowQueue));
    // The withdrawal must talk to the service it was given, not to one it
    // finds in the environment: here the environment names none.
    qputenv("CUPS_SERVER", kNoService);
    QVERIFY(dir_.isValid());
    pdf_ = dir_.filePath(QStringLiteral("page.pdf"));
    QPdfWriter writer(pdf_);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Sampling"));
    QVERIFY(painter.end());
}

void TestPrintWithdrawal::cleanup()
{
    if (asProgram())
        return;
    service_.run(QStringLiteral("cupsenable"), {kQueue});
    service_.run(QStringLiteral("cancel"), {QStringLiteral("-a"), kQueue});
    service_.run(QStringLiteral("cancel"), {QStringLiteral("-a"), kSlowQueue});
    service_.clearJobs();
    if (detached_ > 0) {
        ::kill(detached_, SIGKILL);
        waitpid(detached_, nullptr, 0);
        detached_ = 0;
    }
}

int TestPrintWithdrawal::plant(const QByteArray& uuid, bool held, const QString& queue) const
{
    QStringList args{QStringLiteral("-d"), queue, QStringLiteral("-t"), kTitle, QStringLiteral("-o"),
                     QStringLiteral("job-uuid=") + QString::fromLatin1(uuid), pdf_};
    if (held)
        args << QStringLiteral("-H") << QStringLiteral("indefinite");
    const QByteArray out = service_.run(QStringLiteral("lp"), args);
    static const QRegularExpression id(QStringLiteral("request id is \\S+-(\\d+) "));
    return id.match(QString::fromUtf8(out)).captured(1).toInt();
}

QSet<int> TestPrintWithdrawal::pending() const
{
    QSet<int> ids;
    const QString out = QString::fromUtf8(service_.run(QStringLiteral("lpstat"), {QStringLiteral("-o"), kQueue}));
    static const QRegularExpression line(QStringLiteral("^\\S+-(\\d+)\\s"), QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(out); m.hasNext();)
        ids << m.next().captured(1).toInt();
    return ids;
}

pid_t TestPrintWithdrawal::detachedProcess() const
{
    const QByteArray mark = QByteArray(kProgramVar) + '=';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        pid_t parent = 0;
        if (!number || !processStat(pid, &parent) || parent != getpid())
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environment.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> vars = environment.readAll().split('\0');
        if (std::any_of(vars.begin(), vars.end(), [&](const QByteArray& v) { return v.startsWith(mark); }))
            return pid;
    }
    return 0;
}

void TestPrintWithdrawal::withdrawsOnlyItsOwnJob_data()
{
    QTest::addColumn<int>("madeAfterMs"); // the service makes the job this long after the give-up; -1: before
    QTest::addColumn<int>("number");      // the job's number as given: its own, another's, none
    QTest::addColumn<int>("prints");      // prints given up at once, each on a thread of its own

    QTest::newRow("made before the give-up") << -1 << int(None) << 1;
    QTest::newRow("request read late") << 3500 << int(None) << 1;
    QTest::newRow("its number known") << -1 << int(Own) << 1;
    // A service that numbered its jobs anew gave the print's number to
    // another job: the user's, held.
    QTest::newRow("its number another's") << -1 << int(Anothers) << 1;
    QTest::newRow("several threads at once") << -1 << int(None) << 4;
}

void TestPrintWithdrawal::withdrawsOnlyItsOwnJob()
{
    QFETCH(int, madeAfterMs);
    QFETCH(int, number);
    QFETCH(int, prints);
    const int already = printservice::jobsToWithdraw();

    // Another print of the same title just before: the user's own, or one
    // that went well.
    const QByteArray beforeUuid = printservice::newJobUuid();
    const int before = plant(beforeUuid);
    QVERIFY(before > 0);
    // The service keeps the identity a client gives.
    QCOMPARE(uuidOf(before), beforeUuid);

    QList<QByteArray> own;
    QList<int> ownIds;
    for (int i = 0; i < prints; ++i)
        own << printservice::newJobUuid();
    if (madeAfterMs < 0)
        for (const QByteArray& uuid : own) {
            ownIds << plant(uuid);
            QVERIFY(ownIds.last() > 0);
        }

    // Given up where the worker threads give up, from a thread that talks
    // to this service, through a go-between that counts the looks.
    test::IppProxy proxy;
    QString why;
    QVERIFY2(proxy.start(service_.socket(), QFileInfo(service_.socket()).path() + QStringLiteral("/o.sock"), &why),
             qPrintable(why));
    const QByteArray socket = proxy.socket().toLocal8Bit();
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < prints; ++i)
        threads.emplace_back([&, i] {
            cupsSetServer(socket.constData());
            printservice::withdrawLater(own[i], number == Own ? ownIds[i] : number == Anothers ? before : 0);
        });
    for (std::thread& t : threads)
        t.join();

    if (madeAfterMs >= 0) {
        // The service has not made it yet: the withdrawal goes on looking,
        // every half second, and takes nothing else meanwhile.
        int heldBack = 0;
        {
            test::Starvation load;
            QTest::qWait(madeAfterMs);
            heldBack = load.totalMs();
        }
        const int looks = proxy.seen(IPP_OP_GET_JOBS);
        qInfo("%d looks in %lld ms (the load held the test back %d ms)", looks, clock.elapsed(), heldBack);
        // One at once, then one each half second and the look's own time;
        // what the load held back is not counted against it.
        QVERIFY2(looks >= 1 + (madeAfterMs - heldBack) / 600, qPrintable(QString::number(looks)));
        QCOMPARE(printservice::jobsToWithdraw(), already + prints);
        QVERIFY(pending().contains(before));
        clock.restart();
        for (const QByteArray& uuid : own) {
            ownIds << plant(uuid);
            QVERIFY(ownIds.last() > 0);
        }
    }
    // Another of the same title just after.
    const int after = plant(printservice::newJobUuid());
    QVERIFY(after > 0);

    const int within = number == Own ? 1000 : 2500;
    const auto ownGone = [&] {
        const QSet<int> now = pending();
        return std::none_of(ownIds.begin(), ownIds.end(), [&](int id) { return now.contains(id); });
    };
    int heldBack = 0;
    {
        test::Starvation load;
        QTRY_VERIFY_WITH_TIMEOUT(ownGone(), 10000);
        heldBack = load.totalMs();
    }
    QVERIFY2(clock.elapsed() <= within + heldBack,
             qPrintable(QStringLiteral("withdrawn after %1 ms, the load holding the test back %2 ms")
                            .arg(clock.elapsed())
                            .arg(heldBack)));
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), already, 2000);
    // A look or two more, and the others are still held.
    QTest::qWait(1200);
    const QSet<int> left = pending();
    QVERIFY(left.contains(before));
    QVERIFY(left.contains(after));
}

// The print's own job, let go and printed (as when its window closed just
// after the release, or the release's answer was lost): the withdrawal
// asks the service, finds it done, and sends it no Cancel-Job.
void TestPrintWithdrawal::leavesAJobOnceLetGo()
{
    test::IppProxy proxy;
    QString why;
    QVERIFY2(proxy.start(service_.socket(), QFileInfo(service_.socket()).path() + QStringLiteral("/w.sock"), &why),
             qPrintable(why));
    const int already = printservice::jobsToWithdraw();
    const QByteArray own = printservice::newJobUuid();
    const int id = plant(own, false);
    QVERIFY(id > 0);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(id), int(IPP_JSTATE_COMPLETED), 10000);

    const QByteArray socket = proxy.socket().toLocal8Bit();
    std::thread([&] {
        cupsSetServer(socket.constData());
        printservice::withdrawLater(own, id);
    }).join();
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), already, 3000);
    qInfo("%d Get-Job-Attributes, %d Cancel-Job", proxy.seen(IPP_OP_GET_JOB_ATTRIBUTES),
          proxy.seen(IPP_OP_CANCEL_JOB));
    QVERIFY(proxy.seen(IPP_OP_GET_JOB_ATTRIBUTES) > 0);
    QCOMPARE(proxy.seen(IPP_OP_CANCEL_JOB), 0);
    QCOMPARE(stateOf(id), int(IPP_JSTATE_COMPLETED));
}

void TestPrintWithdrawal::leavesAJobLetGoBeforeItEnds_data()
{
    QTest::addColumn<bool>("printing"); // printing; else waiting its turn on a paused queue
    QTest::addColumn<bool>("byNumber"); // the service told its number; else looked for by identity
    QTest::newRow("printing, its number known") << true << true;
    QTest::newRow("printing, by identity") << true << false;
    QTest::newRow("waiting its turn, its number known") << false << true;
    QTest::newRow("waiting its turn, by identity") << false << false;
}

// The print's own job, let go but not ended: printing, or waiting its turn
// behind others' jobs (where it may begin at any moment). The withdrawal
// finds it of the print's identity and sends it no Cancel-Job; it prints
// whole once it can.
void TestPrintWithdrawal::leavesAJobLetGoBeforeItEnds()
{
    QFETCH(bool, printing);
    QFETCH(bool, byNumber);
    test::IppProxy proxy;
    QString why;
    QVERIFY2(proxy.start(service_.socket(), QFileInfo(service_.socket()).path() + QStringLiteral("/w.sock"), &why),
             qPrintable(why));
    const int already = printservice::jobsToWithdraw();
    if (!printing)
        service_.run(QStringLiteral("cupsdisable"), {kQueue});
    const QByteArray own = printservice::newJobUuid();
    const int id = plant(own, false, printing ? kSlowQueue : kQueue);
    QVERIFY(id > 0);
    const int state = printing ? IPP_JSTATE_PROCESSING : IPP_JSTATE_PENDING;
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(id), state, 10000);

    const QByteArray socket = proxy.socket().toLocal8Bit();
    std::thread([&] {
        cupsSetServer(socket.constData());
        printservice::withdrawLater(own, byNumber ? id : 0);
    }).join();
    QTRY_COMPARE_WITH_TIMEOUT(printservice::jobsToWithdraw(), already, 5000);
    const auto figures = [&] {
        return QStringLiteral("%1 Get-Job-Attributes, %2 Get-Jobs, %3 Cancel-Job; job state %4")
            .arg(proxy.seen(IPP_OP_GET_JOB_ATTRIBUTES))
            .arg(proxy.seen(IPP_OP_GET_JOBS))
            .arg(proxy.seen(IPP_OP_CANCEL_JOB))
            .arg(stateOf(id));
    };
    qInfo("%s", qPrintable(figures()));
    QVERIFY2(proxy.seen(IPP_OP_GET_JOB_ATTRIBUTES) + proxy.seen(IPP_OP_GET_JOBS) > 0, qPrintable(figures()));
    QVERIFY2(proxy.seen(IPP_OP_CANCEL_JOB) == 0, qPrintable(figures()));
    QVERIFY2(stateOf(id) == state, qPrintable(figures()));

    // It goes on, and prints whole.
    if (printing)
        service_.letPrint();
    else
        service_.run(QStringLiteral("cupsenable"), {kQueue});
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(id), int(IPP_JSTATE_COMPLETED), 10000);
    QCOMPARE(service_.jobs(1).size(), 1);
    QCOMPARE(proxy.seen(IPP_OP_CANCEL_JOB), 0);
}

void TestPrintWithdrawal::goesOnAfterTheProgramEnds()
{
    // Orphans of this process come to it: the detached process can be
    // watched, reaped and, when the test fails, ended.
    QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const QByteArray own = printservice::newJobUuid();
    const QByteArray neverMade = printservice::newJobUuid();
    // Long enough for a loaded machine to find the job in it.
    constexpr int lifetimeMs = 15000;

    // The user's held job, whose number the service gave to a job of the
    // program's too (a service that numbered its jobs anew).
    const int users = plant(printservice::newJobUuid());
    QVERIFY(users > 0);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProgramVar),
               service_.socket() + QLatin1Char(' ') + QString::fromLatin1(own)
                   + QLatin1Char(' ') + QString::fromLatin1(neverMade) + QLatin1Char(' ') + QString::number(users)
                   + QLatin1Char(' ') + QString::number(lifetimeMs));
    // The setting only as the test sets it through its hook: one the program
    // inherits is read neither by it nor by the process after it (here it
    // would end the looking at once).
    env.insert(QString::fromLatin1(kLifetimeVar), QStringLiteral("0"));
    env.insert(QStringLiteral("CUPS_SERVER"), QString::fromLatin1(kNoService));
    program.setProcessEnvironment(env);
    // The service does not answer while the program runs: everything is
    // left to the process that goes on after it.
    service_.freeze();
    QElapsedTimer clock;
    clock.start();
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("actAsProgram")});
    const bool finished = program.waitForFinished(20000);
    const qint64 took = clock.elapsed();
    service_.thaw();
    QVERIFY(finished);
    const QByteArray output = program.readAllStandardOutput() + program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("Sanitizer"), output.constData());
    // The program does not wait for what goes on after it: its hand-over
    // waits for the looking on the stopped service, told to stop, for a cap
    // of its own (a second: the stuck looking in tst_printleaving tells
    // that figure), never for the service's answer, which would take the
    // answer's limit (30 s).
    const qsizetype at = output.indexOf("handed over in ");
    const int handedOverIn = at < 0 ? -1 : output.mid(at + 15, output.indexOf(' ', at + 15) - at - 15).toInt();
    qInfo("the program took %lld ms, its hand-over %d ms", took, handedOverIn);
    QVERIFY2(handedOverIn >= 0 && handedOverIn < printservice::answerLimitMs() / 2, output.constData());

    detached_ = detachedProcess();
    QVERIFY(detached_ > 0);
    QCOMPARE(getsid(detached_), detached_);

    // The service reads the program's request only now.
    const int before = plant(printservice::newJobUuid());
    const int ownId = plant(own);
    const int after = plant(printservice::newJobUuid());
    QVERIFY(before > 0 && ownId > 0 && after > 0);
    // Found while it is looked for.
    QTRY_VERIFY_WITH_TIMEOUT(!pending().contains(ownId), lifetimeMs);
    QTest::qWait(1200);
    QVERIFY(pending().contains(before));
    QVERIFY(pending().contains(after));
    QVERIFY(pending().contains(users));

    // The job never made is looked for until its time is over; then the
    // process ends by itself, and well.
    int status = -1;
    bool ended = false;
    const auto reaped = [&] { return ended = ended || waitpid(detached_, &status, WNOHANG) == detached_; };
    QTRY_VERIFY_WITH_TIMEOUT(reaped(), lifetimeMs + 5000);
    detached_ = 0;
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// Not a test of its own: this test run again as the program, which gives
// three prints up (one whose number the service told), and ends normally
// while they are still to withdraw.
void TestPrintWithdrawal::actAsProgram()
{
    if (!asProgram())
        QSKIP("run by goesOnAfterTheProgramEnds");
    const QList<QByteArray> args = qgetenv(kProgramVar).split(' ');
    QCOMPARE(args.size(), 5);
    printservice::setWithdrawalLifetimeForTesting(args[4].toInt());
    // The program talks to the service it was told of; its environment
    // names none.
    cupsSetServer(args[0].constData());
    printservice::withdrawLater(args[1]);
    printservice::withdrawLater(args[2]);
    printservice::withdrawLater(printservice::newJobUuid(), args[3].toInt());
    QTest::qWait(300);
    QCOMPARE(printservice::jobsToWithdraw(), 3);
    QElapsedTimer clock;
    clock.start();
    printservice::handOverWithdrawals();
    qInfo("handed over in %lld ms", clock.elapsed());
    QCOMPARE(printservice::jobsToWithdraw(), 0);
}

TAV_TEST_MAIN(TestPrintWithdrawal)
#include "tst_printwithdrawal.moc"
