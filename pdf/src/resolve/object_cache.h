// ObjectCache: the resolver's least-recently-used cache of resolved objects,
// keyed by (number, generation). Every use stamps the entry with a fresh tick
// and pushes (tick, key) on a min-heap; eviction pops the heap and skips
// stale entries whose tick no longer matches, so a hit costs one hash lookup
// and one push instead of a list splice.
#pragma once

#include "pdf/src/object/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

inline constexpr std::size_t default_object_cache_capacity = 1024;

// One 64-bit key per reference, for the resolver's maps and sets.
inline std::uint64_t cache_key(ObjRef ref) { return std::uint64_t(ref.num) << 16 | ref.gen; }

// A cached object handed out without a copy; it outlives its eviction for
// as long as a holder keeps it.
using SharedObject = std::shared_ptr<const PdfObject>;

class ObjectCache {
public:
    explicit ObjectCache(std::size_t capacity = default_object_cache_capacity) : m_capacity(capacity) {}

    // The cached object, marked as just used; nullptr when absent. The pointer
    // is valid until the next insert or clear.
    const PdfObject* find(ObjRef ref);

    // find, sharing the entry rather than pointing into it; null when absent.
    SharedObject find_shared(ObjRef ref);

    // Whether the key is cached; does not count as a use.
    bool contains(ObjRef ref) const;

    // Stores the object under the key (replacing an earlier one), first
    // evicting the least recently used entries until there is room. A cache of
    // capacity 0 stores nothing.
    void insert(ObjRef ref, PdfObject object);
    void insert(ObjRef ref, SharedObject object);

    // Drops the entry, if any.
    void erase(ObjRef ref);

    // The cached keys, in no particular order.
    std::vector<ObjRef> refs() const;

    // Drops every entry and restarts the tick count.
    void clear();

    std::size_t size() const { return m_entries.size(); }
    std::size_t capacity() const { return m_capacity; }
    // Heap entries, stale ones included, and the room held for them: both at
    // most heap_bound(), however long the cache is used.
    std::size_t heap_size() const { return m_heap.size(); }
    std::size_t heap_room() const { return m_heap.capacity(); }
    std::size_t heap_bound() const { return 2 * m_capacity; }

private:
    struct Entry {
        SharedObject object;
        std::uint64_t tick = 0;
    };
    struct HeapEntry {
        std::uint64_t tick = 0;
        std::uint32_t num = 0;
        std::uint16_t gen = 0;
    };

    // std::push_heap keeps the greatest element on top; ordering by "later"
    // puts the oldest tick there.
    struct Later {
        bool operator()(const HeapEntry& a, const HeapEntry& b) const;
    };

    // The entry under `ref` stamped as just used; null when absent.
    Entry* touch(ObjRef ref);
    void push(ObjRef ref, std::uint64_t tick);
    void rebuild_heap();

    std::unordered_map<std::uint64_t, Entry> m_entries;  // key: num << 16 | gen
    std::vector<HeapEntry> m_heap;                       // min-heap on (tick, num, gen)
    std::uint64_t m_tick = 0;
    std::size_t m_capacity;
};

}  // namespace zarn::pdf
