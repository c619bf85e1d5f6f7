// Reading what the render end-to-end tests compare: the PNG pages that zarn
// writes and the binary PGM references that pdftoppm drew, both as 8-bit
// grey, and the differences between the two.
#pragma once

#include "core/src/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {

// An 8-bit grey image, rows from the top.
struct Grey {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// A binary PGM with a maximum of 255, as pdftoppm writes it.
inline std::optional<Grey> read_pgm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    unsigned maximum = 0;
    Grey image;
    in >> magic >> image.width >> image.height >> maximum;
    if (!in || magic != "P5" || maximum != 255)
        return std::nullopt;
    in.get();  // the one whitespace byte before the samples
    const std::size_t size = std::size_t(image.width) * image.height;
    const std::size_t at = std::size_t(in.tellg());
    if (bytes.size() < at + size)
        return std::nullopt;
    image.pixels.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
    return image;
}

inline std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// What the PNG of a rendered page holds, or why it could not be read.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Grey grey;  // empty unless the image data was asked for and read
    std::vector<std::uint8_t> rgb = {};  // the same pixels in colour, three bytes each
    std::string fault;
};

// Reads the chunks of an 8-bit RGB PNG (each CRC checked), inflates its
// image data to H × (1 + 3W) bytes with filter 0 on every row and, when
// `pixels` is set, turns it to grey with the weights of the comparison
// script.
inline DecodedPng decode_png(const std::string& bytes, bool pixels) {
    DecodedPng png;
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.compare(0, 8, signature) != 0) {
        png.fault = "no PNG signature";
        return png;
    }
    std::string idat;
    bool ended = false;
    for (std::size_t at = 8; at < bytes.size() && !ended;) {
        if (bytes.size() - at < 12) {
            png.fault = "a truncated chunk";
            return png;
        }
        const std::uint32_t length = big_endian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (bytes.size() - at - 12 < length) {
            png.fault = "chunk " + type + " runs past the end";
            return png;
        }
        const auto* typed = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + 4);
        if (core::crc32({typed, 4 + std::size_t(length)}) != big_endian(bytes, at + 8 + length)) {
            png.fault = "chunk " + type + " has a wrong CRC";
            return png;
        }
        const std::string data = bytes.substr(at + 8, length);
        if (at == 8) {
            if (type != "IHDR" || length != 13 || data.substr(8) != std::string("\x08\x02\x00\x00\x00", 5)) {
                png.fault = "the first chunk is no 8-bit RGB IHDR";
                return png;
            }
            png.width = big_endian(data, 0);
            png.height = big_endian(data, 4);
        }
        if (type == "IDAT")
            idat += data;
        ended = type == "IEND";
        at += 12 + length;
    }
    if (!ended) {
        png.fault = "no IEND chunk";
        return png;
    }
    if (!pixels)
        return png;
    const std::size_t stride = 1 + 3 * std::size_t(png.width);
    const std::size_t expected = stride * png.height;
    std::vector<std::uint8_t> filtered;
    const core::InflateOutcome outcome =
        core::inflate_buffer({reinterpret_cast<const std::uint8_t*>(idat.data()), idat.size()},
                             core::DeflateWrapper::Zlib, expected, filtered);
    if (outcome.end != core::InflateEnd::Finished || outcome.checksum_ignored || filtered.size() != expected) {
        png.fault = "the image data inflates to " + std::to_string(filtered.size()) + " bytes, not " +
                    std::to_string(expected);
        return png;
    }
    png.grey.width = png.width;
    png.grey.height = png.height;
    png.grey.pixels.reserve(std::size_t(png.width) * png.height);
    png.rgb.reserve(3 * std::size_t(png.width) * png.height);
    for (std::size_t row = 0; row < png.height; ++row) {
        const std::uint8_t* line = filtered.data() + row * stride;
        if (line[0] != 0) {
            png.fault = "row " + std::to_string(row) + " has filter " + std::to_string(line[0]);
            return png;
        }
        for (std::size_t x = 0; x < png.width; ++x) {
            const std::uint8_t* rgb = line + 1 + 3 * x;
            png.grey.pixels.push_back(std::uint8_t((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000));
            png.rgb.insert(png.rgb.end(), rgb, rgb + 3);
        }
    }
    return png;
}

// The mean absolute difference over the part both images cover.
inline double mean_difference(const Grey& a, const Grey& b) {
    const std::uint32_t width = std::min(a.width, b.width);
    const std::uint32_t height = std::min(a.height, b.height);
    if (width == 0 || height == 0)
        return 255;
    double sum = 0;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            sum += std::abs(int(a.pixels[y * a.width + x]) - int(b.pixels[y * b.width + x]));
    return sum / (double(width) * height);
}

// The names of the files in `dir`, sorted.
inline std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The lines of a reference list that are neither empty nor comments ("#").
inline std::vector<std::string> listed_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
    }
    return out;
}

inline std::set<std::string> page_files(std::size_t count) {
    std::set<std::string> names;
    for (std::size_t page = 0; page < count; ++page)
        names.insert("page-" + std::to_string(page) + ".png");
    return names;
}

}  // namespace zarn::app::testing
