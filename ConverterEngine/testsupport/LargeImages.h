// Image files far larger than any test would hold in memory, written row by row for
// tests and benchmarks of reduced decoding.
#pragma once

#include <cstdint>
#include <filesystem>

namespace ce::LargeImages {

// Writes a width x height PNG of one colour: grey with 1 channel, RGB with 3, 8 bits
// each, deflated at the fastest level. Only one row is held at a time. Throws
// std::runtime_error when the file cannot be written.
void writeOneColourPNG(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int channels,
                       std::uint8_t value);

// Writes a width x height baseline JPEG (grey, quality 75) of dark bars across a light
// ground, one bar every 32 rows, written row by row; the last `cutBytes` bytes of the file
// (its end marker is the last two) are left out. Throws std::runtime_error when the file
// cannot be written.
void writeBarsJPEG(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int cutBytes = 0);

}  // namespace ce::LargeImages
