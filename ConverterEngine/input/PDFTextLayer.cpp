/*
 * Turns one page's text view (UTF-16 text, per-unit boxes, lines of ranges) into line cells and
 * word cells in page coordinates. read runs the steps in order: pieces takes one piece per usable
 * view line, flattening finds a typical line thickness and clamps boxes far thicker, lineGroups
 * joins pieces on a shared baseline, and runs widens those groups. characterSequence and measure
 * then collect gap records for LetterSpacing::repair, whose drops and joins shape the text of
 * lineCells (fed by finalGroups) and of wordCells. toPageBox maps every box through the crop box
 * and the page rotation.
 */
#include "input/PDFTextLayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "core/Median.h"
#include "core/Regex.h"
#include "core/Unicode.h"
#include "core/UnionFind.h"
#include "input/BidiOrder.h"

namespace ce::PDFTextLayer {

namespace {

// Stands between two ranges' positions in CharacterSequence entries; being negative it never
// equals a text position, and spelled shows it as a space.
constexpr int boundaryMarker = -1;
// A piece is compared with at most this many of the most recent line groups.
constexpr std::size_t groupLookBack = 8;

bool isSpaceUnit(char16_t c) { return !U16_IS_SURROGATE(c) && u_isUWhiteSpace(c); }
bool isVisibleUnit(char16_t c) { return !U16_IS_SURROGATE(c) && !u_isUWhiteSpace(c); }
bool isLineTerminator(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

// Brings any rotation, negative ones included, into 0..359: -90 gives 270, 450 gives 90.
int normalisedRotation(int rotation) { return ((rotation % 360) + 360) % 360; }

// Positive for shared vertical extent; a negative value is the vertical gap between the two.
double verticalOverlap(const Rect& a, const Rect& b) {
    return std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
}
double horizontalGap(const Rect& a, const Rect& b) { return std::max(a.minX - b.maxX, b.minX - a.maxX); }
double smallerHeight(const Rect& a, const Rect& b) { return std::min(a.height(), b.height()); }

// Trims white space scalars from both ends.
std::u16string_view trimmed(std::u16string_view s) {
    std::size_t start = 0;
    std::size_t end = s.size();
    while (start < end) {
        UChar32 c;
        std::size_t i = start;
        U16_NEXT(s.data(), i, end, c);
        if (!u_isUWhiteSpace(c)) break;
        start = i;
    }
    while (end > start) {
        UChar32 c;
        std::size_t i = end;
        U16_PREV(s.data(), start, i, c);
        if (!u_isUWhiteSpace(c)) break;
        end = i;
    }
    return s.substr(start, end - start);
}

std::u16string_view substring(std::u16string_view text, const Range& r) {
    return text.substr(static_cast<std::size_t>(r.location), static_cast<std::size_t>(r.length));
}

// Start of the text line (between line terminators) that holds `location`.
int lineStart(std::u16string_view text, int location) {
    int i = location;
    // On the LF of a CR LF pair the CR just before would read as an earlier line's end and the LF
    // itself would be returned; stepping back to the CR finds the start of the line the pair ends.
    if (i < static_cast<int>(text.size()) && text[i] == u'\n' && i > 0 && text[i - 1] == u'\r') --i;
    while (i > 0 && !isLineTerminator(text[i - 1])) --i;
    return i;
}

std::string utf8(std::u16string_view s) {
    return toUtf8(icu::UnicodeString(s.data(), static_cast<int32_t>(s.size())));
}

TextCell cell(int index, std::string text, const BBox& box) {
    TextCell c;
    c.index = index;
    c.text = std::move(text);
    c.bbox = box;
    c.confidence = 1.0;
    c.fromOCR = false;
    return c;
}

// The first position, in range order, of a character that is neither white space nor a
// surrogate half.
std::optional<int> firstVisible(std::u16string_view text, const Range& r) {
    for (int p = r.location; p < r.location + r.length; ++p)
        if (isVisibleUnit(text[p])) return p;
    return std::nullopt;
}

std::optional<int> firstVisible(std::u16string_view text, const Piece& piece) {
    for (const Range& r : piece.ranges)
        if (auto p = firstVisible(text, r)) return p;
    return std::nullopt;
}

// The piece's text with the dropped spaces left out; its ranges are joined with one space,
// except where a join continues a fragment.
std::u16string pieceText(std::u16string_view text, const Piece& piece, const LetterSpacing::Repair& repair) {
    std::u16string out;
    bool first = true;
    for (const Range& r : piece.ranges) {
        std::u16string part;
        // Positions in repair.drop are left out; a range that loses every unit adds neither text
        // nor a space.
        for (int p = r.location; p < r.location + r.length; ++p)
            if (!repair.drop.count(p)) part.push_back(text[p]);
        if (part.empty()) continue;
        if (!first) {
            const auto key = firstVisible(text, r);
            // The separating space is omitted when the range's first visible position is a key of
            // repair.joins, so the two ranges run together.
            if (!key || !repair.joins.count(*key)) out.push_back(u' ');
        }
        out += part;
        first = false;
    }
    return std::u16string(trimmed(out));
}

std::vector<TextCell> lineCells(const PageTextView& view, std::span<const Piece> pieces, const Groups& groups,
                                const LetterSpacing::Repair& repair) {
    std::vector<TextCell> lines;
    for (const std::vector<int>& group : groups) {
        std::u16string line;
        Rect bounds = pieces[group.front()].bounds;
        for (int number : group) {
            const Piece& piece = pieces[number];
            // The bounds take in every piece of the group, also one whose text came out empty.
            bounds = bounds.unionWith(piece.bounds);
            const std::u16string text = pieceText(view.text, piece, repair);
            if (text.empty()) continue;
            if (!line.empty()) {
                const auto key = firstVisible(view.text, piece);
                if (!key || !repair.joins.count(*key)) line.push_back(u' ');
            }
            line += text;
        }
        // A group with no text gives no cell, so the indexes of the kept cells stay 0, 1, 2 and so
        // on.
        if (line.empty()) continue;
        const int index = static_cast<int>(lines.size());
        lines.push_back(cell(index, utf8(line), toPageBox(bounds, view.cropBox, view.rotation)));
    }
    return lines;
}

std::vector<TextCell> wordCells(const PageTextView& view, const Flattening& flattening,
                                const LetterSpacing::Repair& repair) {
    const std::u16string_view text = view.text;
    const int n = static_cast<int>(text.size());
    // A dropped position counts as part of a word, so a space the repair drops between two letters
    // does not split them; surrogate halves always count, whitespace never.
    auto inWord = [&](int p) { return repair.drop.count(p) || U16_IS_SURROGATE(text[p]) || !u_isUWhiteSpace(text[p]); };

    // Marks the positions on sideways lines so each word is flattened across the right axis;
    // invalid ranges mark nothing.
    std::vector<bool> sideways(text.size(), false);  // per position: on a sideways line
    for (const PageTextView::Line& line : view.lines) {
        if (!line.sideways) continue;
        for (const Range& r : line.ranges)
            if (view.isValid(r)) std::fill_n(sideways.begin() + r.location, r.length, true);
    }
    std::vector<TextCell> words;
    // Keys are both end positions of each kept word, so a join can name a word by either end.
    std::map<int, int> wordAt;  // first and last position of every word -> its number
    for (int i = 0; i < n;) {
        if (!inWord(i)) {
            ++i;
            continue;
        }
        const int s = i;
        while (i < n && inWord(i)) ++i;
        const int e = i;
        const auto bounds = view.bounds(s, e);
        // A word without bounds or whose flattened box has no area gets no index and no wordAt
        // entry, so a join naming it is ignored below.
        if (!bounds) continue;
        const Rect box = flattening.apply(*bounds, sideways[static_cast<std::size_t>(s)]);
        if (!box.hasArea()) continue;
        std::u16string word;
        for (int p = s; p < e; ++p)
            if (!repair.drop.count(p)) word.push_back(text[p]);
        const int index = static_cast<int>(words.size());
        words.push_back(cell(index, utf8(word), toPageBox(box, view.cropBox, view.rotation)));
        wordAt[s] = index;
        wordAt[e - 1] = index;
    }
    if (repair.joins.empty()) return words;

    // Each join links the kept words at its two positions; words left unlinked form components of
    // their own.
    UnionFind parts(words.size());
    for (const auto& [key, value] : repair.joins) {
        const auto k = wordAt.find(key);
        const auto v = wordAt.find(value);
        if (k != wordAt.end() && v != wordAt.end()) parts.unite(v->second, k->second);
    }
    std::vector<TextCell> joined;
    for (std::vector<std::size_t>& members : parts.components()) {
        // Within a component words are ordered by left edge, equal edges keeping their original
        // order, and their texts are concatenated without spaces.
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return words[a].bbox.l < words[b].bbox.l; });
        TextCell out = words[members.front()];
        for (std::size_t m = 1; m < members.size(); ++m) {
            out.text += words[members[m]].text;
            out.bbox = out.bbox.unionWith(words[members[m]].bbox);
        }
        out.index = static_cast<int>(joined.size());
        joined.push_back(std::move(out));
    }
    return joined;
}

}  // namespace

int visibleScalarCount(std::u16string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (!u_isUWhiteSpace(c)) ++count;
    }
    return count;
}

// Skips invalid ranges, and drops a line with no non-whitespace text or whose union box is missing
// or has no area, so piece numbers need not match line numbers.
std::vector<Piece> pieces(const PageTextView& view) {
    std::vector<Piece> out;
    for (const PageTextView::Line& line : view.lines) {
        Piece piece;
        std::optional<Rect> bounds;
        bool hasText = false;
        for (const Range& r : line.ranges) {
            if (!view.isValid(r)) continue;
            piece.ranges.push_back(r);
            if (const auto b = view.bounds(r.location, r.location + r.length))
                bounds = bounds ? bounds->unionWith(*b) : *b;
            if (!trimmed(substring(view.text, r)).empty()) hasText = true;
        }
        if (!hasText || !bounds || !bounds->hasArea()) continue;
        piece.bounds = *bounds;
        piece.sideways = line.sideways;
        out.push_back(std::move(piece));
    }
    return out;
}

Flattening flattening(std::span<const Piece> pieces, int rotation) {
    Flattening out;
    out.quarterTurned = normalisedRotation(rotation) % 180 != 0;
    if (pieces.empty()) return out;
    std::vector<double> heights;
    // A piece's thickness across its reading direction is its width when exactly one of the
    // quarter turn and the piece's own sideways flag holds.
    for (const Piece& p : pieces)
        heights.push_back(out.quarterTurned != p.sideways ? p.bounds.width() : p.bounds.height());
    std::sort(heights.begin(), heights.end());
    // Lower quartile of the thicknesses: ten pieces give the third smallest, one to three pieces
    // the smallest.
    out.typical = heights[heights.size() / 4];
    return out;
}

Rect Flattening::apply(const Rect& rect, bool sideways) const {
    if (!typical) return rect;
    const double t = *typical;
    if (quarterTurned != sideways) {
        // Only a box more than three times the typical thickness is clamped, to exactly that
        // thickness around its centre, its length along the line kept; a NaN extent fails the test
        // and passes through.
        if (!(rect.width() > 3 * t)) return rect;
        const double mid = (rect.minX + rect.maxX) * 0.5;
        return {mid - t / 2, rect.minY, mid - t / 2 + t, rect.maxY};
    }
    // With t = 10 a box 40 tall centred on y = 100 becomes 95 to 105.
    if (!(rect.height() > 3 * t)) return rect;
    const double mid = rect.midY();
    return {rect.minX, mid - t / 2, rect.maxX, mid - t / 2 + t};
}

Groups lineGroups(std::span<const Piece> pieces, bool unrotated) {
    Groups groups;
    // Pieces are taken in order; each joins the newest of the last eight groups it fits, else
    // starts a group.
    for (int number = 0; number < static_cast<int>(pieces.size()); ++number) {
        const Rect& p = pieces[number].bounds;
        bool placed = false;
        const std::size_t oldest = groups.size() > groupLookBack ? groups.size() - groupLookBack : 0;
        // The lines of a paragraph drawn sideways lie side by side along their length,
        // which the baseline test would take for pieces of one line.
        const bool mayJoin = unrotated && !pieces[number].sideways;
        // Searches newest first and stops at the first fit, so a piece is never in two groups.
        for (std::size_t g = groups.size(); mayJoin && g > oldest && !placed; --g) {
            std::vector<int>& group = groups[g - 1];
            bool fits = true;
            double nearest = INFINITY;
            for (int member : group) {
                const Rect& q = pieces[member].bounds;
                // A group holding a sideways piece takes no further piece.
                if (pieces[member].sideways) {
                    fits = false;
                    break;
                }
                const double h = smallerHeight(p, q);
                const double gap = horizontalGap(p, q);
                // Every member must overlap vertically by at least 70% of the smaller height and
                // overlap across by no more than a quarter of it.
                if (verticalOverlap(p, q) < 0.7 * h || gap < -0.25 * h) {
                    fits = false;
                    break;
                }
                nearest = std::min(nearest, gap / h);
            }
            // The nearest member's gap, in smaller-height units, must be at most 1.2: with heights
            // 10, a gap of 12 joins and 13 does not.
            if (fits && nearest <= 1.2) {
                group.push_back(number);
                placed = true;
            }
        }
        if (!placed) groups.push_back({number});
    }
    return groups;
}

Groups runs(std::u16string_view text, std::span<const Piece> pieces, const Groups& lineGroups, bool unrotated) {
    // Starts from the line groups, then also links each piece to the previous one when both begin
    // on the same text line and overlap vertically by 70%; the components become the runs.
    UnionFind parts(pieces.size());
    for (const std::vector<int>& group : lineGroups)
        for (int member : group) parts.unite(group.front(), member);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Piece& a = pieces[i - 1];
        const Piece& b = pieces[i];
        if (a.ranges.empty() || b.ranges.empty()) continue;
        if (lineStart(text, a.ranges.front().location) != lineStart(text, b.ranges.front().location)) continue;
        if (verticalOverlap(a.bounds, b.bounds) < 0.7 * smallerHeight(a.bounds, b.bounds)) continue;
        parts.unite(i - 1, i);
    }
    Groups out;
    for (const std::vector<std::size_t>& members : parts.components()) out.emplace_back(members.begin(), members.end());
    if (unrotated)
        for (std::vector<int>& run : out)
            std::stable_sort(run.begin(), run.end(),
                             [&](int a, int b) { return pieces[a].bounds.minX < pieces[b].bounds.minX; });
    return out;
}

CharacterSequence characterSequence(std::u16string_view text, std::span<const Piece> pieces,
                                    const std::vector<int>& run) {
    CharacterSequence seq;
    seq.sideways = std::all_of(run.begin(), run.end(), [&](int number) { return pieces[number].sideways; });
    for (int number : run) {
        for (const Range& r : pieces[number].ranges) {
            int start = r.location;
            int end = r.location + r.length;
            while (start < end && isSpaceUnit(text[start])) ++start;
            while (end > start && isSpaceUnit(text[end - 1])) --end;
            // White space at each end of a range is dropped and an empty range adds nothing, so a
            // boundary marker only ever stands between two non-space units.
            if (start == end) continue;
            if (!seq.entries.empty()) seq.entries.push_back(boundaryMarker);
            for (int p = start; p < end; ++p) seq.entries.push_back(p);
        }
    }
    // Fewer than three entries cannot hold a gap between two characters, so no candidate is looked
    // for.
    if (seq.entries.size() < 3) return seq;

    icu::UnicodeString spelled;
    // One UTF-16 unit per entry, a marker shown as a space, so an index into spelled is also an
    // index into entries.
    for (int e : seq.entries) spelled.append(e == boundaryMarker ? u' ' : text[e]);

    // Four or more single characters, each standing alone between single spaces, at
    // least half of them letters or digits and none a mathematical operator: dot leaders
    // (". . . ." up to a page number) and rows of asterisks are spaced out on purpose, and
    // the terms of a formula ("+ x + 1") are set apart by the spacing of mathematics,
    // which is as wide as a word space; their gaps say nothing of letter spacing.
    static const Regex letterSpaced(u"(?<!\\S)\\S(?: \\S){3,}(?!\\S)");
    const auto matcher = letterSpaced.matcher(spelled);
    UErrorCode status = U_ZERO_ERROR;
    const int last = static_cast<int>(seq.entries.size()) - 1;
    while (matcher && matcher->find()) {
        // Clamping to 1 and last keeps entries[i + 1] below in range.
        const int from = std::max(1, matcher->start(status));
        const int to = std::min(last, matcher->end(status));
        if (U_FAILURE(status)) break;
        int characters = 0;
        int alphanumeric = 0;
        bool operators = false;
        for (int i = matcher->start(status); i < matcher->end(status); ++i) {
            // Trail halves are skipped so a supplementary character counts once, read whole by
            // char32At at its lead.
            if (spelled.charAt(i) == u' ' || U16_IS_TRAIL(spelled.charAt(i))) continue;
            ++characters;
            const UChar32 c = spelled.char32At(i);
            if (u_isalnum(c)) ++alphanumeric;
            if (u_charType(c) == U_MATH_SYMBOL) operators = true;
        }
        // ". . . . 5" has five characters and one alphanumeric, so it is skipped; "T I T L E" is
        // kept.
        if (2 * alphanumeric < characters || operators) continue;
        for (int i = from; i < to; ++i) {
            // A gap inside the match becomes a candidate keyed by the position after a marker, or
            // by the space itself.
            const int e = seq.entries[i];
            if (e == boundaryMarker)
                seq.candidates.insert(seq.entries[i + 1]);
            else if (text[e] == u' ')
                seq.candidates.insert(e);
        }
    }
    // Examined when a candidate was found or the sequence has any gap at all, marker or space;
    // otherwise read skips the run.
    seq.examined = !seq.candidates.empty() || spelled.indexOf(u' ') >= 0;
    return seq;
}

std::optional<LetterSpacing::MeasuredRun> measure(const PageTextView& view, const CharacterSequence& sequence,
                                                  const Flattening& flattening) {
    const std::vector<int>& entries = sequence.entries;
    // Per entry: the box of a visible character, flattened.
    std::vector<std::optional<Rect>> boxes(entries.size());
    std::optional<Rect> all;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int e = entries[i];
        // Markers, white space, positions beyond the box list and units without a box get no box.
        if (e == boundaryMarker || !isVisibleUnit(view.text[e]) || e >= static_cast<int>(view.boxes.size()) ||
            !view.boxes[e])
            continue;
        const Rect box = flattening.apply(*view.boxes[e], sequence.sideways);
        if (!box.hasArea()) continue;
        boxes[i] = box;
        all = all ? all->unionWith(box) : box;
    }
    if (!all) return std::nullopt;

    const bool horizontal = all->width() >= all->height();
    std::vector<double> thickness;
    for (const std::optional<Rect>& box : boxes)
        if (box) thickness.push_back(horizontal ? box->height() : box->width());
    LetterSpacing::MeasuredRun run;
    // The unit is upperMedian of the thicknesses across the reading direction, and every record
    // below is divided by it.
    run.unit = upperMedian(thickness);
    run.candidates = sequence.candidates;

    auto low = [horizontal](const Rect& r) { return horizontal ? r.minX : r.minY; };
    auto high = [horizontal](const Rect& r) { return horizontal ? r.maxX : r.maxY; };
    for (std::size_t i = 1; i + 1 < entries.size(); ++i) {
        const int e = entries[i];
        if (e != boundaryMarker && view.text[e] != u' ') continue;
        if (!boxes[i - 1] || !boxes[i + 1]) continue;
        const Rect& b = *boxes[i - 1];
        const Rect& a = *boxes[i + 1];
        const double gap = std::max(low(a) - high(b), low(b) - high(a));
        // A gap is measured only between two boxed neighbours; overlapping neighbours give no
        // record.
        if (gap < 0) continue;
        // Example: unit 10, neighbour centres 15 apart with a gap of 4 gives distance 1.5 and gap
        // 0.4.
        const double distance = std::abs((low(a) + high(a)) / 2 - (low(b) + high(b)) / 2);
        // The key is the position after a marker or the space itself, the same key
        // characterSequence used for candidates.
        run.records.push_back({e == boundaryMarker ? entries[i + 1] : e, entries[i - 1], e == boundaryMarker,
                               distance / run.unit, gap / run.unit});
    }
    if (run.records.empty()) return std::nullopt;
    return run;
}

// The group's right-to-left and left-to-right letters.
struct LetterCounts {
    int rightToLeft = 0;
    int leftToRight = 0;
};

// Counts scalars; characters of neither direction, such as digits, punctuation or spaces, are in
// neither count.
LetterCounts letterCounts(std::u16string_view text, const std::vector<int>& group, std::span<const Piece> pieces) {
    LetterCounts counts;
    for (int member : group) {
        for (const Range& range : pieces[member].ranges) {
            const int32_t end = range.location + range.length;
            for (int32_t i = range.location; i < end;) {
                UChar32 c;
                U16_NEXT(text.data(), i, end, c);
                if (BidiOrder::isRightToLeft(static_cast<char32_t>(c))) {
                    ++counts.rightToLeft;
                } else if (u_charDirection(c) == U_LEFT_TO_RIGHT) {
                    ++counts.leftToRight;
                }
            }
        }
    }
    return counts;
}

Groups finalGroups(std::u16string_view text, const Groups& lineGroups, std::span<const Piece> pieces,
                   bool unrotated) {
    // Pieces in reading order: left edges rising, or right edges falling in a right-to-left line.
    auto before = [&](bool rightToLeft) {
        return [&pieces, rightToLeft](int a, int b) {
            return rightToLeft ? pieces[a].bounds.maxX > pieces[b].bounds.maxX
                               : pieces[a].bounds.minX < pieces[b].bounds.minX;
        };
    };
    auto inOrder = [&](const std::vector<int>& group, bool rightToLeft) {
        for (std::size_t k = 0; k + 1 < group.size(); ++k)
            if (!before(rightToLeft)(group[k], group[k + 1])) return false;
        return true;
    };
    Groups out;
    std::vector<bool> rightToLeft;
    for (const std::vector<int>& group : lineGroups) {
        const LetterCounts letters = letterCounts(text, group, pieces);
        // A group reads backwards only on an unrotated page where right-to-left letters outnumber
        // left-to-right ones.
        const bool backwards = unrotated && letters.rightToLeft > letters.leftToRight;
        const auto [lo, hi] = std::minmax_element(group.begin(), group.end());
        // Consecutive means the piece numbers have no gap: {4, 5, 6} gives 6 - 4 + 1 = 3.
        const bool consecutive = *hi - *lo + 1 == static_cast<int>(group.size());
        // A line of both directions stored from its first letter, which the reader broke
        // where the runs of one direction give way to the other's: its pieces follow each
        // other from right to left, and they are one line read in that order.
        if (unrotated && consecutive && group.size() > 1 && letters.rightToLeft > 0 && letters.leftToRight > 0 &&
            inOrder(group, true)) {
            out.push_back(group);
            rightToLeft.push_back(true);
            continue;
        }
        // A group of consecutive pieces already in reading order is split into one group per
        // piece, each becoming its own line cell; any other group stays whole.
        if (consecutive && inOrder(group, backwards)) {
            for (int member : group) {
                out.push_back({member});
                rightToLeft.push_back(backwards);
            }
        } else {
            out.push_back(group);
            rightToLeft.push_back(backwards);
        }
    }
    std::vector<std::size_t> order(out.size());
    std::iota(order.begin(), order.end(), 0);
    // Groups are ordered by their smallest piece number, stably, so pieces split from one group
    // keep their order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return *std::min_element(out[a].begin(), out[a].end()) < *std::min_element(out[b].begin(), out[b].end());
    });
    Groups sorted;
    for (std::size_t g : order) {
        sorted.push_back(std::move(out[g]));
        // rightToLeft is indexed by the group's place before sorting, hence g rather than its new
        // place.
        if (unrotated) std::stable_sort(sorted.back().begin(), sorted.back().end(), before(rightToLeft[g]));
    }
    return sorted;
}

BBox toPageBox(const Rect& rect, const Rect& cropBox, int rotation) {
    const double x0 = rect.minX - cropBox.minX;
    const double x1 = rect.maxX - cropBox.minX;
    const double y0 = rect.minY - cropBox.minY;
    const double y1 = rect.maxY - cropBox.minY;
    const double w = cropBox.width();
    const double h = cropBox.height();
    switch (normalisedRotation(rotation)) {
        // For 90, 180 and 270 degrees the axes are swapped or mirrored to match the turned page; 0
        // falls to the default case.
        case 90: return {y0, x0, y1, x1};
        case 180: return {w - x1, y0, w - x0, y1};
        case 270: return {h - y1, w - x1, h - y0, w - x0};
        // Unrotated, y is flipped to run downward: with h = 800, minY 700 and maxY 720 give a top
        // of 80 and a bottom of 100.
        default: return {x0, h - y1, x1, h - y0};
    }
}

std::optional<PageText> read(const PageTextView& view) {
    if (visibleScalarCount(view.text) == 0) return std::nullopt;
    const bool unrotated = normalisedRotation(view.rotation) == 0;

    std::vector<Piece> all = pieces(view);
    const Flattening flat = flattening(all, view.rotation);
    // The overlap tests in lineGroups and runs then see the clamped boxes, not the raw ones.
    for (Piece& p : all) p.bounds = flat.apply(p.bounds, p.sideways);

    const Groups groups = lineGroups(all, unrotated);
    std::vector<LetterSpacing::MeasuredRun> withCandidates;
    std::vector<LetterSpacing::MeasuredRun> withoutCandidates;
    for (const std::vector<int>& run : runs(view.text, all, groups, unrotated)) {
        const CharacterSequence seq = characterSequence(view.text, all, run);
        // Runs that characterSequence did not examine, or in which measure finds no gap, take no
        // part in the repair.
        if (!seq.examined) continue;
        if (auto measured = measure(view, seq, flat))
            (seq.candidates.empty() ? withoutCandidates : withCandidates).push_back(std::move(*measured));
    }
    const LetterSpacing::Repair repair = LetterSpacing::repair(withCandidates, withoutCandidates);

    PageText cells;
    cells.lines = lineCells(view, all, finalGroups(view.text, groups, all, unrotated), repair);
    if (cells.lines.empty()) return std::nullopt;
    // Word cells come from the view's text directly, not from pieces, with the same flattening and
    // repair.
    cells.words = wordCells(view, flat, repair);
    cells.halfTurned = view.halfTurned;
    return cells;
}

}  // namespace ce::PDFTextLayer
