#include "models/corrections/ModelCorrections.h"

namespace ce::ModelCorrections {

Detections corrected(Detections detections, const Lines& lines, const Page& page) {
    for (const Correction& correction : layoutCorrections)
        detections = correction.apply(std::move(detections), lines, page);
    return detections;
}

}  // namespace ce::ModelCorrections
