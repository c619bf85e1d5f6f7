// Fixed limits on what untrusted input can make the container layer (XML,
// ZIP, packages and compound files) allocate or repeat, in one place.
// Messages name the value, so a limit is easy to find from its text. The
// per-archive ZIP sizes a reader passes are ZipLimits, in zip/archive.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::containers::limits {

// XML: bytes of one text node, of all text of one part, attributes of one
// element (namespace declarations included), element nesting, and bracket
// nesting inside a DOCTYPE internal subset.
inline constexpr std::uint64_t max_xml_text_node_bytes = 16'777'216;
inline constexpr std::uint64_t max_xml_total_text_bytes = 536'870'912;
inline constexpr std::size_t max_xml_attributes = 1'024;
inline constexpr std::size_t max_xml_depth = 256;
inline constexpr std::size_t max_xml_doctype_brackets = 256;

// Relationships kept from one relationships part; the rest are dropped.
inline constexpr std::size_t max_relationships_per_part = 10'000;

// More central-directory records than this is taken as hostile.
inline constexpr std::uint64_t max_zip_entries = 1'000'000;
// The entry list is pre-sized to at most this many records, whatever the count says.
inline constexpr std::uint64_t max_zip_entries_reserved = 65'536;
// The compression-ratio limit applies to an entry only past this many bytes
// (declared or inflated). Small parts of ordinary documents compress far past
// 100:1 (a page of blank paragraphs, a column of equal cells: 200:1 to 300:1
// is common), and below this size the ratio protects nothing the entry and
// archive size limits do not already bound; above it, a high ratio is what
// marks a decompression bomb.
inline constexpr std::uint64_t ratio_check_floor = 10 * 1024 * 1024;
// Untrusted sizes may pre-size an entry's inflated bytes only this far.
inline constexpr std::uint64_t max_inflate_reserve = 16 * 1024 * 1024;

// The whole DIFAT walk stops here even when the header declares more: a
// million sectors already name more FAT than any real file has.
inline constexpr std::uint32_t max_difat_sectors = 1'000'000;
// More properties than any summary section holds; bounds the pair loops.
inline constexpr std::uint32_t max_summary_properties = 1024;

}  // namespace zarn::containers::limits
