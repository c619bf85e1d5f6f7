// The output writers on documents read from any bytes. The first byte picks
// the reader (Markdown, RTF or PDF) for the rest of the input; the document
// it gives is written in every output mode into memory. Every writer must
// report success, every output must be valid UTF-8, and what the JSON modes
// write must parse: the whole document in both styles, and each line of the
// JSON Lines and chunks modes.
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/chunk_writer.h"
#include "app/src/output/chunkers.h"
#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/sink.h"
#include "app/src/output/text_writer.h"
#include "app/src/output/tsv_writer.h"
#include "core/src/open_options.h"
#include "core/src/unicode.h"
#include "pdf/tests/support/fuzz_entries.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zarn;

[[noreturn]] void broken(std::string_view mode, const char* what) {
    std::fprintf(stderr, "contract broken: %.*s output %s\n", int(mode.size()), mode.data(), what);
    std::abort();
}

void check_utf8(std::string_view mode, const std::string& output) {
    if (core::to_valid_utf8(output) != output)
        broken(mode, "is not valid UTF-8");
}

// Writes through `write` into a fresh string, which must succeed and be
// valid UTF-8.
template <typename Write>
std::string written(std::string_view mode, Write write) {
    std::string output;
    app::StringSink sink(output);
    if (!write(sink).ok())
        broken(mode, "writer failed on a sink that never fails");
    check_utf8(mode, output);
    return output;
}

void check_json(std::string_view mode, std::string_view text) {
    if (!nlohmann::json::accept(text))
        broken(mode, "does not parse as JSON");
}

// Each "\n"-ended line is one JSON value; nothing follows the last line feed.
void check_json_lines(std::string_view mode, std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            broken(mode, "ends without a line feed");
        check_json(mode, text.substr(0, end));
        text.remove_prefix(end + 1);
    }
}

constexpr std::array<core::Format, 3> readers{core::Format::Markdown, core::Format::Rtf, core::Format::Pdf};
constexpr std::array<app::ChunkBy, 4> strategies{app::ChunkBy::Page, app::ChunkBy::Heading, app::ChunkBy::Section,
                                                 app::ChunkBy::Size};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The PDF reader keeps Flate buffers per thread; empty them so no input
    // depends on the ones before it.
    pdf::fuzzing::DrainFlatePoolOnExit drain;
    core::Format format = readers[data[0] % readers.size()];
    core::OpenOptions options = core::default_open_options();
    // Pages past this cost time and reach no writer path the first ones miss.
    options.max_pages = pdf::fuzzing::max_fuzz_pages;
    auto opened = app::open_bytes_document(std::vector<std::uint8_t>(data + 1, data + size), format, options);
    if (!opened.ok())
        return 0;
    auto extracted = app::extract_document(std::move(opened).value());
    if (!extracted.ok())
        return 0;
    const core::Document& document = extracted.value();
    const auto* pages = document.presentation ? &document.presentation->page_assignments : nullptr;

    (void)written("text", [&](app::ByteSink& sink) { return app::write_document_text(document, sink); });
    (void)written("tsv", [&](app::ByteSink& sink) { return app::write_tables_tsv(document, sink, pages); });

    app::JsonDocumentOptions full;
    full.style = app::JsonStyle::Compact;
    full.include_presentation = true;
    full.include_raw_spans = true;
    check_json("json", written("json", [&](app::ByteSink& sink) {
                   return app::write_document_json(document, sink, full);
               }));
    app::JsonDocumentOptions plain;
    plain.style = app::JsonStyle::Pretty;
    plain.include_presentation = false;
    check_json("pretty json without presentation", written("pretty json without presentation", [&](app::ByteSink& sink) {
                   return app::write_document_json(document, sink, plain);
               }));

    check_json_lines("jsonl", written("jsonl", [&](app::ByteSink& sink) {
                         return app::write_jsonl(document, "fuzz", sink, pages, document.warnings.size());
                     }));

    check_utf8("markdown", app::write_markdown(document, app::Citations::On));

    // The size chunker's target comes from the input, so both small targets
    // (every block oversize) and large ones are reached.
    const std::uint64_t chunk_size = size > 1 ? data[size - 1] * 8 : 0;
    for (app::ChunkBy strategy : strategies) {
        check_json_lines("chunks", written("chunks", [&](app::ByteSink& sink) {
                             return app::write_chunks(document, strategy, chunk_size, sink);
                         }));
    }
    return 0;
}
