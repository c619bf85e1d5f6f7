// The four Adobe character collections of Chinese, Japanese and Korean fonts
// and the Unicode text of their CIDs. A composite font whose CIDs belong to
// one of them reads as text through its table even without a ToUnicode map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::font {

enum class CidCollection : std::uint8_t {
    Unknown = 0,
    Japan1 = 1,
    GB1 = 2,
    CNS1 = 3,
    Korea1 = 4,
};

// The collection a CIDSystemInfo names by its registry and ordering (both
// compared exactly: "Adobe" with "Japan1", "GB1", "CNS1" or "Korea1");
// Unknown for any other pair.
constexpr CidCollection cid_collection_named(std::string_view registry, std::string_view ordering) {
    if (registry != "Adobe")
        return CidCollection::Unknown;
    if (ordering == "Japan1")
        return CidCollection::Japan1;
    if (ordering == "GB1")
        return CidCollection::GB1;
    if (ordering == "CNS1")
        return CidCollection::CNS1;
    if (ordering == "Korea1")
        return CidCollection::Korea1;
    return CidCollection::Unknown;
}

// Appends the UTF-8 text of `cid` in `collection` to `out` (one character,
// or several for the few CIDs that stand for a sequence). False, and `out`
// unchanged, when the collection gives the CID no text or is Unknown.
bool cid_collection_append(CidCollection collection, std::uint32_t cid, std::string& out);

}  // namespace zarn::font
