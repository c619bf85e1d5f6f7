/*
 * Writes a document as one JSON object ending in a line feed, and builds the one-line record that
 * reports an error instead. begin_document_json leaves the root object and its "content" array
 * open, so the caller must add the blocks and close the array before writing further members. All
 * output goes through one JsonWriter, so call order fixes member order.
 */
#include "app/src/output/json_document.h"

#include "app/src/output/json_content.h"
#include "app/src/output/json_metadata.h"
#include "app/src/output/json_presentation.h"

namespace zarn::app {

void begin_document_json(JsonWriter& json, std::optional<std::string_view> source) {
    json.begin_object();
    json.key("version");
    json.uint(1);
    // An absent source leaves the key out; an empty one is still written.
    if (source) {
        json.key("source");
        json.string(*source);
    }
    json.key("content");
    json.begin_array();
}

// Writes bare members, so the root object must be open and "content" already closed.
void write_document_relations_json(JsonWriter& json, const core::Document& document) {
    if (document.relationships) {
        json.key("relationships");
        write_relationships_json(json, *document.relationships);
    }
    json.key("metadata");
    write_metadata_json(json, document.metadata);
    if (document.interactions) {
        json.key("interactions");
        write_interactions_json(json, *document.interactions);
    }
}

core::Result<void> write_document_json(const core::Document& document, ByteSink& sink,
                                       const JsonDocumentOptions& options) {
    OutputWriter out(sink);
    JsonWriter json(out, options.style);
    begin_document_json(json, options.source);
    for (const core::Block& block : document.content)
        write_block_json(json, block);
    json.end_array();
    if (options.include_presentation && document.presentation) {
        json.key("presentation");
        write_presentation_json(json, *document.presentation, options.include_raw_spans);
    }
    write_document_relations_json(json, document);
    json.key("images");
    json.begin_array();
    for (const core::ImageAsset& image : document.images)
        write_image_asset_json(json, image);
    json.end_array();
    json.end_object();
    out.put('\n');
    // No earlier write is checked here, so this result alone tells the caller of a failure.
    return out.finish();
}

std::string json_error_record(std::string_view source, std::string_view code, std::string_view message) {
    // The literals leave string values unquoted because append_json_string adds the quotes: code
    // "x" gives "code":"x".
    std::string record = "{\"version\":1,\"source\":";
    append_json_string(record, source);
    record += ",\"error\":{\"code\":";
    append_json_string(record, code);
    record += ",\"message\":";
    append_json_string(record, message);
    record += "}}\n";
    return record;
}

}  // namespace zarn::app
