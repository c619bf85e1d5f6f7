// Overlays: tables from NodeId to a value, laid over the content tree so that
// layout facts never live in the blocks themselves. A DenseOverlay is a list
// indexed by NodeId, for values that most nodes carry (page, box); a
// SparseOverlay is a hash map, for values that only some nodes carry.
// Neither checks that an identifier belongs to a node of the tree; keeping
// them in step with it is the producers' duty.
#pragma once

#include "core/src/document/node_id.h"
#include "core/src/error.h"
#include "core/src/limits.h"
#include "core/src/result.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
            m_slots.resize(static_cast<std::size_t>(id) + 1);
        auto& slot = m_slots[static_cast<std::size_t>(id)];
        if (!slot.has_value())
            ++m_count;
        slot = std::move(value);
        return {};
    }

    // The value of id, or nullptr when id lies past the list or its slot was
    // never set.
    const T* get(NodeId id) const {
        if (id >= m_slots.size())
            return nullptr;
        const auto& slot = m_slots[static_cast<std::size_t>(id)];
        return slot.has_value() ? &*slot : nullptr;
    }

    // Number of slots that hold a value.
    std::uint64_t count() const { return m_count; }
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
        OverlayEntry<T> operator*() const { return {m_index, &*(*m_slots)[m_index]}; }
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
        Iterator(const std::vector<std::optional<T>>* slots, std::size_t index) : m_slots(slots), m_index(index) {
            skip_empty();
        }
        void skip_empty() {
            while (m_index < m_slots->size() && !(*m_slots)[m_index].has_value())
                ++m_index;
        }

        const std::vector<std::optional<T>>* m_slots = nullptr;
        std::size_t m_index = 0;
    };

    Iterator begin() const { return Iterator(&m_slots, 0); }
    Iterator end() const { return Iterator(&m_slots, m_slots.size()); }

    bool operator==(const DenseOverlay&) const = default;

private:
    std::vector<std::optional<T>> m_slots;
    std::uint64_t m_count = 0;  // equals the number of slots holding a value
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

}  // namespace zarn::core
