/*
 * Looks up a slice of the current text among the reference keys. reset must come before the first
 * find, and it only marks the sums stale. Slices of up to 64 bytes are lower-cased and looked up
 * directly; the first longer one makes find call build, whose sums serve later long slices until
 * the next reset.
 */
#include "markdown/src/inline/label_lookup.h"

#include "core/src/unicode.h"
#include "markdown/src/text/label_hash.h"
#include "markdown/src/text/lowercase.h"

namespace zarn::markdown {

namespace {

// Candidates up to this length are lower-cased directly: bounded work each.
constexpr std::size_t direct_lookup_length = 64;

}  // namespace

void LabelLookup::reset(std::string_view text, const LinkReferences& references) {
    m_text = text;
    m_references = &references;
    m_built = false;
}

void LabelLookup::build() {
    m_built = true;
    // One entry more than there are bytes, so that a slice ending at the end of the text has an
    // entry too.
    m_prefix_hash.resize(m_text.size() + 1);
    m_prefix_length.resize(m_text.size() + 1);
    LabelHash running;
    std::size_t position = 0;
    while (position < m_text.size()) {
        std::size_t start = position;
        char32_t c = core::next_code_point(m_text, position);
        // Positions inside a code point repeat the value before it; finds
        // never start or end there.
        for (std::size_t i = start; i < position; ++i) {
            m_prefix_hash[i] = running.value;
            m_prefix_length[i] = running.length;
        }
        running.add_code_point(c);
    }
    m_prefix_hash[m_text.size()] = running.value;
    m_prefix_length[m_text.size()] = running.length;
}

const SharedUrl* LabelLookup::find(std::size_t begin, std::size_t end) {
    if (!m_references || m_references->empty() || end < begin || end > m_text.size())
        return nullptr;
    if (end - begin <= direct_lookup_length) {
        lowercase_into(m_text.substr(begin, end - begin), m_key);
        return m_references->find(m_key);
    }
    if (!m_built)
        build();
    // Length of the key form, which lower-casing can make differ from end - begin.
    std::uint64_t length = m_prefix_length[end] - m_prefix_length[begin];
    std::uint64_t shifted = label_hash_multiply(m_prefix_hash[begin], label_hash_power(length));
    // Adding the modulus first keeps the unsigned difference from wrapping. With modulus 7, 2 + 7
    // - 5 gives 4, while 5 + 7 - 2 gives 10, reduced below to 3.
    std::uint64_t hash = m_prefix_hash[end] + label_hash_modulus - shifted;
    if (hash >= label_hash_modulus)
        hash -= label_hash_modulus;
    const auto* keys = m_references->keys_with_hash(hash);
    if (!keys)
        return nullptr;
    for (const std::string* key : *keys) {
        if (key->size() != length)
            continue;
        lowercase_into(m_text.substr(begin, end - begin), m_key);
        // Different texts can share a hash, so equality decides.
        if (m_key == *key)
            return m_references->find(*key);
    }
    return nullptr;
}

}  // namespace zarn::markdown
