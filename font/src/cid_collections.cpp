/*
 * Turns a CID into UTF-8 through the tables of its collection. The CID indexes an array of 16-bit
 * units; a unit is the character itself, zero for no text, or the marker that leads to a sorted
 * list, whose entry names a slice of a code point array.
 */
#include "font/src/cid_collections.h"

#include "core/src/unicode.h"
#include "font/src/tables/cid_cns1_data.h"
#include "font/src/tables/cid_gb1_data.h"
#include "font/src/tables/cid_japan1_data.h"
#include "font/src/tables/cid_korea1_data.h"

#include <algorithm>
#include <span>

namespace zarn::font {
namespace {

// A per-CID unit that sends the lookup to the table of longer texts.
constexpr std::uint16_t text_elsewhere = 0xFFFF;

struct CollectionTables {
    std::span<const std::uint16_t> units;            // by CID
    std::span<const tables::CidTextEntry> texts;     // ascending CID
    std::span<const char32_t> text_code_points;
};

constexpr CollectionTables collection_tables(CidCollection collection) {
    switch (collection) {
    case CidCollection::Japan1:
        return {tables::japan1_units, tables::japan1_texts, tables::japan1_text_code_points};
    case CidCollection::GB1:
        return {tables::gb1_units, tables::gb1_texts, tables::gb1_text_code_points};
    case CidCollection::CNS1:
        return {tables::cns1_units, tables::cns1_texts, tables::cns1_text_code_points};
    case CidCollection::Korea1:
        return {tables::korea1_units, tables::korea1_texts, tables::korea1_text_code_points};
    case CidCollection::Unknown:
        break;
    }
    // Empty spans make the size check in cid_collection_append refuse any CID of an unknown
    // collection.
    return {};
}

// The comparison is strict, so a repeated CID fails too; the binary search relies on this order.
constexpr bool texts_are_sorted(const CollectionTables& t) {
    for (std::size_t i = 1; i < t.texts.size(); ++i)
        if (t.texts[i - 1].cid >= t.texts[i].cid)
            return false;
    return true;
}
static_assert(texts_are_sorted(collection_tables(CidCollection::Japan1)));
static_assert(texts_are_sorted(collection_tables(CidCollection::GB1)));
static_assert(texts_are_sorted(collection_tables(CidCollection::CNS1)));
static_assert(texts_are_sorted(collection_tables(CidCollection::Korea1)));

}  // namespace

bool cid_collection_append(CidCollection collection, std::uint32_t cid, std::string& out) {
    const CollectionTables t = collection_tables(collection);
    if (cid >= t.units.size())
        return false;
    std::uint16_t unit = t.units[cid];
    if (unit == 0)
        return false;
    // A unit holds one character up to U+FFFE; a sequence, or a character above U+FFFF, needs the
    // longer table.
    if (unit != text_elsewhere) {
        core::append_utf8(out, char32_t(unit));
        return true;
    }
    auto entry = std::lower_bound(t.texts.begin(), t.texts.end(), cid,
                                  [](const tables::CidTextEntry& e, std::uint32_t key) { return e.cid < key; });
    // Checked before anything is appended, so that a marked CID without an entry leaves out
    // unchanged.
    if (entry == t.texts.end() || entry->cid != cid)
        return false;
    for (char32_t c : t.text_code_points.subspan(entry->first, entry->count))
        core::append_utf8(out, c);
    return true;
}

}  // namespace zarn::font
