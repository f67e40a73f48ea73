/*
 * Answers what the lines inside a detected region are and how their text reads. linesIn and
 * visibleLinesIn pick lines from one of the PageLines lists by the same area test and copy out
 * pointers. Those pointer lists then feed boxOf, medianHeight, rowsOf, readsAsWords and coverOf.
 * The text tests (caption label, list marker, prose, first word's share) each look at one line's
 * text alone.
 */
#include "models/corrections/DetectionText.h"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include "core/Median.h"
#include "core/Regex.h"
#include "core/StringUtils.h"
#include "core/Unicode.h"
#include "core/Utf8.h"
#include "core/Whitespace.h"
#include "models/LayoutRun.h"

namespace ce::DetectionText {

bool isVisible(const TextCell& line) { return !isBlank(line.text) && line.bbox.area() > 0; }

namespace {

// A line is inside when its area clipped to the box is at least minShareInside of its own area; a
// line of zero area passes any finite share, as 0 >= 0.
std::vector<const TextCell*> inBox(const BBox& box, const std::vector<const TextCell*>& lines, double minShareInside) {
    std::vector<const TextCell*> inside;
    for (const TextCell* line : lines) {
        if (line->bbox.intersectionArea(box) >= minShareInside * line->bbox.area()) inside.push_back(line);
    }
    return inside;
}

}  // namespace

std::vector<const TextCell*> linesIn(const BBox& box, const PageLines& page, double minShareInside) {
    return inBox(box, page.textLayer, minShareInside);
}

std::vector<const TextCell*> visibleLinesIn(const BBox& box, const PageLines& page, double minShareInside) {
    return inBox(box, page.visible, minShareInside);
}

BBox boxOf(const std::vector<const TextCell*>& lines) {
    // Starts from the first line's box so the union needs no empty box; front() on an empty list
    // is undefined, hence the precondition.
    BBox box = lines.front()->bbox;
    for (const TextCell* line : lines) box = box.unionWith(line->bbox);
    return box;
}

double medianHeight(const std::vector<const TextCell*>& lines) {
    std::vector<double> heights;
    for (const TextCell* line : lines) heights.push_back(line->bbox.height());
    return median(std::move(heights));
}

// Takes the lines by value, so sorting leaves the caller's list alone. A row is anchored on its
// first line's centre, not the last one added, so rows cannot drift downwards: with tolerance 4,
// centres 10, 13 and 16 give rows {10, 13} and {16}.
std::vector<std::vector<const TextCell*>> rowsOf(std::vector<const TextCell*> lines, double tolerance) {
    auto centre = [](const TextCell* line) { return (line->bbox.t + line->bbox.b) / 2; };
    std::stable_sort(lines.begin(), lines.end(), [&](const TextCell* a, const TextCell* b) { return centre(a) < centre(b); });
    std::vector<std::vector<const TextCell*>> rows;
    for (const TextCell* line : lines) {
        if (rows.empty() || centre(line) - centre(rows.back().front()) > tolerance) rows.emplace_back();
        rows.back().push_back(line);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const TextCell* a, const TextCell* b) { return a->bbox.l < b->bbox.l; });
    return rows;
}

// Needs a number after the word, then punctuation or a word starting with a letter: "Table 3
// Revenue" matches, but "Table of contents" and a bare "Table 3" do not.
bool startsWithCaptionLabel(std::string_view text) {
    static const Regex label(
        u"^\\s*(figure|fig\\.?|table|tab\\.|chart|graph|diagram|exhibit|plate|map|illustration|"
        u"figura|tabla|cuadro|gr\u00e1fico|abbildung|abb\\.|tabelle)\\s*[0-9]+[a-z]?(\\.[0-9]+)*"
        u"(\\s*[.:)\u2013\u2014|-]|\\s+\\p{L})",
        UREGEX_CASE_INSENSITIVE);
    return label.find(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
}

bool startsWithListMarker(std::string_view text) {
    static const Regex marker(
        u"\\A\\s*(?:[-*+\u2022\u00B7\u2013\u2014\u25AA\u25CF\uF0B7\uF0A7\uF076\uF0D8\uF0FC\uF06E\uF06C\uF0A8\uF071\uF0E8]|\\(?\\d{1,3}[.)]|[a-zA-Z][.)])(?:\\s|\\z)");
    return marker.find(toUnicode(text));
}

// Counts code points, not bytes. Leading spaces are skipped but still count in the length, so "
// ab cd" gives 2 / 7.
double firstWordShare(std::string_view text) {
    const icu::UnicodeString unicode = toUnicode(text);
    const int32_t length = unicode.countChar32();
    if (length == 0) return 0;
    int32_t word = 0;
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        if (u_isspace(unicode.char32At(i))) {
            if (word > 0) break;
            continue;
        }
        ++word;
    }
    return static_cast<double>(word) / length;
}

// A word counts as lettered once it holds any letter. Strictly more than half must be lettered: 6
// words with 3 lettered fail, since 2 * 3 <= 6.
bool readsAsProse(std::string_view text, int minWords) {
    const std::vector<std::string> words = wordTokens(text);
    if (static_cast<int>(words.size()) < minWords) return false;
    int lettered = 0;
    for (const std::string& word : words) {
        for (std::size_t i = 0; i < word.size();) {
            if (u_isalpha(nextScalar(word, i))) {
                ++lettered;
                break;
            }
        }
    }
    if (2 * lettered <= static_cast<int>(words.size())) return false;
    // A last word of ASCII digits only, such as a trailing page number, rejects the line.
    const std::string& last = words.back();
    return !std::all_of(last.begin(), last.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

bool heldByOtherRegion(const TextCell& line, const std::vector<Cluster>& detections, double minShareInside,
                       double minConfidence) {
    const double area = line.bbox.area();
    // Table-like detections never count, whatever their confidence or overlap.
    return std::any_of(detections.begin(), detections.end(), [&](const Cluster& other) {
        return !layout::isTableLike(other.label) && other.confidence >= minConfidence &&
               line.bbox.intersectionArea(other.bbox) >= minShareInside * area;
    });
}

bool onColumnEdge(const TextCell& line, const std::vector<const TextCell*>& tableLines, double tolerance) {
    // One table line sharing the same edge (left with left or right with right) within tolerance
    // is enough.
    return std::any_of(tableLines.begin(), tableLines.end(), [&](const TextCell* cell) {
        return std::abs(line.bbox.l - cell->bbox.l) <= tolerance || std::abs(line.bbox.r - cell->bbox.r) <= tolerance;
    });
}

namespace {

struct Letters {
    std::size_t letters = 0;
    std::size_t scalars = 0;
};

Letters lettersOf(const std::string& token) {
    Letters count;
    // Every step reads one code point, so scalars counts code points and letters counts those that
    // are alphabetic.
    for (std::size_t i = 0; i < token.size(); ++count.scalars) {
        if (u_isalpha(nextScalar(token, i))) ++count.letters;
    }
    return count;
}

}  // namespace

bool readsAsWords(const std::vector<const TextCell*>& lines) {
    std::size_t tokens = 0, singleLetters = 0;
    bool longWord = false;
    for (const TextCell* line : lines) {
        for (const std::string& token : wordTokens(line->text)) {
            ++tokens;
            const Letters count = lettersOf(token);
            // Counts only tokens of exactly one code point that is a letter: "x" counts, "x2" and
            // "é." do not.
            if (count.letters == 1 && count.scalars == 1) ++singleLetters;
            longWord = longWord || count.letters >= 4;
        }
    }
    // With 9 tokens, 3 single letters still pass and 4 fail.
    return longWord && 3 * singleLetters <= tokens;
}

// Lines of one page rarely overlap, so their sum stands for their union.
double coverOf(const BBox& box, const std::vector<const TextCell*>& lines) {
    const double boxArea = box.area();
    // A box of zero or NaN area gives 0 rather than a division by it.
    if (!(boxArea > 0)) return 0;
    double covered = 0;
    for (const TextCell* line : lines) covered += line->bbox.intersectionArea(box);
    return std::min(1.0, covered / boxArea);
}

}  // namespace ce::DetectionText
