// XrefMap: the merged cross-reference entries of a file, by object number.
// A file numbers its objects from 1 up with few gaps, so the entries of low
// numbers stand in a vector indexed by number, 12 bytes each; a number far
// past what the entries so far fill goes to a hash map instead, so a
// hostile number (or a table that starts near 2^32) costs one entry, not a
// vector up to it.
#pragma once

#include "pdf/src/parse/xref.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

class XrefMap {
public:
    // Numbers below this always have a place in the vector; above it, the
    // vector grows to a number only while it stays a quarter full.
    static constexpr std::uint32_t dense_floor = 1024;
    static constexpr std::size_t dense_fill_ratio = 4;

    XrefMap() = default;
    // Later rows replace earlier ones with the same number.
    XrefMap(std::initializer_list<XrefRow> rows);

    // The entry for `num`; nothing when the map has none.
    std::optional<XrefEntry> find(std::uint32_t num) const;
    bool contains(std::uint32_t num) const { return find(num).has_value(); }

    // Adds the entry unless `num` has one already; true when it was added.
    bool try_emplace(std::uint32_t num, const XrefEntry& entry);
    // Adds the entry, replacing the one `num` had.
    void insert_or_assign(std::uint32_t num, const XrefEntry& entry);

    // Every entry, by ascending number.
    std::vector<XrefRow> rows() const;

    std::size_t size() const { return m_size; }
    // The numbers the vector covers: never more than the floor or
    // dense_fill_ratio per entry, whatever numbers the entries have.
    std::size_t dense_size() const { return m_dense.size(); }
    bool empty() const { return m_size == 0; }

    // Gives back the vector's spare room once no entry is to come.
    void shrink_to_fit() { m_dense.shrink_to_fit(); }

    bool operator==(const XrefMap& other) const { return rows() == other.rows(); }

private:
    enum class Kind : std::uint8_t { None, InUse, Free, Compressed };

    // An entry packed: the offset of an object in use in `low` and `high`,
    // a free entry's next number in `low`, a compressed object's stream and
    // index in `low` and `high`.
    struct Slot {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::uint16_t gen = 0;
        Kind kind = Kind::None;
    };
    static_assert(sizeof(Slot) == 12);

    static Slot pack(const XrefEntry& entry);
    static XrefEntry unpack(const Slot& slot);

    // Where `num`'s entry is kept; null when it has none.
    Slot* slot(std::uint32_t num);
    const Slot* slot(std::uint32_t num) const;
    // Whether a new entry for `num` goes in the vector, growing it if so.
    bool place_dense(std::uint32_t num);

    std::vector<Slot> m_dense;
    std::unordered_map<std::uint32_t, Slot> m_sparse;
    std::size_t m_size = 0;
};

}  // namespace zarn::pdf
