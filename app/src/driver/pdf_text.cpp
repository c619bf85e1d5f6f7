#include "app/src/driver/pdf_text.h"

#include "app/src/driver/deferred_block_forms.h"
#include "app/src/format/pdf/pdf_to_document.h"

#include <utility>

namespace zarn::app {

namespace {

// Whether the output names images, by their places in the document's list.
enum class ImageNames : std::uint8_t { Unused, Used };

// Hands each converted page's blocks to `form` and lets go of what only
// they needed: the page's images and presentation records.
core::Result<PdfPageText> convert_pages(PdfPageConverter& converter, DeferredBlockForm& form, ImageNames names,
                                        std::size_t memory_limit) {
    auto text = std::make_unique<DeferredHeadingText>(form.layout(), memory_limit);
    std::size_t images_released = 0;
    for (;;) {
        ZARN_TRY_ASSIGN(bool more, converter.next());
        core::Document& converted = converter.document();
        text->add(converted.content, form);
        if (names == ImageNames::Unused) {
            converted.images.clear();
        } else {
            images_released = release_image_bytes(converted.images, images_released);
        }
        if (core::Presentation* presentation = converter.presentation())
            *presentation = core::Presentation{};
        if (!more)
            break;
    }
    // The levels are worked out over every line at once: the PDF is not
    // needed for them.
    converter.release_pdf();
    return PdfPageText{std::move(text), converter.headings().levels()};
}

}  // namespace

std::size_t release_image_bytes(std::vector<core::ImageAsset>& images, std::size_t first) {
    for (std::size_t i = first; i < images.size(); ++i)
        images[i].data = {};
    return images.size();
}

core::Result<PdfPageText> convert_pdf_text(pdf::PdfDocument document, const core::OpenOptions& options,
                                           std::size_t memory_limit) {
    PdfPageConverter converter(std::move(document), options);
    TextBlockForm form;
    return convert_pages(converter, form, ImageNames::Unused, memory_limit);
}

core::Result<PdfPageText> convert_pdf_markdown(pdf::PdfDocument document, const core::OpenOptions& options,
                                               std::size_t memory_limit) {
    PdfPageConverter converter(std::move(document), options);
    MarkdownBlockForm form(converter.document(), converter.presentation());
    return convert_pages(converter, form, ImageNames::Used, memory_limit);
}

}  // namespace zarn::app
