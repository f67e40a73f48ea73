// What the image libraries print on their own goes to the log, never to the terminal.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <algorithm>

#include "core/Log.h"
#include "input/TestFiles.h"
#include "platform/ImageFile.h"
#include "platform/LibraryMessages.h"
#include "testsupport/LargeImages.h"

using namespace ce;

TEST(LibraryMessages, GoToTheLogNotTheTerminal) {
    const ce::testing::ScratchFolder folder;
    const auto cut = folder.path() / "cut.jpg";
    LargeImages::writeBarsJPEG(cut, 64, 64);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    const Log::Capture capture;
    ::testing::internal::CaptureStderr();
    LibraryMessages::routeToLog();
    pixScale(nullptr, 2, 2);           // Leptonica: "Error in pixScale: ..."
    ImageFile::decode(cut, 0, 0);      // libjpeg through libvips: the data stops early
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const auto entries = capture.entries();
    for (const char* library : {"Leptonica", "VIPS"}) {
        SCOPED_TRACE(library);
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const Log::Entry& entry) { return entry.revealed().starts_with(library); }));
    }
}
