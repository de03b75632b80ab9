/*
 * Builds the option list a job is sent with, and reads which colour saved options ask for.
 * jobOptions copies the saved list, drops the saved entries a chosen field overrides, lays the
 * driver options chosen over it, then writes the dialog's fields with setOption. savedColourOf
 * reads the driver's ColorModel before print-color-mode.
 */
#include "printing/printjoboptions.h"

#include <algorithm>

namespace tav::printservice {

OptionList jobOptions(const OptionList& saved, const JobOptions& chosen)
{
    OptionList out = saved;
    QList<QByteArray> replaced{"landscape"};
    if (chosen.paperSet)
        replaced << "PageSize" << "PageRegion";
    if (!chosen.sides.isEmpty())
        replaced << "Duplex";
    if (chosen.colour != ColourMode::Queue || !chosen.colourModel.isEmpty())
        replaced << "ColorModel" << chosen.colourOption;
    // Removal must come before the driver options and fields are written, or the saved driver
    // names would stay beside them.
    out.removeIf([&](const auto& o) { return replaced.contains(o.first); });
    for (const auto& [name, value] : chosen.options)
        setOption(out, name, value);

    // Copies set take the saved ones' place; none saved: one.
    const QByteArray savedCopies = optionValue(out, "copies");
    // Saved copies "3" with chosen.copies 0 keep 3; with neither, copies becomes max(1, 0) = 1.
    if (chosen.copies > 0 || savedCopies.isEmpty())
        setOption(out, "copies", QByteArray::number(std::max(1, chosen.copies)));
    // Copies as saved go with their collation as saved, if any.
    const bool savedCollation
        = !optionValue(out, "multiple-document-handling").isEmpty() || !optionValue(out, "collate").isEmpty();
    const int copies = chosen.copies > 0 ? chosen.copies : savedCopies.toInt();
    // Chosen copies always set collation; saved copies only when no collation was saved. One copy
    // needs none.
    if (copies > 1 && (chosen.copies > 0 || !savedCollation))
        setOption(out, "multiple-document-handling",
                  chosen.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies");
    if (!chosen.sides.isEmpty())
        setOption(out, "sides", chosen.sides.toUtf8());
    if (!chosen.colourModel.isEmpty())
        setOption(out, chosen.colourOption, chosen.colourModel);
    if (chosen.colour == ColourMode::Grey)
        setOption(out, "print-color-mode", "monochrome");
    else if (chosen.colour == ColourMode::Colour)
        setOption(out, "print-color-mode", "color");
    if (!chosen.media.isEmpty())
        setOption(out, "media", chosen.media);
    // The pages are drawn as they are to print; the service turns none.
    setOption(out, "orientation-requested", chosen.landscape ? "4" : "3");
    // Pages 2 to 5 give "2-5"; a reversed or zero range sends none, which prints every page.
    if (chosen.fromPage > 0 && chosen.toPage >= chosen.fromPage)
        setOption(out, "page-ranges", QByteArray::number(chosen.fromPage) + '-' + QByteArray::number(chosen.toPage));
    return out;
}

bool greyColourChoice(const QByteArray& keyword, const QByteArray& text, const QByteArray& code)
{
    return choiceColour(keyword, text, code) == ChoiceColour::Grey;
}

ColourMode savedColourOf(const OptionList& saved)
{
    const QByteArray model = optionValue(saved, "ColorModel");
    // ColorModel outranks print-color-mode when both are saved.
    if (!model.isEmpty())
        return greyColourChoice(model) ? ColourMode::Grey : ColourMode::Colour;
    const QByteArray mode = optionValue(saved, "print-color-mode");
    if (mode == "color")
        return ColourMode::Colour;
    // Any saved value ending in "monochrome" counts as grey.
    if (mode.endsWith("monochrome"))
        return ColourMode::Grey;
    return ColourMode::Queue;
}

} // namespace tav::printservice
