// The page operations, one page per slide.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "pptx/src/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pptx {

std::string pptx_slide_text(const PptxSlide& slide);
std::vector<core::TextLine> pptx_slide_lines(const PptxSlide& slide);
std::vector<core::TextSpan> pptx_slide_spans(const PptxSlide& slide);
std::vector<core::PageTable> pptx_slide_tables(const PptxSlide& slide);
std::vector<core::PageImage> pptx_slide_images(const PptxSlide& slide);
core::DocumentMetadata pptx_metadata(const PptxDocument& document);
// The notes of slide `index` as text; none without notes or past the last slide.
std::optional<std::string> pptx_slide_notes_text(const PptxDocument& document, std::uint64_t index);

}  // namespace zarn::pptx
