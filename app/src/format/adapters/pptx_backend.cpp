/*
 * Maps page indexes onto the slides of a PPTX presentation. Every page operation gets its slide
 * from slide_at, which turns a bad index into an error, and then asks the reader for that slide's
 * text, lines, spans, tables or images. into_document takes the whole presentation out of the
 * backend, so it ends the backend's use for page requests.
 */
#include "app/src/format/adapters/pptx_backend.h"

#include "app/src/format/adapters/slide_at.h"
#include "app/src/format/convert.h"
#include "core/src/format.h"
#include "pptx/src/convert.h"
#include "pptx/src/page.h"

#include <algorithm>
#include <utility>

namespace zarn::app {

core::Result<std::string> PptxBackend::page_text(std::uint64_t index) {
    // A failed lookup returns here, so the dereference below only sees a slide that was found.
    ZARN_TRY_ASSIGN(const pptx::PptxSlide* slide, slide_at(m_document.slides, index));
    return pptx::pptx_slide_text(*slide);
}

core::Result<std::vector<core::TextLine>> PptxBackend::page_lines(std::uint64_t index) {
    ZARN_TRY_ASSIGN(const pptx::PptxSlide* slide, slide_at(m_document.slides, index));
    return pptx::pptx_slide_lines(*slide);
}

core::Result<std::vector<core::TextSpan>> PptxBackend::page_spans(std::uint64_t index) {
    ZARN_TRY_ASSIGN(const pptx::PptxSlide* slide, slide_at(m_document.slides, index));
    return pptx::pptx_slide_spans(*slide);
}

core::Result<std::vector<core::PageTable>> PptxBackend::page_tables(std::uint64_t index) {
    ZARN_TRY_ASSIGN(const pptx::PptxSlide* slide, slide_at(m_document.slides, index));
    return pptx::pptx_slide_tables(*slide);
}

core::Result<std::vector<core::PageImage>> PptxBackend::page_images(std::uint64_t index) {
    ZARN_TRY_ASSIGN(const pptx::PptxSlide* slide, slide_at(m_document.slides, index));
    return pptx::pptx_slide_images(*slide);
}

core::DocumentMetadata PptxBackend::metadata() const { return pptx::pptx_metadata(m_document); }

core::Result<core::Document> PptxBackend::into_document(const core::OpenOptions& options) && {
    // The document becomes a local before anything can fail, which leaves the backend with zero
    // slides whatever the conversion answers.
    pptx::PptxDocument document = std::exchange(m_document, pptx::PptxDocument{});
    // The limit never raises the count: 5 slides with max_pages 100 give 5, and with max_pages 2
    // give 2.
    const std::uint64_t converted = std::min<std::uint64_t>(document.slides.size(), options.max_pages);
    return convert_with_options(
        options, converted, [&] { return pptx::pptx_metadata(document); },
        [&] {
            // This callback consumes the document that the metadata callback reads by reference,
            // so the metadata has to be taken before it runs or instead of it.
            return pptx::pptx_to_document(std::move(document), *options_sink(options), options.max_pages,
                                    page_filter(options));
        });
}

core::Result<std::unique_ptr<FormatBackend>> open_pptx_backend(std::vector<std::uint8_t> bytes, core::Format,
                                                               const core::OpenOptions& options, std::string context) {
    // The context is used only if opening fails.
    return backend_or_failure<PptxBackend>(pptx::open_pptx(bytes, options_sink(options)), std::move(context));
}

}  // namespace zarn::app
