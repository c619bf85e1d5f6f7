// The fixed caps of the DOC reader on what a file's style sheet and list
// tables can make it store or repeat. The caps of the stories, the property
// pages and the whole file stay beside the code that reads them.
#pragma once

#include <cstdint>

namespace zarn::doc::limits {

// Styles a based-on chain is followed through, the style itself included;
// it also ends a chain that loops.
inline constexpr std::uint32_t max_style_chain = 10;
// Entries of the list table (PlfLst) and of the list overrides (PlfLfo).
inline constexpr std::uint32_t max_lists = 10'000;
inline constexpr std::uint32_t max_list_overrides = 10'000;
// Characters of a HYPERLINK field instruction read for its target; a
// longer instruction gives no link (its shown text stays). Nested fields
// can put one character into many instructions, so each read is bounded.
inline constexpr std::uint32_t max_link_instruction = 8'192;

}  // namespace zarn::doc::limits
