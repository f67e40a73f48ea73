// The document-convert driver run as a user runs it, on small generated files with
// stand-in models: names of documents that share a base name, paths it cannot read,
// and its exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "input/TestFiles.h"
#include "testsupport/StandInModels.h"

namespace fs = std::filesystem;
using ce::testing::makePDF;
using ce::testing::ScratchFolder;
using ce::testing::TestPage;

namespace {

// PDF resource dictionary that binds the font name F1, which the content stream in textPDF uses,
// to the standard Helvetica font, so no font file is embedded.
const std::string helvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// Builds a one-page 400 by 200 PDF whose content stream sets F1 at 14 points and draws the text
// once at (30, 120), so each test file carries one line of text the driver can find.
std::string textPDF(const std::string& text) {
    return makePDF({TestPage{.mediaBox = "0 0 400 200",
                             .content = "BT /F1 14 Tf 30 120 Td (" + text + ") Tj ET",
                             .resources = helvetica}});
}

// status stays -1 when the pipe cannot be opened or the driver does not exit normally, so such
// runs fail every status check.
struct DriverRun {
    int status = -1;
    std::string output;
};

// Stand-in models (they detect nothing, so a page's text becomes plain paragraphs),
// written once for the suite.
const fs::path& standInModels() {
    // Static locals are built once, on the first call, so every test shares one models folder; the
    // ScratchFolder is destroyed only at program exit, after all tests.
    static const ScratchFolder folder;
    // All four model files go into the same folder, the one later passed as --models.
    static const fs::path models = [] {
        const fs::path path = folder.path() / "models";
        ce::StandInModels::writeLayoutDetector(path, {});
        ce::StandInModels::writeTableEncoder(path, {});
        ce::StandInModels::writeTableDecoderStep(path, {});
        ce::StandInModels::writeTableCellHead(path, {});
        return path;
    }();
    return models;
}

// Runs the driver with `arguments` (already quoted) and returns its exit status and output.
DriverRun convert(const std::string& arguments) {
    // stderr is joined to stdout so FAILED lines and the usage text land in output; the models
    // path is single-quoted here, while the arguments must arrive quoted by the caller.
    const std::string command = std::string(CE_TOOLS_DIR) + "/document-convert --documents 1 --models '" +
                                standInModels().string() + "' " + arguments + " 2>&1";
    DriverRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // On popen failure the run returns with status -1 and empty output.
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    // pclose waits for the driver and returns a wait status, not the exit code, hence the W macros
    // below.
    const int status = pclose(pipe);
    // A driver killed by a signal reads as -1, which matches no expected status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes make the shell pass spaces, parentheses, newlines and escape bytes in the path
// unchanged.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A missing file gives a failed stream and an empty string, so find returns npos and the caller's
// EXPECT_NE fails instead of crashing.
std::string contents(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(DocumentConvert, DocumentsOfTheSameBaseNameAreNamedApart) {
    const ScratchFolder folder;
    fs::create_directories(folder.path() / "in" / "A");
    fs::create_directories(folder.path() / "in" / "B");
    const auto a = folder.write("in/A/report.pdf", textPDF("Alpha quarterly figures"));
    const auto b = folder.write("in/B/report.pdf", textPDF("Bravo yearly summary"));
    const auto c = folder.write("in/Report.PDF", textPDF("Charlie notes"));
    const fs::path out = folder.path() / "out";

    // Given as files, all three go into one folder: the first keeps its name.
    const DriverRun files = convert("--out " + quoted(out) + " " + quoted(a) + " " + quoted(b) + " " + quoted(c));
    EXPECT_EQ(files.status, 0) << files.output;
    EXPECT_NE(contents(out / "report.md").find("Alpha"), std::string::npos) << files.output;
    // The second report.pdf cannot take report.md, so its expected name adds the source extension
    // in parentheses.
    EXPECT_NE(contents(out / "report (pdf).md").find("Bravo"), std::string::npos) << files.output;
    // Report.PDF differs from report.pdf only in case, yet it is expected under a numbered name,
    // so clashes are judged without regard to case.
    EXPECT_NE(contents(out / "Report 2.md").find("Charlie"), std::string::npos) << files.output;

    // Given as a folder, each keeps its sub-folder below the output folder.
    const fs::path tree = folder.path() / "tree";
    // The trailing empty component makes the argument end in a slash; the expected paths still
    // begin with tree/in, so the walked folder's own name is kept below --out.
    const DriverRun walked = convert("--out " + quoted(tree) + " " + quoted(folder.path() / "in" / ""));
    EXPECT_EQ(walked.status, 0) << walked.output;
    EXPECT_NE(contents(tree / "in" / "A" / "report.md").find("Alpha"), std::string::npos) << walked.output;
    EXPECT_NE(contents(tree / "in" / "B" / "report.md").find("Bravo"), std::string::npos) << walked.output;
    // In separate output folders, names that differ only in case no longer clash, so Report keeps
    // its name.
    EXPECT_NE(contents(tree / "in" / "Report.md").find("Charlie"), std::string::npos) << walked.output;
}

TEST(DocumentConvert, LongFileNamesAreWrittenUnderShortenedNames) {
    const ScratchFolder folder;
    // 247 letters plus ".pdf" make 251 characters, close to the 255-byte name limit of common file
    // systems.
    const std::string shared(247, 'L');  // with ".pdf", file names of 251 characters
    fs::create_directories(folder.path() / "in");
    const auto first = folder.write("in/" + shared + ".pdf", textPDF("Alpha quarterly figures"));
    fs::create_directories(folder.path() / "in" / "B");
    const auto second = folder.write("in/B/" + shared + ".pdf", textPDF("Bravo yearly summary"));
    for (const std::string format : {"markdown", "docx"}) {
        const fs::path out = folder.path() / format;
        const DriverRun run =
            convert("--format " + format + " --out " + quoted(out) + " " + quoted(first) + " " + quoted(second));
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string extension = format == "markdown" ? ".md" : ".docx";
        // The stem is cut to 234 letters whether the extension is .md or .docx, so the limit
        // applies to the stem, not the whole name.
        EXPECT_TRUE(fs::is_regular_file(out / (std::string(234, 'L') + extension))) << run.output;
        // For the second file the suffix " (pdf)" takes 6 characters, so the letters drop to 228
        // and the stem stays at 228 + 6 = 234.
        EXPECT_TRUE(fs::is_regular_file(out / (std::string(228, 'L') + " (pdf)" + extension))) << run.output;
    }
    // The shortened first name still holds the first input's text, so the two inputs were not
    // swapped while being shortened.
    EXPECT_NE(contents(folder.path() / "markdown" / (std::string(234, 'L') + ".md")).find("Alpha"), std::string::npos);
}

TEST(DocumentConvert, PathsItCannotReadAreReportedNotFatal) {
    const ScratchFolder folder;
    // The relative target "loop" resolves to the link itself, so opening it fails with too many
    // levels of links for every user, root included.
    fs::create_symlink("loop", folder.path() / "loop");
    fs::create_directories(folder.path() / "locked" / "inner");
    // With mode 0 on locked, a non-root user cannot reach locked/inner; the mode is set back right
    // after the run so the scratch folder can be removed.
    folder.write("locked/inner/page.pdf", textPDF("Hidden away"));
    ::chmod((folder.path() / "locked").c_str(), 0);
    const auto good = folder.write("good.pdf", textPDF("Readable words here"));
    const fs::path out = folder.path() / "out";

    const DriverRun run = convert("--out " + quoted(out) + " " + quoted(folder.path() / "loop") + " " +
                            quoted(folder.path() / "locked" / "inner") + " " + quoted(good));
    ::chmod((folder.path() / "locked").c_str(), 0700);
    // Root reads every folder: then only the loop is unreadable.
    EXPECT_EQ(run.status, 1) << run.output;
    // Only the loop's failure is checked, since root can read locked/inner and other users cannot.
    EXPECT_NE(run.output.find("FAILED " + (folder.path() / "loop").string()), std::string::npos) << run.output;
    // A failed input does not stop the run: the readable file after it is still converted.
    EXPECT_NE(contents(out / "good.md").find("Readable"), std::string::npos) << run.output;
}

TEST(DocumentConvert, WhatAFolderWalkCannotReadIsReported) {
    const ScratchFolder folder;
    fs::create_directories(folder.path() / "in" / "locked");
    folder.write("in/good.pdf", textPDF("Readable words here"));
    folder.write("in/locked/page.pdf", textPDF("Hidden away"));
    // ASSERT ends the test if the FIFO cannot be made, since every later count assumes it exists.
    ASSERT_EQ(::mkfifo((folder.path() / "in" / "pipe.pdf").c_str(), 0600), 0);
    // The target gone.pdf is never written, so the link dangles.
    fs::create_symlink("gone.pdf", folder.path() / "in" / "dangling.pdf");
    ::chmod((folder.path() / "in" / "locked").c_str(), 0);
    // With root, locked/page.pdf is listed and converted, which changes the counts below.
    const bool root = ::geteuid() == 0;  // root lists every folder

    const DriverRun walked = convert("--out " + quoted(folder.path() / "out") + " " + quoted(folder.path() / "in"));
    ::chmod((folder.path() / "in" / "locked").c_str(), 0700);
    EXPECT_EQ(walked.status, 1) << walked.output;
    const std::string in = (folder.path() / "in").string();
    EXPECT_NE(walked.output.find("FAILED " + in + "/pipe.pdf: not a regular file (a FIFO)"), std::string::npos)
        << walked.output;
    EXPECT_NE(walked.output.find("FAILED " + in + "/dangling.pdf: a link to nothing"), std::string::npos)
        << walked.output;
    if (!root) {
        EXPECT_NE(walked.output.find("FAILED " + in + "/locked: the folder cannot be read: Permission denied"),
                  std::string::npos)
            << walked.output;
    }
    // Four entries are counted: good.pdf, pipe.pdf, dangling.pdf and the locked folder or its one
    // file. Root converts good.pdf and page.pdf and fails two; anyone else converts only good.pdf
    // and fails three, the unreadable folder counting as one document.
    EXPECT_NE(walked.output.find(root ? "4 documents, 2 converted, 2 failed;" : "4 documents, 1 converted, 3 failed;"),
              std::string::npos)
        << walked.output;

    // Given directly, a FIFO is reported rather than waited on.
    const DriverRun direct = convert("--out " + quoted(folder.path() / "out") + " " + quoted(folder.path() / "in" / "pipe.pdf"));
    // Opening a FIFO for reading blocks until a writer opens it; a status of 1 shows the driver
    // returned without waiting.
    EXPECT_EQ(direct.status, 1) << direct.output;
    EXPECT_NE(direct.output.find("pipe.pdf: not a regular file"), std::string::npos) << direct.output;
}

TEST(DocumentConvert, EachInputIsCountedOnce) {
    const ScratchFolder folder;
    // A zero-byte file and a path that does not exist each fail once and each count as one
    // document, giving 2 documents, 0 converted, 2 failed.
    const auto zero = folder.write("zero.pdf", "");
    const DriverRun run =
        convert("--out " + quoted(folder.path() / "o") + " " + quoted(zero) + " " + quoted(folder.path() / "missing.pdf"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("2 documents, 0 converted, 2 failed;"), std::string::npos) << run.output;
}

TEST(DocumentConvert, NamesArePrintedWithControlCharactersEscaped) {
    const ScratchFolder folder;
    // The name holds a newline, an ESC-started colour sequence and a BEL, all legal in POSIX file
    // names.
    const auto file = folder.write("two\nlines\x1b[31m\a.pdf", textPDF("Some words"));
    const DriverRun run = convert("--out " + quoted(folder.path() / "out") + " " + quoted(file));
    EXPECT_EQ(run.status, 0) << run.output;
    // Expected escapes: newline as \n, other control bytes as \x with two upper-case hex digits
    // (ESC as 1B, BEL as 07), while printable bytes such as "[31m" stay as they are.
    EXPECT_NE(run.output.find("two\\nlines\\x1B[31m\\x07.pdf: 1 pages"), std::string::npos) << run.output;
    // No raw ESC or BEL reaches the output, so a terminal showing it is neither recoloured nor
    // made to beep.
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\a'), std::string::npos) << run.output;
}

TEST(DocumentConvert, BadValuesAreRefusedWithTheUsage) {
    const ScratchFolder folder;
    const auto text = folder.write("text.pdf", textPDF("Some words"));
    struct Case {
        const char* name;
        const char* arguments;
        int status;
    };
    // 2147483648 is one past INT_MAX and is refused, while 2147483647 in the last case is
    // accepted; a misspelt correction name is refused and the known one accepted.
    for (const Case& c : {Case{"pages past int", "--pages 1-2147483648", 2}, Case{"pages from zero", "--pages 0-3", 2},
                          Case{"pages backwards", "--pages 3-2", 2}, Case{"pages without dash", "--pages 3", 2},
                          Case{"pages with sign", "--pages +1-2", 2}, Case{"documents zero", "--documents 0", 2},
                          Case{"documents negative", "--documents -1", 2}, Case{"documents word", "--documents abc", 2},
                          Case{"documents trailing", "--documents 2x", 2},
                          Case{"unknown correction", "--without-correction LoseLines", 2},
                          Case{"known correction", "--without-correction LooseLines", 0},
                          Case{"good numbers", "--documents 3 --pages 1-2147483647", 0}}) {
        SCOPED_TRACE(c.name);
        const DriverRun run = convert(std::string(c.arguments) + " --out " + quoted(folder.path() / "out") + " " + quoted(text));
        EXPECT_EQ(run.status, c.status) << run.output;
        // The usage text must appear exactly when the status is 2, never on a run that succeeds.
        EXPECT_EQ(run.output.find("usage: document-convert") != std::string::npos, c.status == 2) << run.output;
    }
}

TEST(DocumentConvert, ExitsNonZeroWhenNothingConverted) {
    const ScratchFolder folder;
    const std::string good = textPDF("Some words");
    // Half of the bytes of a valid PDF drops its tail, leaving a file the driver reports as
    // FAILED.
    const auto damaged = folder.write("damaged.pdf", good.substr(0, good.size() / 2));
    // A default TestPage has no content, so the page holds no text or pictures.
    const auto empty = folder.write("empty.pdf", makePDF({TestPage{}}));
    const fs::path out = folder.path() / "out";
    struct Case {
        const char* name;
        fs::path file;
        const char* says;
    };
    for (const Case& c : {Case{"damaged", damaged, "FAILED"}, Case{"no text", empty, "no text or pictures found"}}) {
        SCOPED_TRACE(c.name);
        const DriverRun run = convert("--out " + quoted(out) + " " + quoted(c.file));
        // Both a failure and an empty result give status 1 when the document is the only input.
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(DocumentConvert, SummaryCountsAnEmptyDocumentAsConverted) {
    const ScratchFolder folder;
    const std::string good = textPDF("Some words");
    const auto text = folder.write("text.pdf", good);
    const auto empty = folder.write("empty.pdf", makePDF({TestPage{}}));
    const auto damaged = folder.write("damaged.pdf", good.substr(0, good.size() / 2));

    const DriverRun run = convert("--out " + quoted(folder.path() / "out") + " " + quoted(text) + " " + quoted(empty) +
                                  " " + quoted(damaged));
    // The status is 1 because of damaged.pdf; empty.pdf counts as converted and is singled out in
    // the parenthesis.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("3 documents, 2 converted (1 with no text or pictures), 1 failed;"), std::string::npos)
        << run.output;
}
