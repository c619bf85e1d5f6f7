/*
 * Moves a Document, creates its optional parts on first use and records link targets.
 * register_hyperlink calls relationships_mut only once a URL has proved non-empty and new, so a
 * document without links gets no relationships part from it.
 */
#include "core/src/document/document.h"

#include "core/src/limits.h"

#include <string>

namespace zarn::core {

// Written out because std::atomic cannot be moved. The counter is copied, so the new document goes
// on numbering where the other stood. The move as a whole is not atomic: no other thread may
// allocate from either document meanwhile.
Document::Document(Document&& other) noexcept
    : content(std::move(other.content)),
      presentation(std::move(other.presentation)),
      relationships(std::move(other.relationships)),
      metadata(std::move(other.metadata)),
      interactions(std::move(other.interactions)),
      images(std::move(other.images)),
      font_assets(std::move(other.font_assets)),
      warnings(std::move(other.warnings)),
      next_node_id(other.next_node_id.load(std::memory_order_relaxed)),
      encrypted(other.encrypted) {}

Document& Document::operator=(Document&& other) noexcept {
    content = std::move(other.content);
    presentation = std::move(other.presentation);
    relationships = std::move(other.relationships);
    metadata = std::move(other.metadata);
    interactions = std::move(other.interactions);
    images = std::move(other.images);
    font_assets = std::move(other.font_assets);
    warnings = std::move(other.warnings);
    next_node_id.store(other.next_node_id.load(std::memory_order_relaxed), std::memory_order_relaxed);
    encrypted = other.encrypted;
    return *this;
}

Document new_document() { return Document{}; }

Presentation& presentation_mut(Document& document) {
    if (!document.presentation)
        document.presentation.emplace();
    return *document.presentation;
}

Relationships& relationships_mut(Document& document) {
    if (!document.relationships)
        document.relationships.emplace();
    return *document.relationships;
}

bool register_hyperlink(Document& document, SeenUrls& seen, std::string_view url) {
    if (url.empty())
        return false;
    // One emplace both tests and records the URL, so a repeat ends here, before the relationships
    // are touched.
    if (!seen.emplace(url).second)
        return false;
    Relationships& relationships = relationships_mut(document);
    // A URL refused for a full list stays in `seen`, so it is refused at once
    // next time too.
    if (relationships.hyperlinks.size() >= limits::max_relationship_entries)
        return false;
    relationships.hyperlinks.emplace_back(url);
    return true;
}

}  // namespace zarn::core
