// Decoding text from Unicode encodings and legacy Windows and Mac code pages
// into UTF-8. This is the only place that talks to ICU: UTF-8, UTF-16 and
// Windows-1252 are decoded here by hand, the other single-byte pages through
// tables read from ICU once, and the East Asian multi-byte pages through ICU
// converters kept per thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zarn::core {

enum class CodePage : std::uint8_t {
    Utf8,
    Utf16Le,
    Utf16Be,
    Windows874,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    ShiftJis,
    Gbk,
    EucKr,
    Big5,
    MacRoman,
};

struct DecodedText {
    std::string text;  // UTF-8
    bool had_errors = false;
    bool operator==(const DecodedText&) const = default;
};

// Decodes `bytes` in `page` to UTF-8. Never fails: each malformed sequence,
// each byte the page leaves undefined and a trailing odd byte of UTF-16
// become U+FFFD and set `had_errors`. A byte-order mark gets no special
// treatment here; it is decoded like any other character.
DecodedText decode_code_page(std::span<const std::uint8_t> bytes, CodePage page);

// The page a Windows code-page number names (874, 932, 936, 949, 950, 1250 to
// 1258, 10000, 65001, 1200 and 1201), or nullopt for any other number; the
// caller picks its own fallback.
std::optional<CodePage> code_page_from_windows_number(std::uint32_t number);

}  // namespace zarn::core
