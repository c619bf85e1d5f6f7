/*
 * Creates metadata records and adds bookmarks and footnotes to their maps. Both inserts go through
 * one template, so they share the same size cap and the same treatment of duplicates.
 */
#include "core/src/document/metadata.h"

#include "core/src/limits.h"

namespace zarn::core {

DocumentMetadata new_metadata() { return DocumentMetadata{}; }

DocumentMetadata metadata_with_page_count(std::uint64_t page_count) {
    DocumentMetadata metadata;
    metadata.page_count = page_count;
    return metadata;
}

namespace {

template <class Map, class Value>
InsertOutcome guarded_insert(Map& map, std::string key, Value value) {
    if (map.size() >= limits::max_relationship_entries)
        return InsertOutcome::Full;
    // try_emplace leaves an entry already under the key untouched, so a repeated name keeps its
    // first value and the new one is dropped.
    auto [position, inserted] = map.try_emplace(std::move(key), std::move(value));
    (void)position;
    return inserted ? InsertOutcome::Inserted : InsertOutcome::AlreadyPresent;
}

}  // namespace

InsertOutcome insert_bookmark(Relationships& relationships, std::string name, Anchor anchor) {
    return guarded_insert(relationships.bookmarks, std::move(name), std::move(anchor));
}

InsertOutcome insert_footnote(Relationships& relationships, std::string label, Footnote footnote) {
    return guarded_insert(relationships.footnotes, std::move(label), std::move(footnote));
}

}  // namespace zarn::core
