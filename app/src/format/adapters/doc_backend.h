// The Word 97-2003 reader as a one-page format without page images. Its
// metadata holds the title, author and subject of the SummaryInformation;
// its conversion gives the metadata alone when the page selection leaves
// out page 0, and otherwise the converted document less the parts the
// options leave out.
#pragma once

#include "app/src/format/convert.h"
#include "core/src/document/page_records.h"
#include "doc/src/convert.h"
#include "doc/src/open.h"
#include "doc/src/page.h"

#include <vector>

namespace zarn::app {

struct DocReader {
    using Document = doc::DocDocument;
    static constexpr auto open = doc::doc_open;
    static constexpr auto text = doc::doc_page_text;
    static constexpr auto lines = doc::doc_page_lines;
    static constexpr auto spans = doc::doc_page_spans;
    static constexpr auto tables = doc::doc_page_tables;
    static std::vector<core::PageImage> images(const Document&) { return {}; }
    static core::DocumentMetadata metadata(const Document& document) { return doc::doc_metadata(document); }

    static core::Result<core::Document> convert(Document document, const core::OpenOptions& options) {
        return convert_with_options(
            options, 1, [&] { return doc::doc_metadata(document); }, [&] {
                // Without the presentation layer the run's sizes and fonts
                // would be stored only to be dropped.
                return doc::doc_to_document(std::move(document), {.text_styling = options.presentation});
            });
    }
};

}  // namespace zarn::app
