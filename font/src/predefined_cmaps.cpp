/*
 * Keeps a name-sorted table of the predefined CMaps and expands a record into a full CMap when it
 * is first asked for. A name is found by binary search, and the record's position in the table
 * then picks the once flag and the slot of its program, so callers share one built copy.
 * Compile-time checks tie the codespace and CID data to the table, so a name in the data that
 * matches no record stops the build. The pointers and references handed out refer to static
 * storage, and callers must not free them.
 */
#include "font/src/predefined_cmaps.h"

#include "font/src/tables/predefined_cid_data.h"
#include "font/src/tables/predefined_cmap_data.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace zarn::font {
namespace {

// Sorted by name (byte-wise) for the binary search.
constexpr std::array<PredefinedCMap, 28> records = [] {
    constexpr auto japan1 = CidCollection::Japan1;
    constexpr auto gb1 = CidCollection::GB1;
    constexpr auto cns1 = CidCollection::CNS1;
    constexpr auto korea1 = CidCollection::Korea1;
    // The array size must match the number of rows: with fewer rows the rest would be records with
    // empty names, which the sort would put first.
    std::array<PredefinedCMap, 28> table{{
        {"Identity-H", 2, false, true, false, CidCollection::Unknown},
        {"Identity-V", 2, true, true, false, CidCollection::Unknown},
        {"H", 2, false, false, false, japan1},
        {"V", 2, true, false, false, japan1},
        {"90ms-RKSJ-H", 2, false, false, false, japan1},
        {"90ms-RKSJ-V", 2, true, false, false, japan1},
        {"UniJIS-UTF16-H", 2, false, false, true, japan1},
        {"UniJIS-UTF16-V", 2, true, false, true, japan1},
        {"UniJIS-UCS2-H", 2, false, false, true, japan1},
        {"UniJIS-UCS2-V", 2, true, false, true, japan1},
        {"GBK-EUC-H", 2, false, false, false, gb1},
        {"GBK-EUC-V", 2, true, false, false, gb1},
        {"UniGB-UTF16-H", 2, false, false, true, gb1},
        {"UniGB-UTF16-V", 2, true, false, true, gb1},
        {"UniGB-UCS2-H", 2, false, false, true, gb1},
        {"UniGB-UCS2-V", 2, true, false, true, gb1},
        {"ETen-B5-H", 2, false, false, false, cns1},
        {"ETen-B5-V", 2, true, false, false, cns1},
        {"UniCNS-UTF16-H", 2, false, false, true, cns1},
        {"UniCNS-UTF16-V", 2, true, false, true, cns1},
        {"UniCNS-UCS2-H", 2, false, false, true, cns1},
        {"UniCNS-UCS2-V", 2, true, false, true, cns1},
        {"KSCms-UHC-H", 2, false, false, false, korea1},
        {"KSCms-UHC-V", 2, true, false, false, korea1},
        {"UniKS-UTF16-H", 2, false, false, true, korea1},
        {"UniKS-UTF16-V", 2, true, false, true, korea1},
        {"UniKS-UCS2-H", 2, false, false, true, korea1},
        {"UniKS-UCS2-V", 2, true, false, true, korea1},
    }};
    // Sorting here lets the rows above stand in any order, while the binary search in
    // predefined_cmap still finds them.
    std::sort(table.begin(), table.end(),
              [](const PredefinedCMap& a, const PredefinedCMap& b) { return a.name < b.name; });
    return table;
}();

// The check goes one way only. A record without a codespace entry is fine, since build_program
// then gives it a single range made from its code length.
constexpr bool every_codespace_has_a_record() {
    for (const auto& codespace : tables::predefined_codespaces) {
        bool found = false;
        for (const auto& record : records)
            found = found || record.name == codespace.name;
        if (!found)
            return false;
    }
    return true;
}
static_assert(every_codespace_has_a_record());

// A plain scan that can run inside the static assertion, which predefined_cmap cannot because it
// is not constexpr.
constexpr const PredefinedCMap* constexpr_record(std::string_view name) {
    for (const auto& record : records)
        if (record.name == name)
            return &record;
    return nullptr;
}

// Every carried mapping belongs to a record of the same collection whose
// codes are neither identity nor Unicode, and its parent has a mapping too.
constexpr bool every_cid_mapping_has_a_record() {
    for (const auto& cids : tables::predefined_cids) {
        const PredefinedCMap* record = constexpr_record(cids.name);
        if (!record || record->identity || record->unicode ||
            record->collection != cid_collection_named("Adobe", cids.ordering))
            return false;
        // A parent is optional, so a mapping that names none passes at once.
        bool parent_found = cids.parent.empty();
        for (const auto& other : tables::predefined_cids)
            parent_found = parent_found || other.name == cids.parent;
        if (!parent_found)
            return false;
    }
    return true;
}
static_assert(every_cid_mapping_has_a_record());

const tables::PredefinedCids* carried_cids(std::string_view name) {
    for (const auto& cids : tables::predefined_cids)
        if (cids.name == name)
            return &cids;
    return nullptr;
}

// Fills from the last byte backwards, taking the low eight bits each time. The value 0x8140 with
// length 2 gives 81 40, and 0x20 with length 2 gives 00 20, so leading zero bytes survive; bits
// beyond the length are lost.
std::string big_endian_bytes(std::uint32_t value, std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = length; i-- > 0; value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// Appends in table order and leaves the index alone, so the caller has to call reindex_cmap once
// all ranges are in.
void add_carried_cid_ranges(CMap& cmap, std::span<const tables::CodeCidRange> ranges) {
    for (const auto& range : ranges)
        cmap.cid_ranges.push_back(
            {big_endian_bytes(range.low, range.length), big_endian_bytes(range.high, range.length), range.first_cid});
}

CMap build_program(const PredefinedCMap& record) {
    CMap cmap;
    cmap.vertical = record.vertical;
    auto codespace = std::find_if(tables::predefined_codespaces.begin(), tables::predefined_codespaces.end(),
                                  [&](const auto& entry) { return entry.name == record.name; });
    if (codespace != tables::predefined_codespaces.end()) {
        for (std::size_t i = 0; i < codespace->range_count; ++i) {
            const auto& range = codespace->ranges[i];
            cmap.codespace_ranges.push_back(
                {big_endian_bytes(range.low, range.length), big_endian_bytes(range.high, range.length)});
        }
    } else {
        // For a code length of 2 this is the single range 0000 to FFFF.
        cmap.codespace_ranges.push_back(
            {std::string(record.code_length, '\0'), std::string(record.code_length, '\xFF')});
    }
    // The range starts at CID 0, so the code 0041 selects CID 65.
    if (record.identity)
        cmap.cid_ranges.push_back({std::string(record.code_length, '\0'), std::string(record.code_length, '\xFF'), 0});
    // Own ranges go in before the parent's, so the order tells which of them takes precedence.
    // Only one level is followed: a parent's own parent is not read.
    if (const tables::PredefinedCids* cids = carried_cids(record.name)) {
        add_carried_cid_ranges(cmap, cids->ranges);
        if (const tables::PredefinedCids* parent = carried_cids(cids->parent))
            add_carried_cid_ranges(cmap, parent->ranges);
    }
    // Comes last because the index has to cover the parent's ranges too.
    reindex_cmap(cmap);
    return cmap;
}

// Each program is built on its first use: those that carry CID ranges cost
// a few milliseconds, which a process reading only Identity fonts never pays.
const CMap& program_at(std::size_t index) {
    // One flag per record, so building one program does not hold up callers of another, while
    // callers of the same one wait until it is ready. If a build throws, its flag stays unset and
    // the next call tries again. The index is not checked and must be below records.size().
    static std::array<std::once_flag, records.size()> once;
    static std::array<CMap, records.size()> built;
    std::call_once(once[index], [index] { built[index] = build_program(records[index]); });
    return built[index];
}

}  // namespace

const PredefinedCMap* predefined_cmap(std::string_view name) {
    // The search stops at the first name not less than the key, which for an unknown name is a
    // different record or the end; hence the equality test that follows.
    auto it = std::lower_bound(records.begin(), records.end(), name,
                               [](const PredefinedCMap& record, std::string_view key) { return record.name < key; });
    if (it == records.end() || it->name != name)
        return nullptr;
    return &*it;
}

const CMap& predefined_cmap_program(const PredefinedCMap& record) {
    // Found again by name, so a copy of a record works as well as the original.
    const PredefinedCMap* known = predefined_cmap(record.name);
    if (!known) {
        // Static, so the returned reference stays valid after the call.
        static const CMap empty;
        return empty;
    }
    // The subtraction needs a pointer into the table itself, which is why the looked-up record is
    // used and not the argument.
    return program_at(std::size_t(known - records.data()));
}

const CMap* predefined_mixed_length_cmap(std::string_view name) {
    // Most composite fonts are Identity-H or -V, whose codes all have two
    // bytes; skip the search for them, since this runs once per shown string.
    if (name.starts_with("Identity-"))
        return nullptr;
    const PredefinedCMap* record = predefined_cmap(name);
    if (!record)
        return nullptr;
    // This builds the program on first use even when the answer turns out to be null.
    const CMap& program = predefined_cmap_program(*record);
    // A single codespace range means a single code length, so such strings can be cut at fixed
    // steps without the program.
    return program.codespace_ranges.size() > 1 ? &program : nullptr;
}

}  // namespace zarn::font
