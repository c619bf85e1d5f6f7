// LabelLookup: finds the reference definition whose key is the lower-cased
// form of any part of a text in constant time. Link texts nest, so the same
// bytes are offered as a label again and again; lower-casing each candidate
// would make a line of nested brackets quadratic. Instead the text's label
// hash is summed once from the start, the hash of a part is taken from two
// prefix values, and only a hash match is confirmed by comparing texts.
// Short candidates, the usual case, are simply lower-cased and looked up.
#pragma once

#include "markdown/src/document.h"
#include "markdown/src/references.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {

class LabelLookup {
public:
    // Starts over for `text`; both must outlive their use here.
    void reset(std::string_view text, const LinkReferences& references);

    // The URL defined for the lower-cased text[begin, end), or nullptr. Both
    // ends must lie on code point boundaries.
    const SharedUrl* find(std::size_t begin, std::size_t end);

private:
    void build();

    std::string_view m_text;
    const LinkReferences* m_references = nullptr;
    bool m_built = false;
    std::string m_key;  // the lower-cased candidate
    // For each position, the hash and byte length of the key form of
    // m_text[0, position); built on the first find.
    std::vector<std::uint64_t> m_prefix_hash;
    std::vector<std::uint64_t> m_prefix_length;
};

}  // namespace zarn::markdown
