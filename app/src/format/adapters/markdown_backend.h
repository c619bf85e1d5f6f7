// The Markdown reader as a one-page format. Loading never fails; a page has
// no images, and the metadata is empty but for the page count. The
// conversion applies the page selection itself. The reader keeps nothing of
// its input, so a file is read where it lies (mapped) instead of copied.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/open_options.h"
#include "markdown/src/convert.h"
#include "markdown/src/load.h"
#include "markdown/src/page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::app {

inline markdown::MarkdownDocument open_markdown(std::span<const std::uint8_t> bytes,
                                                std::shared_ptr<core::DiagnosticsSink> sink) {
    return markdown::load_markdown(bytes, *sink);
}

struct MarkdownReader {
    using Document = markdown::MarkdownDocument;
    static constexpr auto open = open_markdown;
    static constexpr auto text = markdown::markdown_page_text;
    static constexpr auto lines = markdown::markdown_page_lines;
    static constexpr auto spans = markdown::markdown_page_spans;
    static constexpr auto tables = markdown::markdown_page_tables;

    static std::vector<core::PageImage> images(const Document&) { return {}; }
    static core::DocumentMetadata metadata(const Document&) { return core::metadata_with_page_count(1); }
    static core::Result<core::Document> convert(Document document, const core::OpenOptions& options) {
        return markdown::markdown_to_document(std::move(document), options);
    }
};

}  // namespace zarn::app
