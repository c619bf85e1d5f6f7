// The blocks of one converted PDF page: a heading or paragraph per line (see
// headings.h), a table block per table and an image block per image, with
// their identifiers, overlay entries and image placements.
#pragma once

#include "app/src/format/pdf/block_nodes.h"
#include "app/src/format/pdf/headings.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "core/src/values.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::app {

struct PageBlockInput {
    std::vector<core::TextLine> lines;  // reading order
    std::vector<core::PageTable> tables;
    std::vector<core::PageImage> images;  // alt text inside PageImage::alt_text
    core::BoundingBox page_rect;          // the normalised page rectangle (x_min, y_min, x_max, y_max)
};

// Appends the page's blocks to document.content, its image assets to
// document.images and, with presentation, the overlay entries and image
// placements. Identifiers are taken line by line (inlines, then the line's
// block), then per table (block, rows and cells), then per image.
//
// Lines keep their reading order. Tables and images are placed among them
// by score (the top of their box; 0 without one; minus infinity for an image
// covering more than 80% of the page): each goes before the first line whose
// top lies below its score, highest score first, so a page read top down
// comes out exactly as a sort by height would give it, while a page of
// columns keeps its columns whole. Lines without visible spans make nothing.
//
// With `headings`, each line block is measured into it and stays a
// paragraph until settle_heading_levels gives the whole document's levels
// after the last page; without, the page is settled at once as a document
// of one page.
//
// Fails with "NodeId allocation limit exceeded" when identifiers run out;
// the page's blocks are then not appended, though its image assets may be.
core::Result<void> append_page_blocks(PageBlockInput page, PageNodeContext& context,
                                      HeadingEvidence* headings = nullptr);

}  // namespace zarn::app
