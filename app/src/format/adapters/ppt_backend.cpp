/*
 * Maps page indexes onto the slides of a binary PowerPoint presentation. The page operations look
 * the slide up through slide_at and pass it to the reader, except that tables and images stop
 * after the lookup and answer with an empty list. into_document empties the backend and runs the
 * conversion through convert_with_options.
 */
#include "app/src/format/adapters/ppt_backend.h"

#include "app/src/format/adapters/slide_at.h"
#include "app/src/format/convert.h"
#include "core/src/format.h"
#include "ppt/src/convert.h"
#include "ppt/src/open.h"
#include "ppt/src/page.h"

#include <algorithm>
#include <utility>

namespace zarn::app {

core::Result<std::string> PptBackend::page_text(std::uint64_t index) {
    // The slide is borrowed by pointer from m_document, so it must not be used once into_document
    // has emptied the backend.
    ZARN_TRY_ASSIGN(const ppt::PptSlide* slide, slide_at(m_document.slides, index));
    return ppt::ppt_slide_text(*slide);
}

core::Result<std::vector<core::TextLine>> PptBackend::page_lines(std::uint64_t index) {
    ZARN_TRY_ASSIGN(const ppt::PptSlide* slide, slide_at(m_document.slides, index));
    return ppt::ppt_slide_lines(*slide);
}

core::Result<std::vector<core::TextSpan>> PptBackend::page_spans(std::uint64_t index) {
    ZARN_TRY_ASSIGN(const ppt::PptSlide* slide, slide_at(m_document.slides, index));
    return ppt::ppt_slide_spans(*slide);
}

core::Result<std::vector<core::PageTable>> PptBackend::page_tables(std::uint64_t index) {
    // The looked-up slide is dropped; the call is there so that a bad index fails instead of
    // passing for a slide without tables.
    ZARN_TRY(slide_at(m_document.slides, index));
    return std::vector<core::PageTable>{};
}

core::Result<std::vector<core::PageImage>> PptBackend::page_images(std::uint64_t index) {
    ZARN_TRY(slide_at(m_document.slides, index));
    return std::vector<core::PageImage>{};
}

core::DocumentMetadata PptBackend::metadata() const { return ppt::ppt_metadata(m_document); }

core::Result<core::Document> PptBackend::into_document(const core::OpenOptions& options) && {
    ppt::PptDocument document = std::exchange(m_document, ppt::PptDocument{});
    // The smaller of slide count and limit: 30 slides with max_pages 10 give 10.
    const std::uint64_t converted = std::min<std::uint64_t>(document.slides.size(), options.max_pages);
    return convert_with_options(
        options, converted, [&] { return ppt::ppt_metadata(document); },
        [&] {
            // The document is moved only when this callback runs. The metadata callback reads the
            // same local, so it must not be called after this one.
            return ppt::ppt_to_document(std::move(document), *options_sink(options), options.max_pages,
                                    page_filter(options));
        });
}

core::Result<std::unique_ptr<FormatBackend>> open_ppt_backend(std::vector<std::uint8_t> bytes, core::Format,
                                                              const core::OpenOptions& options, std::string context) {
    return backend_or_failure<PptBackend>(ppt::open_ppt(bytes, options_sink(options)), std::move(context));
}

}  // namespace zarn::app
