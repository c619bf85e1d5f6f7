// What converters of sheets and slides use to make each one a page of the
// document: its page definition, the page entry of every block it brought,
// and the heading that names a sheet.
#pragma once

#include "core/src/document/document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::core {

// Gives page `page` to every top-level block from content[first] on and to
// every table block nested in their lists, sections and shapes (the tables
// the TSV writer lists), so each table knows its page. Blocks inside table
// cells are left alone; nesting past the limit is not walked.
void assign_blocks_to_page(Document& document, std::size_t first, std::uint64_t page);

// Ends the page whose blocks start at content[first]: appends its
// definition to the presentation layer (creating the layer) and gives its
// blocks its index as assign_blocks_to_page does.
void finish_page(Document& document, std::size_t first, PageDef page);

// A heading of `level` holding one unstyled text inline. Takes the heading's
// identifier, then the inline's; fails only when identifiers run out.
Result<Block> heading_from_text(const Document& document, std::uint8_t level, std::string text);

// Appends the level-1 heading that opens a sheet with its name; nothing for
// an empty name, which would make an empty heading.
Result<void> push_sheet_heading(Document& document, std::string_view name);

}  // namespace zarn::core
