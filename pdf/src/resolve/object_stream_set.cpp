#include "pdf/src/resolve/object_stream_set.h"

#include <iterator>

namespace zarn::pdf {

std::uint64_t prepared_stream_bytes(const PreparedObjectStream& stream) {
    return stream.data.capacity() + stream.header.capacity() * sizeof(ObjectStreamEntry) +
           stream.by_number.capacity() * sizeof(stream.by_number.front());
}

const PreparedObjectStream* ObjectStreamSet::find(std::uint32_t stream) {
    auto found = m_index.find(stream);
    if (found == m_index.end())
        return nullptr;
    m_order.splice(m_order.begin(), m_order, found->second);
    return &found->second->stream;
}

const PreparedObjectStream& ObjectStreamSet::insert(PreparedObjectStream stream) {
    if (auto found = m_index.find(stream.stream); found != m_index.end())
        erase(found->second);
    const std::uint64_t size = prepared_stream_bytes(stream);
    // A stream kept alone past the budget leaves m_bytes above it.
    while (!m_order.empty() && (m_bytes > m_byte_budget || size > m_byte_budget - m_bytes))
        erase(std::prev(m_order.end()));
    const std::uint32_t number = stream.stream;
    m_order.push_front(Entry{std::move(stream), size});
    m_index.emplace(number, m_order.begin());
    m_bytes += size;
    return m_order.front().stream;
}

void ObjectStreamSet::erase(std::uint32_t stream) {
    if (auto found = m_index.find(stream); found != m_index.end())
        erase(found->second);
}

std::vector<std::uint32_t> ObjectStreamSet::numbers() const {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(m_order.size());
    for (const Entry& entry : m_order)
        numbers.push_back(entry.stream.stream);
    return numbers;
}

void ObjectStreamSet::clear() {
    m_order.clear();
    m_index.clear();
    m_bytes = 0;
}

void ObjectStreamSet::erase(std::list<Entry>::iterator entry) {
    m_bytes -= entry->bytes;
    m_index.erase(entry->stream.stream);
    m_order.erase(entry);
}

}  // namespace zarn::pdf
