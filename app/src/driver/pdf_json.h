// A PDF written as JSON or JSON Lines page by page as its pages are
// converted: each page's blocks become JSON at once (a line that may become
// a heading in both its forms), each page's presentation records are
// appended to their sections' bytes, and after the last page what only the
// whole document knows (heading levels, bookmarks, font assets) is settled
// and everything is written in the whole-document writer's order. The
// bytes wait in memory up to a bound and past it in temporary files. The
// output is that of converting, extracting and writing the whole Document;
// nothing is written before the last page is converted, so a document whose
// conversion fails writes nothing.
#pragma once

#include "app/src/driver/deferred_heading_text.h"
#include "app/src/output/json_document.h"
#include "app/src/output/sink.h"
#include "app/src/output/spill_buffer.h"
#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "pdf/src/document/pdf_document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::app {

// The entries of one array or object of the output, written a page at a
// time through `out`, which hands them on to `bytes` as its buffer fills,
// waiting to be joined into it.
struct JsonEntries final : ByteSink {
    explicit JsonEntries(std::size_t memory_limit) : bytes(memory_limit), out(*this) {}
    JsonEntries(const JsonEntries&) = delete;
    JsonEntries& operator=(const JsonEntries&) = delete;

    core::Result<void> write_all(std::string_view written) override {
        bytes.append(written);
        size += written.size();
        return {};
    }

    SpillBuffer bytes;
    std::uint64_t size = 0;  // handed to `bytes`; more may wait in `out`
    OutputWriter out;
};

// The entries of an overlay section as fixed records, written as JSON only
// when the document is: the boxes and stylings of every word, by far the
// largest sections, wait as a fraction of their JSON size, and are written
// once, straight into the output.
struct OverlayRecords {
    explicit OverlayRecords(std::size_t memory_limit) : bytes(memory_limit) {}

    SpillBuffer bytes;
    std::uint64_t count = 0;  // records in `bytes`
};

// A PDF's pages converted into JSON, waiting to be written.
struct PdfPageJson {
    JsonDocumentOptions options;
    std::unique_ptr<DeferredHeadingText> content;
    std::vector<std::uint8_t> levels;  // of the content's paragraphs, in order
    // Written when the options ask for the layer and the conversion made one.
    // The geometry and text styling sections wait in `geometry` and
    // `text_styling`; their entries here stay empty.
    std::vector<std::unique_ptr<JsonEntries>> presentation;
    std::unique_ptr<OverlayRecords> geometry;
    std::unique_ptr<OverlayRecords> text_styling;
    std::unique_ptr<JsonEntries> images;
    // The rest, written at the end: its content, presentation and image
    // bytes are not read.
    core::Document document;

    // Fails when a temporary file or the sink does.
    core::Result<void> write(ByteSink& sink);
};

// Converts the opened `document` with what `options` select, a page at a
// time, keeping the JSON that write_document_json writes with
// `json_options` of the converted and extracted document, whose source
// must outlive the result. `memory_limit` bounds the bytes held in memory
// by each part waiting. Fails as pdf_to_document does; nothing is written.
core::Result<PdfPageJson> convert_pdf_json(pdf::PdfDocument document, const core::OpenOptions& options,
                                           const JsonDocumentOptions& json_options,
                                           std::size_t memory_limit = SpillBuffer::default_memory_limit);

// A PDF's pages converted into JSON Lines records, waiting to be written.
struct PdfPageJsonLines {
    std::unique_ptr<DeferredHeadingText> blocks;
    std::vector<std::uint8_t> levels;  // of the paragraphs among the blocks, in order
    core::DocumentMetadata metadata;

    // The records write_jsonl writes with these arguments. Fails when the
    // temporary file or the sink does.
    core::Result<void> write(ByteSink& sink, std::string_view format_name, std::uint64_t warning_count,
                             std::optional<std::string_view> source);
};

// The same for JSON Lines: a block's page is the one the presentation layer
// assigns it, when the options gather one.
core::Result<PdfPageJsonLines> convert_pdf_jsonl(pdf::PdfDocument document, const core::OpenOptions& options,
                                                 std::size_t memory_limit = SpillBuffer::default_memory_limit);

}  // namespace zarn::app
