/*
 * Serves the pages of an opened OpenDocument package, whose body may be text, sheets or slides.
 * Each page operation passes its index through check_page before it reaches the reader, and the
 * error wording follows the kind of body found in the package. into_document takes the document
 * out of the backend and converts it, so page operations belong before it.
 */
#include "app/src/format/adapters/odf_backend.h"

#include "app/src/format/convert.h"
#include "core/src/format.h"
#include "odf/src/convert.h"
#include "odf/src/page.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zarn::app {

namespace {

// What a page is called, by the body the package holds.
std::string_view page_noun(const odf::OdfDocument& document) {
    // The noun comes from the body and not from m_format, so a package opened under another
    // requested format still gets the word that fits its content.
    switch (odf::odf_kind(document)) {
    case odf::OdfKind::Text:
        return "page";
    case odf::OdfKind::Spreadsheet:
        return "sheet";
    case odf::OdfKind::Presentation:
        return "slide";
    }
    // Reached only if the kind holds a value outside the three cases.
    return "page";
}

}  // namespace

core::Result<void> OdfBackend::check_page(std::uint64_t index) const {
    const std::uint64_t count = page_count();
    // Indexes start at 0, so the last valid one is count - 1 and an empty document refuses every
    // index. With 3 slides, index 3 gives "opening slide 3" over "slide index 3 out of range
    // (document has 3 slides)".
    if (index < count)
        return {};
    const std::string_view noun = page_noun(m_document);
    return with_page_context(
        core::format("opening {} {}", noun, index),
        core::Error(core::format("{} index {} out of range (document has {} {}s)", noun, index, count, noun),
                    core::ErrorKind::InvalidArgument));
}

core::Result<std::string> OdfBackend::page_text(std::uint64_t index) {
    ZARN_TRY(check_page(index));
    return odf::odf_page_text(m_document, index);
}

core::Result<std::vector<core::TextLine>> OdfBackend::page_lines(std::uint64_t index) {
    ZARN_TRY(check_page(index));
    return odf::odf_page_lines(m_document, index);
}

core::Result<std::vector<core::TextSpan>> OdfBackend::page_spans(std::uint64_t index) {
    ZARN_TRY(check_page(index));
    return odf::odf_page_spans(m_document, index);
}

core::Result<std::vector<core::PageTable>> OdfBackend::page_tables(std::uint64_t index) {
    ZARN_TRY(check_page(index));
    return odf::odf_page_tables(m_document, index);
}

core::Result<std::vector<core::PageImage>> OdfBackend::page_images(std::uint64_t index) {
    ZARN_TRY(check_page(index));
    return odf::odf_page_images(m_document, index);
}

core::DocumentMetadata OdfBackend::metadata() const { return odf::odf_metadata(m_document); }

// Every page the conversion would reach takes part in the selection test,
// not only the first.
core::Result<core::Document> OdfBackend::into_document(const core::OpenOptions& options) && {
    // The exchange leaves an empty document in the backend even if the conversion fails. The local
    // is const because both callbacks read it and its kind is still needed after the conversion.
    const odf::OdfDocument document = std::exchange(m_document, odf::OdfDocument{});
    // The page limit caps the count before the selection is tested: 10 sheets with max_pages 4
    // give 4, while 2 sheets give 2.
    const std::uint64_t converted = std::min<std::uint64_t>(odf::odf_page_count(document), options.max_pages);
    core::Result<core::Document> result = convert_with_options(
        options, converted, [&] { return odf::odf_metadata(document); },
        [&] { return odf::odf_to_document(document, *options_sink(options), options.max_pages, page_filter(options)); });
    // Only a text body is one logical page; sheets and slides keep the pages the conversion gave
    // them. A failed result has no value to mark, hence the ok() test first.
    if (result.ok() && odf::odf_kind(document) == odf::OdfKind::Text)
        mark_single_page(result.value(), options);
    return result;
}

core::Result<std::unique_ptr<FormatBackend>> open_odf_backend(std::vector<std::uint8_t> bytes, core::Format requested,
                                                              const core::OpenOptions& options, std::string context) {
    auto document = odf::open_odf(bytes, options_sink(options));
    if (!document.ok())
        return with_page_context(std::move(context), std::move(document).error());
    std::unique_ptr<FormatBackend> backend = std::make_unique<OdfBackend>(std::move(document).value(), requested);
    return backend;
}

}  // namespace zarn::app
