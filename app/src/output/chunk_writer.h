// The chunks output mode: the document cut into chunks (chunkers.h) and each
// chunk written as one compact JSON line
//   {"text":...,"citation":{...},"metadata":{"strategy":...,"chunk_index":N,"oversize":B}}
// with the three members and the three metadata members in this fixed order
// and only the citation's members sorted.
#pragma once

#include "app/src/output/chunkers.h"
#include "app/src/output/json_writer.h"
#include "app/src/output/sink.h"
#include "core/src/document/document.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::app {

// Writes {"strategy":...,"chunk_index":N,"oversize":B} at the writer's
// current position. Cannot fail; sink failures stay in the writer.
void write_chunk_metadata_json(JsonWriter& json, const ChunkMetadata& metadata);

// The "metadata" entry of a chunk record: the key, then the object above.
void json_entry_chunk_metadata(JsonWriter& json, std::string_view key, const ChunkMetadata& metadata);

// Writes one chunk's object (without the line feed) at the writer's position.
void write_chunk_json(JsonWriter& json, const Chunk& chunk);

// Builds the whole chunk list with the strategy's chunker (`chunk_size` is
// read by ChunkBy::Size only), then writes one line per chunk. With a
// `source` (the input as the command line named it), every citation names it
// under "source", so the chunks of a batch can be told apart. A document
// without chunks writes nothing. Fails only when the sink refuses a write:
// writing stops there and the error carries the sink's error as its source.
core::Result<void> write_chunks(const core::Document& document, ChunkBy strategy, std::uint64_t chunk_size,
                                ByteSink& sink, std::optional<std::string_view> source = std::nullopt);

}  // namespace zarn::app
