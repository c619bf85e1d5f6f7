// Fixed limits on what untrusted input can make the font component
// allocate or repeat, in one place. Messages name the value, so a limit is
// easy to find from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::font::limits {

// What one program may define: codespace ranges, code-to-CID mappings
// (cidchar entries and cidrange entries together), and the deepest program
// whose usecmap parent is still merged.
inline constexpr std::size_t max_codespace_ranges = 100;
inline constexpr std::size_t max_cid_mappings = 100'000;
inline constexpr std::uint32_t max_usecmap_depth = 9;

// Mappings one program may define (bfchar entries, bfrange entries and the
// members of bfrange destination arrays together), and the longest code a hex
// string yields (bytes).
inline constexpr std::size_t max_tounicode_mappings = 100'000;
inline constexpr std::size_t max_hex_string_bytes = 32;

}  // namespace zarn::font::limits
