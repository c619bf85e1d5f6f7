// The alternate texts (/Alt) of a structure tree, indexed by page and MCID,
// so that page extraction can give an image found in marked content the
// text its structure element carries.
#pragma once

#include "pdf/src/document/shared_maps.h"
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

using McidTexts = std::map<std::uint32_t, std::string>;

struct AltTextIndex {
    std::unordered_map<ObjRef, McidTexts, ObjRefHash> by_page;  // marked content whose page is known
    McidTexts unpaged;                                           // marked content of no known page
};

// Indexes every marked-content kid that has an alternate text in force: its
// own element's /Alt or the nearest ancestor's. The page is the nearest /Pg
// above it; a later entry for the same page and MCID replaces an earlier
// one. No tree gives two empty maps. Once the texts stored reach
// limits::max_alt_text_index_bytes, indexing stops with one ResourceLimit warning
// "alternate texts exceed 67108864 bytes, ignoring the rest" to `sink`.
AltTextIndex index_structure_tree(const std::optional<std::vector<StructElem>>& tree, PdfDiagnosticsSink& sink);

// The texts by MCID for `page`: the unpaged entries with the page's own
// laid over them.
McidTexts page_alt_texts(const AltTextIndex& index, ObjRef page);

}  // namespace zarn::pdf
