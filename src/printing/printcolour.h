#pragma once
// Which of a driver's options says whether a page prints in colour or grey,
// whatever the driver calls it ("ColorModel", "ARCMode", "OKControl", ...),
// and which of its choices print grey and which colour. Judged from the
// driver's description alone: the option's name and words, its choices'
// keywords, words and code.

#include "printing/printrequests.h"

typedef struct ppd_file_s ppd_file_t;

namespace tav::printservice {

// What one choice of a colour option prints: grey, colour, or what the
// page has (the printer decides, or the driver does not say).
enum class ChoiceColour { Grey, Colour, Either };

// A choice's colour by its keyword ("KGray", "CMBW", "RGB"), else the
// driver's words for it ("Black Only Grayscale"), else its code (the
// device's grey colour space). `asksGrey`: the option asks whether to
// print in grey ("Print Color as Gray"), so its "Off" prints colour.
ChoiceColour choiceColour(const QByteArray& keyword, const QByteArray& text = {}, const QByteArray& code = {},
                          bool asksGrey = false);

// The driver's colour option as it stands once its defaults and the
// user's saved options are marked in `ppd`.
struct DriverColour {
    QByteArray option;       // its keyword; empty: the driver has none we can tell
    QByteArray grey, colour; // the choices a grey and a colour print send: the one in force where it is one
    ColourMode asIs = ColourMode::Queue;  // what the choice in force prints; Queue: the page's own colours
    ColourMode saved = ColourMode::Queue; // what the choice the user saved prints; Queue: none saved
};
DriverColour driverColour(ppd_file_t* ppd, const OptionList& saved);

} // namespace tav::printservice
