// Document: the root of the shared document model. Every reader's conversion
// fills one, every writer reads one. Records refer to each other only by
// NodeId or by position in a list, never by pointer, so a Document is a plain
// value that moves down the pipeline.
#pragma once

#include "core/src/document/content.h"
#include "core/src/document/metadata.h"
#include "core/src/document/node_id.h"
#include "core/src/document/presentation.h"
#include "core/src/result.h"
#include "core/src/warning.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::core {

struct Document {
    std::vector<Block> content;
    std::optional<Presentation> presentation;    // absent until presentation_mut
    std::optional<Relationships> relationships;  // absent until something is recorded
    DocumentMetadata metadata;
    std::optional<Interactions> interactions;
    std::vector<ImageAsset> images;
    std::vector<FontAsset> font_assets;  // for the renderer; never written to JSON
    std::vector<Warning> warnings;       // moved in once after conversion
    // Identifiers handed out so far, which is also the next identifier. Atomic
    // so that conversion steps holding a read-only Document can allocate.
    mutable std::atomic<std::uint64_t> next_node_id{0};
    bool encrypted = false;

    Document() = default;
    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
};

// An empty document: no content, no presentation, relationships or
// interactions, metadata from new_metadata, counter at 0.
Document new_document();

// The next identifier of this document, or "NodeId allocation limit exceeded"
// once 16,000,000 have been handed out (the counter then stays where it is).
inline Result<NodeId> alloc_node_id(const Document& document) { return alloc_node_id(document.next_node_id); }

// The document's presentation layer, created empty on first use.
Presentation& presentation_mut(Document& document);

// The document's relationships part, created empty on first use.
Relationships& relationships_mut(Document& document);

// Records a link target once per conversion: an empty URL or one already in
// `seen` changes nothing; otherwise the URL joins `seen`, the relationships
// part is created if absent, and the URL is appended to its hyperlinks unless
// they are full. True when the URL was appended.
bool register_hyperlink(Document& document, SeenUrls& seen, std::string_view url);

}  // namespace zarn::core
