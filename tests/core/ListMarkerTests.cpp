/*
 * Tests ListMarkers::split and ListMarkers::number. split separates a leading list marker from a
 * paragraph's text and says whether that marker is an enumeration. number reads the value of an
 * ASCII enumeration marker. The split cases name their tests by index and text, and PrintTo sends
 * the text through printable, since many inputs are raw UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/ListMarker.h"
#include "support/CaseNames.h"

using namespace ce;

namespace {

// Input text, expected marker (empty when none), the rest of the text, and whether the marker
// counts as an enumeration.
struct SplitCase {
    const char* text;
    const char* marker;
    const char* rest;
    bool enumerated;
};

// Replaces gtest's byte dump of the struct with the case's text.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << ce::testing::printable(c.text); }

class ListMarkerSplit : public ::testing::TestWithParam<SplitCase> {};

// All three outputs are compared for every case, including the no-marker cases, where the rest is
// the whole input.
TEST_P(ListMarkerSplit, FirstMatchingPatternWins) {
    const SplitCase& c = GetParam();
    const auto split = ListMarkers::split(c.text);
    EXPECT_EQ(split.marker, c.marker);
    EXPECT_EQ(split.text, c.rest);
    EXPECT_EQ(split.enumerated, c.enumerated);
}

// The cases show that a marker needs whitespace after it (a space, a tab or a newline) and some
// text after that: "1.word", "-word" and "3. " give no marker. Only certain private-use codes are
// turned into the usual bullet; another private-use code gives no marker at all. A number with ten
// or more digits keeps its marker but is not enumerated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListMarkerSplit,
    ::testing::Values(
        // Bullets.
        SplitCase{"\xE2\x80\xA2 word", "\xE2\x80\xA2", "word", false},
        SplitCase{"- word", "-", "word", false},
        SplitCase{"* two words", "*", "two words", false},
        SplitCase{"\xC2\xB7 dot", "\xC2\xB7", "dot", false},
        SplitCase{"\xE2\x9E\xA4 arrow", "\xE2\x9E\xA4", "arrow", false},
        SplitCase{"\xE2\x9C\x93 done", "\xE2\x9C\x93", "done", false},
        SplitCase{"- first\nsecond line", "-", "first\nsecond line", false},
        // Symbol-font bullets (private-use glyph codes) become the usual bullet.
        SplitCase{"\xEF\x82\xB7 symbol bullet", "\xE2\x80\xA2", "symbol bullet", false},
        SplitCase{"\xEF\x82\xA7\tsquare", "\xE2\x80\xA2", "square", false},
        SplitCase{"\xEF\x81\xB6 diamond", "\xE2\x80\xA2", "diamond", false},
        SplitCase{"\xEF\x83\x98 arrowhead", "\xE2\x80\xA2", "arrowhead", false},
        SplitCase{"\xEF\x83\xBC check", "\xE2\x80\xA2", "check", false},
        // Enumerations, in table order.
        SplitCase{"1.2 word", "1.2", "word", true},
        SplitCase{"1.2.3. word", "1.2.3.", "word", true},
        SplitCase{"2a. word", "2a.", "word", true},
        SplitCase{"2.b) word", "2.b)", "word", true},
        SplitCase{"(3c) word", "(3c)", "word", true},
        SplitCase{"3. word", "3.", "word", true},
        SplitCase{"3) word", "3)", "word", true},
        SplitCase{"(12) word", "(12)", "word", true},
        SplitCase{"[7] word", "[7]", "word", true},
        SplitCase{"iv. word", "iv.", "word", true},
        SplitCase{"IV. word", "IV.", "word", true},
        SplitCase{"b. word", "b.", "word", true},
        SplitCase{"B) word", "B)", "word", true},
        SplitCase{"1.\nword", "1.", "word", true},
        SplitCase{"\xD9\xA3. word", "\xD9\xA3.", "word", true},  // Arabic-Indic digit three
        SplitCase{"999999999. word", "999999999.", "word", true},
        // Numbers too large to enumerate keep their marker but are not enumerated.
        SplitCase{"1000000000. word", "1000000000.", "word", false},
        SplitCase{"1234567890123456789. word", "1234567890123456789.", "word", false},
        SplitCase{"1.99999999999999999999 word", "1.99999999999999999999", "word", false},
        // No pattern: the whole text, no marker.
        SplitCase{"(iv) word", "", "(iv) word", false},
        SplitCase{"1.word", "", "1.word", false},
        SplitCase{"-word", "", "-word", false},
        SplitCase{"\xEF\x82\xB7word", "", "\xEF\x82\xB7word", false},
        SplitCase{"\xEF\x80\x80 other private use", "", "\xEF\x80\x80 other private use", false},
        SplitCase{"3. ", "", "3. ", false},
        SplitCase{"word", "", "word", false},
        SplitCase{"", "", "", false}),
    ce::testing::ByIndexAnd<&SplitCase::text>{});

// number accepts ASCII digits followed by exactly one dot. Leading zeros are skipped, so "00012."
// gives 12. Nine digits is the most it takes: "999999999." gives 999999999, and "1000000000."
// gives nullopt instead of overflowing int. A sign, an inner dot, a missing dot or non-ASCII
// digits give nullopt too.
TEST(ListMarkerNumber, OverflowCheckedAsciiNumbers) {
    const struct {
        const char* marker;
        std::optional<int> number;
    } cases[] = {
        {"12.", 12},
        {"00012.", 12},
        {"999999999.", 999999999},
        {"1000000000.", std::nullopt},
        {"1234567890123456789.", std::nullopt},
        {"99999999999999999999999999.", std::nullopt},
        {"12", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"-1.", std::nullopt},
        {"1.2.", std::nullopt},
        {"\xD9\xA1\xD9\xA2.", std::nullopt},
    };
    for (const auto& c : cases) {
        // The marker is attached to any failure, since all cases share one test.
        SCOPED_TRACE(c.marker);
        EXPECT_EQ(ListMarkers::number(c.marker), c.number);
    }
}

}  // namespace
