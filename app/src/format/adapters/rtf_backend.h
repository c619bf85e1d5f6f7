// The RTF reader as a one-page format. Its metadata holds the title, author
// and subject of the document's information group; its conversion gives the
// metadata alone when the page selection leaves out page 0, and otherwise
// the converted document less the parts the options leave out.
#pragma once

#include "app/src/format/convert.h"
#include "rtf/src/convert.h"
#include "rtf/src/page.h"
#include "rtf/src/parser/parser.h"

namespace zarn::app {

struct RtfReader {
    using Document = rtf::RtfDocument;
    static constexpr auto open = rtf::rtf_open;
    static constexpr auto text = rtf::rtf_page_text;
    static constexpr auto lines = rtf::rtf_page_lines;
    static constexpr auto spans = rtf::rtf_page_spans;
    static constexpr auto tables = rtf::rtf_page_tables;
    static constexpr auto images = rtf::rtf_page_images;
    static constexpr auto metadata = rtf::rtf_metadata;

    static core::Result<core::Document> convert(Document document, const core::OpenOptions& options) {
        return convert_with_options(
            options, 1, [&] { return rtf::rtf_metadata(document); },
            [&] { return rtf::rtf_build_document(std::move(document)); });
    }
};

}  // namespace zarn::app
