/*
 * Measures how much memory a prepared object stream holds and files it under its stream number in
 * a byte-budgeted cache with that size.
 */
#include "pdf/src/resolve/object_stream_set.h"

namespace zarn::pdf {

std::uint64_t prepared_stream_bytes(const PreparedObjectStream& stream) {
    // sizeof does not evaluate front(), so an empty by_number is fine here.
    return stream.data.capacity() + stream.header.capacity() * sizeof(ObjectStreamEntry) +
           stream.by_number.capacity() * sizeof(stream.by_number.front());
}

const PreparedObjectStream* ObjectStreamSet::find(std::uint32_t stream) { return m_streams.find(stream); }

const PreparedObjectStream& ObjectStreamSet::insert(PreparedObjectStream stream) {
    // Number and size are read before std::move gives the stream away, since function arguments
    // have no fixed order of evaluation.
    const std::uint32_t number = stream.stream;
    const std::uint64_t size = prepared_stream_bytes(stream);
    // Oversized streams are kept alone, so the insert always keeps it.
    return *m_streams.insert(number, std::move(stream), size);
}

std::vector<std::uint32_t> ObjectStreamSet::numbers() const {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(m_streams.size());
    m_streams.for_each_key([&](std::uint32_t number) { numbers.push_back(number); });
    return numbers;
}

}  // namespace zarn::pdf
