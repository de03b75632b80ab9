// Grey prints grey and colour prints colour on the drivers people have: every
// driver description the system's driver packages install (unpacked by
// installedppds.py beside the tests, and those under /usr/share/ppd) that
// offers a grey and a colour choice gets its grey for a grey print and its
// colour for a colour one, whatever its option is called. A description
// the program cannot judge is named below with the reason.

#include "printing/printcolour.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

#include <cups/ppd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace tav::printservice;

namespace {

// The descriptions the program cannot judge, by their path, and why.
struct Unjudged {
    const char* path; // a pattern of the description's path
    const char* why;
};
const Unjudged kUnjudged[] = {
    {"/hp-color_laserjet_mfp_e78635-ps\\.ppd", "the print library refuses it: a line that does not start with an asterisk (its line 789)"},
};

// A choice as a reader of its words takes it, the driver's code aside
// where the words say nothing: grey, colour, or neither.
enum class Reads { Grey, Colour, Neither };

Reads reads(const ppd_choice_t& c)
{
    // An option asking whether to print in grey: its yes is grey, its no colour.
    static const QRegularExpression asks(QStringLiteral("as gr[ae]y|in gr[ae]y"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression yes(QStringLiteral("^(on|yes|true)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression no(QStringLiteral("^(off|no|none|false)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (c.option && asks.match(QString::fromUtf8(c.option->text)).hasMatch()) {
        if (yes.match(QString::fromUtf8(c.text)).hasMatch())
            return Reads::Grey;
        if (no.match(QString::fromUtf8(c.text)).hasMatch())
            return Reads::Colour;
    }
    static const QRegularExpression grey(
        QStringLiteral("gr[ae]y|mono|black ?(and|&) ?white|black ?only|^black$|b ?[&/] ?w|^cmbw$|^bw$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colour(QStringLiteral("colou?r|rgb|cmyk?"), QRegularExpression::CaseInsensitiveOption);
    for (const char* s : {c.text, c.choice}) {
        const QString w = QString::fromUtf8(s);
        if (grey.match(w).hasMatch())
            return Reads::Grey;
        if (colour.match(w).hasMatch())
            return Reads::Colour;
    }
    return Reads::Neither;
}

// The page's colour space the choice's code sets, where it sets one.
Reads bySpace(const ppd_choice_t& c)
{
    const QByteArray code(c.code ? c.code : "");
    if (code.contains("/DeviceGray"))
        return Reads::Grey;
    if (code.contains("/DeviceCMYK") || code.contains("/DeviceRGB"))
        return Reads::Colour;
    return Reads::Neither;
}

struct Verdict {
    QString path;
    QString fault; // empty: judged right, or nothing to judge
    bool offers = false;
    bool judged = false;
    QByteArray option;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Verdict judge(const QString& path)
{
    Verdict v;
    v.path = path;
    ppd_file_t* ppd = ppdOpenFile(path.toLocal8Bit().constData());
    if (!ppd) {
        v.fault = QStringLiteral("cannot be read");
        return v;
    }
    ppdMarkDefaults(ppd);
    // It offers grey and colour where one option has a choice that reads
    // grey and one that reads colour, on a colour device.
    for (ppd_option_t* o = ppdFirstOption(ppd); o && !v.offers; o = ppdNextOption(ppd)) {
        bool grey = false, colour = false;
        for (int i = 0; i < o->num_choices; ++i) {
            const Reads r = reads(o->choices[i]);
            grey = grey || r == Reads::Grey;
            colour = colour || r == Reads::Colour;
        }
        const QString name = QString::fromUtf8(o->text) + QLatin1Char(' ') + QString::fromUtf8(o->keyword);
        v.offers = grey && colour && ppd->color_device && name.contains(QStringLiteral("colo"), Qt::CaseInsensitive);
    }
    const DriverColour d = driverColour(ppd, {});
    v.option = d.option;
    v.judged = !d.option.isEmpty();
    if (v.judged) {
        ppd_option_t* o = ppdFindOption(ppd, d.option.constData());
        const ppd_choice_t* g = o ? ppdFindChoice(o, d.grey.constData()) : nullptr;
        const ppd_choice_t* c = o ? ppdFindChoice(o, d.colour.constData()) : nullptr;
        const auto show = [](const ppd_choice_t* x) {
            return x ? QStringLiteral("%1/%2").arg(QString::fromUtf8(x->choice), QString::fromUtf8(x->text))
                     : QStringLiteral("none");
        };
        // A choice's words say what it prints; where they say nothing, its code.
        const auto prints = [](const ppd_choice_t* x) {
            const Reads r = reads(*x);
            return r != Reads::Neither ? r : bySpace(*x);
        };
        if (!g || !c)
            v.fault = QStringLiteral("%1: grey %2, colour %3").arg(QString::fromUtf8(d.option), show(g), show(c));
        else if (prints(g) != Reads::Grey)
            v.fault = QStringLiteral("%1: grey is %2").arg(QString::fromUtf8(d.option), show(g));
        else if (prints(c) != Reads::Colour)
            v.fault = QStringLiteral("%1: colour is %2").arg(QString::fromUtf8(d.option), show(c));
        // Saved, each is what the dialog shows.
        else if (driverColour(ppd, {{d.option, d.grey}}).saved != ColourMode::Grey
                 || driverColour(ppd, {{d.option, d.colour}}).saved != ColourMode::Colour)
            v.fault = QStringLiteral("%1: a saved %2 or %3 is shown otherwise")
                          .arg(QString::fromUtf8(d.option), show(g), show(c));
    } else if (v.offers) {
        v.fault = QStringLiteral("offers grey and colour, judged none");
    }
    ppdClose(ppd);
    return v;
}
#pragma GCC diagnostic pop

QStringList installedDescriptions(QString* why)
{
    const QString unpacked = qEnvironmentVariable("TAVRELO_INSTALLED_PPDS");
    if (unpacked.isEmpty() || !QFileInfo::exists(unpacked + QStringLiteral("/unpacked"))) {
        *why = QStringLiteral("the installed driver descriptions are not unpacked (installedppds.py, run by ctest)");
        return {};
    }
    QStringList out;
    for (const QString& root : {unpacked, QStringLiteral("/usr/share/ppd")}) {
        QDirIterator it(root, {QStringLiteral("*.ppd"), QStringLiteral("*.ppd.gz"), QStringLiteral("*.PPD")},
                        QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            out << it.next();
    }
    out.sort();
    return out;
}

} // namespace

class TestPrintColour : public QObject {
    Q_OBJECT
private slots:
    void installedDrivers();
    void choices_data();
    void choices();
};

// Every installed description, judged on every core.
void TestPrintColour::installedDrivers()
{
    QString why;
    const QStringList paths = installedDescriptions(&why);
    QVERIFY2(!paths.isEmpty(), qPrintable(why));
    QList<Verdict> verdicts(paths.size());
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> workers;
    for (unsigned n = std::max(2u, std::thread::hardware_concurrency()); n > 0; --n)
        workers.emplace_back([&] {
            for (qsizetype i; (i = next++) < paths.size();)
                verdicts[i] = judge(paths[i]);
        });
    for (auto& w : workers)
        w.join();
    int offered = 0, judged = 0, excused = 0;
    QStringList faults;
    QMap<QByteArray, int> options;
    for (const Verdict& v : verdicts) {
        offered += v.offers;
        judged += v.judged;
        if (v.judged)
            ++options[v.option];
        if (v.fault.isEmpty())
            continue;
        const auto listed = std::find_if(std::begin(kUnjudged), std::end(kUnjudged), [&](const Unjudged& u) {
            return QRegularExpression(QString::fromLatin1(u.path)).match(v.path).hasMatch();
        });
        if (listed != std::end(kUnjudged))
            ++excused;
        else
            faults << v.path + QStringLiteral(": ") + v.fault;
    }
    QStringList byOption;
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        byOption << QStringLiteral("%1 %2").arg(QString::fromUtf8(it.key())).arg(it.value());
    qInfo("%lld descriptions, %d offer grey and colour, %d judged (%s), %d named as not judged", qlonglong(paths.size()),
          offered, judged, qPrintable(byOption.join(QStringLiteral(", "))), excused);
    for (const QString& f : faults.mid(0, 100))
        qInfo("wrong: %s", qPrintable(f));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 judged wrong, the first above").arg(faults.size())));
}

void TestPrintColour::choices_data()
{
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("asksGrey");
    QTest::addColumn<int>("colour"); // ChoiceColour
    const int grey = int(ChoiceColour::Grey), colour = int(ChoiceColour::Colour), either = int(ChoiceColour::Either);
    QTest::newRow("a copier's black and white") << QByteArray("CMBW") << QByteArray("Black & White") << QByteArray()
                                                << false << grey;
    QTest::newRow("a copier's colour") << QByteArray("CMColor") << QByteArray("Color") << QByteArray() << false << colour;
    QTest::newRow("a copier's automatic, colour by its code")
        << QByteArray("CMAuto") << QByteArray("Automatic")
        << QByteArray("0 setcolormode <</ProcessColorModel /DeviceCMYK>> setpagedevice") << false << either;
    QTest::newRow("the printer's setting") << QByteArray("PrinterS") << QByteArray("Use Printer Setting") << QByteArray()
                                           << false << either;
    QTest::newRow("print colour as grey: off") << QByteArray("CMYKImageRET3600") << QByteArray("Off - ImageRET 3600")
                                               << QByteArray() << true << colour;
    QTest::newRow("print colour as grey: on") << QByteArray("Gray600x600dpi") << QByteArray("On - 600 dpi")
                                              << QByteArray() << true << grey;
}

void TestPrintColour::choices()
{
    QFETCH(QByteArray, keyword);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, code);
    QFETCH(bool, asksGrey);
    QFETCH(int, colour);
    QCOMPARE(int(choiceColour(keyword, text, code, asksGrey)), colour);
}

QTEST_GUILESS_MAIN(TestPrintColour)
#include "tst_printcolour.moc"
