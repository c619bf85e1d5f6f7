// Cross-reference records: where each object of a PDF file lives. A section
// (a classic table or a cross-reference stream) yields its rows in file order;
// the chain walk merges the sections of one file into an XrefMap
// (xref_map.h).
#pragma once

#include "pdf/src/object/object.h"

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pdf {

namespace xref {
// The object's "N G obj" header starts at `offset`.
struct InUse {
    std::uint64_t offset = 0;
    std::uint16_t gen = 0;
    bool operator==(const InUse&) const = default;
};
// The object number is free; `next_free` links the free list.
struct Free {
    std::uint32_t next_free = 0;
    std::uint16_t gen = 0;
    bool operator==(const Free&) const = default;
};
// Element `index` of the object stream numbered `stream` (generation 0).
struct Compressed {
    std::uint32_t stream = 0;
    std::uint32_t index = 0;
    bool operator==(const Compressed&) const = default;
};
}  // namespace xref

struct XrefEntry {
    std::variant<xref::InUse, xref::Free, xref::Compressed> value;

    XrefEntry() = default;
    template <class T>
        requires std::is_constructible_v<decltype(value), T&&> && (!std::is_same_v<std::decay_t<T>, XrefEntry>)
    XrefEntry(T&& alternative) : value(std::forward<T>(alternative)) {}

    bool is_free() const { return std::holds_alternative<xref::Free>(value); }
    bool operator==(const XrefEntry&) const = default;
};

using XrefRow = std::pair<std::uint32_t, XrefEntry>;  // object number, entry

// What one section yields: its rows in the order it lists them, duplicates
// kept, and its trailer (the dictionary after "trailer" for a table, the
// stream's own dictionary for a cross-reference stream).
struct XrefSection {
    std::vector<XrefRow> entries;
    PdfDictionary trailer;
};

}  // namespace zarn::pdf
