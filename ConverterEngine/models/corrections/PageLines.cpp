/*
 * Works out a page's line facts once: visible lines, the text-layer ones among them, and their
 * heights. A height stays 0 when no line qualifies.
 */
#include "models/corrections/PageLines.h"

#include <algorithm>

#include "models/corrections/DetectionText.h"

namespace ce {

PageLines::PageLines(const std::vector<TextCell>& lines) : lines(lines) {
    for (const TextCell& line : lines) {
        if (!DetectionText::isVisible(line)) continue;
        visible.push_back(&line);
        if (!line.fromOCR) textLayer.push_back(&line);
    }
    if (!visible.empty()) visibleMedianHeight = DetectionText::medianHeight(visible);
    if (textLayer.empty()) return;
    textLayerMedianHeight = DetectionText::medianHeight(textLayer);
    for (const TextCell* line : textLayer) textLayerTallest = std::max(textLayerTallest, line->bbox.height());
}

}  // namespace ce
