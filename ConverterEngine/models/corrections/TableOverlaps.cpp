#include "models/corrections/TableOverlaps.h"

#include <algorithm>

#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::TableOverlaps {

namespace {

bool passes(const Cluster& detection) {
    return layout::isTableLike(detection.label) && detection.confidence >= layout::confidenceThreshold(detection.label);
}

bool contains(const std::vector<const TextCell*>& lines, const TextCell* line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool besideRows(const BBox& line, const BBox& box, const Options& options) {
    const double overlap = std::min(line.b, box.b) - std::max(line.t, box.t);
    return overlap >= options.minRowShare * line.height();
}

// Which of the two detections a reader keeps, by their lines: true for the first.
bool keepsFirst(const Cluster& first, std::size_t firstLines, const Cluster& second, std::size_t secondLines) {
    if (firstLines != secondLines) return firstLines > secondLines;
    return first.confidence >= second.confidence;
}

}  // namespace

std::vector<Cluster> kept(std::vector<Cluster> detections, const PageLines& page, const Options& options) {
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < detections.size() && !changed; ++i) {
            for (std::size_t j = i + 1; j < detections.size() && !changed; ++j) {
                if (!passes(detections[i]) || !passes(detections[j])) continue;
                const auto first = DetectionText::visibleLinesIn(detections[i].bbox, page, options.minShareInside);
                const auto second = DetectionText::visibleLinesIn(detections[j].bbox, page, options.minShareInside);
                const auto shared = static_cast<double>(
                    std::count_if(first.begin(), first.end(), [&](const TextCell* line) { return contains(second, line); }));
                const auto fewer = static_cast<double>(std::min(first.size(), second.size()));
                if (shared == 0 || shared < options.minSharedShare * fewer) continue;

                const bool firstStays = keepsFirst(detections[i], first.size(), detections[j], second.size());
                const std::size_t stays = firstStays ? i : j;
                const std::size_t goes = firstStays ? j : i;
                const auto& own = firstStays ? first : second;
                const auto& other = firstStays ? second : first;
                BBox box = detections[stays].bbox;
                for (const TextCell* line : other) {
                    if (contains(own, line) || !besideRows(line->bbox, detections[stays].bbox, options) ||
                        DetectionText::heldByOtherRegion(*line, detections, options.minShareInside,
                                                         options.minOtherConfidence))
                        continue;
                    box = box.unionWith(line->bbox);
                }
                detections[stays].bbox = box;
                detections.erase(detections.begin() + static_cast<std::ptrdiff_t>(goes));
                changed = true;
            }
        }
    }
    return detections;
}

}  // namespace ce::TableOverlaps
