// Overlays: tables from NodeId to a value, laid over the content tree so that
// layout facts never live in the blocks themselves. A DenseOverlay is a list
// indexed by NodeId, for values that most nodes carry (page, box); a
// SparseOverlay is a hash map, for values that only some nodes carry; a
// SharedValueOverlay keeps each of a few repeated values once for very many
// nodes.
// Neither checks that an identifier belongs to a node of the tree; keeping
// them in step with it is the producers' duty.
#pragma once

#include "core/src/document/node_id.h"
#include "core/src/error.h"
#include "core/src/limits.h"
#include "core/src/result.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::core {

// One entry of an overlay as iteration yields it. `value` is never null and
// points into the overlay; it stays valid until the overlay is changed.
template <class T>
struct OverlayEntry {
    NodeId id = 0;
    const T* value = nullptr;
};

// A value that an overlay refused to store, handed back with its identifier
// so the caller can report it or use the value elsewhere.
template <class T>
struct OverlayRefusal {
    NodeId id = 0;
    T value;
};

template <class T>
class DenseOverlay {
public:
    // Stores value in the slot of id, replacing what was there. Refuses an id
    // above limits::max_node_id: the overlay is unchanged and the value comes
    // back in the refusal. The bound keeps a stray identifier from growing
    // the list to an arbitrary length.
    Result<void, OverlayRefusal<T>> set(NodeId id, T value) {
        if (id > limits::max_node_id)
            return OverlayRefusal<T>{id, std::move(value)};
        if (id >= m_slots.size())
            m_slots.resize(static_cast<std::size_t>(id) + 1, no_value);
        std::uint32_t& slot = m_slots[static_cast<std::size_t>(id)];
        if (slot != no_value) {
            m_values[slot] = std::move(value);
            return {};
        }
        slot = static_cast<std::uint32_t>(m_values.size());
        m_values.push_back(std::move(value));
        return {};
    }

    // The value of id, or nullptr when id lies past the list or its slot was
    // never set.
    const T* get(NodeId id) const {
        if (id >= m_slots.size())
            return nullptr;
        const std::uint32_t slot = m_slots[static_cast<std::size_t>(id)];
        return slot == no_value ? nullptr : &m_values[slot];
    }

    // Number of slots that hold a value.
    std::uint64_t count() const { return m_values.size(); }
    // Length of the list: the largest identifier set plus one, or 0.
    std::size_t slot_count() const { return m_slots.size(); }

    // Walks the set slots in ascending NodeId order, skipping empty ones.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;  // yields entries by value
        using value_type = OverlayEntry<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = OverlayEntry<T>;

        Iterator() = default;
        OverlayEntry<T> operator*() const { return {m_index, &m_overlay->m_values[m_overlay->m_slots[m_index]]}; }
        Iterator& operator++() {
            ++m_index;
            skip_empty();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        friend class DenseOverlay;
        Iterator(const DenseOverlay* overlay, std::size_t index) : m_overlay(overlay), m_index(index) {
            skip_empty();
        }
        void skip_empty() {
            while (m_index < m_overlay->m_slots.size() && m_overlay->m_slots[m_index] == no_value)
                ++m_index;
        }

        const DenseOverlay* m_overlay = nullptr;
        std::size_t m_index = 0;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_slots.size()); }

    // Equal when the same identifiers hold equal values, whatever order they
    // were set in.
    bool operator==(const DenseOverlay& other) const {
        if (m_slots.size() != other.m_slots.size() || m_values.size() != other.m_values.size())
            return false;
        for (std::size_t id = 0; id < m_slots.size(); ++id) {
            const std::uint32_t mine = m_slots[id];
            const std::uint32_t theirs = other.m_slots[id];
            if ((mine == no_value) != (theirs == no_value))
                return false;
            if (mine != no_value && !(m_values[mine] == other.m_values[theirs]))
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint32_t no_value = 0xFFFFFFFF;
    static_assert(limits::max_node_id < no_value, "a value index must fit beside the empty mark");

    // A value's place in m_values for every identifier up to the largest one
    // set, no_value where none is set: four bytes an identifier, so an
    // overlay that only blocks carry (a PDF's block boxes among millions of
    // inline identifiers) costs little more than its values.
    std::vector<std::uint32_t> m_slots;
    std::vector<T> m_values;  // in the order first set
};

// The error of a sparse set whose identifier is past the largest one:
// "SparseOverlay: NodeId {id} exceeds maximum (16000000)".
Error sparse_overlay_limit_error(NodeId id);

template <class T>
class SparseOverlay {
public:
    using Map = std::unordered_map<NodeId, T>;

    // Inserts value under id, discarding a previous value. An id above
    // limits::max_node_id is refused with sparse_overlay_limit_error and
    // leaves the overlay unchanged.
    Result<void> set(NodeId id, T value) {
        if (id > limits::max_node_id)
            return sparse_overlay_limit_error(id);
        m_entries.insert_or_assign(id, std::move(value));
        return {};
    }

    // The value of id, or nullptr when there is none.
    const T* get(NodeId id) const {
        auto found = m_entries.find(id);
        return found == m_entries.end() ? nullptr : &found->second;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    // Iteration over {id, value} pairs in no particular order; consumers that
    // need a stable order use sorted_entries.
    typename Map::const_iterator begin() const { return m_entries.begin(); }
    typename Map::const_iterator end() const { return m_entries.end(); }

    // Every entry, by ascending NodeId. The values are not copied: the
    // entries point into the overlay.
    std::vector<OverlayEntry<T>> sorted_entries() const {
        std::vector<OverlayEntry<T>> entries;
        entries.reserve(m_entries.size());
        for (const auto& [id, value] : m_entries)
            entries.push_back({id, &value});
        std::sort(entries.begin(), entries.end(),
                  [](const OverlayEntry<T>& a, const OverlayEntry<T>& b) { return a.id < b.id; });
        return entries;
    }

    bool operator==(const SparseOverlay&) const = default;

private:
    Map m_entries;
};

// The builders' name for SparseOverlay::set; the same contract.
template <class T>
Result<void> sparse_overlay_set(SparseOverlay<T>& overlay, NodeId id, T value) {
    return overlay.set(id, std::move(value));
}

// An overlay for a value that very many nodes carry and that repeats from
// node to node, as the font, size and colour of a PDF's words do: each node
// holds four bytes, the place of its value among the values kept, and a
// value the same as one of the last few kept is not kept again. A hash map
// entry with the value in it costs over a hundred bytes a node. `Same`
// decides when two values are one; it must tell apart values whose written
// forms differ (0.0 and -0.0). The interface is SparseOverlay's.
template <class T, class Same = std::equal_to<T>>
class SharedValueOverlay {
public:
    // Sets the value of id, replacing a previous one (whose kept value
    // stays kept). An id above limits::max_node_id is refused with
    // sparse_overlay_limit_error and leaves the overlay unchanged.
    Result<void> set(NodeId id, T value) {
        if (id > limits::max_node_id)
            return sparse_overlay_limit_error(id);
        if (id >= m_slots.size())
            m_slots.resize(static_cast<std::size_t>(id) + 1, no_value);
        // Only values replaced billions of times fill the list.
        if (m_values.size() >= no_value)
            return Error("SharedValueOverlay: too many values kept");
        std::uint32_t& slot = m_slots[static_cast<std::size_t>(id)];
        if (slot == no_value)
            ++m_count;
        slot = keep(std::move(value));
        return {};
    }

    // The value of id, or nullptr when there is none.
    const T* get(NodeId id) const {
        if (id >= m_slots.size())
            return nullptr;
        const std::uint32_t slot = m_slots[static_cast<std::size_t>(id)];
        return slot == no_value ? nullptr : &m_values[slot];
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // The values kept: at most one for each set.
    std::size_t kept_count() const { return m_values.size(); }

    // Calls visit(id, value) for every entry by ascending NodeId, with no
    // list of them made.
    template <class Visit>
    void visit_in_order(Visit visit) const {
        for (std::size_t id = 0; id < m_slots.size(); ++id) {
            if (m_slots[id] != no_value)
                visit(NodeId(id), m_values[m_slots[id]]);
        }
    }

    // Every entry, by ascending NodeId, pointing into the overlay.
    std::vector<OverlayEntry<T>> sorted_entries() const {
        std::vector<OverlayEntry<T>> entries;
        entries.reserve(m_count);
        visit_in_order([&](NodeId id, const T& value) { entries.push_back({id, &value}); });
        return entries;
    }

    // Equal when the same identifiers hold values that are the same,
    // however the values are shared.
    bool operator==(const SharedValueOverlay& other) const {
        if (m_count != other.m_count)
            return false;
        const std::size_t slots = std::max(m_slots.size(), other.m_slots.size());
        for (std::size_t id = 0; id < slots; ++id) {
            const T* mine = get(id);
            const T* theirs = other.get(id);
            if ((mine == nullptr) != (theirs == nullptr) || (mine && !Same{}(*mine, *theirs)))
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint32_t no_value = 0xFFFFFFFF;
    static constexpr std::size_t recent_count = 8;
    static_assert(limits::max_node_id < no_value, "a value index must fit beside the empty mark");

    // The place of a value the same as `value` among the recently kept ones,
    // moved to the front of them, or of `value` newly kept. The values kept
    // are at most the sets made, each bounded by the identifier limit.
    std::uint32_t keep(T&& value) {
        for (std::size_t i = 0; i < m_recent_size; ++i) {
            const std::uint32_t index = m_recent[i];
            if (Same{}(m_values[index], value)) {
                std::move_backward(m_recent.begin(), m_recent.begin() + i, m_recent.begin() + i + 1);
                m_recent[0] = index;
                return index;
            }
        }
        const auto index = static_cast<std::uint32_t>(m_values.size());
        m_values.push_back(std::move(value));
        const std::size_t kept = std::min(m_recent_size + 1, recent_count);
        std::move_backward(m_recent.begin(), m_recent.begin() + kept - 1, m_recent.begin() + kept);
        m_recent[0] = index;
        m_recent_size = kept;
        return index;
    }

    std::vector<std::uint32_t> m_slots;  // the value's place for every id up to the largest set
    std::vector<T> m_values;             // in the order first kept
    std::array<std::uint32_t, recent_count> m_recent = {};  // most recently used first
    std::size_t m_recent_size = 0;
    std::uint64_t m_count = 0;
};

// The builders' name for SharedValueOverlay::set; the same contract.
template <class T, class Same>
Result<void> sparse_overlay_set(SharedValueOverlay<T, Same>& overlay, NodeId id, T value) {
    return overlay.set(id, std::move(value));
}

}  // namespace zarn::core
