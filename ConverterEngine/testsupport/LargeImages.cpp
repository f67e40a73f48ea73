/*
 * Writes large test images as a stream, so the image never has to fit in memory. The PNG writer
 * deflates one repeated row per image line and emits a PNG chunk each time the 1 MiB output buffer
 * fills. The JPEG writer encodes a striped grey image through libjpeg into memory, then writes it
 * with an optional number of trailing bytes left out to make a truncated file.
 */
#include "testsupport/LargeImages.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <cstdio>

#include <jpeglib.h>
#include <zlib.h>

namespace ce::LargeImages {

namespace {

std::string bigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A PNG chunk is its data length, then the type and data, then a CRC over the type and data only.
void writeChunk(std::ofstream& file, const char* type, const std::string& data) {
    const std::string body = std::string(type, 4) + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    file << bigEndian32(static_cast<std::uint32_t>(data.size())) << body << bigEndian32(crc);
}

}  // namespace

void writeOneColourPNG(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int channels,
                       std::uint8_t value) {
    if (channels != 1 && channels != 3) throw std::runtime_error("a one-colour PNG has 1 or 3 channels");
    std::ofstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    // The fixed eight-byte PNG signature.
    file << std::string("\x89PNG\r\n\x1a\n", 8);
    // IHDR: width and height, bit depth 8, colour type 2 (RGB) or 0 (grey), then compression,
    // filter and interlace methods, all 0.
    writeChunk(file, "IHDR",
               bigEndian32(width) + bigEndian32(height) + '\x08' + (channels == 3 ? '\x02' : '\x00') +
                   std::string("\0\0\0", 3));

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("deflate failed");
    // Each row: filter type 0, then the samples.
    std::vector<Bytef> row(1 + static_cast<std::size_t>(width) * static_cast<std::size_t>(channels), value);
    row[0] = 0;
    std::vector<Bytef> out(1 << 20);
    // Deflates what is in the stream's input, writing one IDAT chunk per full buffer;
    // returns deflate's last status.
    auto pump = [&](int flush) {
        int status = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) break;
            const std::size_t produced = out.size() - stream.avail_out;
            if (produced > 0)
                writeChunk(file, "IDAT", std::string(reinterpret_cast<const char*>(out.data()), produced));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
        return status;
    };
    int status = Z_OK;
    for (std::uint32_t y = 0; y < height && status != Z_STREAM_ERROR; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        status = pump(Z_NO_FLUSH);
    }
    if (status != Z_STREAM_ERROR) status = pump(Z_FINISH);
    deflateEnd(&stream);
    // Z_STREAM_END is the only status of a complete stream, so an error at any stage lands here.
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    writeChunk(file, "IEND", "");
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

void writeBarsJPEG(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int cutBytes) {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(width);
    while (info.next_scanline < info.image_height) {
        // Rows 12 to 19 of every 32 lie in a bar. Within them, the first 48 pixels of every 64 are
        // dark (30) and the rest light (235).
        const bool bar = info.next_scanline % 32 >= 12 && info.next_scanline % 32 < 20;
        for (std::uint32_t x = 0; x < width; ++x) row[x] = bar && x % 64 < 48 ? 30 : 235;
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // cutBytes is clamped to 0 through the file size: a negative value keeps the whole file, and a
    // value above the size writes an empty file.
    const std::size_t kept = size - std::min<std::size_t>(size, static_cast<std::size_t>(std::max(0, cutBytes)));
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(buffer), static_cast<std::streamsize>(kept));
    // jpeg_mem_dest allocated the buffer with malloc, so it is released with free.
    std::free(buffer);
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace ce::LargeImages
