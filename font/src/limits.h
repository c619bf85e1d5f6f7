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

// TrueType glyphs: composites nest at most this many levels below the glyph
// asked for, and one glyph's whole tree may visit at most this many
// components and put at most this many points into its outline. Over the
// budget the glyph has no outline: a composite that names itself or its
// siblings over and over would otherwise grow without end.
inline constexpr unsigned max_composite_depth = 16;
inline constexpr std::size_t max_composite_components = 1024;
inline constexpr std::size_t max_glyph_points = 1'000'000;

// Code points one Unicode cmap subtable may give when it is walked backwards
// (glyph to character): a format 12 table of many large groups would
// otherwise take up to 2^32 steps per group.
inline constexpr std::size_t max_cmap_reverse_mappings = 1'000'000;

}  // namespace zarn::font::limits

// Type 1 programs: subroutines one font may define, bytes scanned for their
// entries after the count, and glyph programs kept.
namespace zarn::font::limits {
inline constexpr std::size_t max_type1_subrs = 10'000;
inline constexpr std::size_t max_type1_subrs_scan = 500'000;
inline constexpr std::size_t max_type1_glyphs = 10'000;

// One Type 1 glyph run: tokens (numbers and operators of the program and
// its subroutines together), nested subroutine calls, and operands on the
// stack (the format allows 24; a program that pushes more is broken).
inline constexpr std::uint32_t max_type1_steps = 50'000;
inline constexpr std::uint32_t max_type1_subr_depth = 10;
inline constexpr std::size_t max_type1_operands = 256;
// An accented character (seac) is drawn from two components that may not be
// accented characters themselves.
inline constexpr std::uint32_t max_type1_seac_depth = 1;
}  // namespace zarn::font::limits

// Stem discovery pairs every near-vertical edge of a glyph with every other;
// real glyphs have a few dozen such edges, and this bounds what a hostile
// outline can make the pairing do.
namespace zarn::font::limits {
inline constexpr std::size_t max_discovery_edges = 1'000;
}  // namespace zarn::font::limits
