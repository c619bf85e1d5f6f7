// The numbering part of a DOCX package: numbering instances (w:num) that
// point to abstract definitions (w:abstractNum), whose levels give the number
// format and the start value, and the per-instance level overrides. Read into
// a DocxNumbering, it answers what list conversion asks of a paragraph's
// numbering reference: ordered or not, and the first number.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/list_nesting.h"
#include "core/src/result.h"
#include "docx/src/id_map.h"
#include "docx/src/styles.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::docx {

// Caps on definitions a numbering part may hold; the excess is dropped.
inline constexpr std::size_t max_abstract_nums = 10000;
inline constexpr std::size_t max_nums = 10000;
// Levels kept per abstract definition; further ones are dropped silently,
// since a list has nine levels.
inline constexpr std::size_t max_numbering_levels = 9;

struct DocxLevel {
    std::string num_fmt = "decimal";  // w:numFmt as written
    std::optional<std::string> lvl_text;
    std::uint64_t start = 1;
    std::uint8_t ilvl = 0;
};

struct DocxAbstractNum {
    std::string abstract_num_id;
    // w:numStyleLink: the levels are those of the numbering instance that
    // the numbering style of this id names; empty when there is no link.
    std::string num_style_link;
    // Document order; two levels may share an ilvl, and lookups take the first.
    std::vector<DocxLevel> levels;
};

struct DocxLevelOverride {
    std::optional<std::uint64_t> start_override;
    std::optional<std::string> num_fmt;
};

struct DocxNum {
    std::string num_id;
    std::string abstract_num_id;  // empty when the instance names none
    std::unordered_map<std::uint8_t, DocxLevelOverride> level_overrides;
};

// Ids are compared exactly; a later definition with a known id replaces the
// earlier one.
struct DocxNumbering {
    DocxIdMap<DocxAbstractNum> abstract_nums;
    DocxIdMap<DocxNum> nums;
};

enum class DocxListKind : std::uint8_t {
    Ordered = 0,
    Unordered = 1,
};

// Reads every w:abstractNum and w:num of the part, at any depth, in the
// WordprocessingML namespace (transitional or strict). A definition without
// its id attribute, a w:lvl or w:lvlOverride without a readable w:ilvl, and
// w:lvl past max_numbering_levels are dropped without a warning; unreadable
// numbers and missing values leave the field as it was. Past
// max_abstract_nums (max_nums) each further definition gives the warning
// DocxMaxAbstractNums (DocxMaxNums) and is skipped. Fails on malformed XML
// with the context of where it was: "initializing XML parser for
// numbering.xml", "parsing numbering.xml", "parsing w:abstractNum",
// "parsing w:lvl", "parsing w:num", "parsing w:lvlOverride" or "skipping
// element subtree"; no partial numbering is returned.
core::Result<DocxNumbering> parse_docx_numbering(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink);

// Whether the list of instance `num_id` at `level` is ordered: the format of
// the instance's override for the level, else of the first level of its
// abstract definition with that ilvl. "bullet" and "none" are unordered,
// any other format ordered. Absent when the numbering does not say.
std::optional<DocxListKind> docx_list_kind(const DocxNumbering& numbering, std::string_view num_id,
                                           std::uint8_t level);

// The first number of that list: the override's start, else the abstract
// level's, else 1.
std::uint64_t docx_list_start(const DocxNumbering& numbering, std::string_view num_id, std::uint8_t level);

// The format of that list level for the document model: ordered or not as
// docx_list_kind says (unordered when it says nothing), the numbering of the
// level's format ("lowerLetter" a, b; "upperRoman" I, II; any other
// ordered format decimal) and the start of docx_list_start. When the
// instance's abstract definition has no such level but links to a numbering
// style (w:numStyleLink), the level is looked up in the instance that style
// names (one link is followed; the instance's own override still wins).
core::ListLevelFormat docx_list_level_format(const DocxNumbering& numbering, const DocxStyleMap& styles,
                                             std::string_view num_id, std::uint8_t level);

}  // namespace zarn::docx
