/*
 * Corrects each kept page-header or page-footer detection against the page's visible lines, one at
 * a time in input order. A detection sandwiched between body-sized lines becomes text at once.
 * Otherwise it first grows over adjoining loose lines in both directions. It then becomes text if
 * its grown lines are body-sized and the next content toward the body lies within maxBodyGapLines.
 * The helpers read the same vector as it changes, so later detections see earlier growth and
 * relabelling.
 */
#include "models/corrections/RunningHeaders.h"

#include <algorithm>
#include <cmath>

#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::RunningHeaders {

namespace {

bool isFurniture(DocLabel label) { return label == DocLabel::pageHeader || label == DocLabel::pageFooter; }

// A detection under its label's threshold is ignored throughout: it is not corrected and does not
// count as holding a line or as a neighbour.
bool kept(const Cluster& detection) { return detection.confidence >= layout::confidenceThreshold(detection.label); }

// The tolerance is relative to the larger height. At 0.15, heights 10 and 11.5 match (1.5 ≤
// 1.725), but 10 and 12 do not (2 > 1.8).
bool sameSize(double a, double b, const Options& options) {
    return std::abs(a - b) <= options.maxSizeDelta * std::max(a, b);
}

// Sharing a column means a strictly positive horizontal overlap.
bool sharesColumn(const BBox& a, const BBox& b) { return std::min(a.r, b.r) > std::max(a.l, b.l); }

bool contains(const std::vector<const TextCell*>& lines, const TextCell* line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The nearest visible line above (or below) the box in its column that is not one of its own.
const TextCell* nearestLine(const BBox& box, const std::vector<const TextCell*>& inside,
                            const std::vector<const TextCell*>& visible, bool below) {
    const TextCell* nearest = nullptr;
    for (const TextCell* line : visible) {
        if (contains(inside, line) || !sharesColumn(line->bbox, box)) continue;
        // The side is judged by the line's centre, so a line that partly overlaps the box still
        // counts as above or below it.
        const bool side = below ? line->bbox.centerY() > box.b : line->bbox.centerY() < box.t;
        if (!side) continue;
        // The nearest line below is the one with the smallest top; the nearest above has the
        // largest bottom.
        if (nearest == nullptr || (below ? line->bbox.t < nearest->bbox.t : line->bbox.b > nearest->bbox.b))
            nearest = line;
    }
    return nearest;
}

// The white space between the box and the nearest line or other kept detection below
// (or above) it in its column; infinity when there is none.
double gapToNext(const BBox& box, const Cluster& self, const TextCell* line, const std::vector<Cluster>& detections,
                 bool below) {
    double gap = HUGE_VAL;
    // The gap can be negative when the neighbour overlaps the box.
    if (line != nullptr) gap = below ? line->bbox.t - box.b : box.t - line->bbox.b;
    for (const Cluster& other : detections) {
        // Other headers and footers are not body, so they never shorten the gap.
        if (&other == &self || isFurniture(other.label) || !kept(other) || !sharesColumn(other.bbox, box)) continue;
        const bool side = below ? other.bbox.centerY() > box.b : other.bbox.centerY() < box.t;
        if (side) gap = std::min(gap, below ? other.bbox.t - box.b : box.t - other.bbox.b);
    }
    return gap;
}

bool heldByFurniture(const TextCell& line, const std::vector<Cluster>& detections, double minShareInside) {
    return std::any_of(detections.begin(), detections.end(), [&](const Cluster& d) {
        return isFurniture(d.label) && kept(d) && line.bbox.intersectionArea(d.bbox) >= minShareInside * line.bbox.area();
    });
}

bool heldByAny(const TextCell& line, const std::vector<Cluster>& detections) {
    return std::any_of(detections.begin(), detections.end(), [&](const Cluster& d) {
        // Unlike heldByFurniture, any kept detection that covers more than a fifth of the line
        // claims it, measured against its normalised box.
        return kept(d) && line.bbox.intersectionArea(layout::normalised(d.bbox)) > 0.2 * line.bbox.area();
    });
}

}  // namespace

std::vector<Cluster> corrected(std::vector<Cluster> detections, const PageLines& page, double pageHeight,
                               const Options& options) {
    const std::vector<const TextCell*>& visible = page.visible;
    // Without visible lines there is no body height to compare against, so nothing changes.
    if (visible.empty()) return detections;
    const double bodyHeight = page.visibleMedianHeight;

    for (Cluster& detection : detections) {
        if (!isFurniture(detection.label) || !kept(detection)) continue;
        const bool header = detection.label == DocLabel::pageHeader;
        std::vector<const TextCell*> inside = DetectionText::visibleLinesIn(detection.bbox, page, options.minShareInside);
        if (inside.empty()) continue;
        // box is the extent of the detection's own lines, not the model's box, and every gap is
        // measured from it.
        BBox box = DetectionText::boxOf(inside);
        const double height = DetectionText::medianHeight(inside);

        const auto bodyLine = [&](const TextCell* line, double gapLimit) {
            // Whichever side the line lies on, one term is the distance between it and the box and
            // the other is negative, so max picks the distance.
            const double gap = std::max(line->bbox.t - box.b, box.t - line->bbox.b);
            return sameSize(line->bbox.height(), bodyHeight, options) &&
                   !heldByFurniture(*line, detections, options.minShareInside) && gap <= gapLimit;
        };
        const TextCell* above = nearestLine(box, inside, visible, false);
        const TextCell* below = nearestLine(box, inside, visible, true);
        const bool sandwiched =
            above != nullptr && below != nullptr && bodyLine(above, 2 * height) && bodyLine(below, 2 * height);
        if (sandwiched) {
            detection.label = DocLabel::text;
            continue;
        }

        // The loose lines that go on from the header's (or footer's) lines, either way.
        for (const bool downwards : {true, false}) {
            while (true) {
                const TextCell* next = nearestLine(box, inside, visible, downwards);
                // Growth in this direction stops at the first line that another kept detection
                // already holds.
                if (next == nullptr || heldByAny(*next, detections)) break;
                // This is the outermost own line on the growing side, which is the last line
                // added.
                const TextCell* edge = downwards ? *std::max_element(inside.begin(), inside.end(),
                                                                     [](const TextCell* a, const TextCell* b) {
                                                                         return a->bbox.b < b->bbox.b;
                                                                     })
                                                 : *std::min_element(inside.begin(), inside.end(),
                                                                     [](const TextCell* a, const TextCell* b) {
                                                                         return a->bbox.t < b->bbox.t;
                                                                     });
                const double tallest = std::max(edge->bbox.height(), next->bbox.height());
                const double between = downwards ? next->bbox.t - edge->bbox.b : edge->bbox.t - next->bbox.b;
                if (!sameSize(edge->bbox.height(), next->bbox.height(), options)) break;
                if (between < -0.3 * tallest || between > options.maxLineGapLines * tallest) break;
                // At band 0.15, a header's new line must end in the top 15% of the page, and a
                // footer's must begin in the bottom 15%.
                const bool inBand = header ? next->bbox.b <= options.band * pageHeight
                                           : next->bbox.t >= (1 - options.band) * pageHeight;
                if (!inBand) break;
                detection.bbox = detection.bbox.unionWith(next->bbox);
                box = box.unionWith(next->bbox);
                // Adding the line to inside makes nearestLine skip it on the next round, so the
                // loop moves on instead of finding it again.
                inside.push_back(next);
            }
        }
        const double grownHeight = DetectionText::medianHeight(inside);
        // The body lies below a header and above a footer, so header is passed as the below flag.
        const double gap = gapToNext(box, detection, nearestLine(box, inside, visible, header), detections, header);
        if (sameSize(grownHeight, bodyHeight, options) && gap <= options.maxBodyGapLines * grownHeight)
            detection.label = DocLabel::text;
    }
    return detections;
}

}  // namespace ce::RunningHeaders
