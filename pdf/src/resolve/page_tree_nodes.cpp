/*
 * Keeps copies of page tree dictionaries, with the value of Kids replaced by an empty array, under
 * one weight limit they all share. remember() builds a copy entry by entry while weighing it
 * against the room left, and stores it only once the whole copy fits, so a refused node leaves the
 * store unchanged. find() looks it up by the same cache_key. Nothing is evicted: the room only
 * shrinks.
 */
#include "pdf/src/resolve/page_tree_nodes.h"

#include "pdf/src/resolve/object_cache.h"

#include <variant>

namespace zarn::pdf {

namespace {

// Declared ahead because the two functions call each other for nested dictionaries.
void add_weight(const PdfObject& object, std::size_t cap, std::size_t& weight);

void add_entries_weight(const PdfDictionary& dict, std::size_t cap, std::size_t& weight) {
    for (const PdfDictionaryEntry& entry : dict.entries) {
        weight += 1 + entry.key.size() / 16;
        add_weight(entry.value, cap, weight);
        if (weight > cap)
            return;
    }
}

// Adds what `object` weighs to `weight`, stopping once it passes `cap`, so a
// large value costs no more than the cap to weigh.
void add_weight(const PdfObject& object, std::size_t cap, std::size_t& weight) {
    ++weight;
    if (weight > cap)
        return;
    if (const auto* name = std::get_if<PdfName>(&object.value)) {
        weight += name->bytes.size() / 16;
    } else if (const auto* string = std::get_if<PdfString>(&object.value)) {
        // A 40-byte string weighs 3 in all: 1 for the value and 40 / 16 = 2 for its bytes.
        weight += string->bytes.size() / 16;
    } else if (const auto* array = std::get_if<PdfArray>(&object.value)) {
        for (const PdfObject& item : array->items) {
            add_weight(item, cap, weight);
            if (weight > cap)
                return;
        }
    } else if (const auto* dict = std::get_if<PdfDictionary>(&object.value)) {
        add_entries_weight(*dict, cap, weight);
    } else if (const auto* stream = std::get_if<PdfStream>(&object.value)) {
        add_entries_weight(stream->dict, cap, weight);
    }
}

}  // namespace

const PdfDictionary* PageTreeNodes::find(ObjRef ref) const {
    auto found = m_nodes.find(cache_key(ref));
    return found == m_nodes.end() ? nullptr : &found->second;
}

bool PageTreeNodes::remember(ObjRef ref, const PdfDictionary& node) {
    const std::uint64_t key = cache_key(ref);
    if (m_nodes.contains(key))
        return true;
    // Cannot wrap below zero, as m_weight only grows by weights that fitted the room left.
    const std::size_t room = max_weight - m_weight;
    std::size_t weight = 1;
    PdfDictionary kept;
    for (const PdfDictionaryEntry& entry : node.entries) {
        weight += 1 + entry.key.size() / 16;
        if (entry.key == "Kids") {
            // The kids themselves are not weighed: Type /Pages, Count 3 and a Kids of whatever
            // length come to 1 + 2 + 2 + 1 = 6.
            kept.entries.push_back(PdfDictionaryEntry{entry.key, PdfArray{}});
            continue;
        }
        add_weight(entry.value, room, weight);
        if (weight > room)
            return false;
        kept.entries.push_back(entry);
    }
    if (weight > room)
        return false;
    m_weight += weight;
    m_nodes.emplace(key, std::move(kept));
    return true;
}

}  // namespace zarn::pdf
