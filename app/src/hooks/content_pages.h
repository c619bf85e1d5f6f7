// The pages of a document's content: its top-level blocks cut at the
// page_break blocks. Page 0 is everything before the first page break, page
// p the blocks between the p-th and the (p + 1)-th; page breaks belong to
// no page, and a page past the last page break is empty.
#pragma once

#include "core/src/document/content.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarn::app {

// Number of pages of the content: its top-level page breaks plus one.
std::uint64_t content_page_count(std::span<const core::Block> content);

// The blocks of page p (without page breaks); empty for a page past the end.
std::span<const core::Block> page_blocks(std::span<const core::Block> content, std::uint64_t page);

// Where new blocks of page p go: the position of the page break that closes
// the page, or the end of the content when there is none.
std::size_t page_insertion_point(std::span<const core::Block> content, std::uint64_t page);

}  // namespace zarn::app
