// JPEG 2000 images (JP2 files and bare codestreams) through OpenJPEG; no
// other file includes its headers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::render {

enum class Jpeg2000ColorKind : std::uint8_t { Gray, Rgb, Cmyk, Other };

struct Jpeg2000Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Jpeg2000ColorKind kind = Jpeg2000ColorKind::Other;
    std::uint32_t channels = 0;  // colour channels, the alpha channel not counted
    bool has_alpha = false;
    // 8-bit samples, rows from the top, channels (then alpha) per pixel.
    std::vector<std::uint8_t> samples;
};

// Colour kinds: gray, RGB (sYCC converted), CMYK as stored (0 is no ink);
// any other colour space, a bare codestream's included, is Other with its
// channel count. Samples of other depths are scaled to 8 bits. None when the
// data does not decode or would exceed 256 MiB decoded.
std::optional<Jpeg2000Image> decode_jpeg2000(std::span<const std::uint8_t> data);

}  // namespace zarn::render
