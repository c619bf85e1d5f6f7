/*
 * Keeps large decoded content streams so that repeated use need not decode them again.
 * decode_content_stream asks the cache first, decodes on a miss, and stores a large result once
 * seen_before has met its reference earlier. Streams without a reference have no key and are
 * decoded on each call.
 */
#include "pdf/src/resolve/decoded_content_cache.h"

#include "pdf/src/resolve/object_cache.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"

#include <utility>

namespace zarn::pdf {

SharedBytes DecodedContentCache::find(ObjRef ref) {
    const SharedBytes* found = m_entries.find(cache_key(ref));
    return found ? *found : nullptr;
}

void DecodedContentCache::insert(ObjRef ref, SharedBytes bytes) {
    if (!bytes)
        return;
    // Read before `bytes` is moved from in the call below.
    const std::uint64_t size = bytes->size();
    // A value above the whole budget comes back as nullptr and is not counted.
    if (m_entries.insert(cache_key(ref), std::move(bytes), size))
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
    m_entries.clear();
    m_insertions = 0;
}

core::Result<SharedBytes, PdfError> decode_content_stream(PdfResolver& resolver, const PdfStream& stream,
                                                          std::optional<ObjRef> ref) {
    if (ref) {
        if (SharedBytes cached = resolver.decoded_content.find(*ref))
            return cached;
    }
    auto decoded = decode_stream_shared(resolver, stream, ref, StreamUse::Content);
    if (!decoded.ok())
        return std::move(decoded).error();
    // The size test comes before seen_before, which records the reference as it answers, so small
    // streams leave no note.
    SharedBytes bytes = std::move(decoded).value();
    // Small results are in the decoded-stream cache already.
    if (ref && bytes->size() > limits::max_decoded_cache_entry && resolver.decoded_content.seen_before(*ref))
        resolver.decoded_content.insert(*ref, bytes);
    return SharedBytes(std::move(bytes));
}

}  // namespace zarn::pdf
