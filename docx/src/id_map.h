// A hash map keyed by the ids WordprocessingML parts give their definitions
// (style ids, numbering ids), compared exactly. Lookups take a string_view,
// so finding a definition by a borrowed id copies nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::docx {

struct DocxIdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

template <class Value>
using DocxIdMap = std::unordered_map<std::string, Value, DocxIdHash, std::equal_to<>>;

}  // namespace zarn::docx
