#include "models/corrections/HeaderTitles.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/RunningFurniture.h"
#include "core/Whitespace.h"
#include "models/corrections/DetectionText.h"

namespace ce::HeaderTitles {

namespace {

double tallest(const std::vector<const TextCell*>& lines) {
    double height = 0;
    for (const TextCell* line : lines) height = std::max(height, line->bbox.height());
    return height;
}

bool holdsPageNumber(const std::vector<const TextCell*>& lines) {
    for (const TextCell* line : lines) {
        if (!RunningFurniture::pageNumberSlots(RunningFurniture::normalisedKey(line->text)).empty()) return true;
    }
    return false;
}

// Whether one of the lines is a line at the top of another page (their keys as running
// furniture compares texts).
bool repeatsOnAnotherPage(const std::vector<const TextCell*>& lines, const std::vector<std::string>& otherTopKeys) {
    return std::any_of(lines.begin(), lines.end(), [&](const TextCell* line) {
        const std::string key = RunningFurniture::normalisedKey(trimmingWhitespace(line->text));
        return std::find(otherTopKeys.begin(), otherTopKeys.end(), key) != otherTopKeys.end();
    });
}

}  // namespace

std::vector<Cluster> relabelled(std::vector<Cluster> detections, const PageLines& page, const DocumentPlace& place,
                                const Options& options) {
    if (page.textLayer.empty() || !place.opensDocument) return detections;
    const double pageMedian = page.textLayerMedianHeight;
    const double pageTallest = page.textLayerTallest;
    std::optional<std::vector<std::string>> otherTopKeys;  // read once, when a header is looked at
    for (Cluster& detection : detections) {
        if (detection.label != DocLabel::pageHeader) continue;
        const auto inside = DetectionText::linesIn(detection.bbox, page, options.minShareInside);
        if (inside.empty()) continue;
        // All the page's text has no body for it to head; otherwise only the largest type is a title.
        const bool allText = inside.size() == page.textLayer.size();
        if (!allText && (DetectionText::medianHeight(inside) < options.minHeightRatio * pageMedian ||
                         tallest(inside) < options.largestTolerance * pageTallest || holdsPageNumber(inside)))
            continue;
        if (!otherTopKeys && place.otherPagesTopLines) {
            otherTopKeys.emplace();
            for (const std::string& text : place.otherPagesTopLines())
                otherTopKeys->push_back(RunningFurniture::normalisedKey(trimmingWhitespace(text)));
        }
        if (otherTopKeys && repeatsOnAnotherPage(inside, *otherTopKeys)) continue;
        detection.label = allText ? DocLabel::text : DocLabel::title;
    }
    return detections;
}

}  // namespace ce::HeaderTitles
