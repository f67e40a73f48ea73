/*
 * Removes picture detections that the tests in the header show to hold only recognised text. It
 * filters the vector in place with one predicate, so the detections that survive keep their order.
 */
#include "models/corrections/RecognisedPictureText.h"

#include <algorithm>

#include "models/corrections/DetectionText.h"

namespace ce::RecognisedPictureText {

std::vector<Cluster> relabelled(std::vector<Cluster> detections, const PageLines& page,
                                const Options& options) {
    auto isText = [&](const Cluster& detection) {
        if (detection.label != DocLabel::picture) return false;
        const auto inside = DetectionText::visibleLinesIn(detection.bbox, page, options.minShareInside);
        std::vector<const TextCell*> recognised;
        for (const TextCell* line : inside) {
            // One text-layer line anywhere in the picture is enough to keep it, and this is
            // checked before any confidence is looked at.
            if (!line->fromOCR) return false;
            if (line->confidence >= options.minConfidence) recognised.push_back(line);
        }
        // A picture with no lines, or with only low-confidence ones, fails at once because nothing
        // was recognised.
        return !recognised.empty() && DetectionText::coverOf(detection.bbox, recognised) >= options.minCover &&
               DetectionText::readsAsWords(recognised);
    };
    std::erase_if(detections, isText);
    return detections;
}

}  // namespace ce::RecognisedPictureText
