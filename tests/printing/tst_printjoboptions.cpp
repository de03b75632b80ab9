// What a job is sent with, from the user's saved options and what the print
// chose, without a print service: the saved options first, the driver's
// options chosen in Properties over them, the dialog's fields over both.

#include "printing/printjoboptions.h"

#include <QTest>

using namespace tav::printservice;

// Registering both types with the meta-type system lets QTest::addColumn and QFETCH carry them in
// the data rows below.
Q_DECLARE_METATYPE(tav::printservice::OptionList)
Q_DECLARE_METATYPE(tav::printservice::JobOptions)

namespace {

// "name=value" of each option, sorted: the job's options whatever their order.
QStringList shown(const OptionList& options)
{
    QStringList out;
    // Each element unpacks into a name and a value, joined with '=' before being read as UTF-8.
    for (const auto& [name, value] : options)
        out << QString::fromUtf8(name + '=' + value);
    // The sort is case-sensitive, so upper-case names come first: "MediaType=Plain" sorts before
    // "copies=1", as every expected list below is written.
    out.sort();
    return out;
}

// Builds a default JobOptions and lets the lambda, if one is given, change only the fields a row
// needs; with no lambda the row gets the defaults alone.
JobOptions chosen(std::function<void(JobOptions&)> set = {})
{
    JobOptions o;
    if (set)
        set(o);
    return o;
}

} // namespace

// Two data-driven tests: one for how saved options, driver choices and dialog fields merge, one
// for which driver colour choices count as grey.
class TestPrintJobOptions : public QObject {
    Q_OBJECT
private slots:
    void savedThenPropertiesThenFields_data();
    void savedThenPropertiesThenFields();
    void greyModesOfDrivers_data();
    void greyModesOfDrivers();
};

// Each row pairs the saved options and the dialog's JobOptions with the sorted "name=value" list
// the job must be sent with.
void TestPrintJobOptions::savedThenPropertiesThenFields_data()
{
    QTest::addColumn<OptionList>("saved");
    QTest::addColumn<JobOptions>("chosen");
    QTest::addColumn<QStringList>("expected");
    using L = OptionList;
    using S = QStringList;

    // Even with nothing saved and nothing chosen, defaults give copies=1 and
    // orientation-requested=3 (portrait).
    QTest::newRow("nothing saved, nothing chosen")
        << L{} << chosen() << S{"copies=1", "orientation-requested=3"};
    // Saved options the dialog does not touch pass through unchanged beside the two defaults.
    QTest::newRow("the saved options go through")
        << L{{"number-up", "2"}, {"MediaType", "Glossy"}, {"job-hold-until", "night"}} << chosen()
        << S{"MediaType=Glossy", "copies=1", "job-hold-until=night", "number-up=2", "orientation-requested=3"};
    // Only the same-named saved option is replaced; the saved number-up=2 stays.
    QTest::newRow("a choice in Properties beats the saved one")
        << L{{"MediaType", "Glossy"}, {"number-up", "2"}}
        << chosen([](JobOptions& o) { o.options = {{"MediaType", "Plain"}}; })
        << S{"MediaType=Plain", "copies=1", "number-up=2", "orientation-requested=3"};
    // Setting the paper removes the saved PageSize, PageRegion and media together, and only media
    // is sent for the new paper.
    QTest::newRow("the paper set beats the saved one, under the driver's names too")
        << L{{"PageSize", "Letter"}, {"PageRegion", "Letter"}, {"media", "na_letter_8.5x11in"}}
        << chosen([](JobOptions& o) {
               o.paperSet = true;
               o.media = "iso_a4_210x297mm";
           })
        << S{"copies=1", "media=iso_a4_210x297mm", "orientation-requested=3"};
    // With paperSet but no media name, no media option is sent at all, yet the saved PageSize is
    // still removed.
    QTest::newRow("a paper of no standard size still drops the driver's saved one")
        << L{{"PageSize", "Letter"}} << chosen([](JobOptions& o) { o.paperSet = true; })
        << S{"copies=1", "orientation-requested=3"};
    // A chosen sides value removes both the saved sides and the driver's Duplex.
    QTest::newRow("the sides set beat the saved ones, Duplex too")
        << L{{"Duplex", "DuplexNoTumble"}, {"sides", "two-sided-long-edge"}}
        << chosen([](JobOptions& o) { o.sides = QStringLiteral("one-sided"); })
        << S{"copies=1", "orientation-requested=3", "sides=one-sided"};
    // Grey becomes print-color-mode=monochrome, and the saved ColorModel is dropped because the
    // dialog gave no model of its own.
    QTest::newRow("grey set beats the saved colour, ColorModel too")
        << L{{"ColorModel", "RGB"}, {"print-color-mode", "color"}}
        << chosen([](JobOptions& o) { o.colour = ColourMode::Grey; })
        << S{"copies=1", "orientation-requested=3", "print-color-mode=monochrome"};
    QTest::newRow("colour set beats the driver's saved grey")
        << L{{"ColorModel", "KGray"}} << chosen([](JobOptions& o) { o.colour = ColourMode::Colour; })
        << S{"copies=1", "orientation-requested=3", "print-color-mode=color"};
    // With no colour chosen, the saved ColorModel stays and no print-color-mode is added.
    QTest::newRow("no colour set: the driver's saved grey stays, and no colour of its own")
        << L{{"ColorModel", "KGray"}} << chosen()
        << S{"ColorModel=KGray", "copies=1", "orientation-requested=3"};
    QTest::newRow("no colour set: the saved colour mode stays")
        << L{{"print-color-mode", "monochrome"}} << chosen()
        << S{"copies=1", "orientation-requested=3", "print-color-mode=monochrome"};
    // A colourModel in the dialog replaces the saved ColorModel and is sent beside
    // print-color-mode.
    QTest::newRow("grey set: the driver's own grey over its saved colour")
        << L{{"ColorModel", "RGB"}} << chosen([](JobOptions& o) {
               o.colour = ColourMode::Grey;
               o.colourModel = "CMYGray";
           })
        << S{"ColorModel=CMYGray", "copies=1", "orientation-requested=3", "print-color-mode=monochrome"};
    QTest::newRow("colour set: the driver's own colour over its saved grey")
        << L{{"ColorModel", "KGray"}, {"print-color-mode", "monochrome"}} << chosen([](JobOptions& o) {
               o.colour = ColourMode::Colour;
               o.colourModel = "RGB";
           })
        << S{"ColorModel=RGB", "copies=1", "orientation-requested=3", "print-color-mode=color"};
    // A colourModel alone, without a chosen colour, still replaces ColorModel while the saved
    // print-color-mode stays.
    QTest::newRow("no colour set: the driver's own grey for the saved colour mode, which stays")
        << L{{"print-color-mode", "monochrome"}} << chosen([](JobOptions& o) { o.colourModel = "KGray"; })
        << S{"ColorModel=KGray", "copies=1", "orientation-requested=3", "print-color-mode=monochrome"};
    // The saved landscape key is always dropped; orientation-requested is 4 when landscape is set,
    // else 3, whatever was saved.
    QTest::newRow("a saved landscape goes: the pages are drawn turned")
        << L{{"landscape", "true"}, {"orientation-requested", "3"}}
        << chosen([](JobOptions& o) { o.landscape = true; }) << S{"copies=1", "orientation-requested=4"};
    QTest::newRow("a saved landscape goes for portrait too")
        << L{{"landscape", "true"}, {"orientation-requested", "4"}} << chosen()
        << S{"copies=1", "orientation-requested=3"};
    // Copies left at the default keep the saved copies=2, and since there is more than one copy
    // the dialog's collation is added as multiple-document-handling.
    QTest::newRow("copies left alone: as saved, collated as the dialog says")
        << L{{"copies", "2"}} << chosen()
        << S{"copies=2", "multiple-document-handling=separate-documents-collated-copies", "orientation-requested=3"};
    // A saved collate key wins here: it stays, and no multiple-document-handling is added even
    // though collate is set.
    QTest::newRow("copies left alone: as saved, with their collation as saved")
        << L{{"copies", "2"}, {"collate", "false"}} << chosen([](JobOptions& o) { o.collate = true; })
        << S{"collate=false", "copies=2", "orientation-requested=3"};
    // Chosen copies replace the saved ones, and collate=false turns into the uncollated
    // multiple-document-handling value.
    QTest::newRow("copies set beat the saved ones and their collation")
        << L{{"copies", "2"}, {"multiple-document-handling", "separate-documents-collated-copies"}}
        << chosen([](JobOptions& o) {
               o.copies = 3;
               o.collate = false;
           })
        << S{"copies=3", "multiple-document-handling=separate-documents-uncollated-copies", "orientation-requested=3"};
    // With one copy set, no multiple-document-handling is sent, as collation means nothing for a
    // single copy.
    QTest::newRow("one copy set beats two saved")
        << L{{"copies", "2"}} << chosen([](JobOptions& o) { o.copies = 1; })
        << S{"copies=1", "orientation-requested=3"};
    // fromPage 2 and toPage 3 become page-ranges=2-3, replacing the saved 1-9.
    QTest::newRow("a page range")
        << L{{"page-ranges", "1-9"}} << chosen([](JobOptions& o) {
               o.fromPage = 2;
               o.toPage = 3;
           })
        << S{"copies=1", "orientation-requested=3", "page-ranges=2-3"};
    // All the rules at once: saved keys the dialog covers (PageSize, Duplex, ColorModel, copies)
    // go, while the untouched number-up=4 stays.
    QTest::newRow("every field and choice over everything saved")
        << L{{"number-up", "4"}, {"MediaType", "Glossy"}, {"PageSize", "Letter"}, {"Duplex", "DuplexTumble"},
             {"ColorModel", "Gray"}, {"copies", "5"}}
        << chosen([](JobOptions& o) {
               o.options = {{"MediaType", "Plain"}, {"Resolution", "600dpi"}};
               o.paperSet = true;
               o.media = "iso_a5_148x210mm";
               o.sides = QStringLiteral("two-sided-long-edge");
               o.colour = ColourMode::Colour;
               o.copies = 2;
               o.landscape = true;
           })
        << S{"MediaType=Plain",
             "Resolution=600dpi",
             "copies=2",
             "media=iso_a5_148x210mm",
             "multiple-document-handling=separate-documents-collated-copies",
             "number-up=4",
             "orientation-requested=4",
             "print-color-mode=color",
             "sides=two-sided-long-edge"};
}

// Merges the saved options with the dialog's choices and compares the result, in sorted order,
// against the row.
void TestPrintJobOptions::savedThenPropertiesThenFields()
{
    QFETCH(OptionList, saved);
    QFETCH(JobOptions, chosen);
    QFETCH(QStringList, expected);
    QCOMPARE(shown(jobOptions(saved, chosen)), expected);
}

// Each row gives a driver's colour choice as its keyword, its shown text and its code, and says
// whether choosing it means grey printing.
void TestPrintJobOptions::greyModesOfDrivers_data()
{
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("grey");
    // Known grey keywords are told from the keyword alone, with empty text and code.
    QTest::newRow("KGray") << QByteArray("KGray") << QByteArray() << QByteArray() << true;
    QTest::newRow("CMYGray") << QByteArray("CMYGray") << QByteArray() << QByteArray() << true;
    QTest::newRow("Gray") << QByteArray("Gray") << QByteArray() << QByteArray() << true;
    QTest::newRow("Grayscale") << QByteArray("Grayscale") << QByteArray() << QByteArray() << true;
    QTest::newRow("Mono") << QByteArray("Mono") << QByteArray() << QByteArray() << true;
    QTest::newRow("BlackWhite") << QByteArray("BlackWhite") << QByteArray() << QByteArray() << true;
    // RGB and CMYK are not grey, even when their text is only "Color".
    QTest::newRow("RGB") << QByteArray("RGB") << QByteArray("Color") << QByteArray() << false;
    QTest::newRow("CMYK") << QByteArray("CMYK") << QByteArray("Color") << QByteArray() << false;
    // An unknown keyword falls back on its text: "Grayscale" reads as grey, while "Colour (Black
    // Cartridge)" does not.
    QTest::newRow("a keyword of its own, grey by its text")
        << QByteArray("Office1") << QByteArray("Black Only Grayscale") << QByteArray() << true;
    QTest::newRow("a keyword of its own, colour by its text")
        << QByteArray("Office2") << QByteArray("Colour (Black Cartridge)") << QByteArray() << false;
    // When neither keyword nor text decides, the PostScript setpagedevice code is read: its
    // cupsColorSpace, or a DeviceGray ProcessColorModel.
    QTest::newRow("a keyword of its own, grey by its code")
        << QByteArray("Draft") << QByteArray("Draft") << QByteArray("<</cupsColorSpace 3/cupsBitsPerColor 1>>setpagedevice")
        << true;
    QTest::newRow("a keyword of its own, grey device by its code")
        << QByteArray("Eco") << QByteArray("Economy") << QByteArray("<</ProcessColorModel /DeviceGray>>setpagedevice")
        << true;
    QTest::newRow("a keyword of its own, colour by its code")
        << QByteArray("Fine") << QByteArray("Fine") << QByteArray("<</cupsColorSpace 17/cupsBitsPerColor 8>>setpagedevice")
        << false;
}

void TestPrintJobOptions::greyModesOfDrivers()
{
    QFETCH(QByteArray, keyword);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, code);
    QFETCH(bool, grey);
    // greyColourChoice returns a bool, compared directly with the row's expected answer.
    QCOMPARE(greyColourChoice(keyword, text, code), grey);
}

// No application object is created, since none of these checks needs an event loop.
QTEST_APPLESS_MAIN(TestPrintJobOptions)
#include "tst_printjoboptions.moc"
