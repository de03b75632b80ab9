// The go-between that print tests put before their service: it relays the
// service as it is, and holds back, delays or drops exactly the requests it
// is told to, with libcups on the other side as the program uses it.

#include "ippproxy.h"
#include "starvation.h"
#include "printservicekit.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <cups/ppd.h>

using tav::test::IppProxy;
using tav::test::PrintService;

namespace {

// Not a queue of the machine's: libcups would read the machine's own copy
// of its description rather than ask the service.
const char* const kQueue = "proxied";

// A connection to the proxy that gives up waiting after `giveUpMs`.
struct Connection {
    explicit Connection(const QString& socket, int giveUpMs) : giveUpMs(giveUpMs)
    {
        http = httpConnect2(socket.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                            5000, nullptr);
        clock.start();
        if (http)
            httpSetTimeout(http, 0.1, &Connection::waiting, this);
    }
    ~Connection() { close(); }
    void close()
    {
        if (http)
            httpClose(http);
        http = nullptr;
    }
    static int waiting(http_t*, void* data)
    {
        auto* c = static_cast<Connection*>(data);
        return c->clock.elapsed() < c->giveUpMs ? 1 : 0;
    }
    http_t* http = nullptr;
    int giveUpMs;
    QElapsedTimer clock;
};

// The queues the service names in answer to CUPS-Get-Printers.
QStringList printers(http_t* http)
{
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = cupsDoRequest(http, request, "/");
    QStringList names;
    for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        names << QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return names;
}

} // namespace

class TestIppProxy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void relaysTheService();
    void heldJobReachesTheServiceOnceReleased();
    void heldDescriptionWaitsForItsRelease();
    void droppedJobNeverReachesTheService();
    void delayedRequestComesLate();

private:
    PrintService service_;
    IppProxy proxy_;
};

void TestIppProxy::initTestCase()
{
    QString why;
    if (!service_.start(&why))
        QSKIP(qPrintable(why));
    QVERIFY(service_.addQueue(QString::fromLatin1(kQueue)));
    QVERIFY2(proxy_.start(service_.socket(), QFileInfo(service_.socket()).path() + QStringLiteral("/proxy.sock"), &why),
             qPrintable(why));
    qputenv("CUPS_SERVER", proxy_.socket().toLocal8Bit());
    cupsSetServer(proxy_.socket().toLocal8Bit().constData());
}

void TestIppProxy::cleanup()
{
    proxy_.releaseAll();
    service_.run(QStringLiteral("cancel"), {QStringLiteral("-a"), QString::fromLatin1(kQueue)});
    service_.clearJobs();
}

// Queries and a whole print, its document sent in chunks, pass on one
// connection as if the service were asked directly, and so does a request
// after the document's.
void TestIppProxy::relaysTheService()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), proxy_.socket(), QStringLiteral("-p")});
    QVERIFY(lpstat.waitForFinished(20000));
    QVERIFY2(lpstat.readAll().contains("printer proxied"), "lpstat through the proxy");
    const int before = proxy_.seen(IPP_OP_CUPS_GET_PRINTERS);
    Connection c(proxy_.socket(), 10000);
    QCOMPARE(printers(c.http), QStringList{QString::fromLatin1(kQueue)});
    QCOMPARE(proxy_.seen(IPP_OP_CUPS_GET_PRINTERS), before + 1);

    const int id = cupsCreateJob(c.http, kQueue, "relayed", 0, nullptr);
    QVERIFY(id > 0);
    QCOMPARE(cupsStartDocument(c.http, kQueue, id, "relayed", CUPS_FORMAT_PDF, 1), HTTP_STATUS_CONTINUE);
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(200000, 'x') + "\n%%EOF\n";
    QCOMPARE(cupsWriteRequestData(c.http, pdf.constData(), size_t(pdf.size())), HTTP_STATUS_CONTINUE);
    QCOMPARE(cupsFinishDocument(c.http, kQueue), IPP_STATUS_OK);
    QCOMPARE(proxy_.seen(IPP_OP_SEND_DOCUMENT), 1);
    QCOMPARE(printers(c.http), QStringList{QString::fromLatin1(kQueue)});
    QCOMPARE(proxy_.seen(IPP_OP_CUPS_GET_PRINTERS), before + 2);
    const QList<tav::test::KeptJob> jobs = service_.jobs(1);
    QCOMPARE(jobs.size(), 1);
    QFile kept(jobs[0].pdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), pdf);
}

// The program gives up on a Create-Job the service has not read; released,
// the request still reaches the service, which makes the job.
void TestIppProxy::heldJobReachesTheServiceOnceReleased()
{
    proxy_.hold(IPP_OP_CREATE_JOB);
    Connection c(proxy_.socket(), 1000);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(cupsCreateJob(c.http, kQueue, "held", 0, nullptr), 0);
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(proxy_.held(IPP_OP_CREATE_JOB), 1);
    c.close();
    QTest::qWait(300);
    QCOMPARE(service_.waitingJobs(QString::fromLatin1(kQueue)), 0);
    proxy_.releaseAll();
    QCOMPARE(proxy_.held(IPP_OP_CREATE_JOB), 0);
    QTRY_COMPARE_WITH_TIMEOUT(service_.waitingJobs(QString::fromLatin1(kQueue)), 1, 10000);
}

// Only the description's download waits; the program gets it once released.
void TestIppProxy::heldDescriptionWaitsForItsRelease()
{
    proxy_.hold(IppProxy::kPpdGet);
    const QByteArray file = (service_.home() + QStringLiteral("/queue.ppd")).toLocal8Bit();
    char name[1024];
    qstrncpy(name, file.constData(), sizeof name);
    std::atomic<int> status{-1};
    std::thread asking([&] {
        Connection c(proxy_.socket(), 15000);
        time_t modified = 0;
        // Old, but still how the print dialog reads a queue's paper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        status = cupsGetPPD3(c.http, kQueue, &modified, name, sizeof name);
#pragma GCC diagnostic pop
    });
    const bool held = proxy_.waitHeld(IppProxy::kPpdGet, 10000);
    QTest::qWait(300);
    const int whileHeld = status;
    proxy_.releaseAll();
    asking.join();
    QVERIFY(held);
    QCOMPARE(whileHeld, -1);
    QVERIFY(proxy_.seen(IPP_OP_GET_PRINTER_ATTRIBUTES) + proxy_.seen(IPP_OP_CUPS_GET_PRINTERS) > 0);
    QCOMPARE(status.load(), int(HTTP_STATUS_OK));
    QFile ppd(QString::fromLocal8Bit(file));
    QVERIFY(ppd.open(QIODevice::ReadOnly));
    QVERIFY(ppd.readAll().contains("*ImageableArea A4/A4: \"18 36 577 806\""));
    ppd.remove();
}

// A dropped request closes the program's connection at once and never
// reaches the service, even once everything is released.
void TestIppProxy::droppedJobNeverReachesTheService()
{
    const int before = proxy_.seen(IPP_OP_CREATE_JOB);
    proxy_.hold(IPP_OP_CREATE_JOB, 1);
    std::atomic<int> id{-1};
    QElapsedTimer clock;
    clock.start();
    std::thread asking([&] {
        Connection c(proxy_.socket(), 15000);
        id = cupsCreateJob(c.http, kQueue, "dropped", 0, nullptr);
    });
    const bool held = proxy_.waitHeld(IPP_OP_CREATE_JOB, 10000);
    proxy_.dropHeld(IPP_OP_CREATE_JOB);
    asking.join();
    const qint64 answered = clock.elapsed();
    QVERIFY(held);
    QCOMPARE(proxy_.held(IPP_OP_CREATE_JOB), 0);
    QVERIFY2(answered < 5000, qPrintable(QString::number(answered)));
    proxy_.releaseAll();
    QTest::qWait(500);
    // Should libcups ask again on a new connection, only that request arrives.
    const int asked = proxy_.seen(IPP_OP_CREATE_JOB) - before;
    QCOMPARE(service_.waitingJobs(QString::fromLatin1(kQueue)), asked - 1);
    QCOMPARE(id.load() > 0, asked > 1);
}

void TestIppProxy::delayedRequestComesLate()
{
    proxy_.delay(IPP_OP_CUPS_GET_PRINTERS, 800);
    Connection c(proxy_.socket(), 10000);
    tav::test::Starvation load;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(printers(c.http), QStringList{QString::fromLatin1(kQueue)});
    const qint64 delayed = clock.elapsed();
    const int heldBackThen = load.totalMs();
    clock.start();
    cups_job_t* jobs = nullptr;
    cupsFreeJobs(cupsGetJobs2(c.http, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL), jobs);
    const qint64 other = clock.elapsed();
    const int heldBackAfter = load.totalMs() - heldBackThen;
    qInfo("delayed %lld ms, the other %lld ms; the load held the test back %d and %d ms", delayed, other,
          heldBackThen, heldBackAfter);
    // Late by its delay, once; the next request not delayed at all: less
    // than the delay, beyond what the load held the test back.
    QVERIFY2(delayed >= 800 && delayed < 1600 + heldBackThen, qPrintable(QString::number(delayed)));
    QVERIFY2(other < 800 + heldBackAfter, qPrintable(QString::number(other)));
}

QTEST_GUILESS_MAIN(TestIppProxy)
#include "tst_ippproxy.moc"
