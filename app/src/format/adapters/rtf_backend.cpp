/*
 * Answers page requests from one parsed RTF document, which open_rtf creates and the backend then
 * owns. into_document moves that document out and lets convert_with_options choose between its
 * metadata and the full build, after which the backend holds an empty document.
 */
#include "app/src/format/adapters/rtf_backend.h"

#include "app/src/format/convert.h"
#include "rtf/src/convert.h"
#include "rtf/src/page.h"
#include "rtf/src/parser/parser.h"

namespace zarn::app {

core::Result<std::string> RtfBackend::text() { return rtf::rtf_page_text(m_document); }

core::Result<std::vector<core::TextLine>> RtfBackend::lines() { return rtf::rtf_page_lines(m_document); }

core::Result<std::vector<core::TextSpan>> RtfBackend::spans() { return rtf::rtf_page_spans(m_document); }

core::Result<std::vector<core::PageTable>> RtfBackend::tables() { return rtf::rtf_page_tables(m_document); }

core::Result<std::vector<core::PageImage>> RtfBackend::images() { return rtf::rtf_page_images(m_document); }

core::DocumentMetadata RtfBackend::metadata() const { return rtf::rtf_metadata(m_document); }

core::Result<core::Document> RtfBackend::into_document(const core::OpenOptions& options) && {
    rtf::RtfDocument document = std::move(m_document);
    // A moved-from document has no promised content, so a fresh one is assigned to make the
    // backend truly empty.
    m_document = rtf::RtfDocument{};
    // The count of 1 makes page 0 the only page a selection can match.
    return convert_with_options(
        options, 1, [&] { return rtf::rtf_metadata(document); },
        [&] { return rtf::rtf_build_document(std::move(document)); });
}

core::Result<std::unique_ptr<FormatBackend>> open_rtf(std::span<const std::uint8_t> bytes, core::Format,
                                                      std::shared_ptr<core::DiagnosticsSink> sink) {
    core::NullDiagnostics no_sink;
    core::DiagnosticsSink& target = sink ? *sink : no_sink;
    // A parse failure returns here, before any backend exists.
    ZARN_TRY_ASSIGN(rtf::RtfDocument document, rtf::rtf_open(bytes, target));
    std::unique_ptr<FormatBackend> backend = std::make_unique<RtfBackend>(std::move(document));
    return backend;
}

}  // namespace zarn::app
