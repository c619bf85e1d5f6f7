// The pages of a document's content: its top-level blocks cut at the
// page_break blocks. A document never begins with a page break, so pages
// before the first one that holds a block have no break of their own: the
// page the presentation assigns to the first block says how many such empty
// pages lead (none without an assignment). After them, each page is the
// blocks up to the next page break; page breaks belong to no page, and a
// page past the last page break is empty.
#pragma once

#include "core/src/document/document.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarn::app {

// The empty pages before the first block: the page assigned to it, or 0.
std::uint64_t leading_empty_pages(const core::Document& document);

// Number of pages of the content: the leading empty pages, then its
// top-level page breaks plus one.
std::uint64_t content_page_count(const core::Document& document);

// The blocks of page p (without page breaks); empty for a leading empty page
// and for a page past the end.
std::span<const core::Block> page_blocks(const core::Document& document, std::uint64_t page);

// Where new blocks of page p go: the position of the page break that closes
// the page, or the end of the content when there is none; 0 for a leading
// empty page.
std::size_t page_insertion_point(const core::Document& document, std::uint64_t page);

}  // namespace zarn::app
