// ByteBudgetCache: values kept by key within a budget of bytes, the least
// recently used leaving first when an insert passes the budget. The caches
// of the resolver that hold decoded data (object streams, large content
// streams) differ only in what a value larger than the whole budget does.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace zarn::pdf {

// What an insert does with a value larger than the whole budget.
enum class OversizedValue : std::uint8_t {
    Dropped,    // not kept
    KeptAlone,  // kept as the only entry, the total above the budget until the next insert
};

template <class Key, class Value>
class ByteBudgetCache {
public:
    ByteBudgetCache(std::uint64_t byte_budget, OversizedValue oversized)
        : m_byte_budget(byte_budget), m_oversized(oversized) {}

    // The kept value, marked as just used; nullptr when absent. Valid until
    // the next insert, erase or clear.
    Value* find(const Key& key) {
        auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, found->second);
        return &found->second->value;
    }

    // Keeps `value`, of `size` bytes, under `key` (replacing an earlier
    // entry), first evicting the least recently used until it fits. Returns
    // the kept value, or nullptr when an oversized one is dropped.
    Value* insert(const Key& key, Value value, std::uint64_t size) {
        erase(key);
        if (size > m_byte_budget && m_oversized == OversizedValue::Dropped)
            return nullptr;
        while (!m_order.empty() && (m_bytes > m_byte_budget || size > m_byte_budget - m_bytes))
            erase(std::prev(m_order.end()));
        m_order.push_front(Entry{key, std::move(value), size});
        m_index.emplace(key, m_order.begin());
        m_bytes += size;
        return &m_order.front().value;
    }

    void erase(const Key& key) {
        if (auto found = m_index.find(key); found != m_index.end())
            erase(found->second);
    }

    void clear() {
        m_order.clear();
        m_index.clear();
        m_bytes = 0;
    }

    // Calls `visit(key)` for each entry, most recently used first.
    template <class Visit>
    void for_each_key(Visit visit) const {
        for (const Entry& entry : m_order)
            visit(entry.key);
    }

    std::size_t size() const { return m_index.size(); }
    std::uint64_t bytes() const { return m_bytes; }
    std::uint64_t byte_budget() const { return m_byte_budget; }

private:
    struct Entry {
        Key key;
        Value value;
        std::uint64_t size = 0;
    };

    void erase(typename std::list<Entry>::iterator entry) {
        m_bytes -= entry->size;
        m_index.erase(entry->key);
        m_order.erase(entry);
    }

    std::list<Entry> m_order;  // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator> m_index;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_byte_budget;
    OversizedValue m_oversized;
};

}  // namespace zarn::pdf
