// ObjectStreamSet: the object streams the resolver keeps decoded, each with
// its header read, within a byte budget. An object of a kept stream costs
// only its own parse; without the set, requests alternating between streams
// would decode them again each time. The least recently used stream leaves
// first when an insert passes the budget.
#pragma once

#include "pdf/src/limits.h"
#include "pdf/src/resolve/byte_budget_cache.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarn::pdf {

// One header pair: the object's number and where it starts in the data.
struct ObjectStreamEntry {
    std::uint32_t num = 0;
    std::uint64_t position = 0;
};

// An object stream as the resolver read it: where its data lies in the
// file, the data decoded, and its header.
struct PreparedObjectStream {
    std::uint32_t stream = 0;
    std::uint64_t data_offset = 0;
    std::vector<std::uint8_t> data;
    std::vector<ObjectStreamEntry> header;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> by_number;  // (num, header index), sorted
};

// What a prepared stream holds in memory: its data and both indexes, by
// their capacity.
std::uint64_t prepared_stream_bytes(const PreparedObjectStream& stream);

class ObjectStreamSet {
public:
    explicit ObjectStreamSet(std::uint64_t byte_budget = limits::max_object_stream_bytes)
        : m_streams(byte_budget, OversizedValue::KeptAlone) {}

    // The kept stream numbered `stream`, marked as just used; nullptr when
    // absent. The pointer is valid until the next insert or clear.
    const PreparedObjectStream* find(std::uint32_t stream);

    // Keeps `stream` (replacing an earlier one of the same number), first
    // evicting the least recently used until it fits the budget. The newest
    // stream is always kept, even alone past the budget: reading the objects
    // of one stream larger than the budget must not decode it once per
    // object. Returns the kept stream, valid until the next insert or clear.
    const PreparedObjectStream& insert(PreparedObjectStream stream);

    // Drops the stream numbered `stream`, if kept.
    void erase(std::uint32_t stream) { m_streams.erase(stream); }

    // The numbers of the kept streams, most recently used first.
    std::vector<std::uint32_t> numbers() const;

    void clear() { m_streams.clear(); }

    std::size_t size() const { return m_streams.size(); }
    std::uint64_t bytes() const { return m_streams.bytes(); }
    std::uint64_t byte_budget() const { return m_streams.byte_budget(); }

private:
    ByteBudgetCache<std::uint32_t, PreparedObjectStream> m_streams;  // by stream number
};

}  // namespace zarn::pdf
