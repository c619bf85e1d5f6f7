// The conversion of an opened PDF document into the document model: the
// document information, then the selected pages in order, each interpreted
// once: its lines become headings and paragraphs, and, with the
// presentation flag, its page definition, raw spans, shapes and paint paths
// join the presentation layer.
#pragma once

#include "app/src/format/pdf/headings.h"
#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "pdf/src/document/outline.h"
#include "pdf/src/document/pdf_document.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::app {

// Pages past max_pages and pages the selection leaves out leave no trace.
// Fails with "opening page {}" when a page cannot be found, "extracting
// content from page {}" or "extracting text from page {}" when its run
// fails, the strict-fonts error (context "extracting page {}") at the first
// span of a page that needed a substitute font, and "NodeId allocation limit
// exceeded".
core::Result<core::Document> pdf_to_document(pdf::PdfDocument document, const core::OpenOptions& options);

// The same conversion a page at a time, for a caller that takes each page's
// blocks out of document().content as they are made. The blocks of lines
// stay paragraphs; what the document decides after its last page (heading
// levels, the outline's bookmarks, font assets) is left to finish(), or to
// the caller, who reads headings() once every page is converted.
class PdfPageConverter {
public:
    PdfPageConverter(pdf::PdfDocument document, const core::OpenOptions& options);

    // Converts the next selected page; false once there is none left. Fails
    // as pdf_to_document does.
    core::Result<bool> next();

    core::Document& document() { return m_document; }
    HeadingEvidence& headings() { return m_headings; }

    // The presentation layer gathered so far, null when the options ask for
    // none. A caller that has read a page's records may empty it; finish()
    // then sets what is left.
    core::Presentation* presentation() { return m_presentation ? &*m_presentation : nullptr; }

    // Lets the PDF go (its bytes, objects and caches) for a caller that
    // needs only what was converted; finish() may not be called after it.
    void release_pdf() { m_pdf = pdf::PdfDocument{}; }

    // The document after the last page: the bookmarks, heading levels,
    // presentation layer and font assets set as pdf_to_document sets them.
    core::Document finish() &&;

    // The same for a caller that took every page's blocks out and settles
    // their levels itself from headings().levels(): the heading levels are
    // left alone.
    core::Document finish_without_blocks() &&;

private:
    pdf::PdfDocument m_pdf;
    core::OpenOptions m_options;
    std::uint64_t m_limit = 0;
    std::uint64_t m_next_page = 0;
    bool m_blocks_made = false;  // by the pages converted so far, taken out or not
    core::Document m_document;
    std::vector<pdf::OutlineItem> m_outline;
    HeadingEvidence m_headings;  // reads m_outline, so comes after it
    std::optional<core::Presentation> m_presentation;
    core::SeenUrls m_seen_urls;  // one per document: a target repeated on another page is listed once
};

}  // namespace zarn::app
