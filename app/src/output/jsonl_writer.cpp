/*
 * Builds each JSON Lines record and streams it through one compact JsonWriter. The header and
 * footer are built as JsonObject values, while each top-level block goes through
 * write_block_record, with the block count gathered on the way for the footer. Sink failures stay
 * in the OutputWriter until finish() returns them.
 */
#include "app/src/output/jsonl_writer.h"

#include "app/src/output/json_content.h"
#include "app/src/output/json_metadata.h"
#include "app/src/output/json_value.h"
#include "app/src/output/json_writer.h"

#include <utility>
#include <variant>

namespace zarn::app {

namespace {

void write_record(JsonWriter& json, const JsonValue& record) {
    write_json_value(json, record);
    // The compact form writes no line feeds and strings escape theirs, so this one alone ends the
    // record.
    json.output().put('\n');
}

}  // namespace

core::Result<void> write_jsonl(const core::Document& document, std::string_view format_name, ByteSink& sink,
                               const core::DenseOverlay<std::uint64_t>* page_assignments,
                               std::uint64_t warning_count, std::optional<std::string_view> source) {
    OutputWriter out(sink);
    // One writer serves all records: with no container open it puts no comma between values.
    JsonWriter json(out, JsonStyle::Compact);

    {
        JsonObject header;
        header.set("format", JsonValue(format_name));
        header.set("metadata", metadata_to_json_value(document.metadata));
        if (source)
            header.set("source", JsonValue(*source));
        header.set("version", JsonValue(std::uint64_t{1}));
        header.set("zarn", JsonValue("header"));
        write_record(json, JsonValue(std::move(header)));
    }

    std::uint64_t blocks = 0;
    for (const core::Block& block : document.content) {
        // Once the sink has refused a write nothing more reaches it, so
        // building further records would be wasted work.
        if (out.failed())
            return out.finish();
        // Stays empty without assignments or an entry for this block.
        std::optional<std::uint64_t> page;
        if (page_assignments) {
            if (const std::uint64_t* assigned = page_assignments->get(core::block_id(block)))
                page = *assigned;
        }
        // Counts top-level blocks only: a list of three items adds 1.
        ++blocks;
        write_block_record(json, block, page);
        json.output().put('\n');
    }

    JsonObject footer;
    footer.set("blocks", JsonValue(blocks));
    footer.set("warnings", JsonValue(warning_count));
    footer.set("zarn", JsonValue("footer"));
    write_record(json, JsonValue(std::move(footer)));
    // The loop checks before each block, so a refusal during the last block or the footer is
    // reported here.
    return out.finish();
}

// Shares write_record with the document records, so the line has the same form; a write failure is
// not reported to the caller.
std::string jsonl_error_record(std::string_view source, std::string_view code, std::string_view message) {
    JsonObject record;
    record.set("code", JsonValue(code));
    record.set("message", JsonValue(message));
    record.set("source", JsonValue(source));
    record.set("zarn", JsonValue("error"));
    std::string text;
    StringSink sink(text);
    {
        OutputWriter out(sink);
        JsonWriter json(out, JsonStyle::Compact);
        write_record(json, JsonValue(std::move(record)));
    }
    return text;
}

}  // namespace zarn::app
