// The conversion of an opened Word 97-2003 document into the shared
// document model: body paragraphs (headings by their paragraph style) with
// the body's tables where they stand, then the text boxes, footnotes,
// endnotes and headers and footers as sections. Everything comes from the
// lists read at open.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "doc/src/open.h"
#include "doc/src/run_index.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::doc {

// The heading level of a body paragraph: the style (istd 1 to 9) of the
// first paragraph run overlapping it, capped at 6; none for other styles or
// without a run.
std::optional<std::uint8_t> doc_heading_level(const ParaRunIndex& runs, const DocParagraph& paragraph);

// The paragraph's text as inlines, one per stretch a character run covers
// (bold and italic from the run; its size and font name in the text_styling
// overlay), and plain inlines for text no run covers. `character_runs` are
// disjoint and sorted, as doc_open leaves them.
core::Result<std::vector<core::Inline>> doc_paragraph_inlines(core::Document& document, const DocParagraph& paragraph,
                                                              std::span<const DocCharRun> character_runs,
                                                              std::span<const std::string> fonts);

// One paragraph block per paragraph with text; never headings.
core::Result<std::vector<core::Block>> doc_story_blocks(core::Document& document,
                                                        std::span<const DocParagraph> paragraphs,
                                                        std::span<const DocCharRun> character_runs,
                                                        std::span<const std::string> fonts);

// The whole document; fails only when node identifiers run out.
core::Result<core::Document> doc_to_document(const DocDocument& document);

}  // namespace zarn::doc
