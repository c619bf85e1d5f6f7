// The blocks of one converted PDF page: a heading or paragraph per line, told
// apart by font size against the page's body size, a table block per table and
// an image block per image, with their identifiers, overlay entries and image
// placements.
#pragma once

#include "app/src/format/pdf/block_nodes.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/result.h"
#include "core/src/values.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::app {

// The body size used when a page has no visible span of 0.5 pt or more.
inline constexpr double default_body_size = 12.0;

// Most frequent visible span size of the page, counted in tenths of a point
// (rounded halves away from zero), and of equally frequent sizes the
// smallest; 12.0 without one. Spans below 0.5 pt and
// invisible ones are not counted; a NaN size counts as 0.
double page_body_size(std::span<const core::TextLine> lines);

// 1, 2, 3 or 0 (paragraph) for a line of this mean size on a page of this body
// size: above 1.8, 1.5 or 1.2 times the body size, strictly. A body size that
// is not positive, or a NaN on either side, gives a paragraph.
std::uint8_t heading_level(double mean_size, double body_size);

// A page with fewer visible lines than this cannot tell its body size: a
// closing page of three lines beside a footnote set in many small spans
// would read the footnote's size as the body and every line as a heading.
// Its lines are measured against the larger of its own body size and the
// document's: a line is a heading only when it stands out from both, so a
// short page of larger text than the rest of the document (a preface in
// a manual of code listings) does not become headings either.
inline constexpr std::size_t min_lines_for_page_body_size = 5;

// The sizes of every page's visible spans, counted as page_body_size counts
// them, and the line blocks of the short pages, whose heading levels wait
// for the whole document.
struct DocumentBodySize {
    std::vector<std::uint64_t> flat;   // counts of the keys below flat_key_count
    std::vector<std::int32_t> other;   // the other keys, one entry per span
    struct PendingLine {
        std::size_t block_index = 0;  // into Document::content
        double mean_size = 0;
        double page_body_size = 0;
    };
    std::vector<PendingLine> short_page_lines;
};

// The document's body size: its most frequent counted size, as for a page;
// 12.0 when nothing was counted.
double document_body_size(const DocumentBodySize& sizes);

// Gives every line block of a short page its level against the larger of
// its page's and the document's body sizes, turning headings into
// paragraphs (or changing their level) where it differs.
void settle_short_page_levels(core::Document& document, const DocumentBodySize& sizes);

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
// With `document_sizes`, the page's sizes are counted into it, and the line
// blocks of a page shorter than min_lines_for_page_body_size are noted
// there for settle_short_page_levels (until then they are measured against
// the page's own body size).
//
// Fails with "NodeId allocation limit exceeded" when identifiers run out;
// the page's blocks are then not appended, though its image assets may be.
core::Result<void> append_page_blocks(PageBlockInput page, PageNodeContext& context,
                                      DocumentBodySize* document_sizes = nullptr);

}  // namespace zarn::app
