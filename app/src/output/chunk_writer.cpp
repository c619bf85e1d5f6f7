/*
 * Turns a document into lines of compact JSON, one for a chunk. write_chunks has the whole chunk
 * list built, puts the source into the citations and then streams the records; the order of the
 * entry calls in write_chunk_json is the member order of the output.
 */
#include "app/src/output/chunk_writer.h"

#include "app/src/output/json_entries.h"

#include <variant>

namespace zarn::app {

void write_chunk_metadata_json(JsonWriter& json, const ChunkMetadata& metadata) {
    json.begin_object();
    json_entry_str(json, "strategy", chunk_by_text(metadata.strategy));
    json_entry_usize(json, "chunk_index", metadata.chunk_index);
    json_entry_bool(json, "oversize", metadata.oversize);
    json.end_object();
}

void json_entry_chunk_metadata(JsonWriter& json, std::string_view key, const ChunkMetadata& metadata) {
    json.key(key);
    write_chunk_metadata_json(json, metadata);
}

void write_chunk_json(JsonWriter& json, const Chunk& chunk) {
    json.begin_object();
    json_entry_string(json, "text", chunk.text);
    json_entry_citation(json, "citation", chunk.citation);
    json_entry_chunk_metadata(json, "metadata", chunk.metadata);
    json.end_object();
}

core::Result<void> write_chunks(const core::Document& document, ChunkBy strategy, std::uint64_t chunk_size,
                                ByteSink& sink, std::optional<std::string_view> source) {
    std::vector<Chunk> chunks = build_chunks(document, strategy, chunk_size);
    if (source) {
        for (Chunk& chunk : chunks)
            if (auto* citation = std::get_if<JsonObject>(&chunk.citation.value))
                citation->set("source", JsonValue(*source));
    }
    OutputWriter out(sink);
    JsonWriter json(out, JsonStyle::Compact);
    for (const Chunk& chunk : chunks) {
        // Stops before the next record once a write was refused; finish() below hands the failure
        // to the caller.
        if (out.failed())
            break;
        write_chunk_json(json, chunk);
        // Written past the JsonWriter, as the line feed separates records and belongs to none.
        out.put('\n');
    }
    return out.finish();
}

}  // namespace zarn::app
