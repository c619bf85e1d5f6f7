// Overlays: tables from NodeId to a value, laid over the content tree so that
// layout facts never live in the blocks themselves. A DenseOverlay keeps its
// values in the order set, named by runs of identifiers (see IdRuns), for
// values that most nodes carry (page, box); a
// SparseOverlay is a hash map, for values that only some nodes carry; a
// SharedValueOverlay keeps each of a few repeated values once for very many
// nodes.
// Neither checks that an identifier belongs to a node of the tree; keeping
// them in step with it is the producers' duty.
#pragma once

#include "core/src/document/id_runs.h"
#include "core/src/document/node_id.h"
#include "core/src/error.h"
#include "core/src/limits.h"
#include "core/src/result.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>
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
    // Stores value under id, replacing what was there. Refuses an id above
    // limits::max_node_id: the overlay is unchanged and the value comes back
    // in the refusal. The bound keeps a stray identifier from naming a place
    // past what the runs can hold. A set that would keep a value past four
    // billion kept (whole numbers replaced that often) is refused too.
    Result<void, OverlayRefusal<T>> set(NodeId id, T value) {
        if (id > limits::max_node_id)
            return OverlayRefusal<T>{id, std::move(value)};
        const std::uint32_t place = m_runs.find(id);
        if (place != IdRuns::no_place && !shares_values) {
            m_values[place] = std::move(value);
            return {};
        }
        // A whole number the same as the last one kept (the page of every
        // node of a page) is kept once; an id that shares a value is given
        // a new one rather than changing it for the others.
        std::uint32_t kept = 0;
        if (shares_values && !m_values.empty() && m_values.back() == value) {
            kept = static_cast<std::uint32_t>(m_values.size() - 1);
        } else {
            // Only values replaced billions of times fill the list.
            if (m_values.size() >= max_values)
                return OverlayRefusal<T>{id, std::move(value)};
            kept = static_cast<std::uint32_t>(m_values.size());
            m_values.push_back(std::move(value));
        }
        m_runs.set(id, kept);
        return {};
    }

    // The value of id, or nullptr when it was never set.
    const T* get(NodeId id) const {
        const std::uint32_t place = m_runs.find(id);
        return place == IdRuns::no_place ? nullptr : &m_values[place];
    }

    // Number of identifiers that hold a value.
    std::uint64_t count() const { return m_runs.count(); }
    // The largest identifier set plus one, or 0.
    std::size_t slot_count() const { return static_cast<std::size_t>(m_runs.end()); }

    // Walks the identifiers set in ascending order.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;  // yields entries by value
        using value_type = OverlayEntry<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = OverlayEntry<T>;

        Iterator() = default;
        OverlayEntry<T> operator*() const {
            const IdRun& run = m_overlay->m_runs.runs()[m_run];
            return {NodeId(run.first) + m_offset, &m_overlay->m_values[m_overlay->m_runs.place_at(run, m_offset)]};
        }
        Iterator& operator++() {
            if (++m_offset == m_overlay->m_runs.runs()[m_run].length) {
                ++m_run;
                m_offset = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_run == other.m_run && m_offset == other.m_offset; }

    private:
        friend class DenseOverlay;
        Iterator(const DenseOverlay* overlay, std::size_t run) : m_overlay(overlay), m_run(run) {}

        const DenseOverlay* m_overlay = nullptr;
        std::size_t m_run = 0;
        std::uint32_t m_offset = 0;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_runs.runs().size()); }

    // Equal when the same identifiers hold equal values, whatever order they
    // were set in.
    bool operator==(const DenseOverlay& other) const {
        if (slot_count() != other.slot_count() || count() != other.count())
            return false;
        Iterator theirs = other.begin();
        for (OverlayEntry<T> mine : *this) {
            const OverlayEntry<T> their = *theirs;
            if (mine.id != their.id || !(*mine.value == *their.value))
                return false;
            ++theirs;
        }
        return true;
    }

private:
    static_assert(limits::max_node_id < IdRuns::no_place, "an identifier and a place must fit in 32 bits");

    // Whole numbers equal by == write alike; values with floating-point
    // members may not (0.0 and -0.0), so they are never shared.
    static constexpr bool shares_values = std::is_integral_v<T>;
    static constexpr std::size_t max_values = IdRuns::no_place;

    IdRuns m_runs{shares_values ? RunPlaces::Same : RunPlaces::Consecutive};
    // In the order first set. A deque grows by blocks: no list twice the
    // size of the values while they are copied, and no unused half of one.
    std::deque<T> m_values;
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
// node to node, as the font, size and colour of a PDF's words do: runs of
// nodes name the place of their value among the values kept, and a value
// the same as one of the last few kept is not kept again. A hash map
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
        // Only values replaced billions of times fill the list.
        if (m_values.size() >= IdRuns::no_place)
            return Error("SharedValueOverlay: too many values kept");
        m_runs.set(id, keep(std::move(value)));
        return {};
    }

    // The same as set(id, value), with `value` copied only when it is kept
    // anew: a caller that has a value at hand (the styling of each word of a
    // line) pays for no copy of one that is kept already.
    Result<void> set_copy(NodeId id, const T& value) {
        if (id > limits::max_node_id)
            return sparse_overlay_limit_error(id);
        if (const std::uint32_t place = find_recent(value); place != IdRuns::no_place) {
            m_runs.set(id, place);
            return {};
        }
        return set(id, T(value));
    }

    // The value of id, or nullptr when there is none.
    const T* get(NodeId id) const {
        const std::uint32_t place = m_runs.find(id);
        return place == IdRuns::no_place ? nullptr : &m_values[place];
    }

    std::size_t size() const { return static_cast<std::size_t>(m_runs.count()); }
    bool empty() const { return m_runs.count() == 0; }
    // The values kept: at most one for each set.
    std::size_t kept_count() const { return m_values.size(); }

    // Calls visit(id, value) for every entry by ascending NodeId, with no
    // list of them made.
    template <class Visit>
    void visit_in_order(Visit visit) const {
        m_runs.visit([&](NodeId id, std::uint32_t place) { visit(id, m_values[place]); });
    }

    // Every entry, by ascending NodeId, pointing into the overlay.
    std::vector<OverlayEntry<T>> sorted_entries() const {
        std::vector<OverlayEntry<T>> entries;
        entries.reserve(size());
        visit_in_order([&](NodeId id, const T& value) { entries.push_back({id, &value}); });
        return entries;
    }

    // Equal when the same identifiers hold values that are the same,
    // however the values are shared.
    bool operator==(const SharedValueOverlay& other) const {
        if (size() != other.size())
            return false;
        bool same = true;
        visit_in_order([&](NodeId id, const T& mine) {
            const T* theirs = other.get(id);
            same = same && theirs && Same{}(mine, *theirs);
        });
        return same;
    }

private:
    static constexpr std::size_t recent_count = 8;
    static_assert(limits::max_node_id < IdRuns::no_place, "an identifier and a place must fit in 32 bits");

    // The place of a value the same as `value` among the recently kept ones,
    // moved to the front of them, or of `value` newly kept. The values kept
    // are at most the sets made, each bounded by the identifier limit.
    std::uint32_t keep(T&& value) {
        if (const std::uint32_t place = find_recent(value); place != IdRuns::no_place)
            return place;
        const auto index = static_cast<std::uint32_t>(m_values.size());
        m_values.push_back(std::move(value));
        const std::size_t kept = std::min(m_recent_size + 1, recent_count);
        std::move_backward(m_recent.begin(), m_recent.begin() + kept - 1, m_recent.begin() + kept);
        m_recent[0] = index;
        m_recent_size = kept;
        return index;
    }

    // The place of a value the same as `value` among the recently kept
    // ones, moved to the front of them; no_place when there is none.
    std::uint32_t find_recent(const T& value) {
        for (std::size_t i = 0; i < m_recent_size; ++i) {
            const std::uint32_t index = m_recent[i];
            if (Same{}(m_values[index], value)) {
                std::move_backward(m_recent.begin(), m_recent.begin() + i, m_recent.begin() + i + 1);
                m_recent[0] = index;
                return index;
            }
        }
        return IdRuns::no_place;
    }

    IdRuns m_runs{RunPlaces::Same};  // each id's place in m_values
    std::vector<T> m_values;         // in the order first kept
    std::array<std::uint32_t, recent_count> m_recent = {};  // most recently used first
    std::size_t m_recent_size = 0;
};

// The builders' name for SharedValueOverlay::set; the same contract.
template <class T, class Same>
Result<void> sparse_overlay_set(SharedValueOverlay<T, Same>& overlay, NodeId id, T value) {
    return overlay.set(id, std::move(value));
}

}  // namespace zarn::core
