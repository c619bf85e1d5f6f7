// The FormatBackend of readers whose document is one logical page: a page
// count of 1, never encrypted, nothing cached, and every page operation
// refuses any index but 0 (check_single_page) before it asks the reader. A
// reader takes part through a record of its document type and operations:
//
//   struct RtfReader {
//       using Document = rtf::RtfDocument;
//       static constexpr auto open = rtf::rtf_open;  // (bytes, sink&)
//       static constexpr auto text = rtf::rtf_page_text;  // (const Document&)
//       ... lines, spans, tables, images, metadata likewise
//       static core::Result<core::Document> convert(Document, const core::OpenOptions&);
//   };
//
// and its row in the format table names open_single_page<RtfReader>. `open`
// takes the input's bytes (a span, or the vector itself for a reader that
// keeps them) and the document's sink (by reference, or shared when the
// reader keeps it). `open` and the page operations answer
// with a value or with a Result; a failed page operation is wrapped under
// "extracting text from page 0" (lines, spans, tables, images likewise).
#pragma once

#include "app/src/format/backend.h"
#include "app/src/format/convert.h"
#include "core/src/diagnostics.h"
#include "core/src/format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zarn::app {

namespace single_page {

template <class Answer>
struct ValueOf {
    using type = Answer;
};
template <class T>
struct ValueOf<core::Result<T>> {
    using type = T;
};

// A reader's answer, a value or a Result, as a Result.
template <class Answer>
core::Result<typename ValueOf<Answer>::type> as_result(Answer answer) {
    return answer;
}

// The answer of a page operation: a failure is wrapped under `context`
// filled with page 0.
template <class Answer>
core::Result<typename ValueOf<Answer>::type> page_answer(Answer answer, std::string_view context) {
    auto result = as_result(std::move(answer));
    if (!result.ok())
        return with_page_context(core::format(context, 0), std::move(result).error());
    return result;
}

// Opens the reader with the options' sink: shared with a reader that keeps
// it for its lazy steps, by reference otherwise.
template <class Reader>
auto open_reader(std::vector<std::uint8_t> bytes, const core::OpenOptions& options) {
    if constexpr (std::is_invocable_v<decltype(Reader::open), std::vector<std::uint8_t>,
                                      std::shared_ptr<core::DiagnosticsSink>>) {
        return Reader::open(std::move(bytes), options_sink(options));
    } else {
        core::NullDiagnostics no_sink;
        core::DiagnosticsSink& sink = options.diagnostics ? *options.diagnostics : no_sink;
        return Reader::open(std::move(bytes), sink);
    }
}

}  // namespace single_page

template <class Reader>
class SinglePageBackend final : public FormatBackend {
public:
    using Document = typename Reader::Document;

    SinglePageBackend(Document document, core::Format format)
        : m_document(std::move(document)), m_format(format) {}

    std::uint64_t page_count() const override { return 1; }
    bool is_encrypted() const override { return false; }
    // Any index but 0 fails with "opening page {}" over "page {} out of range
    // ({} has 1 logical page)" and the format's display name.
    core::Result<std::string> page_text(std::uint64_t index) override {
        ZARN_TRY(check_single_page(index, m_format));
        return single_page::page_answer(Reader::text(m_document), "extracting text from page {}");
    }
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) override {
        ZARN_TRY(check_single_page(index, m_format));
        return single_page::page_answer(Reader::lines(m_document), "extracting lines from page {}");
    }
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) override {
        ZARN_TRY(check_single_page(index, m_format));
        return single_page::page_answer(Reader::spans(m_document), "extracting spans from page {}");
    }
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) override {
        ZARN_TRY(check_single_page(index, m_format));
        return single_page::page_answer(Reader::tables(m_document), "extracting tables from page {}");
    }
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) override {
        ZARN_TRY(check_single_page(index, m_format));
        return single_page::page_answer(Reader::images(m_document), "extracting images from page {}");
    }
    core::DocumentMetadata metadata() const override { return Reader::metadata(m_document); }
    core::Format format() const override { return m_format; }
    // The reader leaves the backend before its conversion, so the backend is
    // empty afterwards whatever the conversion answers. The converted
    // document is the one page of the format.
    core::Result<core::Document> into_document(const core::OpenOptions& options) && override {
        core::Result<core::Document> converted = Reader::convert(std::exchange(m_document, Document{}), options);
        if (converted.ok())
            mark_single_page(converted.value(), options);
        return converted;
    }
    void clear_caches() override {}

    // The reader's document, for a caller that converts it itself; the
    // backend is empty afterwards.
    Document take_document() && { return std::exchange(m_document, Document{}); }

private:
    Document m_document;
    core::Format m_format;
};

// The opener of a one-page format (a ReaderOpener): opens the reader over
// `bytes` with the options' sink and wraps it; the reader's failure comes back
// under `context`.
template <class Reader>
core::Result<std::unique_ptr<FormatBackend>> open_single_page(std::vector<std::uint8_t> bytes, core::Format requested,
                                                              const core::OpenOptions& options, std::string context) {
    auto document = single_page::as_result(single_page::open_reader<Reader>(std::move(bytes), options));
    if (!document.ok())
        return with_page_context(std::move(context), std::move(document).error());
    std::unique_ptr<FormatBackend> backend =
        std::make_unique<SinglePageBackend<Reader>>(std::move(document).value(), requested);
    return backend;
}

}  // namespace zarn::app
