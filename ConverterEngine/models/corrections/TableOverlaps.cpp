#include "models/corrections/TableOverlaps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

// One axis of a box: its edges along the page's rows (top, bottom) or columns (left, right).
struct Axis {
    double BBox::*low;
    double BBox::*high;
};
constexpr Axis down{&BBox::t, &BBox::b};
constexpr Axis across{&BBox::l, &BBox::r};

// Where the shared lines lie among a table's own lines along the axis: at its high edge
// (after every own line) or its low edge (before every own line), with the room between
// the nearest own line and them. None when own lines lie on both sides or beside them.
struct Edge {
    bool high = false;
    double room = 0;
};

std::optional<Edge> edgeOf(const std::vector<const TextCell*>& own, const BBox& shared, Axis axis) {
    bool before = true, after = true;
    double lastEnd = -std::numeric_limits<double>::infinity();
    double firstStart = std::numeric_limits<double>::infinity();
    for (const TextCell* line : own) {
        const double centre = (line->bbox.*axis.low + line->bbox.*axis.high) / 2;
        before = before && centre < shared.*axis.low;
        after = after && centre > shared.*axis.high;
        lastEnd = std::max(lastEnd, line->bbox.*axis.high);
        firstStart = std::min(firstStart, line->bbox.*axis.low);
    }
    if (before) return Edge{true, std::max(0.0, shared.*axis.low - lastEnd)};
    if (after) return Edge{false, std::max(0.0, firstStart - shared.*axis.high)};
    return std::nullopt;
}

// Two tables that share a few lines (one box reaching over the next table's first row):
// the lines stay in one table and the other box gives them up, its edge moved to theirs.
// The box whose own lines lie further from them gives them up (on about equal room, the
// one a reader would drop, keepsFirst); a box that holds them between its own lines
// keeps them. False when neither box holds them at an edge.
bool separated(Cluster& first, const std::vector<const TextCell*>& firstLines, Cluster& second,
               const std::vector<const TextCell*>& secondLines, const std::vector<const TextCell*>& shared) {
    std::vector<const TextCell*> firstOwn, secondOwn;
    for (const TextCell* line : firstLines)
        if (!contains(shared, line)) firstOwn.push_back(line);
    for (const TextCell* line : secondLines)
        if (!contains(shared, line)) secondOwn.push_back(line);
    const BBox block = DetectionText::boxOf(shared);
    for (const Axis axis : {down, across}) {
        const std::optional<Edge> firstEdge = edgeOf(firstOwn, block, axis);
        const std::optional<Edge> secondEdge = edgeOf(secondOwn, block, axis);
        if (!firstEdge && !secondEdge) continue;
        bool firstGivesUp = firstEdge.has_value();
        if (firstEdge && secondEdge) {
            const double sameRoom = 0.25 * DetectionText::medianHeight(shared);
            firstGivesUp = std::abs(firstEdge->room - secondEdge->room) > sameRoom
                               ? firstEdge->room > secondEdge->room
                               : !keepsFirst(first, firstLines.size(), second, secondLines.size());
        }
        Cluster& givesUp = firstGivesUp ? first : second;
        const Edge edge = firstGivesUp ? *firstEdge : *secondEdge;
        if (edge.high)
            givesUp.bbox.*axis.high = block.*axis.low;
        else
            givesUp.bbox.*axis.low = block.*axis.high;
        return true;
    }
    return false;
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
                std::vector<const TextCell*> shared;
                for (const TextCell* line : first)
                    if (contains(second, line)) shared.push_back(line);
                if (shared.empty()) continue;
                const auto fewer = static_cast<double>(std::min(first.size(), second.size()));
                if (static_cast<double>(shared.size()) < options.minSharedShare * fewer) {
                    changed = separated(detections[i], first, detections[j], second, shared);
                    continue;
                }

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
