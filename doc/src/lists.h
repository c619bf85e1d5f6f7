// The list tables of a Word 97-2003 document. A numbered or bulleted
// paragraph names a list override (its 1-based ilfo) and a level (ilvl);
// the override (LFO, in the PlfLfo) names a list (LSTF, in the PlfLst) by
// its id and may restart or reformat single levels; the list's levels (LVL)
// give the number format and the first number.
#pragma once

#include "core/src/document/content.h"
#include "core/src/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::doc {

struct DocListLevel {
    std::int32_t start = 1;             // iStartAt
    std::uint8_t number_format = 0;     // nfc: 0 decimal, 23 bullet, 255 none, ...
    bool operator==(const DocListLevel&) const = default;
};

struct DocList {
    std::int32_t id = 0;                // lsid
    std::vector<DocListLevel> levels;   // 9, or 1 for a simple list
    bool operator==(const DocList&) const = default;
};

// One level of an override: a new first number, a whole new level, or both.
struct DocLevelOverride {
    std::optional<std::int32_t> start;
    std::optional<DocListLevel> level;
    bool operator==(const DocLevelOverride&) const = default;
};

struct DocListOverride {
    std::int32_t list_id = 0;            // lsid of the list it applies to
    std::optional<std::uint32_t> list;   // that list's index, when the table has it
    std::array<DocLevelOverride, 9> levels;
    bool operator==(const DocListOverride&) const = default;
};

struct DocListTables {
    std::vector<DocList> lists;
    std::vector<DocListOverride> overrides;  // by ilfo - 1
    bool operator==(const DocListTables&) const = default;
};

// Reads the PlfLst at (list_fc, list_lcb), the LVLs that follow it, and the
// PlfLfo at (override_fc, override_lcb) with the per-level data after its
// entries. An lcb of 0 gives no lists, or no overrides. Errors: a table
// outside the stream, a count past limits::max_lists or
// limits::max_list_overrides or past what the bytes can hold, a level cut
// by the stream's end. Damaged per-level override data after the entries
// keeps the overrides without their level changes.
core::Result<DocListTables> parse_list_tables(std::span<const std::uint8_t> table, std::uint32_t list_fc,
                                              std::uint32_t list_lcb, std::uint32_t override_fc,
                                              std::uint32_t override_lcb);

// What a list paragraph is: the kind of its list at its level and the
// number that level starts at.
struct DocListPlace {
    core::ListKind kind = core::ListKind::Ordered;
    std::uint64_t start = 1;
    core::ListNumbering numbering = core::ListNumbering::Decimal;
};

// The place of a paragraph with list override `ilfo` at `level`; nothing
// when ilfo is 0 (no list), names no override (0xF801, which turns a
// style's numbering off, included) or its override names no list. A level
// past the list's levels takes the last one (a simple list has one).
// Bullets (nfc 23) and unnumbered levels (nfc 255) are unordered lists,
// every other format ordered, numbered by letters or roman numerals when
// its format says so; a negative first number counts as 0.
std::optional<DocListPlace> doc_list_place(const DocListTables& tables, std::uint16_t ilfo, std::uint8_t level);

}  // namespace zarn::doc
