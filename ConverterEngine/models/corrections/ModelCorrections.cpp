/*
 * Lists the correction names, checks names given against them, and runs the layout corrections in
 * list order, each on the detections the one before it returned. A correction the options skip is
 * passed over, and the detections go on to the next one unchanged.
 */
#include "models/corrections/ModelCorrections.h"

#include <algorithm>

namespace ce::ModelCorrections {

std::vector<std::string_view> allNames() {
    std::vector<std::string_view> names;
    for (const Correction& correction : layoutCorrections) names.push_back(correction.name);
    names.insert(names.end(), tableCorrections.begin(), tableCorrections.end());
    return names;
}

CorrectionNames checkedNames(const std::vector<std::string>& names) {
    const std::vector<std::string_view> known = allNames();
    CorrectionNames checked;
    for (const std::string& name : names) {
        // Names must match exactly; the first unknown one stops the check, and the message lists
        // every known name, layout corrections first.
        if (std::ranges::find(known, name) == known.end()) {
            std::string message = "no correction is named \"" + name + "\"; the corrections are";
            for (const std::string_view knownName : known) message += " " + std::string(knownName);
            throw UnknownCorrection(message);
        }
        checked.insert(name);
    }
    return checked;
}

Detections corrected(Detections detections, const std::vector<TextCell>& lines, const Page& page,
                     const Options& options) {
    // Built once, so each correction reads the same facts of these lines.
    const PageLines pageLines(lines);
    for (const Correction& correction : layoutCorrections) {
        if (options.applies(correction.name)) detections = correction.apply(std::move(detections), pageLines, page);
    }
    return detections;
}

}  // namespace ce::ModelCorrections
