#include "pptx/src/page.h"

namespace zarn::pptx {

// Stand-ins until the page operations are built.
std::string pptx_slide_text(const PptxSlide&) { return {}; }
std::vector<core::TextLine> pptx_slide_lines(const PptxSlide&) { return {}; }
std::vector<core::TextSpan> pptx_slide_spans(const PptxSlide&) { return {}; }
std::vector<core::PageTable> pptx_slide_tables(const PptxSlide&) { return {}; }
std::vector<core::PageImage> pptx_slide_images(const PptxSlide&) { return {}; }
core::DocumentMetadata pptx_metadata(const PptxDocument& document) { return document.metadata; }
std::optional<std::string> pptx_slide_notes_text(const PptxDocument&, std::uint64_t) { return std::nullopt; }

}  // namespace zarn::pptx
