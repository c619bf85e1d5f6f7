/*
 * Maps one-byte character codes to code points, and to glyph names for StandardEncoding, through
 * 256-entry tables that are fixed at compile time. An encoding name is first turned into an
 * enumerator, and the enumerator then selects the table a code is looked up in. The Standard table
 * is not written out: it is derived by running the glyph name at each code through the glyph list.
 * A zero entry comes back to the caller as no value, as does a code in an encoding that has no
 * table.
 */
#include "font/src/builtin_encoding.h"

#include "core/src/packed_strings.h"
#include "font/src/tables/glyph_list_data.h"
#include "font/src/tables/mac_roman_data.h"
#include "font/src/tables/standard_encoding_data.h"

#include <algorithm>
#include <array>

namespace zarn::font {
namespace {

// Code points by code; 0 marks a code without a character (no encoding here
// maps a code to U+0000).
using CodeTable = std::array<char32_t, 256>;

// Codes 32 to 126 and 160 to 255 equal their code points, and 128 to 159 come from `high`. The
// rest stay 0 and so have no character: 0 to 31, 127, and the holes at 129, 141, 143, 144 and 157.
constexpr CodeTable win_ansi = [] {
    CodeTable table{};
    for (char32_t c = 32; c < 127; ++c)
        table[c] = c;
    for (char32_t c = 160; c < 256; ++c)
        table[c] = c;
    constexpr std::array<char32_t, 32> high = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128-135
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 136-143
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144-151
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 152-159
    };
    // The index is the code less 128, so code 0x80 reads high[0], U+20AC, and code 0x9F reads
    // high[31], U+0178.
    for (std::size_t i = 0; i < high.size(); ++i)
        table[128 + i] = high[i];
    return table;
}();

constexpr char32_t glyph_list_code_point(std::string_view name) {
    // The binary search needs the glyph list sorted by name in the order of string_view's
    // operator<. It stops at the first entry not less than the name, which may be a different one,
    // so equality is tested before its code point is used.
    auto it = std::lower_bound(tables::glyph_list.begin(), tables::glyph_list.end(), name,
                               [](const tables::GlyphNameEntry& entry, std::string_view key) { return entry.name < key; });
    return it != tables::glyph_list.end() && it->name == name ? it->code_point : 0;
}

// StandardEncoding places glyph names; each maps through the glyph list.
constexpr CodeTable standard = [] {
    CodeTable table{};
    for (std::size_t code = 0; code < 256; ++code)
        if (!tables::standard_encoding_names[code].empty())
            table[code] = glyph_list_code_point(tables::standard_encoding_names[code]);
    return table;
}();

// A name missing from the glyph list would leave 0 in `standard`, which `lookup` can't tell from a
// code without a glyph. Checking at compile time turns such a gap into a build error.
constexpr bool every_standard_name_resolves() {
    for (std::size_t code = 0; code < 256; ++code)
        if (!tables::standard_encoding_names[code].empty() && standard[code] == 0)
            return false;
    return true;
}
static_assert(every_standard_name_resolves(), "every StandardEncoding glyph name must be in the glyph list");

// The names as the program keeps them: packed, so that they need no
// relocation when it starts.
constexpr auto standard_names =
    core::pack_strings<core::packed_length(tables::standard_encoding_names)>(tables::standard_encoding_names);

std::optional<char32_t> lookup(const CodeTable& table, std::uint8_t code) {
    char32_t c = table[code];
    return c == 0 ? std::nullopt : std::optional<char32_t>(c);
}

}  // namespace

BuiltinEncoding builtin_encoding_from_name(std::string_view name) {
    if (name == "WinAnsiEncoding")
        return BuiltinEncoding::WinAnsiEncoding;
    if (name == "MacRomanEncoding")
        return BuiltinEncoding::MacRomanEncoding;
    if (name == "MacExpertEncoding")
        return BuiltinEncoding::MacExpertEncoding;
    if (name == "StandardEncoding")
        return BuiltinEncoding::StandardEncoding;
    return BuiltinEncoding::UnknownEncoding;
}

std::string_view builtin_encoding_display_name(BuiltinEncoding encoding) {
    switch (encoding) {
    case BuiltinEncoding::WinAnsiEncoding:
        return "WinAnsi";
    case BuiltinEncoding::MacRomanEncoding:
        return "MacRoman";
    case BuiltinEncoding::MacExpertEncoding:
        return "MacExpert";
    case BuiltinEncoding::StandardEncoding:
        return "Standard";
    case BuiltinEncoding::UnknownEncoding:
        return "BuiltIn";
    }
    // Reached for a number outside the enumerators, which a cast from a stored value can produce;
    // it is shown like UnknownEncoding.
    return "BuiltIn";
}

std::optional<char32_t> builtin_encoding_char(BuiltinEncoding encoding, std::uint8_t code) {
    switch (encoding) {
    case BuiltinEncoding::WinAnsiEncoding:
        return lookup(win_ansi, code);
    case BuiltinEncoding::MacRomanEncoding:
        return lookup(tables::mac_roman, code);
    case BuiltinEncoding::StandardEncoding:
        return lookup(standard, code);
    case BuiltinEncoding::MacExpertEncoding:
    case BuiltinEncoding::UnknownEncoding:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string_view> standard_encoding_name(std::uint8_t code) {
    std::string_view name = standard_names[code];
    return name.empty() ? std::nullopt : std::optional<std::string_view>(name);
}

}  // namespace zarn::font
