// FormatBackend: the one interface through which every opened reader is
// used. Page operations take a zero-based page, sheet or slide index and wrap
// every failure with a context that names it; into_document consumes the
// reader and builds the Document.
#pragma once

#include "core/src/document/document.h"
#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {

class FormatBackend {
public:
    virtual ~FormatBackend() = default;

    virtual std::uint64_t page_count() const = 0;
    virtual bool is_encrypted() const = 0;
    virtual core::Result<std::string> page_text(std::uint64_t index) = 0;
    virtual core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) = 0;
    virtual core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) = 0;
    virtual core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) = 0;
    virtual core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) = 0;
    virtual core::DocumentMetadata metadata() const = 0;
    virtual core::Format format() const = 0;
    // Consumes the reader: the backend is empty afterwards, also on failure.
    virtual core::Result<core::Document> into_document(const core::OpenOptions& options) && = 0;
    virtual void clear_caches() = 0;
};

// Wraps a page failure: the message names the page, the failure is the source
// ("opening page 3: ...", "extracting text from sheet 1: ...").
core::Error with_page_context(std::string message, core::Error inner);

// The options' diagnostics sink, or one that drops everything when the
// options carry none, shared with a reader that keeps it.
std::shared_ptr<core::DiagnosticsSink> options_sink(const core::OpenOptions& options);

// The backend over a reader's opened document, or the reader's failure
// under `context` ("opening XLSX 'a.xlsx'").
template <class Backend, class Document>
core::Result<std::unique_ptr<FormatBackend>> backend_or_failure(core::Result<Document> document,
                                                                std::string context) {
    if (!document.ok())
        return with_page_context(std::move(context), std::move(document).error());
    std::unique_ptr<FormatBackend> backend = std::make_unique<Backend>(std::move(document).value());
    return backend;
}

// The range check of readers with one logical page: any index but 0 fails
// with "page {} out of range ({} has 1 logical page)" under "opening page {}".
core::Result<void> check_single_page(std::uint64_t index, core::Format format);

}  // namespace zarn::app
