// Fixed limits on what untrusted input can make the markdown component
// allocate or repeat, in one place. Messages name the value, so a limit is
// easy to find from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::markdown::limits {

// Bytes of link targets one conversion may copy into a Document. A reference
// definition is stored once however often it is used, but every link of the
// Document holds its own copy; this bounds what a short input of many uses
// of one long definition can make the conversion allocate.
inline constexpr std::uint64_t max_converted_url_bytes = 268'435'456;

// A block quote or list item met at this depth is not parsed further: it
// opens no container and its text becomes one paragraph of the level it was
// met at, with the warning "MaxDepthExceeded". Writers walk blocks down to
// the core nesting limit, so this must not exceed it.
inline constexpr std::uint32_t max_block_depth = 256;

// Nested inline calls deeper than this give their text as one plain run.
inline constexpr std::uint32_t max_inline_depth = 127;

// Runs of '*' and '_' that one inline text, with its link texts and
// strikethrough contents, offers to emphasis pairing; later runs stay in the
// surrounding text as literal characters. Each run costs a delimiter record
// and a text inline until pairing ends.
inline constexpr std::size_t max_emphasis_delimiters = 65'536;

// Openers ('[', "![", '<' and backtick runs) of one inline text that end the
// text run before them even when they match nothing. Past this many, an
// opener that matches nothing stays inside the surrounding text, so a line
// of unmatched openers gives one text and not one per opener; openers that
// match still make their link, image, autolink or code span.
inline constexpr std::size_t max_unmatched_openers = 65'536;

// Cells a row keeps and columns a delimiter line defines; more are dropped.
inline constexpr std::size_t max_table_columns = 1024;

// Warnings one document keeps; one limit record follows them.
inline constexpr std::size_t max_markdown_warnings = 1000;

}  // namespace zarn::markdown::limits
