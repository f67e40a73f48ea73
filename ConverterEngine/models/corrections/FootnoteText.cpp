/*
 * Relabels footnote detections as text when their type is as wide per character as the page's
 * other text and none of their lines opens with a note mark. It first collects the lines held by
 * footnote, table, document-index and picture detections. The visible lines outside them give the
 * page's reference width. Only then is each footnote measured against it. Detections keep their
 * order, and none is added or removed.
 */
#include "models/corrections/FootnoteText.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/Median.h"
#include "core/Regex.h"
#include "core/Utf8.h"
#include "models/corrections/DetectionText.h"

namespace ce::FootnoteText {

namespace {

bool opensWithNoteMark(const std::string& text) {
    static const Regex mark(u"^\\s*([0-9]|[*\u2020\u2021\u00a7\u00b9\u00b2\u00b3\u2070-\u2079]|[(\\[][0-9a-z]{1,3}[)\\]])",
                            UREGEX_CASE_INSENSITIVE);
    return mark.find(icu::UnicodeString::fromUTF8(text));
}

bool setsApart(DocLabel label) {
    return label == DocLabel::footnote || label == DocLabel::table || label == DocLabel::documentIndex ||
           label == DocLabel::picture;
}

double widthPerCharacter(const TextCell& line) {
    std::size_t count = 0;
    // The increment counts one scalar per call because nextScalar advances i past a whole UTF-8
    // sequence, so an accented letter counts once and not per byte.
    for (std::size_t i = 0; i < line.text.size(); ++count) nextScalar(line.text, i);
    return line.bbox.width() / static_cast<double>(count);
}

double medianWidthPerCharacter(const std::vector<const TextCell*>& lines) {
    std::vector<double> widths;
    for (const TextCell* line : lines) widths.push_back(widthPerCharacter(*line));
    return median(std::move(widths));
}

}  // namespace

std::vector<Cluster> relabelled(std::vector<Cluster> detections, const PageLines& page, const Options& options) {
    // The set is keyed by pointer, so a line held by several such detections is counted once, and
    // lines match only when they come from the same PageLines.
    std::set<const TextCell*> apart;
    for (const Cluster& detection : detections) {
        if (!setsApart(detection.label)) continue;
        for (const TextCell* line : DetectionText::visibleLinesIn(detection.bbox, page, options.minShareInside))
            apart.insert(line);
    }
    std::vector<const TextCell*> others;
    for (const TextCell* line : page.visible) {
        if (!apart.contains(line)) others.push_back(line);
    }
    // With fewer than minOtherLines (3 by default) other lines, the page's type size is not
    // measured and every detection comes back unchanged.
    if (static_cast<int>(others.size()) < options.minOtherLines) return detections;
    const double otherSize = medianWidthPerCharacter(others);
    for (Cluster& detection : detections) {
        if (detection.label != DocLabel::footnote) continue;
        const auto inside = DetectionText::visibleLinesIn(detection.bbox, page, options.minShareInside);
        // With otherSize 5 and minSizeRatio 0.85, the bar is 4.25: a footnote at 4.0 stays a
        // footnote, and one at 4.5 goes on to the note-mark test.
        if (inside.empty() || medianWidthPerCharacter(inside) < options.minSizeRatio * otherSize) continue;
        // One line opening with a mark keeps the whole detection a footnote.
        if (std::any_of(inside.begin(), inside.end(), [](const TextCell* line) { return opensWithNoteMark(line->text); }))
            continue;
        detection.label = DocLabel::text;
    }
    return detections;
}

}  // namespace ce::FootnoteText
