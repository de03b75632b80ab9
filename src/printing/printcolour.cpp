#include "printing/printcolour.h"

#include <QRegularExpression>

#include <cups/ppd.h>

namespace tav::printservice {

namespace {

bool matches(const QRegularExpression& re, const QByteArray& s)
{
    return !s.isEmpty() && re.match(QString::fromUtf8(s)).hasMatch();
}

QRegularExpression words(const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

// The printer decides by the page ("CMAuto", "Automatic", "Use Printer
// Setting").
bool automatic(const QByteArray& keyword, const QByteArray& text)
{
    static const QRegularExpression re = words("auto|printer'?s? (setting|default)|^printers$");
    return matches(re, keyword) || matches(re, text);
}

bool greyByName(const QByteArray& keyword, const QByteArray& text)
{
    // Drivers name their grey modes many ways: "Gray", "Grayscale", "KGray"
    // (black only), "CMYGray" (composite), "Mono", "Black", "BW", "CMBW",
    // "W"...
    static const QRegularExpression key = words("gr[ae]y|mono|^black$|^black ?(only|white|and ?whit)|^k$|^w$|bw$|^bw|b&w|b/w");
    // ... and in their words for them: "Black Only Grayscale", "Black &
    // White", "Print in Pure Black and White".
    static const QRegularExpression said = words("gr[ae]y|mono|black only|black (and|&) white|\\bb ?(&|/) ?w\\b");
    return matches(key, keyword) || matches(said, text);
}

bool colourByName(const QByteArray& keyword, const QByteArray& text)
{
    static const QRegularExpression re = words("colou?r|rgb|cmy|\\d ?colou?rs?|full set");
    return matches(re, keyword) || matches(re, text);
}

// An option of the page's colour: named so, and about nothing narrower
// (separations, neutral greys, a watermark's, a text's or a cartridge's).
bool colourOptionName(const QByteArray& keyword, const QByteArray& text)
{
    static const QRegularExpression colour = words("colou?r|gr[ae]y ?scale|monochrome");
    static const QRegularExpression narrower = words(
        "sep|neutral|watermark|^ri?wm|cartridge|font|halftone|treatment|match|profile|text|graphic|image|"
        "photo|calibrat|toner|\\bink|overprint|substitut|adjust|balance|correct|saturat|bright|contrast|gamma|"
        "manual|install|option\\d|density|trap|economy|saver");
    return (matches(colour, keyword) || matches(colour, text)) && !matches(narrower, keyword)
           && !matches(narrower, text);
}

// The option asks whether to print in grey: its "On" prints grey, its
// "Off" colour ("Print Color as Gray").
bool asksGrey(const QByteArray& keyword, const QByteArray& text)
{
    static const QRegularExpression re = words("as ?gr[ae]y|in ?gr[ae]y|^gr[ae]y ?scale$");
    return matches(re, keyword) || matches(re, text);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

ChoiceColour colourOf(const ppd_option_t* o, const ppd_choice_t* c)
{
    return choiceColour(c->choice, c->text, c->code ? QByteArray(c->code) : QByteArray(),
                        asksGrey(o->keyword, o->text));
}

// How well `o` tells grey from colour: 0 not at all; the standard
// ColorModel first, then options named for the page's colour mode, then
// any other of the page's colour.
int fitness(const ppd_option_t* o)
{
    if (o->ui == PPD_UI_BOOLEAN && o->num_choices < 2)
        return 0;
    const bool standard = qstrcmp(o->keyword, "ColorModel") == 0;
    // Most of a driver's options are about something else: told so by a
    // plain look before the words are read.
    const auto mentions = [](const char* s) {
        const QByteArray l = QByteArray(s).toLower();
        return l.contains("colo") || l.contains("gray") || l.contains("grey") || l.contains("mono");
    };
    if (!standard && ((!mentions(o->keyword) && !mentions(o->text)) || !colourOptionName(o->keyword, o->text)))
        return 0;
    bool grey = false, colour = false;
    for (int i = 0; i < o->num_choices; ++i) {
        const ChoiceColour c = colourOf(o, &o->choices[i]);
        grey = grey || c == ChoiceColour::Grey;
        colour = colour || c == ChoiceColour::Colour;
    }
    if (!grey || !colour)
        return 0;
    if (standard)
        return 3;
    static const QRegularExpression mode = words("colou?r ?mode|colou?r/mono|mono/colou?r|select ?colou?r");
    return matches(mode, o->keyword) || matches(mode, o->text) ? 2 : 1;
}

} // namespace

ChoiceColour choiceColour(const QByteArray& keyword, const QByteArray& text, const QByteArray& code, bool asksGrey)
{
    if (asksGrey) {
        static const QRegularExpression off = words("^(off|none|no|false)\\b");
        static const QRegularExpression on = words("^(on|yes|true)\\b");
        if (matches(off, keyword) || matches(off, text))
            return ChoiceColour::Colour;
        if (matches(on, keyword) || matches(on, text))
            return ChoiceColour::Grey;
    }
    // The driver's words for it first ("Auto/Color" prints colour), then its
    // keyword ("CMAuto/Automatic" is the printer's choice).
    for (const auto& [k, t] : {std::pair(QByteArray(), text), std::pair(keyword, QByteArray())}) {
        if (automatic(k, t))
            return ChoiceColour::Either;
        if (greyByName(k, t))
            return ChoiceColour::Grey;
        if (colourByName(k, t))
            return ChoiceColour::Colour;
    }
    // A keyword and words of the driver's own: its code, the device's grey
    // colour space or the raster's W, K or SW, or a colour one.
    static const QRegularExpression greySpace = words("/DeviceGray\\b|/cupsColorSpace\\s+(0|3|18)\\b");
    static const QRegularExpression colourSpace
        = words("/Device(RGB|CMYK|N)\\b|/cupsColorSpace\\s+([124-9]|1[0-79]|[2-9]\\d)\\b");
    if (matches(greySpace, code))
        return ChoiceColour::Grey;
    if (matches(colourSpace, code))
        return ChoiceColour::Colour;
    return ChoiceColour::Either;
}

DriverColour driverColour(ppd_file_t* ppd, const OptionList& saved)
{
    DriverColour out;
    ppd_option_t* best = nullptr;
    int bestFitness = 0;
    for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
        const int f = fitness(o);
        if (f > bestFitness) {
            best = o;
            bestFitness = f;
        }
    }
    if (!best)
        return out;
    out.option = best->keyword;
    const auto prints = [&](const ppd_choice_t* c) {
        return colourOf(best, c) == ChoiceColour::Grey ? ColourMode::Grey : ColourMode::Colour;
    };
    if (const ppd_choice_t* c = ppdFindChoice(best, optionValue(saved, best->keyword).constData()))
        out.saved = prints(c);
    const ppd_choice_t* inForce = ppdFindMarkedChoice(ppd, best->keyword);
    if (!inForce)
        inForce = ppdFindChoice(best, best->defchoice);
    if (inForce)
        out.asIs = prints(inForce);
    // The one in force where it prints so (an automatic one does not say
    // colour), else the first the driver lists.
    if (inForce && colourOf(best, inForce) == ChoiceColour::Grey)
        out.grey = inForce->choice;
    if (inForce && colourOf(best, inForce) == ChoiceColour::Colour)
        out.colour = inForce->choice;
    for (int i = 0; i < best->num_choices; ++i) {
        const ppd_choice_t* c = &best->choices[i];
        const ChoiceColour k = colourOf(best, c);
        if (k == ChoiceColour::Grey && out.grey.isEmpty())
            out.grey = c->choice;
        if (k == ChoiceColour::Colour && out.colour.isEmpty())
            out.colour = c->choice;
    }
    return out;
}

#pragma GCC diagnostic pop

} // namespace tav::printservice
