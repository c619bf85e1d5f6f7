// DecodedContentCache: decoded content streams (page contents, forms) kept
// per document within a byte budget, for those too large for the resolver's
// decoded-stream cache. Content shared by many pages, or a large form drawn
// on each of them, is then decoded twice instead of once per page run: a
// stream is kept from its second decoding on, so that the content of each
// page, read once, is not held for the rest of the document. The least
// recently used entries leave first when an insert passes the budget.
#pragma once

#include "core/src/result.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/byte_budget_cache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zarn::pdf {

struct PdfResolver;

// Shared, so that a hit hands out the bytes without copying them and an
// entry evicted while in use stays alive for its holder.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class DecodedContentCache {
public:
    explicit DecodedContentCache(std::uint64_t byte_budget = limits::max_decoded_content_bytes)
        : m_entries(byte_budget, OversizedValue::Dropped) {}

    // The cached bytes, marked as just used; null when absent.
    SharedBytes find(ObjRef ref);

    // Keeps `bytes` under `ref` (replacing an earlier entry), first evicting
    // the least recently used entries until the total fits the budget. Data
    // larger than the whole budget is not kept.
    void insert(ObjRef ref, SharedBytes bytes);

    // Whether a stream under `ref` was offered before: notes it and answers
    // false the first time. The notes are forgotten past a million streams,
    // which at worst decodes a shared stream once more.
    bool seen_before(ObjRef ref);

    void clear();

    std::size_t size() const { return m_entries.size(); }
    std::uint64_t bytes() const { return m_entries.bytes(); }
    std::uint64_t byte_budget() const { return m_entries.byte_budget(); }
    // Inserts since construction or the last clear: streams decoded and kept.
    std::uint64_t insertions() const { return m_insertions; }

private:
    ByteBudgetCache<std::uint64_t, SharedBytes> m_entries;  // by cache_key
    std::uint64_t m_insertions = 0;
    std::unordered_set<std::uint64_t> m_seen;  // by cache_key
};

// The decoded data of a content stream, as decode_stream_data gives it and
// with its errors, shared with the document's content cache: with a
// reference, data too large for the decoded-stream cache is kept in
// `resolver.decoded_content` from its second decoding on, and later calls
// for the same reference are answered from it.
core::Result<SharedBytes, PdfError> decode_content_stream(PdfResolver& resolver, const PdfStream& stream,
                                                          std::optional<ObjRef> ref);

}  // namespace zarn::pdf
