// CMap programs of composite fonts: how the bytes of a shown string split
// into codes (the codespace ranges), which CID a code selects (cidchar and
// cidrange sections) and which text the program itself gives a code (its
// bfchar and bfrange sections).
#pragma once

#include "font/src/byte_string_map.h"
#include "font/src/tounicode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::font {

struct CodespaceRange {
    std::string low;   // code bytes, 1 to 32, as long as `high`
    std::string high;
    bool operator==(const CodespaceRange&) const = default;
};

struct CidRange {
    std::string low;   // code bytes, as long as `high`
    std::string high;
    std::uint32_t first_cid = 0;  // the CID of `low`
    bool operator==(const CidRange&) const = default;
};

struct CMap {
    std::vector<CodespaceRange> codespace_ranges;  // program order
    ByteStringMap<std::uint32_t> cid_map;          // from cidchar
    std::vector<CidRange> cid_ranges;              // program order, a parent's after
    ToUnicodeMap to_unicode;                       // from bfchar and bfrange
    bool vertical = false;                         // WMode 1
    // Finds the first cidrange covering a code without a scan; built by
    // parse_cmap and merge_parent_cmap (reindex_cmap after other changes).
    CodeRangeIndex cid_range_index;
    bool operator==(const CMap&) const = default;
};

// Rebuilds the CMap's cidrange index after its ranges were changed.
void reindex_cmap(CMap& cmap);

// Parses a CMap program; `depth` counts the programs above it (the font
// loader passes 0). Never fails: what cannot be read is left out. A section
// without its end keyword ends the reading of that kind of section; entries
// past the limits are dropped. A usecmap of a predefined CMap merges that
// CMap in; other parents are ignored.
CMap parse_cmap(std::span<const std::uint8_t> program, std::uint32_t depth);

// The length of the code that starts at `position` of `bytes` (at least 1):
// the longest codespace length that fits in the rest and has a range the
// bytes fall in; 1 without ranges or when none matches.
std::size_t cmap_code_length(const CMap& cmap, std::string_view bytes, std::size_t position);

// The CID of a code: its cidchar entry, else the first cidrange of the
// code's length that covers it. None when neither does.
std::optional<std::uint32_t> cmap_code_to_cid(const CMap& cmap, std::string_view code);

// The text the program's own bf sections give a code, or none.
std::optional<std::string> cmap_code_to_text(const CMap& cmap, std::string_view code);

// Adds a parent's codespace ranges, cidchar entries (where the CMap has none
// for the code) and cidranges (after its own) within the limits. The text
// mappings and the writing mode are not merged.
void merge_parent_cmap(CMap& cmap, const CMap& parent);

// The next unsigned decimal number (after TAB, LF, FF, CR and SPACE), which
// must fit in 32 bits; none otherwise, leaving the character that is no
// digit unread.
std::optional<std::uint32_t> next_decimal_u32(CMapScanner& scanner);

}  // namespace zarn::font
