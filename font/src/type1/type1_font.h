// A parsed Type 1 font program (PFA text with an eexec section, or PFB
// segments): its decrypted subroutines and glyph programs, the hint values
// of its Private dictionary, its encoding and the glyph names' characters.
// The program is read by scanning for the keywords it needs, never by
// running PostScript.
#pragma once

#include "core/src/result.h"
#include "font/src/byte_string_map.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::font {

struct Type1Font {
    // Decrypted subroutines by number; numbers the font leaves undefined
    // hold empty programs.
    std::vector<std::vector<std::uint8_t>> subrs;
    // Private dictionary values; the defaults stand where the font gives
    // none or the text does not read as a number.
    std::vector<std::pair<double, double>> blue_values;  // (bottom, top) pairs
    std::vector<std::pair<double, double>> other_blues;
    double std_hw = 0;
    double std_vw = 0;
    double blue_scale = 0.039625;
    double blue_shift = 7;
    double blue_fuzz = 1;
    // Decrypted glyph programs by glyph name (".notdef" is not kept).
    ByteStringMap<std::vector<std::uint8_t>> charstrings;
    // The names of `charstrings` in the order the program defines them, each
    // once: glyph ids for tools and callers that count glyphs.
    std::vector<std::string> glyph_names;
    // Glyph names whose character the glyph list gives, and back (of several
    // names for one character the last in byte order).
    ByteStringMap<char32_t> glyph_to_unicode;
    std::unordered_map<char32_t, std::string> unicode_to_glyph;
    // Widths a caller imposes on glyphs; the parser leaves it empty.
    ByteStringMap<std::uint16_t> advance_overrides;
    // The program's own /Encoding array; empty when it names
    // StandardEncoding or cannot be read.
    std::unordered_map<std::uint8_t, std::string> encoding;
    // The glyph name of every one-byte code: the program's own array, or
    // StandardEncoding when it declares none. Empty strings: no glyph.
    std::array<std::string, 256> code_to_glyph;
};

// Reads a PFA or PFB program. Fails with "Type1 data too short" (15 bytes
// or fewer), "PFB contains no data segments", "Type1 PFA: no eexec keyword
// found", "Type1: no /CharStrings found" or "Type1: no charstrings
// extracted"; everything else (missing subroutines, unreadable values, a
// program cut short) is tolerated.
core::Result<Type1Font> parse_type1(std::span<const std::uint8_t> program);

}  // namespace zarn::font
