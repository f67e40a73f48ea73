#include "models/corrections/TableRows.h"

#include <algorithm>
#include <cmath>

#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::TableRows {

namespace {

// The row of lines right above the table's lines: the lines within the box's horizontal
// extent whose white space to the table's top line is at most maxSpaceLines line
// heights, on the row of the lowest of them.
std::vector<const TextCell*> rowAbove(const BBox& box, const std::vector<const TextCell*>& own,
                                      const PageLines& page, const Options& options) {
    const double top = DetectionText::boxOf(own).t;
    const double height = DetectionText::medianHeight(own);
    std::vector<const TextCell*> near;
    for (const TextCell* line : page.visible) {
        if (line->bbox.r <= box.l || line->bbox.l >= box.r) continue;
        if (std::find(own.begin(), own.end(), line) != own.end()) continue;
        if (line->bbox.centerY() < top && top - line->bbox.b <= options.maxSpaceLines * height) near.push_back(line);
    }
    if (near.empty()) return near;
    const TextCell* lowest = *std::max_element(
        near.begin(), near.end(), [](const TextCell* a, const TextCell* b) { return a->bbox.b < b->bbox.b; });
    std::erase_if(near, [&](const TextCell* line) {
        return std::abs(line->bbox.centerY() - lowest->bbox.centerY()) > 0.5 * lowest->bbox.height();
    });
    return near;
}

bool isTableRow(const std::vector<const TextCell*>& row, const BBox& box, const std::vector<const TextCell*>& own,
                const std::vector<Cluster>& detections, const Options& options) {
    if (static_cast<int>(row.size()) < options.minRowLines) return false;
    return std::all_of(row.begin(), row.end(), [&](const TextCell* line) {
        return line->bbox.l >= box.l - options.maxAlignOffset && line->bbox.r <= box.r + options.maxAlignOffset &&
               DetectionText::onColumnEdge(*line, own, options.maxAlignOffset) &&
               !DetectionText::readsAsProse(line->text, options.minProseWords) &&
               !DetectionText::heldByOtherRegion(*line, detections, options.minShareInside, options.minOtherConfidence);
    });
}

// Whether a line of the row lies in another table or contents box of at least
// minOtherConfidence, as the boxes stand: one table's line is never taken into a second,
// which would write it twice.
bool heldByAnotherTable(const std::vector<const TextCell*>& row, const std::vector<Cluster>& detections,
                        std::size_t table, const Options& options) {
    for (std::size_t k = 0; k < detections.size(); ++k) {
        if (k == table || !layout::isTableLike(detections[k].label) ||
            detections[k].confidence < options.minOtherConfidence)
            continue;
        for (const TextCell* line : row) {
            if (line->bbox.intersectionArea(detections[k].bbox) >= options.minShareInside * line->bbox.area())
                return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Cluster> grown(std::vector<Cluster> detections, const PageLines& page, const Options& options) {
    const std::vector<Cluster> detected = detections;
    for (std::size_t k = 0; k < detections.size(); ++k) {
        Cluster& detection = detections[k];
        if (!layout::isTableLike(detection.label)) continue;
        while (true) {
            const auto own = DetectionText::visibleLinesIn(detection.bbox, page, options.minShareInside);
            if (own.empty()) break;
            const auto row = rowAbove(detection.bbox, own, page, options);
            if (!isTableRow(row, detection.bbox, own, detected, options) ||
                heldByAnotherTable(row, detections, k, options))
                break;
            detection.bbox = detection.bbox.unionWith(DetectionText::boxOf(row));
        }
    }
    return detections;
}

}  // namespace ce::TableRows
