#pragma once
// What a job is sent with: the user's saved options for the queue, then
// the driver's options chosen in the printer's properties, then the print
// dialog's fields. Plain values alone: nothing here asks the service.

#include "printing/printcolour.h"
#include "printing/printrequests.h"

namespace tav::printservice {

// The job's options in that order. A field set takes the place of the
// saved value of its option, under the driver's own name too (the paper:
// PageSize and PageRegion; the sides: Duplex; the colour: ColorModel and
// the driver's own colour option, whose choice given takes the saved
// one's place); the pages are drawn as they print, so a saved "landscape"
// goes. Copies left at 0 are as saved, with their collation as saved.
OptionList jobOptions(const OptionList& saved, const JobOptions& chosen);

// Whether a choice of a driver's colour option prints grey: by its keyword
// ("KGray", "Grayscale", "Mono", ...), else by the driver's own words and
// code for it, where known.
bool greyColourChoice(const QByteArray& keyword, const QByteArray& text = {}, const QByteArray& code = {});

// The colour `saved` asks for: the driver's colour option where saved, else
// print-color-mode; Queue when neither.
ColourMode savedColourOf(const OptionList& saved);

} // namespace tav::printservice
