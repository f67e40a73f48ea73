#include "models/corrections/ModelCorrections.h"

namespace ce::ModelCorrections {

Detections corrected(Detections detections, const std::vector<TextCell>& lines, const Page& page) {
    const PageLines pageLines(lines);
    for (const Correction& correction : layoutCorrections)
        detections = correction.apply(std::move(detections), pageLines, page);
    return detections;
}

}  // namespace ce::ModelCorrections
