/*
 * Joins same-label table detections stacked one over the other into one box. joined tries every
 * ordered pair and asks onePiece whether the two read as one table. onePiece compares edges with
 * sameWidth, then walks the page's visible lines lying between the two boxes' own lines, and then
 * measures the white gaps left among them. After each join the scan restarts, because the erase
 * shifts indices and the grown box may now meet a third.
 */
#include "models/corrections/TableSplits.h"

#include <algorithm>
#include <cmath>

#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::TableSplits {

namespace {

// Only table-like labels that clear their label's layout threshold take part; weaker detections
// are never joined.
bool passes(const Cluster& detection) {
    return layout::isTableLike(detection.label) && detection.confidence >= layout::confidenceThreshold(detection.label);
}

bool sameWidth(const BBox& a, const BBox& b, const Options& options) {
    // The tolerance scales with the wider box: with maxEdgeOffset 0.02 and widths 400 and 390, the
    // left edges and the right edges may each differ by up to 8 points.
    const double tolerance = options.maxEdgeOffset * std::max(a.width(), b.width());
    return std::abs(a.l - b.l) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

bool onePiece(const Cluster& upper, const Cluster& lower, const std::vector<Cluster>& detections,
              const PageLines& page, const Options& options) {
    if (!sameWidth(upper.bbox, lower.bbox, options)) return false;
    const auto upperLines = DetectionText::visibleLinesIn(upper.bbox, page, options.minShareInside);
    const auto lowerLines = DetectionText::visibleLinesIn(lower.bbox, page, options.minShareInside);
    // A box without visible lines gives no column edges and no gap bounds, so it is never joined.
    if (upperLines.empty() || lowerLines.empty()) return false;
    std::vector<const TextCell*> own = upperLines;
    own.insert(own.end(), lowerLines.begin(), lowerLines.end());
    // The gap is measured from the upper box's lowest line to the lower box's highest line, not
    // between the boxes' own edges.
    const double from = DetectionText::boxOf(upperLines).b;
    const double to = DetectionText::boxOf(lowerLines).t;

    const double left = std::min(upper.bbox.l, lower.bbox.l);
    const double right = std::max(upper.bbox.r, lower.bbox.r);
    std::vector<const TextCell*> between;
    for (const TextCell* line : page.visible) {
        // The boxes' own lines define the columns and are not tested against them.
        if (std::find(own.begin(), own.end(), line) != own.end()) continue;
        const double middle = line->bbox.centerY();
        if (middle <= from || middle >= to || line->bbox.r <= left || line->bbox.l >= right) continue;
        // A line overlapping the joint span that sticks out past it by more than maxAlignOffset
        // belongs to something wider, which keeps the tables apart.
        if (line->bbox.l < left - options.maxAlignOffset || line->bbox.r > right + options.maxAlignOffset) return false;
        if (DetectionText::heldByOtherRegion(*line, detections, options.minShareInside, options.minOtherConfidence) ||
            !DetectionText::onColumnEdge(*line, own, options.maxAlignOffset))
            return false;
        between.push_back(line);
    }
    std::sort(between.begin(), between.end(),
              [](const TextCell* a, const TextCell* b) { return a->bbox.t < b->bbox.t; });
    double widest = 0;
    double reached = from;
    for (const TextCell* line : between) {
        widest = std::max(widest, line->bbox.t - reached);
        reached = std::max(reached, line->bbox.b);
    }
    widest = std::max(widest, to - reached);
    return widest <= options.maxSpaceLines * DetectionText::medianHeight(own);
}

}  // namespace

std::vector<Cluster> joined(std::vector<Cluster> detections, const PageLines& page, const Options& options) {
    // Each join erases one detection, so the loop ends after at most size − 1 joins.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < detections.size() && !changed; ++i) {
            for (std::size_t j = 0; j < detections.size() && !changed; ++j) {
                Cluster& upper = detections[i];
                const Cluster& lower = detections[j];
                if (i == j || upper.label != lower.label || !passes(upper) || !passes(lower)) continue;
                // Which box is upper is decided by position, not by vector order; a box nested in
                // the other or sharing its top is never taken as upper.
                if (!(upper.bbox.t < lower.bbox.t && upper.bbox.b < lower.bbox.b)) continue;
                if (!onePiece(upper, lower, detections, page, options)) continue;
                upper.bbox = upper.bbox.unionWith(lower.bbox);
                upper.confidence = std::max(upper.confidence, lower.confidence);
                detections.erase(detections.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
            }
        }
    }
    return detections;
}

}  // namespace ce::TableSplits
