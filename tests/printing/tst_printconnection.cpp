// The call's connection lent to the print library: never one that had an
// answer that was an HTTP error, on which the library would open the
// connection again by itself, beyond the call's limit and its cut; a new
// one, which the cut watches, instead.

#include "printing/printconnection.h"
#include "../output/printtestkit.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>

using namespace tav;
using printservice::ipp::Connection;

namespace {

// A service that answers every request on a connection kept open with
// `status` (an IPP answer with nothing in it when it is 200).
class StatusService {
public:
    explicit StatusService(std::string status) : status_(std::move(status)) {}
    bool start(const QString& path) { return service_.start(path); }
    QString socket() const { return service_.socket(); }
    int asked() const { return asked_; }

private:
    // Reads each request whole and answers it, until the client closes;
    // every wait bounded.
    void serve(int c)
    {
        std::string in;
        char buf[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && !service_.ending()) {
            const size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::string lower = in.substr(0, head + 2);
                for (char& ch : lower)
                    ch = char(std::tolower((unsigned char)ch));
                const size_t at = lower.find("\r\ncontent-length:");
                const size_t length = at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
                if (in.size() >= head + 4 + length) {
                    in.erase(0, head + 4 + length);
                    ++asked_;
                    // Version 2.0, status OK, request 1, the attributes' end.
                    static const std::string kEmpty("\x02\x00\x00\x00\x00\x00\x00\x01\x03", 9);
                    const bool ok = status_.rfind("200", 0) == 0;
                    const std::string answer = "HTTP/1.1 " + status_ + "\r\nContent-Type: application/ipp\r\n"
                                               + "Content-Length: " + std::to_string(ok ? kEmpty.size() : 0)
                                               + "\r\n\r\n" + (ok ? kEmpty : std::string());
                    (void)::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
                    continue;
                }
            }
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            in.append(buf, size_t(n));
        }
    }

    const std::string status_;
    std::atomic<int> asked_{0};
    test::SocketFileService service_{[this](int c) { serve(c); }};
};

} // namespace

class TestPrintConnection : public QObject {
    Q_OBJECT

private slots:
    void notLentAfterAnHttpError_data();
    void notLentAfterAnHttpError();
};

void TestPrintConnection::notLentAfterAnHttpError_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("answered"); // else lent on a new connection
    QTest::newRow("200 OK") << "200 OK" << true;
    QTest::newRow("400 Bad Request") << "400 Bad Request" << false;
    QTest::newRow("404 Not Found") << "404 Not Found" << false;
    QTest::newRow("500 Internal Server Error") << "500 Internal Server Error" << false;
}

// A request answered with `status`, then the connection asked for by the
// library: lent as it is after an answer, a new one after an HTTP error.
void TestPrintConnection::notLentAfterAnHttpError()
{
    QFETCH(QString, status);
    QFETCH(bool, answered);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    StatusService service(status.toStdString());
    QVERIFY(service.start(dir.filePath(QStringLiteral("s.sock"))));
    int cancel = 0;
    http_t* http = httpConnect2(service.socket().toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, &cancel);
    QVERIFY(http);
    Connection connection;
    // Time enough, whatever the machine: the limit is not what is tested.
    const QByteArray at = service.socket().toLocal8Bit();
    connection.open(
        http, [] { return 60000; }, &cancel,
        [at, &cancel](int ms) {
            return httpConnect2(at.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, ms, &cancel);
        });

    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/office");
    ipp_t* response = nullptr;
    const Connection::Sent sent = connection.exchange(request, "/printers/office", &response);
    ippDelete(request);
    ippDelete(response);
    QCOMPARE(sent, answered ? Connection::Sent::Answered : Connection::Sent::Refused);
    QCOMPARE(service.asked(), 1);

    const http_t* answeredOn = connection.raw();
    int ran = 0;
    const http_t* lentOn = nullptr;
    const bool wasLent = connection.lend([&](http_t* h) {
        ++ran;
        lentOn = h;
    });
    const QString figures = QStringLiteral("lent %1, used %2 time(s), %3 connection, last status %4")
                                .arg(wasLent)
                                .arg(ran)
                                .arg(QLatin1String(lentOn == answeredOn ? "the same" : "a new"))
                                .arg(int(httpGetStatus(connection.raw())));
    QVERIFY2(wasLent && ran == 1, qPrintable(figures));
    QVERIFY2((lentOn == answeredOn) == answered, qPrintable(figures));
    connection.close();
}

TAV_TEST_MAIN(TestPrintConnection)

#include "tst_printconnection.moc"
