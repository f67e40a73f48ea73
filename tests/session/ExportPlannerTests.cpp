/*
 * Checks the export naming rules without touching the disk. It splits file names into a base and a
 * last extension, and checks how ExportPlanner::plan gives each source, with its optional
 * sub-folder, an output directory and a base name. Parameterised cases run through gtest's
 * TestWithParam, each printed and named by its own name field. Within one directory, clashes are
 * found regardless of case. The first name stays plain, a later one gets its lower-cased extension
 * in brackets, and a repeat of that gets a number. Two further tests check how over-long names are
 * cut and that names which are not UTF-8 keep their bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/ExportPlanner.h"
#include "session/FileNames.h"
#include "session/Paths.h"

using namespace session;

namespace {

struct NameCase {
    const char* name;
    const char* fileName;
    const char* base;
    const char* extension;
};

// gtest prints a parameter through this overload, so a failing case shows its name rather than the
// struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameRules, OnlyTheLastExtensionIsStripped) {
    const NameCase& c = GetParam();
    // Only the text after the last dot is the extension: a lone leading dot marks none
    // (".hidden"), and a trailing dot stays in the base with an empty extension.
    EXPECT_EQ(FileNames::baseName(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.base));
    EXPECT_EQ(FileNames::extension(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.extension));
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameRules,
                         ::testing::Values(NameCase{"twoDots", "Report.final.pdf", "Report.final", "pdf"},
                                           NameCase{"noExtension", "noext", "noext", ""},
                                           NameCase{"hidden", ".hidden", ".hidden", ""},
                                           NameCase{"upperCase", "x.PDF", "x", "PDF"},
                                           NameCase{"trailingDot", "a.", "a.", ""},
                                           NameCase{"hiddenWithExtension", ".notes.png", ".notes", "png"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlanCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> sources;  // file name, sub-folder
    std::vector<std::pair<const char*, const char*>> targets;  // directory below /out, base name
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class Plans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plans, GiveEachDocumentItsFolderAndAFreeName) {
    const PlanCase& c = GetParam();
    std::vector<ExportPlanner::Source> sources;
    for (const auto& [file, folder] : c.sources) {
        // Every source sits directly in /in, so the sub-folder string alone decides where its
        // output goes.
        sources.push_back({QUrl::fromLocalFile(QStringLiteral("/in/") + QString::fromUtf8(file)), QString::fromUtf8(folder)});
    }
    std::vector<ExportPlanner::Target> expected;
    for (const auto& [directory, base] : c.targets) {
        const std::string sub = directory;
        // An empty sub-folder means the output root itself, spelled without the trailing slash
        // that the call below passes in.
        expected.push_back({sub.empty() ? "/out" : "/out/" + sub, base});
    }
    const auto targets = ExportPlanner::plan(sources, "/out/");
    ASSERT_EQ(targets.size(), expected.size());
    for (std::size_t k = 0; k < targets.size(); ++k) {
        EXPECT_EQ(targets[k].directory, expected[k].directory) << k;
        EXPECT_EQ(targets[k].baseName, expected[k].baseName) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clashes, Plans,
    ::testing::Values(
        PlanCase{"distinctNames", {{"a.pdf", ""}, {"b.pdf", ""}}, {{"", "a"}, {"", "b"}}},
        PlanCase{"extensionInBrackets", {{"report.pdf", ""}, {"report.png", ""}}, {{"", "report"}, {"", "report (png)"}}},
        PlanCase{"numberAfterBrackets",
                 {{"report.pdf", ""}, {"report.png", ""}, {"report.png", ""}, {"report.tiff", ""}},
                 {{"", "report"}, {"", "report (png)"}, {"", "report 2"}, {"", "report (tiff)"}}},
        PlanCase{"namesIgnoreCase", {{"Report.pdf", ""}, {"report.PDF", ""}}, {{"", "Report"}, {"", "report (pdf)"}}},
        PlanCase{"ownFolders", {{"report.pdf", "x"}, {"report.pdf", "y"}}, {{"x", "report"}, {"y", "report"}}},
        PlanCase{"foldersIgnoreCase", {{"report.pdf", "X"}, {"report.pdf", "x"}}, {{"X", "report"}, {"x", "report (pdf)"}}},
        PlanCase{"nestedFolder", {{"a.pdf", "Reports/2023"}}, {{"Reports/2023", "a"}}},
        PlanCase{"noExtension", {{"notes", ""}, {"notes", ""}, {"notes", ""}}, {{"", "notes"}, {"", "notes ()"}, {"", "notes 2"}}},
        PlanCase{"baseEqualsEarlierClashName",
                 {{"report.pdf", ""}, {"report.png", ""}, {"report (png).pdf", ""}},
                 {{"", "report"}, {"", "report (png)"}, {"", "report (png) (pdf)"}}},
        PlanCase{"lastExtensionOnly", {{"a.b.pdf", ""}, {"a.b.png", ""}}, {{"", "a.b"}, {"", "a.b (png)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Names too long for the file system once an output ending is added are cut, keeping the
// distinguishing ending, and names cut alike still come out distinct.
TEST(ExportPlanner, LongNamesAreCutAndStayDistinct) {
    const QString shared(240, QLatin1Char('a'));
    const QString accents = QStringLiteral("x") + QString(130, QChar(0xE9));  // 261 bytes as UTF-8
    const std::vector<ExportPlanner::Source> sources{
        {QUrl::fromLocalFile("/in/" + shared + "1.pdf"), {}},
        {QUrl::fromLocalFile("/in/" + shared + "2.pdf"), {}},
        {QUrl::fromLocalFile("/in/" + shared + "3.pdf"), {}},
        {QUrl::fromLocalFile("/in/" + accents + ".pdf"), {}},
    };
    const auto targets = ExportPlanner::plan(sources, "/out");
    ASSERT_EQ(targets.size(), 4u);
    // The first name loses its distinguishing digit and is cut to 234 bytes. The clashing second
    // is cut to 228 so that " (pdf)" brings it back to 234, and the third is cut to 232 to leave
    // room for " 2".
    EXPECT_EQ(QString::fromStdString(targets[0].baseName), QString(234, QLatin1Char('a')));
    EXPECT_EQ(QString::fromStdString(targets[1].baseName), QString(228, QLatin1Char('a')) + QStringLiteral(" (pdf)"));
    EXPECT_EQ(QString::fromStdString(targets[2].baseName), QString(232, QLatin1Char('a')) + QStringLiteral(" 2"));
    // At two bytes per accented character, x plus 116 of them is 233 bytes; one more would pass
    // 234, so the cut falls between characters.
    EXPECT_EQ(QString::fromStdString(targets[3].baseName), QStringLiteral("x") + QString(116, QChar(0xE9)));
}

// A name that is not valid UTF-8 ("caf\xe9" in Latin-1) keeps its bytes, also when it clashes;
// names that differ in such bytes are different names.
TEST(ExportPlanner, NamesThatAreNotUTF8KeepTheirBytes) {
    const std::vector<ExportPlanner::Source> sources{
        {Paths::toUrl("/in/caf\xe9.pdf"), {}},
        {Paths::toUrl("/in/caf\xe9.PNG"), {}},
        {Paths::toUrl("/in/caf\xe8.pdf"), {}},
        {Paths::toUrl("/in/x.\xc9X"), {}},
        {Paths::toUrl("/in/x.\xc9X"), {}},
    };
    const auto targets = ExportPlanner::plan(sources, "/out");
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[0].baseName, "caf\xe9");
    // Clashing with caf\xe9.pdf brings the bracketed extension, lowered to png as in the other
    // cases.
    EXPECT_EQ(targets[1].baseName, "caf\xe9 (png)");
    EXPECT_EQ(targets[2].baseName, "caf\xe8");  // other bytes, another name
    EXPECT_EQ(targets[3].baseName, "x");
    // The repeat of x.\xc9X has its extension lowered only in the ASCII letter; the byte that is
    // not UTF-8 stays unchanged.
    EXPECT_EQ(targets[4].baseName, "x (\xc9x)");
}

}  // namespace
