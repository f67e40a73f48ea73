/*
 * Corrects layout detections in three passes, in this order. First it drops text-region boxes that
 * a more confident near-duplicate outranks. Next it splits code detections that open with a
 * symbol-font bullet into list items. Last it relabels caption-like headings next to tables or
 * pictures, and table-like detections that read as one column of prose. Removing duplicates first
 * means a discarded copy of a code region is never split. The split draws new ids from above every
 * id already present.
 */
#include "models/corrections/RegionLabels.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "core/ListMarker.h"
#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::RegionLabels {

namespace {

// These labels take part in the duplicate test; tables, pictures and every other label are never
// dropped by it.
bool isTextRegion(DocLabel label) {
    switch (label) {
        case DocLabel::caption:
        case DocLabel::footnote:
        case DocLabel::listItem:
        case DocLabel::pageFooter:
        case DocLabel::pageHeader:
        case DocLabel::sectionHeader:
        case DocLabel::text:
        case DocLabel::title:
        case DocLabel::code: return true;
        default: return false;
    }
}

// The positions of the text-region detections that a more confident one of the same
// region outranks.
std::set<std::size_t> outranked(const std::vector<Cluster>& detections, const Options& options) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < detections.size(); ++i) {
        // Zero-area boxes are left out, so they are never dropped and never drop another.
        if (isTextRegion(detections[i].label) && detections[i].bbox.area() > 0) order.push_back(i);
    }
    // The stable sort keeps detections of equal confidence in input order, and ties never drop
    // each other because the test below needs strictly lower confidence.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return detections[a].confidence > detections[b].confidence;
    });
    std::set<std::size_t> dropped;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Cluster& keeper = detections[order[k]];
        // A detection that is already dropped, or below its own label's threshold, drops nothing.
        // For example, with text at 0.9 and a list item at 0.6 at IoU 0.8, the list item goes only
        // if 0.9 passes the text threshold.
        if (dropped.contains(order[k]) || keeper.confidence < layout::confidenceThreshold(keeper.label)) continue;
        for (std::size_t m = k + 1; m < order.size(); ++m) {
            const Cluster& other = detections[order[m]];
            // Labels are not compared here: any two text-region boxes that overlap this much count
            // as one region.
            if (other.confidence < keeper.confidence && keeper.bbox.iou(other.bbox) >= options.minSameRegionIoU)
                dropped.insert(order[m]);
        }
    }
    return dropped;
}

bool isFigureOrTable(DocLabel label) {
    return label == DocLabel::table || label == DocLabel::picture || label == DocLabel::documentIndex;
}

// Whether a table or picture detection lies just below or above the heading's box.
bool besideTableOrPicture(const Cluster& heading, double lineHeight, const std::vector<Cluster>& detections,
                          const Options& options) {
    const double reach = options.maxCaptionGapLines * lineHeight;
    return std::any_of(detections.begin(), detections.end(), [&](const Cluster& other) {
        if (!isFigureOrTable(other.label)) return false;
        const double overlap = std::min(heading.bbox.r, other.bbox.r) - std::max(heading.bbox.l, other.bbox.l);
        // The boxes must share some horizontal span; edges that only touch give zero overlap and
        // do not count.
        if (overlap <= 0) return false;
        const double below = other.bbox.t - heading.bbox.b;
        const double above = heading.bbox.t - other.bbox.b;
        return (below > -lineHeight && below <= reach) || (above > -lineHeight && above <= reach);
    });
}

bool isProseColumn(const std::vector<const TextCell*>& inside, const Options& options) {
    // A detection with fewer lines than minProseLines never counts as prose, so a small table
    // stays a table.
    if (static_cast<int>(inside.size()) < options.minProseLines) return false;
    const double height = DetectionText::medianHeight(inside);
    int prose = 0;
    // Lines are grouped into rows with half the median height as tolerance. Any row of two or more
    // lines means cells side by side, which rules out prose at once.
    for (const auto& row : DetectionText::rowsOf(inside, 0.5 * height)) {
        if (row.size() > 1) return false;
        if (DetectionText::readsAsProse(row.front()->text, options.minProseWords)) ++prose;
    }
    // Every row holds one line, so rows equal lines. For example, 8 lines need at least 6 prose
    // rows at minProseShare 0.75.
    return prose >= options.minProseShare * static_cast<double>(inside.size());
}

// A code detection whose first line opens with a symbol font's bullet is a list the
// model took for code: one list-item detection for each bulleted line and the lines
// below it down to the next one. Empty when the detection is not such a list.
std::vector<Cluster> bulletedItems(const Cluster& code, const PageLines& page, int& nextID,
                                   const Options& options) {
    std::vector<const TextCell*> inside = DetectionText::linesIn(code.bbox, page, options.minShareInside);
    // Sorting top to bottom lets the first line decide, and lets each line without a bullet join
    // the item above it.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const TextCell* a, const TextCell* b) { return a->bbox.t < b->bbox.t; });
    // An empty result tells the caller to keep the code detection as it is. Because the first line
    // is bulleted, items is never empty when the else branch below runs.
    if (inside.empty() || !ListMarkers::split(inside.front()->text).symbolFont) return {};
    std::vector<Cluster> items;
    for (const TextCell* line : inside) {
        if (ListMarkers::split(line->text).symbolFont) {
            Cluster item = code;
            // nextID is shared by the caller across all splits, so each new id is unique on the
            // page.
            item.id = items.empty() ? code.id : nextID++;
            item.label = DocLabel::listItem;
            // The item copies the code detection's confidence and other fields, and only its box
            // and label change.
            item.bbox = line->bbox;
            items.push_back(std::move(item));
        } else {
            items.back().bbox = items.back().bbox.unionWith(line->bbox);
        }
    }
    return items;
}

}  // namespace

std::vector<Cluster> corrected(std::vector<Cluster> detections, const PageLines& page, const Options& options) {
    // The dropped positions index the original vector, so they are applied before anything
    // reorders it.
    const std::set<std::size_t> dropped = outranked(detections, options);
    std::vector<Cluster> kept;
    for (std::size_t i = 0; i < detections.size(); ++i) {
        if (!dropped.contains(i)) kept.push_back(std::move(detections[i]));
    }
    int nextID = 0;
    // nextID becomes one past the largest id present.
    for (const Cluster& detection : kept) nextID = std::max(nextID, detection.id + 1);
    std::vector<Cluster> listed;
    for (Cluster& detection : kept) {
        std::vector<Cluster> items;
        if (detection.label == DocLabel::code) items = bulletedItems(detection, page, nextID, options);
        if (items.empty()) {
            listed.push_back(std::move(detection));
        } else {
            // The items take the code detection's place in the order.
            listed.insert(listed.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        }
    }
    kept = std::move(listed);
    for (Cluster& detection : kept) {
        if (detection.label == DocLabel::sectionHeader || detection.label == DocLabel::title) {
            // Only the first words count here, which recognition reads as well as the text
            // layer gives them: a scanned page's caption headings are captions too.
            std::vector<const TextCell*> inside =
                DetectionText::visibleLinesIn(detection.bbox, page, options.minShareInside);
            if (inside.empty()) continue;
            // The topmost line, by top edge, is the one tested for a caption label.
            const TextCell* first = *std::min_element(inside.begin(), inside.end(), [](const TextCell* a, const TextCell* b) {
                return a->bbox.t < b->bbox.t;
            });
            // The neighbour search runs over kept, which now also holds the split list items; only
            // tables, pictures and indexes can match.
            if (DetectionText::startsWithCaptionLabel(first->text) &&
                besideTableOrPicture(detection, first->bbox.height(), kept, options))
                detection.label = DocLabel::caption;
        } else if (layout::isTableLike(detection.label)) {
            // Unlike the heading test above, this test uses linesIn rather than visibleLinesIn.
            if (isProseColumn(DetectionText::linesIn(detection.bbox, page, options.minShareInside), options))
                detection.label = DocLabel::text;
        }
    }
    return kept;
}

}  // namespace ce::RegionLabels
