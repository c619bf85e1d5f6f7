// The list styles of an OpenDocument text (`text:list-style`): per level
// whether its items are numbered, how, and from which number. Lists name
// their style; nested lists take the level of their depth from it.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/list_nesting.h"
#include "core/src/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace zarn::odf {

// A list style defines levels 1 to 10; level 1 is the outermost list.
inline constexpr std::size_t odf_list_levels = 10;

struct OdfListStyle {
    // Unordered unless the style says otherwise.
    std::array<core::ListLevelFormat, odf_list_levels> levels{};
    bool operator==(const OdfListStyle&) const = default;
};

// List style name to style; a later definition of a name replaces the
// earlier one.
using OdfListStyleMap = std::unordered_map<std::string, OdfListStyle>;

// Every `text:list-style` of one XML part before its `office:body`, at most
// limits::max_styles_per_part (warning OdfMaxStyles past it; the rest are
// skipped). A `text:list-level-style-number` level is ordered unless its
// style:num-format is empty (no number shown), numbered "a", "A", "i", "I"
// or decimal for "1" and any other format, from text:start-value (1 when
// absent or unreadable); bullet and image levels are unordered. A level
// outside 1 to 10 is ignored. Fails only on malformed XML ("parsing list
// styles").
core::Result<OdfListStyleMap> parse_odf_list_styles(std::span<const std::uint8_t> bytes,
                                                    const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf
