// What DocumentConverter says about damaged and oversized files: the cause, not a
// symptom ("has no pages", "cannot read input").
#include <gtest/gtest.h>

#include "core/ConversionError.h"
#include "core/EngineError.h"
#include "input/TestFiles.h"
#include "pipeline/DocumentConverter.h"

using namespace ce;
using namespace ce::testing;

namespace {

// The text of the error `body` throws, or "" when it throws none.
template <typename Error, typename Body>
std::string errorText(Body body) {
    try {
        body();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(DamagedFiles, ATruncatedPDFSaysItIsDamaged) {
    const ScratchFolder folder;
    const std::string pdf = makePDF({TestPage{}, TestPage{}});
    const auto url = folder.write("cut.pdf", pdf.substr(0, pdf.find("2 0 obj")));
    for (const std::string& text : {errorText<ConversionError>([&] { DocumentConverter::pageCount(url); }),
                                    errorText<ConversionError>([&] { DocumentConverter::pageSources(url); })}) {
        EXPECT_NE(text.find("cannot read cut.pdf: the file is damaged (cannot find startxref)"), std::string::npos)
            << text;
    }
    // A catalog that cannot be parsed loses the page tree, not the pages.
    std::string lostTree = pdf;
    lostTree[lostTree.find("/Pages 2 0 R")] ^= 0x80;
    EXPECT_EQ(DocumentConverter::pageSources(folder.write("lost-tree.pdf", lostTree)).size(), 2u);
    // A sound file without pages is still one with no pages to convert.
    const auto none = folder.write("none.pdf", makePDF({}));
    EXPECT_EQ(DocumentConverter::pageCount(none), 0);
}

TEST(DamagedFiles, AnImageOfOneFrameThatCannotBeDecodedFailsTheDocument) {
    const ScratchFolder folder;
    // Four by four pixels of data under a header that declares 20,000 x 20,000.
    const auto url = folder.write("huge.png", makePNG(4, 4, 3, std::vector<std::uint8_t>(48, 9), "", 20000, 20000));
    try {
        DocumentConverter::pageSources(url);
        FAIL() << "the document did not fail";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.kind(), ConversionError::Kind::unreadable);
        // One sentence: the file's name and why, the path not repeated.
        EXPECT_EQ(std::string(error.what()), "cannot read huge.png: its image data cannot be decoded");
    }
}

// A file that cannot be opened as an image says why, from the page count on: one that
// is no image, and a BMP compressed with run lengths, which is not read at all.
TEST(DamagedFiles, AnImageThatCannotBeOpenedSaysWhy) {
    const ScratchFolder folder;
    std::string runLengths = makeBMP(2, 2, std::vector<std::uint8_t>(12, 9), 0);
    runLengths[30] = 1;  // the compression field: 8-bit run lengths
    const struct {
        std::string name, bytes, expected;
    } cases[] = {
        {"notes.png", "not a picture", "cannot read notes.png: not an image of a kind this converter reads"},
        {"runs.bmp", runLengths, "cannot read runs.bmp: a BMP compressed with run lengths (RLE) is not read"},
    };
    for (const auto& c : cases) {
        const auto url = folder.write(c.name, c.bytes);
        EXPECT_EQ(errorText<ConversionError>([&] { DocumentConverter::pageCount(url); }), c.expected);
        EXPECT_EQ(errorText<ConversionError>([&] { DocumentConverter::pageSources(url); }), c.expected);
    }
}
