// The hyperlink targets of one part: relationship Id to Target, as the
// part's relationships write them. A w:hyperlink names its target by Id.
#pragma once

#include "containers/src/opc/package.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::docx {

// Lets the map be searched with the string_view of an attribute, without
// building a string per lookup.
struct DocxTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using DocxHyperlinkTargets = std::unordered_map<std::string, std::string, DocxTextHash, std::equal_to<>>;

// Every relationship of `part_name` whose type is hyperlink, Id to Target
// copied as written; the target mode is not consulted, and a later
// relationship with the same Id replaces the earlier one. Empty when the
// part has no relationships. Never fails.
DocxHyperlinkTargets docx_hyperlink_targets(const containers::OpcPackage& package, std::string_view part_name);

}  // namespace zarn::docx
