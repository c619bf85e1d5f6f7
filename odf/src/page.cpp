#include "odf/src/page.h"

namespace zarn::odf {

std::string odf_page_text(const OdfDocument&, std::uint64_t) { return {}; }
std::vector<core::TextLine> odf_page_lines(const OdfDocument&, std::uint64_t) { return {}; }
std::vector<core::TextSpan> odf_page_spans(const OdfDocument&, std::uint64_t) { return {}; }
std::vector<core::PageTable> odf_page_tables(const OdfDocument&, std::uint64_t) { return {}; }
core::DocumentMetadata odf_metadata(const OdfDocument& document) { return document.metadata; }

}  // namespace zarn::odf
