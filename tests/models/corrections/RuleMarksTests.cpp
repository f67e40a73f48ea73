/*
 * Checks that RuleMarks::stripped drops the bars, brackets and braces left stray in a cell's text
 * and keeps everything else, one parameterised test per entry of cases. A bracket or brace stays
 * when a matching partner closes it ("[1]", "{a}") or when it sits inside a word ("x[2]y").
 * Otherwise it goes, as does any bar at a word's edge or standing alone. A "[" never pairs with a
 * "}", so "[12}" loses both. Text of marks only becomes empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/corrections/RuleMarks.h"

using namespace ce;

namespace {

struct RuleMarkCase {
    const char* name;
    const char* text;
    const char* expected;
};

class RuleMarksCases : public ::testing::TestWithParam<RuleMarkCase> {};

TEST_P(RuleMarksCases, CellTextLosesRuleMarksOnly) {
    EXPECT_EQ(RuleMarks::stripped(GetParam().text), GetParam().expected);
}

const RuleMarkCase cases[] = {
    {"BarBeforeDate", "|07/01/2015", "07/01/2015"},
    {"ClosingBracketAfterAmount", "7,723,293]", "7,723,293"},
    {"OpeningBracketBeforeWord", "[Total", "Total"},
    {"BarsOnBothSides", "| 1,505 |", "1,505"},
    {"LoneMarksBetweenWords", "Server | rooms ] [ ||", "Server rooms"},
    {"BarGluedOnEachLine", "|Mid-tier |data centers|", "Mid-tier data centers"},
    {"OnlyMarks", "| ] }", ""},
    {"PairedBracketsKept", "[1] Interest", "[1] Interest"},
    {"BracketsAcrossWordsKept", "[see note 4]", "[see note 4]"},
    {"PairKeptUnpairedCut", "[a] 12]", "[a] 12"},
    {"ClosingBraceAfterAmount", "7,793,704}", "7,793,704"},
    {"OpeningBraceBeforeAddress", "{1664 Van Buren Ave.", "1664 Van Buren Ave."},
    {"PairedBracesKept", "{a} 12", "{a} 12"},
    {"BraceDoesNotPairWithBracket", "[12}", "12"},
    {"BracketInsideWordKept", "x[2]y", "x[2]y"},
    {"BarInsideWordKept", "a|b", "a|b"},
    {"TextWithoutMarksUnchanged", "Number  of\tfinancial", "Number  of\tfinancial"},
    {"Empty", "", ""},
};

// The generator names each test after its case, so every name in cases must be unique and made of
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Texts, RuleMarksCases, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<RuleMarkCase>& info) { return std::string(info.param.name); });

}  // namespace
