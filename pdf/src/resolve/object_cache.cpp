#include "pdf/src/resolve/object_cache.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace zarn::pdf {

namespace {

ObjRef ref_of(std::uint64_t key) { return ObjRef{std::uint32_t(key >> 16), std::uint16_t(key & 0xFFFF)}; }

}  // namespace

bool ObjectCache::Later::operator()(const HeapEntry& a, const HeapEntry& b) const {
    return std::tie(a.tick, a.num, a.gen) > std::tie(b.tick, b.num, b.gen);
}

ObjectCache::Entry* ObjectCache::touch(ObjRef ref) {
    auto it = m_entries.find(cache_key(ref));
    if (it == m_entries.end())
        return nullptr;
    it->second.tick = ++m_tick;
    push(ref, m_tick);
    return &it->second;
}

const PdfObject* ObjectCache::find(ObjRef ref) {
    Entry* entry = touch(ref);
    return entry ? entry->object.get() : nullptr;
}

SharedObject ObjectCache::find_shared(ObjRef ref) {
    Entry* entry = touch(ref);
    return entry ? entry->object : nullptr;
}

bool ObjectCache::contains(ObjRef ref) const { return m_entries.contains(cache_key(ref)); }

void ObjectCache::insert(ObjRef ref, PdfObject object) {
    if (m_capacity == 0)
        return;
    insert(ref, std::make_shared<const PdfObject>(std::move(object)));
}

void ObjectCache::insert(ObjRef ref, SharedObject object) {
    if (m_capacity == 0)
        return;
    // Replacing an entry needs no room.
    const bool present = m_entries.contains(cache_key(ref));
    while (!present && m_entries.size() >= m_capacity && !m_heap.empty()) {
        std::pop_heap(m_heap.begin(), m_heap.end(), Later{});
        HeapEntry oldest = m_heap.back();
        m_heap.pop_back();
        auto it = m_entries.find(cache_key(ObjRef{oldest.num, oldest.gen}));
        // An entry used since `oldest.tick` has a newer heap entry; this one is stale.
        if (it != m_entries.end() && it->second.tick == oldest.tick)
            m_entries.erase(it);
    }
    ++m_tick;
    push(ref, m_tick);
    m_entries.insert_or_assign(cache_key(ref), Entry{std::move(object), m_tick});
}

void ObjectCache::erase(ObjRef ref) {
    // Its heap entries go stale and are dropped when popped.
    m_entries.erase(cache_key(ref));
}

std::vector<ObjRef> ObjectCache::refs() const {
    std::vector<ObjRef> refs;
    refs.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        refs.push_back(ref_of(entry.first));
    return refs;
}

void ObjectCache::clear() {
    m_entries.clear();
    m_heap.clear();
    m_tick = 0;
}

void ObjectCache::push(ObjRef ref, std::uint64_t tick) {
    // Hits on a few hot objects and replaced entries would otherwise grow the
    // heap without bound. Compacting leaves at most one entry per cached
    // object, so the next compaction is at least `capacity` pushes away.
    if (m_heap.size() >= heap_bound())
        rebuild_heap();
    // Grown by doubling, the vector would settle past the bound on a long
    // file; its last step stops at the bound instead.
    if (m_heap.size() == m_heap.capacity())
        m_heap.reserve(std::min(std::max<std::size_t>(2 * m_heap.size(), 1), heap_bound()));
    m_heap.push_back(HeapEntry{tick, ref.num, ref.gen});
    std::push_heap(m_heap.begin(), m_heap.end(), Later{});
}

void ObjectCache::rebuild_heap() {
    m_heap.clear();
    m_heap.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        ObjRef ref = ref_of(key);
        m_heap.push_back(HeapEntry{entry.tick, ref.num, ref.gen});
    }
    std::make_heap(m_heap.begin(), m_heap.end(), Later{});
}

}  // namespace zarn::pdf
