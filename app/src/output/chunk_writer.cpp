#include "app/src/output/chunk_writer.h"

#include "app/src/output/json_value.h"

namespace zarn::app {

void write_chunk_metadata_json(JsonWriter& json, const ChunkMetadata& metadata) {
    json.begin_object();
    json.key("strategy");
    json.string(chunk_by_text(metadata.strategy));
    json.key("chunk_index");
    json.uint(metadata.chunk_index);
    json.key("oversize");
    json.boolean(metadata.oversize);
    json.end_object();
}

void write_chunk_json(JsonWriter& json, const Chunk& chunk) {
    json.begin_object();
    json.key("text");
    json.string(chunk.text);
    json.key("citation");
    write_json_value(json, chunk.citation);
    json.key("metadata");
    write_chunk_metadata_json(json, chunk.metadata);
    json.end_object();
}

core::Result<void> write_chunks(const core::Document& document, ChunkBy strategy, std::uint64_t chunk_size,
                                ByteSink& sink) {
    const std::vector<Chunk> chunks = build_chunks(document, strategy, chunk_size);
    OutputWriter out(sink);
    JsonWriter json(out, JsonStyle::Compact);
    for (const Chunk& chunk : chunks) {
        if (out.failed())
            break;
        write_chunk_json(json, chunk);
        out.put('\n');
    }
    return out.finish();
}

}  // namespace zarn::app
