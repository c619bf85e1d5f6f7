// Fixed limits on what untrusted input can make the rtf component
// allocate or repeat, in one place. Messages name the value, so a limit is
// easy to find from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::rtf::limits {

// Group nesting the parser follows; deeper groups are skipped whole.
inline constexpr std::uint32_t max_group_depth = 256;

// Warnings one document keeps; one limit record follows them.
inline constexpr std::size_t max_warnings = 1000;

// Entries of the colour table ("color table exceeded {} entries").
inline constexpr std::size_t max_color_entries = 10'000;

// Bytes of one field instruction kept; a longer instruction is cut.
inline constexpr std::size_t max_field_instruction_bytes = 65'536;

// Pictures one document keeps, and hex digits one picture may hold.
inline constexpr std::size_t max_pictures = 1000;
inline constexpr std::size_t max_picture_digits = 200'000'000;

// Header, footer and note groups one document keeps as stories; later ones
// are skipped ("more than {} header, footer and note groups").
inline constexpr std::size_t max_stories = 100'000;

// The largest \ucN fallback count taken; larger parameters are clamped.
inline constexpr std::uint32_t max_fallback_count = 1024;

// Styles of the stylesheet kept ("more than {} styles"), and bytes of one
// style's name and of one list label kept (the rest is dropped).
inline constexpr std::size_t max_styles = 10'000;
inline constexpr std::size_t max_style_name_bytes = 256;
inline constexpr std::size_t max_list_label_bytes = 64;

// Letters one control word may have; the word ends at the last of them.
inline constexpr std::size_t max_word_letters = 32;

}  // namespace zarn::rtf::limits
