// A queue's driver description as the program fetches it: each descriptor
// closed once, by its owner, while descriptions run side by side.

#include "common/program.h"
#include "platform/printrequests.h"
#include "platform/printtesting.h"
#include "platform/printworker.h"
#include "printservicekit.h"
#include "printtestkit.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>

using namespace tav;
using tav::test::PrintService;
using tav::test::ShortLimits;
using Clock = std::chrono::steady_clock;

namespace {

// Every close() of this process, the print service's library's among them,
// goes through here while a test counts: a descriptor closed a second time
// fails with EBADF, unless another thread has opened that number meanwhile.
std::atomic<bool> g_counting{false};
std::atomic<int> g_badCloses{0};

int realClose(int fd)
{
    using Close = int (*)(int);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    return next(fd);
}

} // namespace

extern "C" int close(int fd)
{
    const int r = realClose(fd);
    if (r != 0 && errno == EBADF && g_counting)
        ++g_badCloses;
    return r;
}

namespace {

const QString kQueue = QStringLiteral("office");
// A queue of the real service whose driver has options of its own.
const QString kDriverQueue = QStringLiteral("studio");
// Holds descriptors of its own on a thread while the test runs: each is
// opened, checked open a while, then closed. One found closed under it was
// closed by another thread.
class DescriptorHolder {
public:
    DescriptorHolder()
    {
        thread_ = std::thread([this] {
            while (!ending_) {
                const int fd = ::eventfd(0, EFD_CLOEXEC);
                if (fd < 0)
                    continue;
                ++held_;
                bool lost = false;
                for (int i = 0; i < 200 && !lost; ++i)
                    lost = ::fcntl(fd, F_GETFD) < 0;
                if (lost)
                    ++lost_;
                else
                    realClose(fd);
            }
        });
    }
    ~DescriptorHolder()
    {
        ending_ = true;
        thread_.join();
    }
    int lost() const { return lost_; }
    int held() const { return held_; }

private:
    std::atomic<bool> ending_{false};
    std::atomic<int> held_{0}, lost_{0};
    std::thread thread_;
};

} // namespace

class TestPrintDescription : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void eachDescriptorIsClosedOnceByItsOwner_data();
    void eachDescriptorIsClosedOnceByItsOwner();

private:
    PrintService service_;
    bool serviceRuns_ = false;
    QString whyNot_;
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/tavpd-XXXXXX")};
};

void TestPrintDescription::initTestCase()
{
    QVERIFY(dir_.isValid());
    serviceRuns_ = test::startWithDefaultQueue(service_, kQueue, &whyNot_);
    if (serviceRuns_ && !service_.addQueue(kDriverQueue, {}, PrintService::Driver::Full)) {
        serviceRuns_ = false;
        whyNot_ = QStringLiteral("the queue %1 was not made").arg(kDriverQueue);
    }
}

void TestPrintDescription::cleanup()
{
    g_counting = false;
    printservice::setLimitsForTesting(-1, -1);
    resetProgram();
}

void TestPrintDescription::eachDescriptorIsClosedOnceByItsOwner_data()
{
    QTest::addColumn<int>("sideBySide");
    QTest::newRow("one description at a time") << 1;
    // The dialog's description and the refresh in the background at once.
    QTest::newRow("descriptions side by side") << 4;
}

// Descriptions of a queue with a driver, through the test's real service,
// while a thread of the test's own opens and closes descriptors: no close
// fails for a descriptor closed already, and none of the thread's is
// closed under it.
void TestPrintDescription::eachDescriptorIsClosedOnceByItsOwner()
{
    if (!serviceRuns_)
        QSKIP(qPrintable(whyNot_));
    QFETCH(int, sideBySide);
    DescriptorHolder holder;
    g_badCloses = 0;
    g_counting = true;
    int answered = 0, withOptions = 0;
    for (int round = 0; round < 5; ++round) {
        QObject context;
        int done = 0;
        for (int i = 1; i < sideBySide; ++i)
            printservice::askDescription(&context, kDriverQueue, [&](const printservice::Description& d) {
                ++done;
                answered += d.answered;
                withOptions += !d.properties.isEmpty();
            });
        const printservice::Description d = printservice::describe(kDriverQueue);
        answered += d.answered;
        withOptions += !d.properties.isEmpty();
        QVERIFY(QTest::qWaitFor([&] { return done == sideBySide - 1; }, 20000));
    }
    g_counting = false;
    qInfo("%d descriptions, %d with the driver's options; %d closes of a descriptor closed already; %d of %d "
          "descriptors of another thread closed under it",
          5 * sideBySide, withOptions, int(g_badCloses), holder.lost(), holder.held());
    QCOMPARE(answered, 5 * sideBySide);
    QCOMPARE(withOptions, 5 * sideBySide);
    QCOMPARE(int(g_badCloses), 0);
    QCOMPARE(holder.lost(), 0);
}

TAV_TEST_MAIN(TestPrintDescription)

#include "tst_printdescription.moc"
