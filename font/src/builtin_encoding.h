// The base encodings of simple fonts: WinAnsiEncoding (Windows code page
// 1252), MacRomanEncoding, StandardEncoding, and the encodings that map no
// code here (MacExpertEncoding and a font program's own encoding).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::font {

// The numbers are part of the interface: fonts store them.
enum class BuiltinEncoding : std::uint8_t {
    WinAnsiEncoding = 0,
    MacRomanEncoding = 1,
    MacExpertEncoding = 2,
    StandardEncoding = 3,
    // Any other name: the font program's own encoding, which no table here
    // knows.
    UnknownEncoding = 4,
};

// The encoding an /Encoding or /BaseEncoding name selects (exact bytes);
// UnknownEncoding for every other name.
BuiltinEncoding builtin_encoding_from_name(std::string_view name);

// The short name messages show: "WinAnsi", "MacRoman", "MacExpert",
// "Standard" or "BuiltIn".
std::string_view builtin_encoding_display_name(BuiltinEncoding encoding);

// The code point the encoding gives the code, or none.
std::optional<char32_t> builtin_encoding_char(BuiltinEncoding encoding, std::uint8_t code);

// The glyph name StandardEncoding places at the code, or none.
std::optional<std::string_view> standard_encoding_name(std::uint8_t code);

}  // namespace zarn::font
