#pragma once
// A print service of the test's own: cupsd in the foreground with a private
// configuration, spool and socket, so nothing of the machine's own service
// is read or changed. Its queues send every job to a backend that keeps the
// job's document and arguments in a folder, and their driver description
// reports unprintable margins, as an office printer's does.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMarginsF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>
#include <sys/prctl.h>
#include <unistd.h>

namespace tav::test {

// The margins the queues' driver reports, in points: left, top, right, bottom.
constexpr double kMarginLeft = 18, kMarginTop = 36, kMarginRight = 18, kMarginBottom = 36;

// One job as the backend kept it.
struct KeptJob {
    int id = 0;
    QString title;
    int copies = 0;
    QString options;
    QString pdf; // the document's file
};

// One word of a printed page, in points from the paper's top-left corner.
struct PrintedWord {
    QString text;
    QRectF box;
};
struct PrintedPage {
    QSizeF points;
    QList<PrintedWord> words;
};

// The grouped driver's papers, in its order: keyword, its own name, and
// size in points. Its default is B4.
struct GroupedPaper {
    QString keyword, text;
    int width, length;
};
inline const QList<GroupedPaper> kGroupedPapers = {
    {QStringLiteral("A4"), QStringLiteral("A4 (Office)"), 595, 842},
    {QStringLiteral("ISOB4"), QStringLiteral("B4 (ISO)"), 709, 1001},
    {QStringLiteral("ARCHB"), QStringLiteral("Arch B"), 864, 1296},
    {QStringLiteral("w200h300"), QStringLiteral("Small Card"), 200, 300},
    {QStringLiteral("Letter"), QStringLiteral("US Letter"), 612, 792},
    {QStringLiteral("Legal"), QStringLiteral("US Legal"), 612, 1008},
};
// The small papers' driver's papers past A4 and Letter: keyword, its own
// name, size in points, and the paper's PWG name.
struct SmallPaper {
    QString keyword, text;
    int width, length;
    QByteArray pwg;
};
inline const QList<SmallPaper> kSmallPapers = {
    {QStringLiteral("EnvDL"), QStringLiteral("DL Envelope"), 312, 624, "iso_dl_110x220mm"},
    {QStringLiteral("A5"), QStringLiteral("A5"), 420, 595, "iso_a5_148x210mm"},
    {QStringLiteral("A6"), QStringLiteral("A6"), 297, 420, "iso_a6_105x148mm"},
};
// The papers of a driver as a PDF printer's: some of the same size under
// names of their own (the standard one first or last), in its order. Its
// default is ANSI A, the size of Letter.
inline const QList<GroupedPaper> kTwinPapers = {
    {QStringLiteral("Letter"), QStringLiteral("US Letter"), 612, 792},
    {QStringLiteral("ANSIA"), QStringLiteral("ANSI A"), 612, 792},
    {QStringLiteral("A4"), QStringLiteral("A4"), 595, 842},
    {QStringLiteral("ANSIB"), QStringLiteral("ANSI B"), 792, 1224},
    {QStringLiteral("Tabloid"), QStringLiteral("Tabloid"), 792, 1224},
    {QStringLiteral("ARCHB"), QStringLiteral("Arch B"), 864, 1296},
    {QStringLiteral("TabloidExtra"), QStringLiteral("Tabloid Extra"), 864, 1296},
    {QStringLiteral("SuperB"), QStringLiteral("Super B"), 936, 1368},
    {QStringLiteral("SuperA3"), QStringLiteral("Super A3"), 936, 1368},
    {QStringLiteral("EnvC5"), QStringLiteral("Envelope C5"), 459, 649},
};
// The papers of a driver whose sizes lie a little off the standard ones, as
// some drivers round them: a B6 the service takes for JIS B6 (128 x 182 mm)
// and a Mexican Oficio it takes for the standard Oficio (8.5 x 13.4 in),
// beside an Oficio of its own of 8.5 x 12.5 in; and ISO B6 named "B6" too,
// as drivers in some languages name both. Its default is A4. Its
// description gives one size more, B9, that is none of its papers: the
// service lists it beside them.
inline const QList<GroupedPaper> kNearPapers = {
    {QStringLiteral("A4"), QStringLiteral("A4"), 595, 842},
    {QStringLiteral("Letter"), QStringLiteral("Letter"), 612, 792},
    {QStringLiteral("B6"), QStringLiteral("B6"), 364, 517},
    {QStringLiteral("Oficio"), QStringLiteral("Oficio"), 612, 900},
    {QStringLiteral("M-Oficio"), QStringLiteral("Mexico Oficio"), 612, 966},
    {QStringLiteral("ISOB6"), QStringLiteral("B6"), 354, 499},
};
// The papers of a driver that gives some sizes a few points short of the
// standard paper of its name, as some drivers do: RA4 of 609 x 864 pt (the
// standard is 609.4 x 864.6) and JIS B4 of 727 x 1029 (728.5 x 1031.8). Of
// a size between them and the standard one, 8.5 x 12 in, is a paper of its
// own listed before RA4. Its default is A4.
inline const QList<GroupedPaper> kShortPapers = {
    {QStringLiteral("A4"), QStringLiteral("A4"), 595, 842},
    {QStringLiteral("w612h864"), QStringLiteral("8.5 x 12 in"), 612, 864},
    {QStringLiteral("RA4"), QStringLiteral("RA4"), 609, 864},
    {QStringLiteral("B4"), QStringLiteral("JIS B4"), 727, 1029},
};
// Its options' groups as it lists them, and the options of each.
inline const QList<QPair<QString, QStringList>> kGroupedOptions = {
    {QStringLiteral("Print Quality"), {QStringLiteral("Quality Mode"), QStringLiteral("Output Resolution")}},
    {QStringLiteral("Paper Handling"),
     {QStringLiteral("Media Type"), QStringLiteral("Paper Source"), QStringLiteral("Trim the Edges")}},
    {QStringLiteral("Colour Adjustment"), {QStringLiteral("Gamma Correction"), QStringLiteral("Brightness")}},
};

class PrintService {
public:
    // Starts the service; false (with the reason) where it cannot run.
    bool start(QString* reason)
    {
        if (geteuid() != 0) {
            *reason = QStringLiteral("the print service runs only as root");
            return false;
        }
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin"}).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            *reason = QStringLiteral("cupsd, lpadmin or pdftotext is not installed");
            return false;
        }
        // A short path: the socket's name must fit a socket address. The
        // service checks that its programs and their folders are root's and
        // not writable by others.
        root_ = QDir::tempPath() + QStringLiteral("/tavcups.") + QString::number(getpid());
        QDir(root_).removeRecursively();
        for (const char* d : {"", "/bin", "/bin/backend", "/spool", "/tmp", "/cache", "/state", "/log", "/jobs", "/ppd"})
            QDir().mkpath(root_ + QLatin1String(d));
        for (const char* d : {"", "/bin", "/bin/backend", "/jobs"})
            QFile::setPermissions(root_ + QLatin1String(d), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                 | QFile::ReadGroup | QFile::ExeGroup
                                                                 | QFile::ReadOther | QFile::ExeOther);
        for (const char* d : {"filter", "daemon", "notifier", "cgi-bin", "driver", "monitor"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(d), root_ + QStringLiteral("/bin/") + QLatin1String(d));
        // Run as root (mode 700), it copies the document and its arguments.
        write(QStringLiteral("/bin/backend/keep"), QStringLiteral(
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct keep \"Unknown\" \"Job keeper\"'; exit 0; fi\n"
            "dir=${DEVICE_URI#keep:}\n"
            "if [ -n \"$6\" ]; then cp \"$6\" \"$dir/job-$1.tmp\"; else cat > \"$dir/job-$1.tmp\"; fi\n"
            "printf '%s\\n' \"$@\" > \"$dir/job-$1.args\"\n"
            "mv \"$dir/job-$1.tmp\" \"$dir/job-$1.pdf\"\n"
            "exit 0\n"),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The same, but a job prints only once the test lets it (a file
        // "go" beside the jobs), or after a minute: until then it is printing.
        write(QStringLiteral("/bin/backend/slow"), QStringLiteral(
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct slow \"Unknown\" \"Slow job keeper\"'; exit 0; fi\n"
            "dir=${DEVICE_URI#slow:}\n"
            "n=0\n"
            "while [ ! -e \"$dir/go\" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
            "if [ -n \"$6\" ]; then cp \"$6\" \"$dir/job-$1.tmp\"; else cat > \"$dir/job-$1.tmp\"; fi\n"
            "printf '%s\\n' \"$@\" > \"$dir/job-$1.args\"\n"
            "mv \"$dir/job-$1.tmp\" \"$dir/job-$1.pdf\"\n"
            "exit 0\n"),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(QStringLiteral("/cupsd.conf"), QStringLiteral(
            "Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
            "<Policy default>\n JobPrivateAccess all\n JobPrivateValues none\n SubscriptionPrivateAccess all\n"
            " SubscriptionPrivateValues none\n <Limit All>\n  Order allow,deny\n  Allow all\n </Limit>\n</Policy>\n")
                                             .arg(socket()));
        write(QStringLiteral("/cups-files.conf"), QStringLiteral(
            "ServerRoot %1\nServerBin %1/bin\nDataDir /usr/share/cups\nRequestRoot %1/spool\nTempDir %1/tmp\n"
            "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
            "PageLog %1/log/page_log\nSystemGroup root\n")
                                                  .arg(root_));
        write(QStringLiteral("/margins.ppd"), ppd());
        const QString colour = ppd().replace(QStringLiteral("*DefaultResolution"), QStringLiteral(
            "*OpenUI *ColorModel/Color Mode: PickOne\n*OrderDependency: 10 AnySetup *ColorModel\n*DefaultColorModel: RGB\n"
            "*ColorModel RGB/Color: \"<</ProcessColorModel /DeviceRGB>>setpagedevice\"\n"
            "*ColorModel Gray/Grayscale: \"<</ProcessColorModel /DeviceGray>>setpagedevice\"\n"
            "*CloseUI: *ColorModel\n*DefaultResolution"));
        write(QStringLiteral("/colour.ppd"), colour);
        // Margins of an inch at the sides and two at the head and the foot.
        write(QStringLiteral("/wide.ppd"),
              ppd()
                  .replace(QStringLiteral("\"18 36 577 806\""), QStringLiteral("\"72 144 523 698\""))
                  .replace(QStringLiteral("\"18 36 594 756\""), QStringLiteral("\"72 144 540 648\"")));
        // The colour driver with two sides and a choice of its own.
        const QString full = QString(colour).replace(
            QStringLiteral("*DefaultResolution"), QStringLiteral(
            "*OpenUI *Duplex/2-Sided Printing: PickOne\n*OrderDependency: 10 AnySetup *Duplex\n*DefaultDuplex: None\n"
            "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
            "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
            "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n*CloseUI: *Duplex\n"
            "*OpenUI *MediaType/Media Type: PickOne\n*OrderDependency: 10 AnySetup *MediaType\n*DefaultMediaType: Plain\n"
            "*MediaType Plain/Plain Paper: \"\"\n*MediaType Glossy/Glossy Photo: \"\"\n*CloseUI: *MediaType\n"
            "*DefaultResolution"));
        write(QStringLiteral("/full.ppd"), full);
        // The full driver with small papers too: a DL envelope, A5 and A6,
        // with the same margins.
        write(QStringLiteral("/small.ppd"), smallPapers(full));
        write(QStringLiteral("/grouped.ppd"), groupedPpd());
        // An office driver's colour modes: colour, grey from the three
        // colours, and black only.
        write(QStringLiteral("/office.ppd"), ppd().replace(QStringLiteral("*DefaultResolution"), QStringLiteral(
            "*OpenUI *ColorModel/Color Mode: PickOne\n*OrderDependency: 10 AnySetup *ColorModel\n*DefaultColorModel: RGB\n"
            "*ColorModel RGB/Color: \"<</cupsColorSpace 1>>setpagedevice\"\n"
            "*ColorModel CMYGray/High Quality Grayscale: \"<</cupsColorSpace 1>>setpagedevice\"\n"
            "*ColorModel KGray/Black Only Grayscale: \"<</cupsColorSpace 3>>setpagedevice\"\n"
            "*CloseUI: *ColorModel\n*DefaultResolution")));
        write(QStringLiteral("/twins.ppd"), withPapers(ppd(), kTwinPapers, QStringLiteral("ANSIA")));
        // A photo driver's options of long choices, and one that also takes
        // a value of the user's own (a CD's hub, in points).
        write(QStringLiteral("/custom.ppd"), ppd().replace(QStringLiteral("*DefaultResolution"), QStringLiteral(
            "*OpenUI *StpShrinkOutput/Shrink Page If Needed: PickOne\n*OrderDependency: 20 AnySetup *StpShrinkOutput\n"
            "*DefaultStpShrinkOutput: Shrink\n*StpShrinkOutput Shrink/Shrink (print the whole page): \"\"\n"
            "*StpShrinkOutput Crop/Crop (preserve dimensions): \"\"\n"
            "*StpShrinkOutput Expand/Expand (use maximum page area): \"\"\n*CloseUI: *StpShrinkOutput\n"
            "*OpenUI *StpCDInnerDiameter/CD Hub Size: PickOne\n*OrderDependency: 20 AnySetup *StpCDInnerDiameter\n"
            "*DefaultStpCDInnerDiameter: None\n*StpCDInnerDiameter None/Normal: \"\"\n"
            "*StpCDInnerDiameter Small/Small (16 mm): \"\"\n*StpCDInnerDiameter Large/Large (43 mm): \"\"\n"
            "*CloseUI: *StpCDInnerDiameter\n*CustomStpCDInnerDiameter True: \"pop\"\n"
            "*ParamCustomStpCDInnerDiameter Value/Hub Diameter: 1 points 45 122\n*DefaultResolution")));
        write(QStringLiteral("/short.ppd"), withPapers(ppd(), kShortPapers, QStringLiteral("A4")));
        write(QStringLiteral("/near.ppd"),
              withPapers(ppd(), kNearPapers, QStringLiteral("A4"))
                  .replace(QStringLiteral("*DefaultResolution"),
                           QStringLiteral("*ImageableArea B9/B9: \"18 36 110 145\"\n*PaperDimension B9/B9: \"128 181\"\n"
                                          "*DefaultResolution")));
        // The program and the commands below talk to this service alone,
        // and read no user's or machine's default printer.
        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        qputenv("HOME", (root_ + QStringLiteral("/home")).toLocal8Bit());
        QDir().mkpath(root_ + QStringLiteral("/home/Documents"));
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        cupsSetServer(socket().toLocal8Bit().constData());
        watchdog_ = std::thread([this] {
            while (!ending_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (frozen_ && std::chrono::steady_clock::now() - frozenAt_.load()
                                   > std::chrono::milliseconds(kFrozenAtMostMs))
                    thaw();
            }
        });
        return resume(reason);
    }

    // Starts the service again after stop(), with the queues it had.
    bool resume(QString* reason)
    {
        QFile::remove(socket());
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::MergedChannels);
        // A test that dies takes its service with it.
        daemon_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_->start(QStringLiteral("/usr/sbin/cupsd"),
                       {QStringLiteral("-f"), QStringLiteral("-c"), root_ + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("-s"), root_ + QStringLiteral("/cups-files.conf")});
        if (!daemon_->waitForStarted(10000)) {
            *reason = QStringLiteral("cupsd did not start");
            return false;
        }
        pid_ = pid_t(daemon_->processId());
        frozen_ = false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (QFileInfo::exists(socket()) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains("is running"))
                return true;
            if (daemon_->state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        *reason = QStringLiteral("cupsd did not answer: ") + QString::fromLocal8Bit(daemon_->readAll());
        return false;
    }

    void stop()
    {
        if (!daemon_)
            return;
        // A stopped service hears no request to end.
        thaw();
        daemon_->terminate();
        if (!daemon_->waitForFinished(10000))
            daemon_->kill();
        daemon_->waitForFinished(5000);
        daemon_.reset();
        QFile::remove(socket());
    }

    ~PrintService()
    {
        ending_ = true;
        if (watchdog_.joinable())
            watchdog_.join();
        stop();
        if (!root_.isEmpty())
            QDir(root_).removeRecursively();
    }

    // Stops the service where it stands (SIGSTOP), as a service that hangs:
    // it takes connections and answers none until thawed.
    // A test that hangs while the service is stopped still ends: the
    // service goes on by itself after `kFrozenAtMostMs`. Safe from any thread.
    static constexpr int kFrozenAtMostMs = 20000;
    void freeze()
    {
        if (pid_ <= 0 || frozen_.exchange(true))
            return;
        frozenAt_ = std::chrono::steady_clock::now();
        ::kill(pid_, SIGSTOP);
    }
    void thaw()
    {
        if (pid_ > 0 && frozen_.exchange(false))
            ::kill(pid_, SIGCONT);
    }
    bool frozen() const { return frozen_; }
    pid_t pid() const { return pid_; }

    QString socket() const { return root_ + QStringLiteral("/cups.sock"); }
    QString home() const { return root_ + QStringLiteral("/home"); }

    // A queue of the keeping backend with the margins' driver; the colour
    // driver, whose default is colour and which also prints grey; or the
    // full one, which adds two sides and a media type; the grouped one,
    // whose options lie in groups of its own and whose papers have names of
    // their own (kGroupedPapers); or the margins' driver with wide margins
    // (72 pt at the sides, 144 at the head and foot); or the full one with
    // small papers too (kSmallPapers); or an office driver whose colour modes
    // are colour, "CMYGray" and "KGray" (black only); or the margins' driver
    // with papers of the same size under names of their own (kTwinPapers);
    // or the margins' driver with options of long choices, one of them
    // taking a value of the user's own (StpCDInnerDiameter); or the margins'
    // driver with papers a little off their standard sizes (kNearPapers); or
    // the margins' driver with papers a few points short of them (kShortPapers).
    // `defaults` are the queue's own ("orientation-requested-default=4").
    enum class Driver { Margins, Colour, Full, Grouped, Wide, SmallPapers, Office, Twins, CustomValue, NearSizes,
                        ShortSizes };
    bool addQueue(const QString& name, const QStringList& defaults = {}, Driver driver = Driver::Margins)
    {
        const QString ppd = driver == Driver::Full          ? QStringLiteral("/full.ppd")
                            : driver == Driver::SmallPapers ? QStringLiteral("/small.ppd")
                            : driver == Driver::Colour  ? QStringLiteral("/colour.ppd")
                            : driver == Driver::Grouped ? QStringLiteral("/grouped.ppd")
                            : driver == Driver::Wide    ? QStringLiteral("/wide.ppd")
                            : driver == Driver::Office  ? QStringLiteral("/office.ppd")
                            : driver == Driver::Twins   ? QStringLiteral("/twins.ppd")
                            : driver == Driver::CustomValue ? QStringLiteral("/custom.ppd")
                            : driver == Driver::NearSizes ? QStringLiteral("/near.ppd")
                            : driver == Driver::ShortSizes ? QStringLiteral("/short.ppd")
                                                        : QStringLiteral("/margins.ppd");
        QStringList args{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("keep:") + root_ + QStringLiteral("/jobs"), QStringLiteral("-P"), root_ + ppd};
        for (const QString& d : defaults)
            args << QStringLiteral("-o") << d;
        run(QStringLiteral("lpadmin"), args);
        return run(QStringLiteral("lpstat"), {QStringLiteral("-p"), name}).contains(name.toUtf8());
    }

    // A queue like addQueue's with a driver description of the system's
    // (`ppd`, gzip'd or not), as a user's queue for that printer.
    bool addQueueOfDriver(const QString& name, const QString& ppd, const QStringList& defaults = {})
    {
        QStringList args{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("keep:") + root_ + QStringLiteral("/jobs"), QStringLiteral("-P"), ppd};
        for (const QString& d : defaults)
            args << QStringLiteral("-o") << d;
        run(QStringLiteral("lpadmin"), args);
        return run(QStringLiteral("lpstat"), {QStringLiteral("-p"), name}).contains(name.toUtf8());
    }

    // A queue like addQueue's whose jobs go on printing until letPrint().
    bool addSlowQueue(const QString& name)
    {
        run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                        QStringLiteral("slow:") + root_ + QStringLiteral("/jobs"),
                                        QStringLiteral("-P"), root_ + QStringLiteral("/margins.ppd")});
        return run(QStringLiteral("lpstat"), {QStringLiteral("-p"), name}).contains(name.toUtf8());
    }
    // The slow queues' jobs print now, and every later one at once (until
    // clearJobs).
    void letPrint() const
    {
        QFile go(root_ + QStringLiteral("/jobs/go"));
        go.open(QIODevice::WriteOnly);
    }

    // A command of the service's own (lpadmin, cupsreject, cupsdisable, ...)
    // against this service; what it printed.
    QByteArray run(const QString& command, QStringList args) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        args.prepend(socket());
        args.prepend(QStringLiteral("-h"));
        p.start(QStandardPaths::findExecutable(command, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}), args);
        p.waitForFinished(20000);
        return p.readAll();
    }

    // The jobs the service holds that are not done (waiting or held).
    int waitingJobs(const QString& queue) const
    {
        const QByteArray out = run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
        return int(out.count('\n'));
    }

    // The jobs printed so far, in order; waits up to `waitMs` for `count`.
    QList<KeptJob> jobs(int count = 0, int waitMs = 15000) const
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            QList<KeptJob> out;
            const QDir d(root_ + QStringLiteral("/jobs"));
            for (const QFileInfo& f : d.entryInfoList({QStringLiteral("job-*.pdf")}, QDir::Files)) {
                KeptJob j;
                j.id = f.baseName().mid(4).toInt();
                j.pdf = f.absoluteFilePath();
                QFile args(d.filePath(QStringLiteral("job-%1.args").arg(j.id)));
                if (args.open(QIODevice::ReadOnly)) {
                    const QStringList a = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
                    j.title = a.value(2);
                    j.copies = a.value(3).toInt();
                    j.options = a.value(4);
                }
                out.append(j);
            }
            std::sort(out.begin(), out.end(), [](const KeptJob& a, const KeptJob& b) { return a.id < b.id; });
            if (out.size() >= count || t.elapsed() > waitMs)
                return out;
            QThread::msleep(50);
        }
    }

    // Forgets the jobs kept so far.
    void clearJobs() const
    {
        const QDir d(root_ + QStringLiteral("/jobs"));
        for (const QString& f : d.entryList(QDir::Files))
            QFile::remove(d.filePath(f));
    }

private:
    void write(const QString& name, const QString& text, QFile::Permissions mode = {})
    {
        QFile f(root_ + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        if (mode)
            f.setPermissions(mode);
    }

    static QString ppd()
    {
        // A4 and Letter with their printable areas (lower left, upper right,
        // in points from the paper's foot); PDF goes to the backend as it is.
        return QStringLiteral(
            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
            "*LanguageEncoding: ISOLatin1\n*PCFileName: \"KEEP.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Keeper)\"\n"
            "*ModelName: \"Job keeper\"\n*ShortNickName: \"Job keeper\"\n*NickName: \"Job keeper\"\n"
            "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
            "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
            "*cupsFilter: \"application/pdf 0 -\"\n"
            "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
            "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
            "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
            "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
            "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
            "*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
            "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
            "*ImageableArea Letter/Letter: \"18 36 594 756\"\n"
            "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/Letter: \"612 792\"\n"
            "*DefaultResolution: 300dpi\n");
    }

    // `driver` with the small papers added after Letter, each with the
    // margins of 18 pt at the sides and 36 at the head and foot.
    static QString smallPapers(const QString& driver)
    {
        QList<GroupedPaper> papers{{QStringLiteral("A4"), QStringLiteral("A4"), 595, 842},
                                   {QStringLiteral("Letter"), QStringLiteral("Letter"), 612, 792}};
        for (const SmallPaper& p : kSmallPapers)
            papers.append({p.keyword, p.text, p.width, p.length});
        return withPapers(driver, papers, QStringLiteral("A4"));
    }

    // `driver` with `papers` in place of its own, `byDefault` the default;
    // each with 18 pt at the sides and 36 at the head and foot.
    static QString withPapers(QString driver, const QList<GroupedPaper>& papers, const QString& byDefault)
    {
        QString sizes, regions, areas, dimensions;
        for (const GroupedPaper& p : papers) {
            const QString size = QStringLiteral("%1 %2").arg(p.width).arg(p.length);
            sizes += QStringLiteral("*PageSize %1/%2: \"<</PageSize[%3]>>setpagedevice\"\n").arg(p.keyword, p.text, size);
            regions += QStringLiteral("*PageRegion %1/%2: \"<</PageSize[%3]>>setpagedevice\"\n").arg(p.keyword, p.text, size);
            areas += QStringLiteral("*ImageableArea %1/%2: \"18 36 %3 %4\"\n")
                         .arg(p.keyword, p.text).arg(p.width - 18).arg(p.length - 36);
            dimensions += QStringLiteral("*PaperDimension %1/%2: \"%3\"\n").arg(p.keyword, p.text, size);
        }
        // Each list of the driver's is one block of lines: it goes whole.
        auto replace = [&](const QString& first, const QString& last, const QString& by) {
            const qsizetype from = driver.indexOf(first);
            const qsizetype to = driver.indexOf(QLatin1Char('\n'), driver.indexOf(last, from)) + 1;
            driver.replace(from, to - from, by);
        };
        replace(QStringLiteral("*DefaultPageSize:"), QStringLiteral("*PageSize Letter"),
                QStringLiteral("*DefaultPageSize: %1\n").arg(byDefault) + sizes);
        replace(QStringLiteral("*DefaultPageRegion:"), QStringLiteral("*PageRegion Letter"),
                QStringLiteral("*DefaultPageRegion: %1\n").arg(byDefault) + regions);
        replace(QStringLiteral("*DefaultImageableArea:"), QStringLiteral("*ImageableArea Letter"),
                QStringLiteral("*DefaultImageableArea: %1\n").arg(byDefault) + areas);
        replace(QStringLiteral("*DefaultPaperDimension:"), QStringLiteral("*PaperDimension Letter"),
                QStringLiteral("*DefaultPaperDimension: %1\n").arg(byDefault) + dimensions);
        return driver;
    }

    // A driver as photo printers' are: its papers named in its own words
    // (not its keywords), in an order of its own with B4 the default, and
    // its options in groups, neither the groups nor the options in the
    // order of their keywords. The paper sits in a group of its own that
    // holds nothing else.
    static QString groupedPpd()
    {
        QString sizes, regions, areas, dimensions;
        for (const GroupedPaper& p : kGroupedPapers) {
            const QString size = QStringLiteral("%1 %2").arg(p.width).arg(p.length);
            sizes += QStringLiteral("*PageSize %1/%2: \"<</PageSize[%3]>>setpagedevice\"\n").arg(p.keyword, p.text, size);
            regions += QStringLiteral("*PageRegion %1/%2: \"<</PageSize[%3]>>setpagedevice\"\n").arg(p.keyword, p.text, size);
            areas += QStringLiteral("*ImageableArea %1/%2: \"18 36 %3 %4\"\n")
                         .arg(p.keyword, p.text).arg(p.width - 18).arg(p.length - 36);
            dimensions += QStringLiteral("*PaperDimension %1/%2: \"%3\"\n").arg(p.keyword, p.text, size);
        }
        auto option = [](const char* keyword, const char* text, const char* byDefault, const char* choices) {
            QString out = QStringLiteral("*OpenUI *%1/%2: PickOne\n*OrderDependency: 20 AnySetup *%1\n*Default%1: %3\n")
                              .arg(QLatin1String(keyword), QLatin1String(text), QLatin1String(byDefault));
            for (const QString& c : QString::fromLatin1(choices).split(QLatin1Char('|')))
                out += QStringLiteral("*%1 %2: \"\"\n").arg(QLatin1String(keyword), c);
            return out + QStringLiteral("*CloseUI: *%1\n").arg(QLatin1String(keyword));
        };
        return QStringLiteral(
                   "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                   "*LanguageEncoding: ISOLatin1\n*PCFileName: \"GROUPED.PPD\"\n*Manufacturer: \"Test\"\n"
                   "*Product: \"(Grouped)\"\n*ModelName: \"Grouped keeper\"\n*ShortNickName: \"Grouped keeper\"\n"
                   "*NickName: \"Grouped keeper\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                   "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
                   "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsFilter: \"application/pdf 0 -\"\n"
                   "*OpenGroup: General/Paper\n"
                   "*OpenUI *PageSize/Paper Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: ISOB4\n")
               + sizes
               + QStringLiteral("*CloseUI: *PageSize\n"
                                "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                                "*DefaultPageRegion: ISOB4\n")
               + regions + QStringLiteral("*CloseUI: *PageRegion\n*CloseGroup: General\n")
               + QStringLiteral("*DefaultImageableArea: ISOB4\n") + areas
               + QStringLiteral("*DefaultPaperDimension: ISOB4\n") + dimensions
               + QStringLiteral("*OpenGroup: Quality/Print Quality\n")
               + option("StpQuality", "Quality Mode", "Standard", "Draft/Fast Draft|Standard/Standard|High/Best Photo")
               + option("Resolution", "Output Resolution", "300dpi", "300dpi/300 DPI|600dpi/600 DPI")
               + QStringLiteral("*CloseGroup: Quality\n*OpenGroup: Handling/Paper Handling\n")
               + option("MediaType", "Media Type", "Plain", "Plain/Plain Paper|Glossy/Glossy Photo Paper")
               + option("InputSlot", "Paper Source", "Auto", "Auto/Automatic Selection|Rear/Rear Tray|Manual/Manual Feed")
               + QStringLiteral("*OpenSubGroup: Finishing/Finishing\n")
               + option("Trim", "Trim the Edges", "Off", "Off/Leave as Printed|On/Trim")
               + QStringLiteral("*CloseSubGroup: Finishing\n*CloseGroup: Handling\n*OpenGroup: Adjust/Colour Adjustment\n")
               + option("Gamma", "Gamma Correction", "Normal", "Normal/Normal|Bright/Brighter Midtones")
               + option("Brightness", "Brightness", "Normal", "Darker/Darker|Normal/Normal|Lighter/Lighter")
               + QStringLiteral("*CloseGroup: Adjust\n*DefaultResolution: 300dpi\n");
    }

    QString root_;
    std::unique_ptr<QProcess> daemon_;
    pid_t pid_ = 0;
    std::atomic<bool> frozen_{false};
    std::atomic<std::chrono::steady_clock::time_point> frozenAt_{};
    std::atomic<bool> ending_{false};
    std::thread watchdog_;
};

// A print service at an address that drops connection attempts: it listens
// but never accepts, and its queue of connections waiting to be accepted
// is full, so a new connection is neither taken nor refused.
class DroppingListener {
public:
    bool start()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return false;
        port_ = ntohs(a.sin_port);
        // Connections that fill the accept queue; the next one hangs.
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(c);
        }
        QThread::msleep(100);
        return true;
    }
    ~DroppingListener()
    {
        for (int c : fillers_)
            ::close(c);
        if (fd_ >= 0)
            ::close(fd_);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// The pages of a PDF with the words on them, read by the system's own PDF
// text reader.
inline QList<PrintedPage> printedPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    QList<PrintedPage> pages;
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    for (const QString& chunk : xml.split(QStringLiteral("</page>"))) {
        const auto m = page.match(chunk);
        if (!m.hasMatch())
            continue;
        PrintedPage pg{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}};
        for (auto w = word.globalMatch(chunk); w.hasNext();) {
            const auto h = w.next();
            pg.words.append({h.captured(5), QRectF(QPointF(h.captured(1).toDouble(), h.captured(2).toDouble()),
                                                   QPointF(h.captured(3).toDouble(), h.captured(4).toDouble()))});
        }
        pages.append(pg);
    }
    return pages;
}

// The first page of a PDF as the system's own PDF renderer draws it.
inline QImage renderedPage(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    p.waitForFinished(30000);
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

// The printable area of a paper as the service itself describes the queue
// (the imageable area in the driver description it serves), in points from
// the top-left corner of the page; a landscape page is the paper turned a
// quarter either way, so each of its sides keeps the wider of the two
// borders it may meet. Empty where the service does not say.
inline QRectF servedPrintable(const QString& queue, const char* paper, bool landscape = false)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData());
    const QByteArray name = file ? QByteArray(file) : QByteArray();
    ppd_file_t* ppd = name.isEmpty() ? nullptr : ppdOpenFile(name.constData());
    QSizeF size;
    QMarginsF border;
    if (ppd) {
        if (const ppd_size_t* z = ppdPageSize(ppd, paper)) {
            size = QSizeF(z->width, z->length);
            border = QMarginsF(z->left, z->length - z->top, z->width - z->right, z->bottom);
        }
        ppdClose(ppd);
    }
    if (!name.isEmpty())
        ::unlink(name.constData());
#pragma GCC diagnostic pop
    if (size.isEmpty())
        return {};
    if (landscape) {
        const double across = std::max(border.top(), border.bottom());
        const double along = std::max(border.left(), border.right());
        size.transpose();
        border = QMarginsF(across, along, across, along);
    }
    return QRectF(QPointF(border.left(), border.top()),
                  QPointF(size.width() - border.right(), size.height() - border.bottom()));
}
inline QRectF servedPrintable(const QString& queue, const QString& paper, bool landscape = false)
{
    return servedPrintable(queue, paper.toUtf8().constData(), landscape);
}

} // namespace tav::test
