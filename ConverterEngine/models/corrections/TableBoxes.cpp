#include "models/corrections/TableBoxes.h"

#include <algorithm>

#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::TableBoxes {

namespace {

// Whether the line runs at the height of the box's rows (most of its height within the
// box's), so that a side edge, not the top or bottom, cuts it.
bool besideRows(const BBox& line, const BBox& box, const Options& options) {
    const double overlap = std::min(line.b, box.b) - std::max(line.t, box.t);
    return overlap >= options.minRowShare * line.height();
}

// The box with its top (bottom) edge moved past the prose lines at it that another
// region holds: a region of at least minOtherConfidence spanning half the box's width and
// reaching out over the edge, holding at least minHeldShare of each such line. The
// table's own lines keep the edge where it is: a line that is no prose, or a line of the
// box beside them that the region does not hold.
BBox withoutOthersLines(const BBox& box, const std::vector<Cluster>& detected, const PageLines& page,
                        const Options& options) {
    BBox kept = box;
    for (const Cluster& other : detected) {
        if (layout::isTableLike(other.label) || other.confidence < options.minOtherConfidence) continue;
        const bool overTop = other.bbox.t < box.t && other.bbox.b > box.t && other.bbox.b < box.b;
        const bool overBottom = other.bbox.b > box.b && other.bbox.t < box.b && other.bbox.t > box.t;
        const double sharedWidth = std::min(other.bbox.r, box.r) - std::max(other.bbox.l, box.l);
        if ((!overTop && !overBottom) || sharedWidth < 0.5 * box.width()) continue;
        std::vector<const TextCell*> held;
        bool onlyProse = true;
        for (const TextCell* line : page.visible) {
            if (!(line->bbox.intersectionArea(box) > 0)) continue;
            if (line->bbox.intersectionArea(other.bbox) < options.minHeldShare * line->bbox.area()) continue;
            held.push_back(line);
            onlyProse = onlyProse && DetectionText::readsAsProse(line->text, options.minProseWords);
        }
        if (held.empty() || !onlyProse) continue;
        const BBox lines = DetectionText::boxOf(held);
        const bool besideOthers = std::any_of(page.visible.begin(), page.visible.end(), [&](const TextCell* line) {
            return line->bbox.intersectionArea(box) > 0 &&
                   std::find(held.begin(), held.end(), line) == held.end() &&
                   (overTop ? line->bbox.t < lines.b : line->bbox.b > lines.t);
        });
        if (besideOthers) continue;
        if (overTop) kept.t = std::max(kept.t, lines.b);
        else kept.b = std::min(kept.b, lines.t);
    }
    return kept.t < kept.b ? kept : box;
}

}  // namespace

std::vector<Cluster> grown(std::vector<Cluster> detections, const PageLines& page, const Options& options) {
    const std::vector<Cluster> detected = detections;
    for (Cluster& detection : detections) {
        if (!layout::isTableLike(detection.label)) continue;
        const BBox box = withoutOthersLines(detection.bbox, detected, page, options);
        detection.bbox = box;
        for (const TextCell& line : page.lines) {
            const double lineArea = line.bbox.area();
            if (!(lineArea > 0)) continue;
            const double inside = line.bbox.intersectionArea(box);
            if (inside >= options.minShareInside * lineArea ||
                (inside >= options.minShareCut * lineArea && besideRows(line.bbox, box, options) &&
                 !DetectionText::heldByOtherRegion(line, detected, options.minHeldShare, options.minOtherConfidence)))
                detection.bbox = detection.bbox.unionWith(line.bbox);
        }
    }
    return detections;
}

}  // namespace ce::TableBoxes
