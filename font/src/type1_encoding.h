// The encoding a Type 1 font program declares in its clear text: the
// "/Encoding 256 array ... dup CODE /NAME put ... def" that TeX fonts and
// other custom fonts carry, which a PDF font without /Encoding uses.
#pragma once

#include "font/src/pdf_font.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// The code and glyph name pairs of the program's own encoding array, in
// the order the program puts them (a later put of a code wins); none when
// the program names StandardEncoding, declares no encoding, or is no Type 1
// program. Reads the clear text's bytes only (a PFB's first segment, or up
// to "eexec"), so no text encoding of the notice can stop it.
std::optional<std::vector<CodeGlyphName>> type1_program_encoding(std::span<const std::uint8_t> program);

}  // namespace zarn::font
