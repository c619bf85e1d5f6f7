// The CFF program inside a PDF font's FontFile3 stream, which holds either a
// bare CFF program or a whole OpenType font with CFF outlines ("OTTO").
#pragma once

#include "core/src/result.h"
#include "font/src/cff/cff_font.h"

#include <cstdint>
#include <span>

namespace zarn::font {

// The bare CFF bytes: an OpenType font's 'CFF ' table (empty when it has
// none), anything else as it is. A view into `program`.
std::span<const std::uint8_t> font_file3_cff(std::span<const std::uint8_t> program);

// parse_cff of those bytes.
core::Result<CffFont> parse_font_file3(std::span<const std::uint8_t> program);

}  // namespace zarn::font
