// The `json` output mode: one Document as one JSON object and a line feed.
// Members in order: "version" (1), "source" (when given), "content", "presentation" (when asked for
// and present), "relationships" (when present), "metadata", "interactions"
// (when present), "images". Fonts, warnings, the NodeId counter and the
// encryption flag never appear.
#pragma once

#include "app/src/output/json_writer.h"
#include "app/src/output/sink.h"
#include "core/src/document/document.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

struct JsonDocumentOptions {
    JsonStyle style = JsonStyle::Compact;
    bool include_presentation = true;
    // Without raw spans the presentation's "raw_spans" member is [].
    bool include_raw_spans = false;
    // The input as the command line named it ("-" for standard input), so
    // that each object of a batch names its file.
    std::optional<std::string_view> source = {};
};

// Fails only when the sink refuses a write; writing stops there and the
// error carries the sink's error as its source.
core::Result<void> write_document_json(const core::Document& document, ByteSink& sink,
                                       const JsonDocumentOptions& options);

// Opens the document object, writes "version" and "source" (when given) and
// opens the "content" array, for a writer that puts the blocks and the
// members after them together itself.
void begin_document_json(JsonWriter& json, std::optional<std::string_view> source);

// The members that follow "presentation": "relationships" (when present),
// "metadata" and "interactions" (when present), for a writer that puts the
// members before them together itself.
void write_document_relations_json(JsonWriter& json, const core::Document& document);

// The object a failed input leaves in a batch's JSON output, in place of its
// document, with its line feed:
// {"version":1,"source":...,"error":{"code":...,"message":...}}. Always
// compact, so that it stays one line among pretty documents too.
std::string json_error_record(std::string_view source, std::string_view code, std::string_view message);

}  // namespace zarn::app
