/*
 * Gives font dictionaries without an object number a stable key of the form ObjRef{0, n}, and
 * finds the dictionary again from that key. A dictionary is hashed by content, compared with
 * registered ones of equal hash, and appended if new. Entries are not removed or reordered here,
 * so a key stays valid for the registry's life. Both public functions take the registry's lock.
 */
#include "pdf/src/document/direct_fonts.h"

#include "core/src/values.h"

#include <bit>
#include <limits>
#include <mutex>
#include <string_view>
#include <variant>

namespace zarn::pdf {
namespace {

constexpr std::uint64_t fnv_prime = 1099511628211ull;

// Feeds the eight bytes in from the lowest up, by shifting, so the result does not depend on the
// machine's byte order.
void mix(std::uint64_t& hash, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        hash ^= (value >> shift) & 0xFF;
        hash *= fnv_prime;
    }
}

void mix_bytes(std::uint64_t& hash, std::string_view bytes) {
    // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" feed different sequences.
    mix(hash, bytes.size());
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= fnv_prime;
    }
}

void mix_object(std::uint64_t& hash, const PdfObject& object);

void mix_dictionary(std::uint64_t& hash, const PdfDictionary& dictionary) {
    mix(hash, dictionary.entries.size());
    for (const PdfDictionaryEntry& entry : dictionary.entries) {
        mix_bytes(hash, entry.key);
        mix_object(hash, entry.value);
    }
}

// Equal objects hash equally; the registry compares whole dictionaries on a
// match, so a collision costs a comparison, never a wrong font. Parsed
// objects are nested no deeper than the parser's depth limit.
void mix_object(std::uint64_t& hash, const PdfObject& object) {
    // The alternative's index keeps values of different types apart, such as the name /A and the
    // string (A).
    mix(hash, object.value.index());
    std::visit(core::Overloaded{
                   [&](const PdfNull&) {},
                   [&](const PdfBoolean& value) { mix(hash, value.value); },
                   [&](const PdfInteger& value) { mix(hash, std::uint64_t(value.value)); },
                   [&](const PdfReal& value) { mix(hash, std::bit_cast<std::uint64_t>(value.value)); },
                   [&](const PdfName& value) { mix_bytes(hash, value.bytes); },
                   [&](const PdfString& value) { mix_bytes(hash, value.bytes); },
                   [&](const PdfArray& value) {
                       mix(hash, value.items.size());
                       for (const PdfObject& item : value.items)
                           mix_object(hash, item);
                   },
                   [&](const PdfDictionary& value) { mix_dictionary(hash, value); },
                   [&](const PdfStream& value) {
                       // A stream is told apart by its dictionary and where its data lies; the
                       // data itself is not read.
                       mix_dictionary(hash, value.dict);
                       mix(hash, value.data_offset);
                       mix(hash, value.data_length);
                   },
                   [&](const ObjRef& value) { mix(hash, (std::uint64_t(value.num) << 16) | value.gen); },
               },
               object.value);
}

}  // namespace

std::optional<ObjRef> direct_font_key(DirectFontRegistry& registry, const PdfDictionary& font) {
    std::uint64_t hash = 14695981039346656037ull;
    mix_dictionary(hash, font);
    // Hashing is done before the lock is taken, so other threads wait only for the comparison and
    // the insertion.
    std::lock_guard lock(registry.mutex);
    DirectFontDictionaries& known = registry.value;
    auto [first, last] = known.by_hash.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (*known.dictionaries[it->second] == font)
            return ObjRef{0, std::uint16_t(it->second + 1)};
    }
    // Keys run from generation 1 to 65535. One more would be 65536, which wraps to 0 in 16 bits,
    // and is_direct_font_key rejects generation 0.
    if (known.dictionaries.size() >= std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    known.dictionaries.push_back(std::make_shared<const PdfDictionary>(font));
    known.by_hash.emplace(hash, known.dictionaries.size() - 1);
    return ObjRef{0, std::uint16_t(known.dictionaries.size())};
}

std::shared_ptr<const PdfDictionary> direct_font_dictionary(DirectFontRegistry& registry, ObjRef key) {
    // Also rules out generation 0, for which the index below would wrap around. A generation not
    // yet handed out gives null.
    if (!is_direct_font_key(key))
        return nullptr;
    std::lock_guard lock(registry.mutex);
    const auto& dictionaries = registry.value.dictionaries;
    return key.gen <= dictionaries.size() ? dictionaries[key.gen - 1] : nullptr;
}

}  // namespace zarn::pdf
