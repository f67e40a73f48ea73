#include "platform/PDFStructuredText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "core/Log.h"
#include "core/UnmappedText.h"
#include "input/BidiOrder.h"
#include "input/LineCuts.h"
#include "platform/BudgetedDevice.h"
#include "platform/MuPDF.h"

namespace ce::PDFStructuredText {

namespace {

// The letters of the Latin ligatures that MuPDF reports as one character.
std::u16string_view ligatureLetters(int c) {
    switch (c) {
        case 0xFB00: return u"ff";
        case 0xFB01: return u"fi";
        case 0xFB02: return u"fl";
        case 0xFB03: return u"ffi";
        case 0xFB04: return u"ffl";
        case 0xFB05:
        case 0xFB06: return u"st";
        default: return {};
    }
}

// Share of the font size within which a letter without advance counts as set at the end
// of the glyph before it.
constexpr double glyphEndSlack = 0.01;

// The quad's extent along a direction.
std::pair<double, double> extentAlong(const fz_quad& q, fz_point direction) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const fz_point p : {q.ul, q.ur, q.ll, q.lr}) {
        const double at = p.x * direction.x + p.y * direction.y;
        low = std::min(low, at);
        high = std::max(high, at);
    }
    return {low, high};
}

LineCuts::Direction directionOf(char32_t c) {
    if (BidiOrder::isRightToLeft(c)) return LineCuts::Direction::rightToLeft;
    if (u_charDirection(static_cast<UChar32>(c)) == U_LEFT_TO_RIGHT) return LineCuts::Direction::leftToRight;
    return LineCuts::Direction::neutral;
}

// Whether `next` has no advance of its own and is set where `glyph`, which has one, ends
// along the line: MuPDF writes so the further characters that one glyph's map gives.
bool setAtGlyphEnd(const fz_stext_char& glyph, const fz_stext_char& next, fz_point direction) {
    if (!(glyph.size > 0)) return false;
    const auto [low, high] = extentAlong(glyph.quad, direction);
    const auto [nextLow, nextHigh] = extentAlong(next.quad, direction);
    const double slack = glyphEndSlack * glyph.size;
    return high - low > slack && nextHigh - nextLow <= slack && std::abs(nextLow - high) <= slack;
}

// Whether `next` is a further letter of the letter `glyph`'s own drawing: a letter with
// no advance of its own, set where the glyph ends along the line. Marks and symbols
// drawn over the glyph before them (a slash over "=", the bar of a "maps to" arrow) are
// glyphs of their own.
bool continuesGlyph(const fz_stext_char& glyph, const fz_stext_char& next, fz_point direction) {
    const auto isLetter = [](int c) { return c >= 0 && c <= 0x10FFFF && u_isalpha(c); };
    return isLetter(glyph.c) && isLetter(next.c) && setAtGlyphEnd(glyph, next, direction);
}

// A tab or a line break (LF, CR, U+2028, U+2029) as a glyph's character.
bool isDrawnSpace(int c) { return c == '\t' || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

// The combining mark that a spacing accent stands for when it is drawn over or under a
// letter (TeX draws "ó" in its older fonts as an acute set over an "o"), or 0.
char16_t combiningFormOf(char16_t c) {
    switch (c) {
        case 0x0060:
        case 0x02CB: return 0x0300;  // grave
        case 0x00B4:
        case 0x02CA: return 0x0301;  // acute
        case 0x02C6: return 0x0302;  // circumflex
        case 0x02DC: return 0x0303;  // small tilde
        case 0x00AF:
        case 0x02C9: return 0x0304;  // macron
        case 0x02D8: return 0x0306;  // breve
        case 0x02D9: return 0x0307;  // dot above
        case 0x00A8: return 0x0308;  // diaeresis
        case 0x02DA: return 0x030A;  // ring above
        case 0x02DD: return 0x030B;  // double acute
        case 0x02C7: return 0x030C;  // caron
        case 0x00B8: return 0x0327;  // cedilla
        case 0x02DB: return 0x0328;  // ogonek
        default: return 0;
    }
}

// Whether `next` is the character of the glyph `space`, which its map gives as a space
// and then that character (" ." for a period, as one writer maps it): MuPDF writes the
// space with the glyph's advance and the character after it without advance, where the
// glyph ends. Only a letter, digit or punctuation mark counts: marks and the pieces of
// formulas (the bar of TeX's "maps to" arrow, often unmapped) are drawn without advance
// after a word space of their own.
bool followsMappedSpace(const fz_stext_char& space, const fz_stext_char& next, fz_point direction) {
    if (space.c != ' ' || next.c < 0 || next.c > 0xFFFF) return false;
    if (!(u_isalnum(next.c) || u_ispunct(next.c)) || combiningFormOf(static_cast<char16_t>(next.c)) != 0) return false;
    return setAtGlyphEnd(space, next, direction);
}

fz_point between(fz_point a, fz_point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Part k of n of a glyph's quad, cut along its baseline direction.
fz_quad quadPart(const fz_quad& q, int k, int n) {
    const float from = static_cast<float>(k) / static_cast<float>(n);
    const float to = static_cast<float>(k + 1) / static_cast<float>(n);
    return {between(q.ul, q.ur, from), between(q.ul, q.ur, to), between(q.ll, q.lr, from), between(q.ll, q.lr, to)};
}

class ViewBuilder {
public:
    ViewBuilder(const PDFPage& page, fz_matrix toPageSpace, bool halfTurned) : toPageSpace_(toPageSpace) {
        const PDFRect crop = page.cropBox();
        view_.cropBox = {crop.x0, crop.y0, crop.x1, crop.y1};
        view_.rotation = page.rotation();
        view_.halfTurned = halfTurned;
    }

    void addLine(const fz_stext_line& line) {
        int start = static_cast<int>(view_.text.size());
        along_.clear();
        extents_.clear();
        direction_ = line.dir;
        // Lines are collected as the page is displayed: one running more up or down than
        // across was drawn turned a quarter turn.
        sideways_ = std::abs(line.dir.y) > std::abs(line.dir.x);
        const fz_stext_char* previous = nullptr;
        // Glyphs read from two characters: two in turn, as `previous` may point at one.
        std::array<fz_stext_char, 2> drawn{};
        std::size_t turn = 0;
        for (const fz_stext_char* ch = line.first_char; ch; ch = ch->next) {
            if (isLong(start)) {
                finishLine(start);
                start = static_cast<int>(view_.text.size());
                along_.clear();
                extents_.clear();
                previous = nullptr;
            }
            if (ch->next && followsMappedSpace(*ch, *ch->next, line.dir)) {
                // The glyph is the character after the space, drawn in the space's place.
                turn = 1 - turn;
                drawn[turn] = *ch->next;
                drawn[turn].quad = ch->quad;
                drawn[turn].origin = ch->origin;
                ch = &drawn[turn];
            }
            // Some PDFs draw a tab as the space between the words of a line, and some map
            // the glyph they draw there or at a line's end to a line break: either is a word
            // space, since a glyph drawn on the line cannot end it.
            const int c = isDrawnSpace(ch->c) ? ' ' : ch->c;
            if (c == ' ' && static_cast<int>(view_.text.size()) > start && view_.text.back() == u' ') {
                widenLastBox(ch->quad);
                continue;
            }
            addWordBreakBefore(*ch, start);
            addBreakAfterMark(*ch, previous, start);
            previous = ch;
            replaceEarlierCopy(*ch);
            const std::u16string_view letters = ligatureLetters(ch->c);
            const double position = ch->origin.x * line.dir.x + ch->origin.y * line.dir.y;
            if (letters.empty()) {
                // A glyph that its font maps to several letters ("fi" for a ligature) comes
                // as its first letter followed by the others without advance: the letters
                // share out the glyph's box, like a ligature's, and belong to its drawing.
                const fz_stext_char& glyph = *ch;
                std::vector<int> more;
                while (ch->next && continuesGlyph(glyph, *ch->next, line.dir)) {
                    ch = ch->next;
                    more.push_back(ch->c);
                }
                const int n = 1 + static_cast<int>(more.size());
                addCharacter(c, quadPart(glyph.quad, 0, n), position, glyph.size);
                for (int k = 1; k < n; ++k)
                    addCharacter(more[static_cast<std::size_t>(k - 1)], quadPart(glyph.quad, k, n), position, glyph.size);
                continue;
            }
            const int n = static_cast<int>(letters.size());
            for (int k = 0; k < n; ++k) addCharacter(letters[k], quadPart(ch->quad, k, n), position, ch->size);
        }
        finishLine(start);
    }

    // The view without the characters of earlier copies of glyphs drawn again; a line
    // left without characters is left out.
    PageTextView take() {
        if (std::none_of(droppedGlyphs_.begin(), droppedGlyphs_.end(), [](bool d) { return d; })) {
            return std::move(view_);
        }
        PageTextView out;
        out.cropBox = view_.cropBox;
        out.rotation = view_.rotation;
        out.halfTurned = view_.halfTurned;
        for (const PageTextView::Line& line : view_.lines) {
            const PageTextView::Range range = line.ranges.front();
            const int start = static_cast<int>(out.text.size());
            for (int p = range.location; p < range.location + range.length; ++p) {
                const int glyph = glyphOf_[static_cast<std::size_t>(p)];
                if (glyph >= 0 && droppedGlyphs_[static_cast<std::size_t>(glyph)]) continue;
                const auto& box = view_.boxes[static_cast<std::size_t>(p)];
                if (view_.text[static_cast<std::size_t>(p)] == u' ' && static_cast<int>(out.text.size()) > start &&
                    out.text.back() == u' ') {
                    // The spaces around a removed copy stand for one word break.
                    auto& last = out.boxes.back();
                    if (box) last = last ? last->unionWith(*box) : *box;
                    continue;
                }
                out.text.push_back(view_.text[static_cast<std::size_t>(p)]);
                out.boxes.push_back(box);
            }
            const int end = static_cast<int>(out.text.size());
            if (end == start) continue;
            out.lines.push_back({{{start, end - start}}, line.sideways});
            out.text.push_back(u'\n');
            out.boxes.push_back(std::nullopt);
        }
        return out;
    }

private:
    // Content drawn upside down is read on the page turned by a half turn about the crop
    // box's centre, where it runs left to right and top to bottom; the turn is taken in
    // double precision, which keeps the boxes of huge pages as precise as MuPDF's own.
    PageTextView::Rect boxOf(const fz_quad& quad) const {
        const fz_rect r = fz_rect_from_quad(fz_transform_quad(quad, toPageSpace_));
        if (!view_.halfTurned) return {r.x0, r.y0, r.x1, r.y1};
        const PageTextView::Rect& crop = view_.cropBox;
        return {crop.minX + crop.maxX - r.x1, crop.minY + crop.maxY - r.y1, crop.minX + crop.maxX - r.x0,
                crop.minY + crop.maxY - r.y0};
    }

    // MuPDF adds a space of its own after a written one when character spacing leaves a
    // gap behind it; the two stand for one word break, so they become one wider space.
    void widenLastBox(const fz_quad& quad) {
        auto& last = view_.boxes.back();
        last = last ? last->unionWith(boxOf(quad)) : boxOf(quad);
    }

    // In a line of both directions stored from its first letter, the step from the run of
    // one direction to the next goes back against the line's direction, where MuPDF
    // writes no space: a visible glyph of the other direction than the glyph before it
    // that lies wholly behind that one, past letter spacing, gets a space over the gap.
    void addWordBreakBefore(const fz_stext_char& ch, int start) {
        if (static_cast<int>(view_.text.size()) <= start || extents_.empty()) return;
        const LineCuts::Glyph& previous = extents_.back();
        if (!previous.visible || ch.c < 0 || ch.c > 0x10FFFF) return;
        const LineCuts::Direction direction = directionOf(static_cast<char32_t>(ch.c));
        if (direction == LineCuts::Direction::neutral || previous.direction == LineCuts::Direction::neutral ||
            direction == previous.direction)
            return;
        const auto [low, high] = extentAlong(ch.quad, direction_);
        const double gap = previous.low - high;
        if (!(gap > wordBreakGap * std::max(previous.size, static_cast<double>(ch.size)))) return;
        // The space fills the gap on the glyph's own baseline.
        const auto shift = static_cast<float>(gap);
        const fz_point step{direction_.x * shift, direction_.y * shift};
        const fz_quad space{ch.quad.ur, {ch.quad.ur.x + step.x, ch.quad.ur.y + step.y}, ch.quad.lr,
                            {ch.quad.lr.x + step.x, ch.quad.lr.y + step.y}};
        fz_stext_char blank{};
        blank.c = ' ';
        replaceEarlierCopy(blank);
        addCharacter(' ', space, ch.origin.x * direction_.x + ch.origin.y * direction_.y, ch.size);
    }

    // A single small letter, or small digits, raised or dropped off the line at the start of
    // a word (a note mark such as the "e" of "e Estimated", a footnote's number) is a word of
    // its own: MuPDF writes no space where the next word starts right after it, and the two
    // read as one word.
    void addBreakAfterMark(const fz_stext_char& ch, const fz_stext_char* mark, int start) {
        if (mark == nullptr || !u_isalpha(ch.c) || !(u_isalpha(mark->c) || u_isdigit(mark->c)) ||
            !(mark->size <= markSize * ch.size))
            return;
        const int end = static_cast<int>(view_.text.size());
        // Where the mark starts: the digits of a number before it, of its size, are of it.
        const auto digitOfMark = [&](int p) {
            const double size = extents_[static_cast<std::size_t>(p - start)].size;
            return u_isdigit(view_.text[static_cast<std::size_t>(p)]) &&
                   std::abs(size - mark->size) <= 0.01 * mark->size;
        };
        int first = end - 1;
        if (u_isdigit(mark->c))
            while (first - 1 >= start && digitOfMark(first - 1)) --first;
        if (first > start && view_.text[static_cast<std::size_t>(first - 1)] != u' ') return;
        const double offset = (ch.origin.x - mark->origin.x) * -direction_.y + (ch.origin.y - mark->origin.y) * direction_.x;
        if (std::abs(offset) < markOffset * ch.size) return;
        fz_stext_char blank{};
        blank.c = ' ';
        replaceEarlierCopy(blank);
        const fz_quad space{mark->quad.ur, ch.quad.ul, mark->quad.lr, ch.quad.ll};
        addCharacter(' ', space, ch.origin.x * direction_.x + ch.origin.y * direction_.y, ch.size);
    }

    // `position` is the glyph's origin along the line's direction, `size` its font size.
    // A code that is no Unicode scalar, or a control character (some fonts map a
    // ligature or a quote to one), stands for a glyph without a character: U+FFFD.
    void addCharacter(int c, const fz_quad& quad, double position, double size) {
        const bool scalar = c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        const char32_t code = scalar && !isStrayControl(c) ? static_cast<char32_t>(c) : U'\uFFFD';
        const PageTextView::Rect box = boxOf(quad);
        const auto [low, high] = extentAlong(quad, direction_);
        const LineCuts::Glyph extent{!u_isUWhiteSpace(static_cast<UChar32>(code)), low, high, size,
                                     directionOf(code)};
        if (code < 0x10000) {
            view_.text.push_back(static_cast<char16_t>(code));
            view_.boxes.push_back(box);
            along_.push_back(position);
            extents_.push_back(extent);
            glyphOf_.push_back(currentGlyph_);
            return;
        }
        const char32_t v = code - 0x10000;
        view_.text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        view_.text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        view_.boxes.push_back(box);
        view_.boxes.push_back(box);
        along_.push_back(position);
        along_.push_back(position);
        extents_.push_back(extent);
        extents_.push_back(extent);
        glyphOf_.push_back(currentGlyph_);
        glyphOf_.push_back(currentGlyph_);
    }

    // Whether the current line, from `start` on, is long enough to end here: at a word
    // break once it holds `longLine` characters, anywhere at twice that. A line of a
    // real page holds a few hundred; one of millions (a whole file's text in one line)
    // would cost memory in proportion to its length at every step that reads a line.
    bool isLong(int start) const {
        const auto length = view_.text.size() - static_cast<std::size_t>(start);
        return length >= 2 * longLine || (length >= longLine && view_.text.back() == u' ');
    }

    // Ends the line that starts at `start`, cut where its text lies far apart.
    void finishLine(int start) {
        attachAccents(start);
        const int end = static_cast<int>(view_.text.size());
        if (end == start) return;
        const std::u16string_view text = std::u16string_view(view_.text).substr(start, end - start);
        const std::vector<LineCuts::Part> parts = LineCuts::parts(extents_, BidiOrder::readsRightToLeft(text));
        if (parts.size() == 1) {
            closeLine(start);
        } else {
            cutLine(start, parts);
        }
    }

    // A spacing accent drawn over or under the character right before or after it (the
    // middle of the accent within that character's extent along the line) is that
    // character's combining mark: it follows the character and is composed with it where
    // Unicode has the composed character ("´" drawn over "o" reads "ó"). So is a combining
    // mark that lies over the character after it but not over the one before (TeX draws a
    // slash before the "=" it goes through: "≠"). A dotless i or j under an accent above is
    // the letter whose dot the accent replaces. A line with right-to-left letters stays as
    // it is: one stored as drawn gets its marks behind their letters when it is put into
    // reading order.
    void attachAccents(int start) {
        const auto line = std::u16string_view(view_.text).substr(static_cast<std::size_t>(start));
        if (BidiOrder::hasRightToLeft(line)) return;
        for (int p = start; p < static_cast<int>(view_.text.size()); ++p) {
            const char16_t c = view_.text[static_cast<std::size_t>(p)];
            const bool combining = u_charType(c) == U_NON_SPACING_MARK;
            const char16_t mark = combining ? c : combiningFormOf(c);
            if (mark == 0) continue;
            const LineCuts::Glyph& accent = extents_[static_cast<std::size_t>(p - start)];
            const double middle = (accent.low + accent.high) / 2;
            // Whether the character whose first code unit is at `q` lies under the accent.
            const auto carries = [&](int q) {
                if (q < start || q >= static_cast<int>(view_.text.size())) return false;
                const char16_t base = view_.text[static_cast<std::size_t>(q)];
                const LineCuts::Glyph& extent = extents_[static_cast<std::size_t>(q - start)];
                return extent.visible && !U16_IS_TRAIL(base) && combiningFormOf(base) == 0 &&
                       u_charType(base) != U_NON_SPACING_MARK && extent.low <= middle && middle <= extent.high;
            };
            const int next = p + 1;
            const bool afterPair = p - 1 > start && U16_IS_TRAIL(view_.text[static_cast<std::size_t>(p - 1)]);
            const int previous = afterPair ? p - 2 : p - 1;
            const bool onPrevious = carries(previous);
            if (combining && onPrevious) continue;  // in its place already
            if (!onPrevious && carries(next)) {
                const int length = U16_IS_LEAD(view_.text[static_cast<std::size_t>(next)]) ? 2 : 1;
                if (next + length > static_cast<int>(view_.text.size())) continue;
                moveAfter(start, p, length);
                p += length;
            } else if (!onPrevious) {
                continue;
            }
            view_.text[static_cast<std::size_t>(p)] = mark;
            if (composeWithBase(start, p)) --p;
        }
    }

    // Moves the character at `p` behind the `length` code units that follow it.
    void moveAfter(int start, int p, int length) {
        const auto rotate = [p, length](auto& items, int offset) {
            const auto first = items.begin() + (p - offset);
            std::rotate(first, first + 1, first + 1 + length);
        };
        rotate(view_.text, 0);
        rotate(view_.boxes, 0);
        rotate(glyphOf_, 0);
        rotate(along_, start);
        rotate(extents_, start);
    }

    // Puts the composed character in place of the mark at `p` and the character before it,
    // where Unicode has one; returns whether it did.
    bool composeWithBase(int start, int p) {
        if (p - 1 < start) return false;
        const char16_t mark = view_.text[static_cast<std::size_t>(p)];
        char16_t base = view_.text[static_cast<std::size_t>(p - 1)];
        if (U16_IS_SURROGATE(base)) return false;
        const bool above = u_getCombiningClass(mark) == 230;
        if (above && base == u'\u0131') base = u'i';
        if (above && base == u'\u0237') base = u'j';
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        const UChar32 composed = U_SUCCESS(status) ? nfc->composePair(base, mark) : U_SENTINEL;
        if (composed < 0 || composed > 0xFFFF) {
            view_.text[static_cast<std::size_t>(p - 1)] = base;
            return false;
        }
        const auto at = static_cast<std::size_t>(p);
        view_.text[at - 1] = static_cast<char16_t>(composed);
        auto& box = view_.boxes[at - 1];
        if (view_.boxes[at]) box = box ? box->unionWith(*view_.boxes[at]) : view_.boxes[at];
        view_.text.erase(at, 1);
        view_.boxes.erase(view_.boxes.begin() + p);
        glyphOf_.erase(glyphOf_.begin() + p);
        along_.erase(along_.begin() + (p - start));
        extents_.erase(extents_.begin() + (p - start));
        return true;
    }

    // Ends the line that starts at `start`: puts it into reading order and adds it to the view.
    void closeLine(int start) {
        const int end = static_cast<int>(view_.text.size());
        readInLogicalOrder(start, end);
        view_.lines.push_back({{{start, end - start}}, sideways_});
        view_.text.push_back(u'\n');
        view_.boxes.push_back(std::nullopt);
        glyphOf_.push_back(-1);
    }

    // Writes the current line, from `start` on, again as its parts in the given order,
    // each a line of its own.
    void cutLine(int start, const std::vector<LineCuts::Part>& parts) {
        const auto first = static_cast<std::size_t>(start);
        const std::u16string text = view_.text.substr(first);
        const std::vector<std::optional<PageTextView::Rect>> boxes(view_.boxes.begin() + start, view_.boxes.end());
        const std::vector<int> glyphNumbers(glyphOf_.begin() + start, glyphOf_.end());
        const std::vector<double> along = along_;
        view_.text.resize(first);
        view_.boxes.resize(first);
        glyphOf_.resize(first);
        for (const LineCuts::Part& part : parts) {
            const int from = static_cast<int>(view_.text.size());
            view_.text.append(text, static_cast<std::size_t>(part.from), static_cast<std::size_t>(part.to - part.from));
            view_.boxes.insert(view_.boxes.end(), boxes.begin() + part.from, boxes.begin() + part.to);
            glyphOf_.insert(glyphOf_.end(), glyphNumbers.begin() + part.from, glyphNumbers.begin() + part.to);
            along_.assign(along.begin() + part.from, along.begin() + part.to);
            closeLine(from);
        }
    }

    // A line with right-to-left letters that the PDF stores as drawn (its right-to-left
    // letters follow each other forwards along the line) is put into reading order,
    // each character keeping its box. Lines stored in reading order stand.
    void readInLogicalOrder(int start, int end) {
        const std::u16string_view line = std::u16string_view(view_.text).substr(start, end - start);
        if (!BidiOrder::hasRightToLeft(line)) return;
        int forwards = 0;
        int backwards = 0;
        std::optional<double> previous;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (U16_IS_SURROGATE(line[i]) || !BidiOrder::isRightToLeft(line[i])) continue;
            if (previous) {
                if (along_[i] > *previous) ++forwards;
                if (along_[i] < *previous) ++backwards;
            }
            previous = along_[i];
        }
        if (forwards <= backwards) return;
        const auto reordered = BidiOrder::fromVisual(line);
        if (!reordered) return;
        std::vector<std::optional<PageTextView::Rect>> boxes(line.size());
        std::vector<int> glyphs(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto from = static_cast<std::size_t>(start + reordered->source[i]);
            boxes[i] = view_.boxes[from];
            glyphs[i] = glyphOf_[from];
        }
        std::copy(reordered->text.begin(), reordered->text.end(), view_.text.begin() + start);
        std::copy(boxes.begin(), boxes.end(), view_.boxes.begin() + start);
        std::copy(glyphs.begin(), glyphs.end(), glyphOf_.begin() + start);
    }

    // A character drawn again at nearly the place and size of the same character (text
    // drawn twice to look bold, a shadow, or a partial first drawing under the final one)
    // replaces the earlier copy, whose characters are left out of the view: the last
    // drawing is the one shown. The glyph origins must lie within a fifth of the size of
    // each other, both ways, so the same letter in the next row of a dense table (whose
    // boxes may overlap) stays; and the two glyph boxes must share more than half of the
    // wider one along the line. A glyph that advances from the one before it shares with
    // it no more than what negative letter spacing takes back, so double letters stay
    // however condensed, tracked or small the type. Glyphs are kept by character and a coarse cell of their
    // origin. Sets `currentGlyph_` to the glyph's number.
    void replaceEarlierCopy(const fz_stext_char& ch) {
        currentGlyph_ = static_cast<int>(droppedGlyphs_.size());
        droppedGlyphs_.push_back(false);
        const int c = ch.c;
        if (c < 0 || c > 0x10FFFF || u_isUWhiteSpace(c) || !(ch.size > 0)) return;
        const Glyph glyph{ch.origin.x, ch.origin.y, ch.size, extentAlong(ch.quad, direction_), currentGlyph_};
        const auto cellOf = [](double v) { return static_cast<std::int64_t>(std::floor(v / duplicateCell)); };
        const std::int64_t cx = cellOf(glyph.x);
        const std::int64_t cy = cellOf(glyph.y);
        const double reach = duplicateReach * glyph.size;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = placed_.find({c, cx + dx, cy + dy});
                if (found == placed_.end()) continue;
                auto& glyphs = found->second;
                for (auto other = glyphs.begin(); other != glyphs.end(); ++other) {
                    if (std::abs(other->x - glyph.x) <= reach && std::abs(other->y - glyph.y) <= reach &&
                        std::abs(other->size - glyph.size) <= reach && mostlyOverlap(other->along, glyph.along)) {
                        droppedGlyphs_[static_cast<std::size_t>(other->number)] = true;
                        glyphs.erase(other);
                        placed_[{c, cx, cy}].push_back(glyph);
                        return;
                    }
                }
            }
        }
        placed_[{c, cx, cy}].push_back(glyph);
    }

    struct Glyph {
        double x = 0;  // origin in displayed page space
        double y = 0;
        double size = 0;  // font size
        std::pair<double, double> along;  // the box's extent along its line
        int number = 0;   // position in droppedGlyphs_
    };

    // Whether two extents along a line share more than half of the longer one.
    static bool mostlyOverlap(std::pair<double, double> a, std::pair<double, double> b) {
        const double longer = std::max(a.second - a.first, b.second - b.first);
        const double shared = std::min(a.second, b.second) - std::max(a.first, b.first);
        return shared > duplicateOverlap * longer;
    }

    // Page points of a cell of the duplicate search (offsets up to it are found), the
    // largest offset of a glyph drawn again as a share of its size, and the share of the
    // wider of the two boxes that they have in common along the line.
    static constexpr double duplicateCell = 8;
    static constexpr double duplicateReach = 0.2;
    static constexpr double duplicateOverlap = 0.5;
    // The smallest gap, as a share of the font size, taken for the word space between the
    // runs of a mixed line.
    static constexpr double wordBreakGap = 0.1;
    // A note mark's font size at most, as a share of the next letter's, and its baseline's
    // least offset from that letter's, as a share of the letter's size.
    static constexpr double markSize = 0.8;
    static constexpr double markOffset = 0.15;
    // Characters after which a line ends at its next word break.
    static constexpr std::size_t longLine = 1000;

    fz_matrix toPageSpace_;
    PageTextView view_;
    std::map<std::tuple<int, std::int64_t, std::int64_t>, std::vector<Glyph>> placed_;
    std::vector<double> along_;  // per position of the current line: its glyph's place along the line
    std::vector<LineCuts::Glyph> extents_;  // per position of the current line: where its glyph lies
    fz_point direction_{1, 0};              // the current line's direction
    bool sideways_ = false;                 // whether the current line runs up or down the page
    std::vector<int> glyphOf_;   // per position of the text: the number of its glyph, -1 for line breaks
    std::vector<bool> droppedGlyphs_;  // per glyph: an earlier copy of a glyph drawn again
    int currentGlyph_ = -1;
};

// Whether most of the page's visible characters lie on lines drawn upside down as the
// page is displayed: running right to left (baseline direction about (-1, 0)) with the
// tops of their glyphs pointing down the page. Mirrored text, running right to left
// with upright glyphs, does not count.
bool drawnUpsideDown(const fz_stext_page& text) {
    constexpr float leftwards = -0.9f;
    long visible = 0;
    long upsideDown = 0;
    for (const fz_stext_block* block = text.first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            const bool turned = line->wmode == 0 && line->dir.x < leftwards;
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                if (ch->c < 0 || ch->c > 0x10FFFF || u_isUWhiteSpace(ch->c)) continue;
                ++visible;
                // Displayed space grows downwards: an upright glyph's top lies above its foot.
                if (turned && ch->quad.ul.y > ch->quad.ll.y) ++upsideDown;
            }
        }
    }
    return 2 * upsideDown > visible;
}

// The page's structured text with `transform` applied after the page's own, collected
// within the drawing budget of a page (setting cookie->abort when it runs out);
// C-style so that it may run under fz_try.
fz_stext_page* collectText(fz_context* ctx, fz_page* page, fz_matrix transform, const fz_stext_options* options,
                           long long budget, fz_cookie* cookie, mupdf::TextBudget* textBudget) {
    fz_stext_page* text = fz_new_stext_page(ctx, fz_transform_rect(fz_bound_page(ctx, page), transform));
    fz_device* device = nullptr;
    fz_device* budgeted = nullptr;
    fz_var(device);
    fz_var(budgeted);
    fz_try(ctx) {
        device = fz_new_stext_device(ctx, text, options);
        budgeted = mupdf::newBudgetedDevice(ctx, device, budget, cookie, textBudget);
        fz_run_page(ctx, page, budgeted, transform, cookie);
        fz_close_device(ctx, budgeted);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, budgeted);
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx) {
        fz_drop_stext_page(ctx, text);
        fz_rethrow(ctx);
    }
    return text;
}

}  // namespace

PageTextView read(const PDFPage& page) {
    page.document().checkThread();
    fz_context* context = page.context();
    fz_page* handle = page.handle();
    pdf_page* pdfPage = page.pdfHandle();

    // MuPDF's displayed page space is rotated with y downwards, measured from the top of
    // the media box: on a page a billion points tall that subtraction, done in float,
    // leaves glyphs without height. The text is collected in the displayed orientation
    // but with the user-space origin kept (the transform's translation dropped), so that
    // coordinates stay as precise as the page's own; the inverse of that linear part
    // takes them back to the page's own space exactly.
    const fz_matrix displayed = mupdf::guarded(context, [pdfPage](fz_context* ctx) {
        fz_rect mediabox;
        fz_matrix ctm;
        pdf_page_transform(ctx, pdfPage, &mediabox, &ctm);
        return ctm;
    });
    const fz_matrix oriented{displayed.a, displayed.b, displayed.c, displayed.d, 0, 0};
    const fz_matrix fromDisplayed = fz_concat(fz_invert_matrix(displayed), oriented);
    fz_cookie cookie{};
    fz_cookie* run = &cookie;
    const long long budget = page.document().options().drawingBudget;
    mupdf::TextBudget textBudget{page.document().options().textBudget};
    mupdf::TextBudget* characters = &textBudget;
    fz_stext_page* text = nullptr;
    const auto collect = [&] {
        return mupdf::guarded(context, [handle, fromDisplayed, budget, run, characters](fz_context* ctx) {
            fz_stext_options options{};
            options.flags = FZ_STEXT_PRESERVE_LIGATURES | FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_MEDIABOX_CLIP;
            return collectText(ctx, handle, fromDisplayed, &options, budget, run, characters);
        });
    };
    try {
        try {
            text = collect();
        } catch (const PDFError&) {
            // An inline image MuPDF cannot load fails the whole run: read the page without them.
            if (cookie.abort || !page.document().leaveOutInlineImages(page.index())) throw;
            cookie = fz_cookie{};
            textBudget = mupdf::TextBudget{page.document().options().textBudget};
            text = collect();
        }
    } catch (const PDFError&) {
        throwIfOverBudget(page, cookie.abort != 0);
        throw;
    }
    if (cookie.abort) {
        fz_drop_stext_page(context, text);
        throwIfOverBudget(page, cookie.abort != 0);
    }
    if (textBudget.cut)
        Log::info(Log::Category::engine, {"page ", std::to_string(page.index() + 1), ": its text layer stops after ",
                                          std::to_string(page.document().options().textBudget), " characters"});

    try {
        ViewBuilder builder(page, fz_invert_matrix(oriented), drawnUpsideDown(*text));
        for (const fz_stext_block* block = text->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
            for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) builder.addLine(*line);
        }
        fz_drop_stext_page(context, text);
        return builder.take();
    } catch (...) {
        fz_drop_stext_page(context, text);
        throw;
    }
}

}  // namespace ce::PDFStructuredText
