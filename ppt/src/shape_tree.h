// The text of a slide's drawing. Some writers leave the slide list without
// text and keep every text atom inside the drawing records of the slide or
// notes container; the walk here collects them from any depth.
#pragma once

#include "core/src/diagnostics.h"
#include "ppt/src/records.h"
#include "ppt/src/text_atoms.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::ppt {

// Containers deeper than this below the walked range are not entered.
inline constexpr std::uint32_t max_shape_tree_depth = 64;

// The work every drawing walk of one file shares. Drawings of a sound file do
// not overlap, so together they hold no more record bytes, and no more text,
// than the stream; containers named by many slides, or nested inside one
// another, cannot make the walks read or copy more than that.
struct PptDrawingBudget {
    std::uint64_t record_bytes_left = 0;  // headers and text atom data read
    std::uint64_t text_bytes_left = 0;    // UTF-8 text handed to slides and notes
    bool exhausted = false;               // set once, with the one warning
};

// A budget of one stream length for each kind of work.
PptDrawingBudget ppt_drawing_budget(std::span<const std::uint8_t> stream);

// Ends the drawing fallback for the rest of the file with one
// DrawingTextLimit warning (only the first call warns).
void ppt_exhaust_drawing_budget(PptDrawingBudget& budget, std::uint64_t stream_length, core::DiagnosticsSink& sink);

// Appends to `out` a block for every TextCharsAtom and TextBytesAtom in
// `range`, in stream order, entering containers up to max_shape_tree_depth.
// A TextHeaderAtom sets `pending` for the next text atom at any level (a
// short one is ignored); a text atom without one pending is Body. No runs
// are read. A record whose end overflows ends the walk of its range with a
// ShapeTreeRecordError warning; running out of `budget` ends every walk.
void ppt_walk_shape_tree(std::span<const std::uint8_t> stream, PptDataRange range, core::DiagnosticsSink& sink,
                         std::vector<PptTextBlock>& out, std::optional<PptTextType>& pending, std::uint32_t depth,
                         PptDrawingBudget& budget);

}  // namespace zarn::ppt
