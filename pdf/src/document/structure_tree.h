// The logical structure tree of a tagged PDF (/StructTreeRoot in the
// catalog), read once at open into plain records: structure elements with
// their type, page and alternate text, whose leaves name marked-content
// sequences of the page contents by MCID. Reading is tolerant: whatever is
// unreadable is dropped, and building never fails.
#pragma once

#include "pdf/src/limits.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pdf {

// Text an element carries costs one node more per this many bytes, so a
// long /Alt on a shared element cannot be copied a million times.
inline constexpr std::uint64_t structure_text_bytes_per_node = 64;

struct StructKid;

struct StructElem {
    std::string struct_type;          // /S as UTF-8; empty for a wrapper of bare marked content
    std::vector<StructKid> kids;      // /K order
    std::optional<std::string> alt;   // /Alt decoded; never empty
    std::optional<ObjRef> page;       // /Pg
    bool operator==(const StructElem&) const = default;
};

namespace struct_kid {
struct Element {
    StructElem element;
    bool operator==(const Element&) const = default;
};
// A marked-content sequence of the page content, by its MCID (the low 32
// bits of a non-negative integer).
struct MarkedContent {
    std::uint32_t mcid = 0;
    bool operator==(const MarkedContent&) const = default;
};
// An indirect kid that could not be resolved (or that would lead back into
// its own ancestors); the walks skip it.
struct ObjectRef {
    ObjRef ref;
    bool operator==(const ObjectRef&) const = default;
};
}  // namespace struct_kid

struct StructKid {
    std::variant<struct_kid::Element, struct_kid::MarkedContent, struct_kid::ObjectRef> value;
    bool operator==(const StructKid&) const = default;
};

// The top-level elements under the catalog's /StructTreeRoot; none when
// there is no usable root (missing, unresolvable, not a dictionary, or a
// /K reference that does not resolve), an empty list when the root has no
// /K.
//
// Never fails; resolution failures drop what they concern. A reference that
// is already being followed on the current path is treated as unresolvable,
// so a cycle ends there. Once the tree has cost limits::max_structure_tree_nodes,
// building stops, what was built is kept, and the resolver's sink receives
// one ResourceLimit warning "structure tree exceeds 1000000 nodes, ignoring
// the rest".
std::optional<std::vector<StructElem>> build_structure_tree(PdfResolver& resolver, const PdfDictionary& catalog);

// Appends the MCIDs of `element` that belong to `page`, depth first in /K
// order (repeats kept). An element whose /Pg names another page contributes
// only through its element kids; one without /Pg contributes to any page.
// `depth` is 0 for a top-level element; the walk stops at depth 100.
void collect_page_mcids(const StructElem& element, ObjRef page, std::vector<std::uint32_t>& mcids,
                        std::uint32_t depth);

}  // namespace zarn::pdf
