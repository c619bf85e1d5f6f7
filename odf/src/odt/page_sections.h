// The running headers and footers of a text document: the paragraphs of the
// `style:header` and `style:footer` of each master page in styles.xml.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "odf/src/odt/body.h"
#include "odf/src/styles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::odf {

struct OdtPageSections {
    std::vector<OdtParagraph> header;  // paragraphs with text, master pages in order
    std::vector<OdtParagraph> footer;
    bool operator==(const OdtPageSections&) const = default;
};

// Reads the headers and footers of every `style:master-page` of styles.xml.
// Only the header and footer of right (or all) pages are read, not the
// left-page and first-page variants, which repeat them with other text;
// a master page whose header has the same text as one already read adds
// nothing. At most limits::odt_max_page_section_paragraphs paragraphs of
// each kind are kept, the rest silently dropped. Notes and images in them
// are not kept. Fails only on malformed XML ("parsing page headers and
// footers") or with the error of a paragraph.
core::Result<OdtPageSections> parse_odt_page_sections(std::span<const std::uint8_t> styles_xml,
                                                      const OdfStyleMap& styles,
                                                      const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf
