// Access keys for a group of titles: own keys are kept, the others take a free letter,
// word starts first.
#include <gtest/gtest.h>

#include "AccessKeys.h"

namespace {

// titles is the input group; marked is the expected result, with & before each key letter and
// titles left as they are where no free letter remains.
struct AccessKeyCase {
    const char* name;
    QStringList titles;
    QStringList marked;
};

// Lets gtest print a failing case by its name instead of raw bytes.
void PrintTo(const AccessKeyCase& c, std::ostream* os) { *os << c.name; }

class AccessKeyRules : public ::testing::TestWithParam<AccessKeyCase> {};

// assign takes the whole group at once, since each title's key depends on the keys already taken.
TEST_P(AccessKeyRules, GiveEachTitleAFreeLetter) { EXPECT_EQ(AccessKeys::assign(GetParam().titles), GetParam().marked); }

// In ownKeyKeptAndReserved, &Quit owns Q, so Quiet takes u; the last lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Groups, AccessKeyRules,
    ::testing::Values(
        AccessKeyCase{"firstLetters", {"Replace", "Cancel"}, {"&Replace", "&Cancel"}},
        AccessKeyCase{"wordStartBeforeOtherLetters", {"Add Files…", "Add Folder…"}, {"&Add Files…", "Add &Folder…"}},
        AccessKeyCase{"otherLetterWhenWordStartsAreTaken", {"Show Regions", "Show Sidebar", "Switch Output View"},
                      {"&Show Regions", "S&how Sidebar", "Switch &Output View"}},
        AccessKeyCase{"ownKeyKeptAndReserved", {"Cancel", "&Quit", "Quiet"}, {"&Cancel", "&Quit", "Q&uiet"}},
        AccessKeyCase{"lettersCompareWithoutCase", {"ok", "OK"}, {"&ok", "O&K"}},
        AccessKeyCase{"literalAmpersandIsNoKey", {"R&&D"}, {"&R&&D"}},
        AccessKeyCase{"noFreeLetterLeavesTheTitle", {"A", "a", "…"}, {"&A", "a", "…"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
