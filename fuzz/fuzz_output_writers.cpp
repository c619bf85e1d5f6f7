// The output writers on documents read from any bytes. The first byte picks
// the reader (Markdown, RTF or PDF) for the rest of the input; the document
// it gives is written in every output mode into memory. Every writer must
// report success, every output must be valid UTF-8, and what the JSON modes
// write must parse without a repeated key in any object: the whole document
// in both styles, and each line of the JSON Lines and chunks modes. JSON
// Lines records keep their keys sorted at every depth and run from a header
// through the blocks to a footer that counts them; chunks are numbered from
// zero and none is blank. A writer whose sink refuses a write reports it.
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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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
// Takes whole writes while they fit in `room` bytes, then refuses every
// write, as a full disk or a closed pipe does.
class RefusingSink final : public app::ByteSink {
public:
    explicit RefusingSink(std::size_t room) : m_room(room) {}
    core::Result<void> write_all(std::string_view bytes) override {
        if (m_refused || bytes.size() > m_room - taken.size()) {
            m_refused = true;
            return core::Error("no space left");
        }
        taken.append(bytes);
        return {};
    }
    std::string taken;

private:
    std::size_t m_room;
    bool m_refused = false;
};

// Writes through `write` into a fresh string, which must succeed and be
// valid UTF-8. Written again into a sink with room for half of that output,
// the writer must report the refusal, having passed on only a beginning of
// the same output.
template <typename Write>
std::string written(std::string_view mode, Write write) {
    std::string output;
    app::StringSink sink(output);
    if (!write(sink).ok())
        broken(mode, "writer failed on a sink that never fails");
    check_utf8(mode, output);
    if (!output.empty()) {
        RefusingSink refusing(output.size() / 2);
        if (write(refusing).ok())
            broken(mode, "writer reported success on a sink that refused a write");
        if (!output.starts_with(refusing.taken))
            broken(mode, "writer passed on bytes it would not write to a sink that never fails");
    }
    return output;
}

enum class KeyOrder : std::uint8_t { Any, Sorted };

// Parses without building a tree, noting the first fault: a syntax error, a
// key met twice in one object, or (for KeyOrder::Sorted) a key not above the
// one before it.
class JsonShape final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonShape(KeyOrder order) : m_order(order) {}

    const char* fault = nullptr;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        m_objects.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        Keys& keys = m_objects.back();
        if (m_order == KeyOrder::Sorted && keys.last && !(*keys.last < name))
            return fail("has object keys out of order");
        if (!keys.seen.insert(name).second)
            return fail("repeats a key in one object");
        keys.last = name;
        return true;
    }
    bool end_object() override {
        m_objects.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail("does not parse as JSON");
    }

private:
    struct Keys {
        std::unordered_set<std::string> seen;
        std::optional<std::string> last;
    };
    bool fail(const char* what) {
        fault = what;
        return false;
    }

    KeyOrder m_order;
    std::vector<Keys> m_objects;
};

void check_json(std::string_view mode, std::string_view text, KeyOrder order = KeyOrder::Any) {
    JsonShape shape(order);
    if (!nlohmann::json::sax_parse(text, &shape) || shape.fault)
        broken(mode, shape.fault ? shape.fault : "does not parse as JSON");
}

// Each "\n"-ended line is one JSON value; nothing follows the last line feed.
std::vector<std::string_view> json_lines(std::string_view mode, std::string_view text, KeyOrder order) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            broken(mode, "ends without a line feed");
        lines.push_back(text.substr(0, end));
        check_json(mode, lines.back(), order);
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A header record, one record per top-level block, and a footer that counts
// them.
void check_jsonl_records(const std::string& output, std::size_t blocks) {
    std::vector<std::string_view> lines = json_lines("jsonl", output, KeyOrder::Sorted);
    if (lines.size() != blocks + 2)
        broken("jsonl", "does not hold one record per top-level block between a header and a footer");
    if (nlohmann::json::parse(lines.front()).value("zarn", "") != "header")
        broken("jsonl", "does not begin with its header");
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (nlohmann::json::parse(lines[i]).value("zarn", "") != "block")
            broken("jsonl", "has a record between header and footer that is not a block");
    }
    nlohmann::json footer = nlohmann::json::parse(lines.back());
    if (footer.value("zarn", "") != "footer" || footer.value("blocks", std::uint64_t{0}) != blocks)
        broken("jsonl", "does not end with a footer counting its blocks");
}

// Each line a chunk numbered by its position, with a text that is not blank.
void check_chunk_lines(const std::string& output) {
    std::vector<std::string_view> lines = json_lines("chunks", output, KeyOrder::Any);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        nlohmann::json chunk = nlohmann::json::parse(lines[i]);
        if (!chunk.is_object() || !chunk["text"].is_string() || !chunk["citation"].is_object() ||
            !chunk["metadata"].is_object())
            broken("chunks", "has a line without text, citation and metadata");
        if (chunk["metadata"].value("chunk_index", std::uint64_t(-1)) != i)
            broken("chunks", "numbers a chunk other than by its position");
        if (core::trim_white_space(chunk["text"].get<std::string>()).empty())
            broken("chunks", "has a blank chunk");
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

    check_jsonl_records(written("jsonl", [&](app::ByteSink& sink) {
                            return app::write_jsonl(document, "fuzz", sink, pages, document.warnings.size());
                        }),
                        document.content.size());

    check_utf8("markdown", app::write_markdown(document, app::Citations::On));

    // The size chunker's target comes from the input, so both small targets
    // (every block oversize) and large ones are reached.
    const std::uint64_t chunk_size = size > 1 ? data[size - 1] * 8 : 0;
    for (app::ChunkBy strategy : strategies) {
        check_chunk_lines(written("chunks", [&](app::ByteSink& sink) {
            return app::write_chunks(document, strategy, chunk_size, sink);
        }));
    }
    return 0;
}
