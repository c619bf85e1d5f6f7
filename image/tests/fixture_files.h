// Reading the bi-level fixtures: raw streams, and binary PBM files (the
// expected bitmaps) turned into one byte per pixel, 0x00 black.
#pragma once

#include "core/tests/source_files.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::image::testing {

inline std::vector<std::uint8_t> read_file(const std::string& path) { return core::testing::read_file_bytes(path); }

struct PbmImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // one byte per pixel, 0x00 black, 0xFF white
};

// A binary PBM as the fixture scripts write it ("P4\nW H\n", no comments);
// none when the file is missing or malformed.
inline std::optional<PbmImage> read_pbm(const std::string& path) {
    std::vector<std::uint8_t> file = read_file(path);
    std::string text(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream header(text);
    std::string magic;
    PbmImage image;
    if (!(header >> magic >> image.width >> image.height) || magic != "P4")
        return std::nullopt;
    const std::size_t start = std::size_t(header.tellg()) + 1;  // one whitespace byte after the height
    const std::size_t stride = (std::size_t(image.width) + 7) / 8;
    if (file.size() != start + stride * image.height)
        return std::nullopt;
    image.pixels.resize(std::size_t(image.width) * image.height);
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = file.data() + start + y * stride;
        for (std::uint32_t x = 0; x < image.width; ++x)
            *out++ = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0x00 : 0xFF;
    }
    return image;
}

// The first differing pixel, to say where a decode went wrong.
inline std::string first_difference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                                    std::uint32_t width) {
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (got[i] != want[i])
            return "first difference at x=" + std::to_string(i % width) + " y=" + std::to_string(i / width);
    }
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
}

}  // namespace zarn::image::testing
