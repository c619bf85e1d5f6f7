#include "app/src/driver/pdf_text.h"

#include "app/src/format/pdf/pdf_to_document.h"

#include <utility>

namespace zarn::app {

core::Result<PdfPageText> convert_pdf_text(pdf::PdfDocument document, const core::OpenOptions& options,
                                           std::size_t memory_limit) {
    PdfPageConverter converter(std::move(document), options);
    auto text = std::make_unique<DeferredHeadingText>(memory_limit);
    for (;;) {
        ZARN_TRY_ASSIGN(bool more, converter.next());
        core::Document& converted = converter.document();
        text->add(converted.content);
        // Text names no image asset: a page's go with its blocks.
        converted.images.clear();
        if (!more)
            break;
    }
    // The levels are worked out over every line at once: the PDF is not
    // needed for them.
    converter.release_pdf();
    return PdfPageText{std::move(text), converter.headings().levels()};
}

}  // namespace zarn::app
