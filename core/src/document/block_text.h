// The plain text of blocks: the texts of their inlines with fixed separators
// between rows ("\n"), cells ("\t"), blocks in a cell (" "), list items and
// child blocks ("\n"), and no markers or layout; a table's rows laid out on
// its grid of columns (table_grid.h). Writers use it for table cells,
// footnotes and chunks.
#pragma once

#include "core/src/document/content.h"

#include <cstdint>
#include <span>
#include <string>

namespace zarn::core {

// Appends the block's plain text. Blocks nested deeper than the nesting limit
// (depth above 256) are left out silently; their parents' separators stay.
void write_block_text(const Block& block, std::string& out, std::uint32_t depth);

// The plain texts of the blocks, each written from depth 0, joined by "\n".
std::string block_text(std::span<const Block> blocks);

}  // namespace zarn::core
