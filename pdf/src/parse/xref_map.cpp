/*
 * Stores packed entries in two places, a vector indexed by object number and a hash map, with each
 * number in just one of them. Lookups and insertions go through slot(), which tries the vector
 * first; place_dense() then picks the place of a new number from the count of entries so far. That
 * place can thus depend on insertion order, which rows() hides by merging both into one ascending
 * list.
 */
#include "pdf/src/parse/xref_map.h"

#include <algorithm>
#include <variant>

namespace zarn::pdf {

XrefMap::XrefMap(std::initializer_list<XrefRow> rows) {
    for (const XrefRow& row : rows)
        insert_or_assign(row.first, row.second);
}

XrefMap::Slot XrefMap::pack(const XrefEntry& entry) {
    return std::visit(
        [](const auto& value) -> Slot {
            using T = std::decay_t<decltype(value)>;
            // Offset 0x123456789 splits into low 0x23456789 and high 0x1, so offsets past 4 GiB
            // survive.
            if constexpr (std::is_same_v<T, xref::InUse>)
                return Slot{std::uint32_t(value.offset), std::uint32_t(value.offset >> 32), value.gen, Kind::InUse};
            else if constexpr (std::is_same_v<T, xref::Free>)
                return Slot{value.next_free, 0, value.gen, Kind::Free};
            else
                return Slot{value.stream, value.index, 0, Kind::Compressed};
        },
        entry.value);
}

XrefEntry XrefMap::unpack(const Slot& slot) {
    switch (slot.kind) {
    case Kind::InUse:
        return xref::InUse{std::uint64_t(slot.high) << 32 | slot.low, slot.gen};
    case Kind::Free:
        return xref::Free{slot.low, slot.gen};
    case Kind::Compressed:
    case Kind::None:
        break;
    }
    return xref::Compressed{slot.low, slot.high};
}

XrefMap::Slot* XrefMap::slot(std::uint32_t num) {
    // An empty vector slot does not settle the lookup: the number may have gone to the hash map
    // before the vector grew past it.
    if (num < m_dense.size() && m_dense[num].kind != Kind::None)
        return &m_dense[num];
    if (m_sparse.empty())
        return nullptr;
    auto found = m_sparse.find(num);
    return found == m_sparse.end() ? nullptr : &found->second;
}

const XrefMap::Slot* XrefMap::slot(std::uint32_t num) const { return const_cast<XrefMap&>(*this).slot(num); }

std::optional<XrefEntry> XrefMap::find(std::uint32_t num) const {
    const Slot* found = slot(num);
    if (!found)
        return std::nullopt;
    return unpack(*found);
}

// The entry being added counts toward the room. An empty map gives max(1024, 4), so 1023 goes in
// the vector and 1024 does not; with 300 entries the room is 1204.
bool XrefMap::place_dense(std::uint32_t num) {
    if (num < m_dense.size())
        return true;
    // The vector holds at most dense_fill_ratio slots per entry (or the
    // floor), so its size follows the entries the file gave, never the
    // numbers it names.
    const std::size_t room = std::max<std::size_t>(dense_floor, dense_fill_ratio * (m_size + 1));
    if (num >= room)
        return false;
    m_dense.resize(std::size_t(num) + 1);
    return true;
}

bool XrefMap::try_emplace(std::uint32_t num, const XrefEntry& entry) {
    if (slot(num))
        return false;
    // A number kept in the hash map stays there, even once the vector
    // reaches it: each number has one place.
    if (place_dense(num))
        m_dense[num] = pack(entry);
    else
        m_sparse.emplace(num, pack(entry));
    ++m_size;
    return true;
}

void XrefMap::insert_or_assign(std::uint32_t num, const XrefEntry& entry) {
    if (Slot* found = slot(num)) {
        *found = pack(entry);
        return;
    }
    (void)try_emplace(num, entry);
}

std::vector<XrefRow> XrefMap::rows() const {
    std::vector<XrefRow> rows;
    rows.reserve(m_size);
    for (std::uint32_t num = 0; num < m_dense.size(); ++num)
        if (m_dense[num].kind != Kind::None)
            rows.emplace_back(num, unpack(m_dense[num]));
    for (const auto& [num, packed] : m_sparse)
        rows.emplace_back(num, unpack(packed));
    // The vector's rows come first and are in order already, so only the hash map's tail needs
    // sorting. The merge is still needed because a hashed number can be lower than one in the
    // vector: 5000 added first is hashed, while 6000 fits once 1500 entries exist.
    std::sort(rows.begin() + std::ptrdiff_t(rows.size() - m_sparse.size()), rows.end(),
              [](const XrefRow& a, const XrefRow& b) { return a.first < b.first; });
    std::inplace_merge(rows.begin(), rows.begin() + std::ptrdiff_t(rows.size() - m_sparse.size()), rows.end(),
                       [](const XrefRow& a, const XrefRow& b) { return a.first < b.first; });
    return rows;
}

}  // namespace zarn::pdf
