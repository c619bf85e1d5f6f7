// Reading CMap programs as text: the parsers search for section keywords and
// read hex strings and numbers between them, ignoring the PostScript around.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zarn::font {

// Program bytes as a view of characters. Keywords and hex digits are ASCII,
// so searching the raw bytes finds what searching their UTF-8 reading would.
inline std::string_view program_text(std::span<const std::uint8_t> program) {
    return {reinterpret_cast<const char*>(program.data()), program.size()};
}

struct CMapSection {
    std::string_view body;  // the text between the two keywords
    std::size_t resume;     // where the search for the next section goes on
};

// The first section `begin` ... `end` whose begin keyword starts at or after
// `from`; none when either keyword is missing.
std::optional<CMapSection> find_cmap_section(std::string_view text, std::string_view begin, std::string_view end,
                                             std::size_t from);

// The characters the CMap scanners skip between tokens (TAB, LF, FF, CR,
// SPACE).
constexpr bool is_scanner_space(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace zarn::font
