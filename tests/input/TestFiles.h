// Small files the tests write themselves: PDFs with chosen boxes, rotations and
// content, and scratch paths that are removed with the fixture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace ce::testing {

struct TestPage {
    std::string mediaBox = "0 0 200 100";
    std::string cropBox;  // none when empty
    std::string rotate;   // none when empty
    std::string content;  // the page's content stream
    std::string resources;  // the page's resource dictionary, none when empty
};

// Page resources with Helvetica as /F1, its codes A to D drawing the Hebrew letters of
// "שלום" (peace) from the first to the last: "(DCBA) Tj" draws the word as it is shown.
inline const std::string hebrewFont =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
    "/Encoding << /Type /Encoding /Differences [65 /afii57689 /afii57676 /afii57669 /afii57677] >> >> >> >>";

// A PDF 1.4 file with the given pages and a correct cross-reference table. Objects of
// `more` (dictionaries, or streams written as "<< ... >>\nstream\n...\nendstream")
// follow the pages, numbered from firstMoreObject(pages.size()).
inline std::string makePDF(const std::vector<TestPage>& pages, const std::vector<std::string>& more = {}) {
    std::vector<std::string> objects;
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TestPage& page = pages[i];
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [" + page.mediaBox + "]";
        if (!page.cropBox.empty()) dict += " /CropBox [" + page.cropBox + "]";
        if (!page.rotate.empty()) dict += " /Rotate " + page.rotate;
        if (!page.resources.empty()) dict += " /Resources " + page.resources;
        dict += " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>";
        objects.push_back(dict);
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content +
                          "\nendstream");
    }
    objects.insert(objects.end(), more.begin(), more.end());
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A ToUnicode CMap over one-byte codes whose body is `mappings` (bfchar and bfrange
// blocks, each line ending in a newline), for a font's /ToUnicode stream.
inline std::string toUnicodeMap(const std::string& mappings) {
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
           "1 begincodespacerange <00> <FF> endcodespacerange\n" +
           mappings + "endcmap CMapName currentdict /CMap defineresource pop end end";
}

// The number of the first object that makePDF writes after `pageCount` pages.
inline int firstMoreObject(std::size_t pageCount) { return 3 + 2 * static_cast<int>(pageCount); }

// A stream object for makePDF's `more`, with `entries` in its dictionary.
inline std::string streamObject(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A page that writes `lines` in 14-point Helvetica (/F1) down from the top of a 612 x 792
// page, with `renderMode` (0 drawn, 3 invisible), and the objects behind it for
// makePDF's `more` when it is the only page: the font's ToUnicode map sends every code
// into the private use area, as fonts without a usable map read.
inline std::pair<TestPage, std::vector<std::string>> pageWithUnmappedFont(const std::vector<std::string>& lines,
                                                                          int renderMode = 0) {
    TestPage page;
    page.mediaBox = "0 0 612 792";
    page.resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " +
                     std::to_string(firstMoreObject(1)) + " 0 R >> >> >>";
    page.content = "BT /F1 14 Tf " + std::to_string(renderMode) + " Tr 18 TL 60 720 Td";
    for (const std::string& line : lines) page.content += " (" + line + ") Tj T*";
    page.content += " ET";
    const std::string map =
        toUnicodeMap("1 beginbfrange <20> <7E> <E020> endbfrange\n");
    return {page, {streamObject("", map)}};
}

// A page that writes `text` (Helvetica, /F1) and draws form /X, and the `levels`
// forms behind it, for makePDF's `more` when the pages before them hold
// `pageCount` pages: each form draws the next one twice, the last a small square, so
// that the page draws 2^(levels - 1) squares in a few hundred bytes.
inline std::pair<TestPage, std::vector<std::string>> formsDrawingEachOther(int levels, const std::string& text,
                                                                           std::size_t pageCount) {
    const int first = firstMoreObject(pageCount);
    TestPage page;
    page.resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /X " +
                     std::to_string(first) + " 0 R >> >>";
    page.content = "BT /F1 12 Tf 10 50 Td (" + text + ") Tj ET /X Do";
    std::vector<std::string> forms;
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 200 100]";
    for (int i = 0; i < levels; ++i) {
        forms.push_back(i + 1 < levels ? streamObject(form + " /Resources << /XObject << /X " + std::to_string(first + i + 1) +
                                                          " 0 R >> >>",
                                                      "/X Do /X Do")
                                       : streamObject(form, "0 0 1 1 re f"));
    }
    return {page, forms};
}

// Liberation Sans, the TrueType font of the set-up's fonts-liberation2, as its file
// holds it (empty when it is not installed), and the offset of one of its tables.
inline std::string liberationSans() {
    std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::size_t fontTable(const std::string& font, const std::string& tag) {
    auto number = [&](std::size_t at, int bytes) {
        std::size_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v * 256 + static_cast<unsigned char>(font[at + static_cast<std::size_t>(i)]);
        return v;
    };
    for (std::size_t i = 0; i < number(4, 2); ++i)
        if (font.compare(12 + 16 * i, 4, tag) == 0) return number(12 + 16 * i + 8, 4);
    return std::string::npos;
}

// A page that writes `lines` in 12-point Liberation Sans embedded from `fontProgram`,
// with the widths of its characters 32 to 126 in the font dictionary (Helvetica's,
// which Liberation Sans shares), and the objects behind it for makePDF's `more` when
// it is the only page.
inline std::pair<TestPage, std::vector<std::string>> pageWithEmbeddedFont(const std::string& fontProgram,
                                                                          const std::vector<std::string>& lines) {
    static const char* const widths =
        "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 556 556 556 556 556 556 556 556 556 556 "
        "278 278 584 584 584 556 1015 667 667 722 722 667 611 778 722 278 500 667 556 833 722 778 667 778 722 667 "
        "611 722 667 944 667 667 611 278 278 278 469 556 333 556 556 500 556 556 278 556 556 222 222 500 222 833 "
        "556 556 556 556 333 500 278 556 500 722 500 500 500 334 260 334 584";
    const int first = firstMoreObject(1);
    TestPage page;
    page.mediaBox = "0 0 612 400";
    page.resources = "<< /Font << /F1 " + std::to_string(first) + " 0 R >> >>";
    page.content = "BT /F1 12 Tf 14 TL 50 300 Td";
    for (const std::string& line : lines) page.content += " (" + line + ") Tj T*";
    page.content += " ET";
    return {page,
            {"<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans /FirstChar 32 /LastChar 126 /Widths [" +
                 std::string(widths) + "] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(first + 1) +
                 " 0 R >>",
             "<< /Type /FontDescriptor /FontName /LiberationSans /Flags 32 /FontBBox [-544 -303 1302 980] "
             "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 " +
                 std::to_string(first + 2) + " 0 R >>",
             streamObject("/Length1 " + std::to_string(fontProgram.size()), fontProgram)}};
}

// A file made by makePDF with the first `from` replaced by `to`, its cross-reference
// table written again for the objects that moved.
inline std::string editPDF(const std::string& pdf, const std::string& from, const std::string& to) {
    const std::size_t xref = pdf.find("\nxref\n") + 1;
    std::string body = pdf.substr(0, xref);
    body.replace(body.find(from), from.size(), to);
    std::vector<std::size_t> offsets;
    for (std::size_t at; (at = body.find("\n" + std::to_string(offsets.size() + 1) + " 0 obj\n")) != std::string::npos;)
        offsets.push_back(at + 1);
    std::string out = body + "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    const std::size_t trailer = pdf.find("trailer\n", xref);
    const std::size_t startxref = pdf.find("startxref\n", trailer);
    return out + pdf.substr(trailer, startxref - trailer) + "startxref\n" + std::to_string(body.size()) + "\n%%EOF\n";
}

// A folder of its own under the system's temporary folder, removed on destruction.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ce-input-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The corpus folder: CE_CORPUS_DIR in the environment, else the build's default.
inline std::filesystem::path corpusDir() {
    const char* overridden = std::getenv("CE_CORPUS_DIR");
    return overridden && *overridden ? std::filesystem::path(overridden) : std::filesystem::path(CE_CORPUS_DIR);
}

}  // namespace ce::testing

namespace ce::testing {

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string bigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// The pHYs chunk body for the given pixels per metre, in metres.
inline std::string physChunk(std::uint32_t x, std::uint32_t y) { return pngChunk("pHYs", bigEndian32(x) + bigEndian32(y) + '\1'); }

// An eXIf chunk holding only an orientation tag (little-endian TIFF layout).
inline std::string exifOrientationChunk(int orientation) {
    const std::string exif = std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
                             std::string("\x12\x01\x03\0\x01\0\0\0", 8) + static_cast<char>(orientation) +
                             std::string("\0\0\0", 3) + std::string("\0\0\0\0", 4);
    return pngChunk("eXIf", exif);
}

// An 8-bit PNG of `channels` (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA) with stored (not
// compressed) image data, declaring declaredWidth x declaredHeight when those are given;
// `extra` chunks go between the header and the data.
inline std::string makePNG(int width, int height, int channels, const std::vector<std::uint8_t>& pixels,
                           const std::string& extra = "", std::uint32_t declaredWidth = 0,
                           std::uint32_t declaredHeight = 0) {
    static constexpr char colourTypes[] = {0, 0, 4, 2, 6};
    std::string raw;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(pixels.data()) + y * rowBytes, rowBytes);
    }
    std::string deflate = "\x78\x01";
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        deflate += static_cast<char>(at + length >= raw.size() ? 1 : 0);
        deflate += static_cast<char>(length & 0xff);
        deflate += static_cast<char>(length >> 8);
        deflate += static_cast<char>(~length & 0xff);
        deflate += static_cast<char>((~length >> 8) & 0xff);
        deflate += raw.substr(at, length);
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    deflate += bigEndian32((b << 16) | a);
    const std::string header = bigEndian32(declaredWidth ? declaredWidth : static_cast<std::uint32_t>(width)) +
                               bigEndian32(declaredHeight ? declaredHeight : static_cast<std::uint32_t>(height)) +
                               '\x08' + colourTypes[channels] + std::string("\0\0\0", 3);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + extra + pngChunk("IDAT", deflate) +
           pngChunk("IEND", "");
}

inline std::string littleEndian32(std::uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// A 24-bit BMP of RGB pixels with the given pixels per metre, its rows stored
// bottom-up (the usual way) or top-down (a negative height in the header).
inline std::string makeBMP(int width, int height, const std::vector<std::uint8_t>& rgb, std::uint32_t perMetre,
                           bool topDown = false) {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::string rows;
    for (int k = 0; k < height; ++k) {
        const int y = topDown ? k : height - 1 - k;
        std::string line;
        for (int x = 0; x < width; ++x)
            for (int k : {2, 1, 0}) line += static_cast<char>(rgb[(static_cast<std::size_t>(y) * width + x) * 3 + k]);
        line.resize(rowBytes, '\0');
        rows += line;
    }
    const std::string info = littleEndian32(40) + littleEndian32(static_cast<std::uint32_t>(width)) +
                             littleEndian32(static_cast<std::uint32_t>(topDown ? -height : height)) +
                             std::string("\1\0\x18\0", 4) +
                             littleEndian32(0) + littleEndian32(static_cast<std::uint32_t>(rows.size())) +
                             littleEndian32(perMetre) + littleEndian32(perMetre) + littleEndian32(0) + littleEndian32(0);
    return "BM" + littleEndian32(static_cast<std::uint32_t>(14 + info.size() + rows.size())) + littleEndian32(0) +
           littleEndian32(54) + info + rows;
}

// A grey 8-bit TIFF of one strip with the given compression tag (1 = none), whose strip
// offset points `stripAt` bytes into the file (past its end when beyond the data).
inline std::string makeTIFF(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                            std::uint32_t stripAt = 0) {
    auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        return std::string{static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(type), '\0',
                           '\1', '\0', '\0', '\0'} +
               littleEndian32(value);
    };
    const std::uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
    const std::string ifd = std::string("\x09\0", 2) + entry(256, 4, width) + entry(257, 4, height) +
                            entry(258, 3, 8) + entry(259, 3, compression) + entry(262, 3, 1) +
                            entry(273, 4, stripAt ? stripAt : dataAt) + entry(277, 3, 1) + entry(278, 4, height) +
                            entry(279, 4, width * height) + littleEndian32(0);
    return std::string("II*\0", 4) + littleEndian32(8) + ifd + std::string(std::size_t{width} * height, '\xf0');
}

}  // namespace ce::testing
