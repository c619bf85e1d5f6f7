#include "pdf/src/resolve/decoded_content_cache.h"

#include "pdf/src/resolve/object_cache.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"

#include <iterator>
#include <utility>

namespace zarn::pdf {

SharedBytes DecodedContentCache::find(ObjRef ref) {
    auto found = m_index.find(cache_key(ref));
    if (found == m_index.end())
        return nullptr;
    m_order.splice(m_order.begin(), m_order, found->second);
    return found->second->bytes;
}

void DecodedContentCache::insert(ObjRef ref, SharedBytes bytes) {
    if (!bytes)
        return;
    if (auto found = m_index.find(cache_key(ref)); found != m_index.end())
        erase(found->second);
    const std::uint64_t size = bytes->size();
    if (size > m_byte_budget)
        return;
    while (!m_order.empty() && size > m_byte_budget - m_bytes)
        erase(std::prev(m_order.end()));
    m_order.push_front({ref, std::move(bytes)});
    m_index.emplace(cache_key(ref), m_order.begin());
    m_bytes += size;
    ++m_insertions;
}

bool DecodedContentCache::seen_before(ObjRef ref) {
    static constexpr std::size_t max_seen = 1'000'000;
    if (m_seen.size() >= max_seen)
        m_seen.clear();
    return !m_seen.insert(cache_key(ref)).second;
}

void DecodedContentCache::clear() {
    m_seen.clear();
    m_order.clear();
    m_index.clear();
    m_bytes = 0;
    m_insertions = 0;
}

void DecodedContentCache::erase(std::list<Entry>::iterator entry) {
    m_bytes -= entry->bytes->size();
    m_index.erase(cache_key(entry->ref));
    m_order.erase(entry);
}

core::Result<SharedBytes, PdfError> decode_content_stream(PdfResolver& resolver, const PdfStream& stream,
                                                          std::optional<ObjRef> ref) {
    if (ref) {
        if (SharedBytes cached = resolver.decoded_content.find(*ref))
            return cached;
    }
    auto decoded = decode_stream_data(resolver, stream, ref);
    if (!decoded.ok())
        return std::move(decoded).error();
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(decoded).value());
    // Small results are in the decoded-stream cache already.
    if (ref && bytes->size() > limits::max_decoded_cache_entry && resolver.decoded_content.seen_before(*ref))
        resolver.decoded_content.insert(*ref, bytes);
    return SharedBytes(std::move(bytes));
}

}  // namespace zarn::pdf
