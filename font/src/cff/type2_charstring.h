// The Type 2 charstring interpreter: runs a CFF glyph program with its
// subroutines and gives its advance width and outline with the declared stem
// hints. It draws only: hints are kept, not applied, and the arithmetic,
// storage and conditional operators do nothing but clear the stack.
#pragma once

#include "font/src/cff/cff_font.h"
#include "font/src/types/glyph_outline.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// Work limits of one glyph: tokens across the glyph program and every
// subroutine it calls, and nested subroutine levels below the glyph program.
inline constexpr std::uint32_t type2_max_steps = 100'000;
inline constexpr int type2_max_depth = 10;

// The state of one glyph's run; make a fresh one per glyph.
struct Type2Machine {
    Type2Machine(const CffFont& font, const CffPrivateDict& private_dict);

    const CffFont& font;
    std::span<const CffRange> global_subrs;
    std::span<const CffRange> local_subrs;
    std::vector<double> stack;
    std::vector<std::vector<OutlinePoint>> contours;  // finished ones
    std::vector<OutlinePoint> current;
    std::vector<StemHint> hstems;
    std::vector<StemHint> vstems;
    double x = 0;
    double y = 0;
    double width = 0;
    double nominal_width = 0;
    std::uint32_t steps = 0;
    std::uint32_t hint_count = 0;  // stem pairs declared so far
    bool width_parsed = false;
    bool ended = false;       // endchar ran, also inside a subroutine: the glyph is done
    bool width_only = false;  // stop once the width is decided; nothing is drawn after that
};

// Runs `program` at `depth` (0 for a glyph program) on the machine; false on
// a failure (a work limit, a cut-off escape, a moveto without its operands,
// a failed subroutine), with the machine left as it was at that point.
bool run_type2_charstring(Type2Machine& machine, std::span<const std::uint8_t> program, int depth);

// The Private record the glyph's program runs with: its FDSelect entry's,
// the last one for an entry beyond the FDArray, the first without FDSelect.
const CffPrivateDict& cff_private_for_glyph(const CffFont& font, std::uint16_t glyph);

// The glyph's advance width, rounded and clamped to 0..65535, whether or not
// its program runs to the end; none for an id out of range or an empty
// program.
std::optional<std::uint16_t> cff_glyph_advance(const CffFont& font, std::uint16_t glyph);

// The glyph's finished contours (a contour left open without endchar is
// lost), declared stems and control box; none for an id out of range, an
// empty program, a failed run or no contour.
std::optional<GlyphOutline> cff_glyph_outline(const CffFont& font, std::uint16_t glyph);

// The outline of the glyph the CID selects in a CID-keyed font; in any other
// font, or one whose charset maps no CIDs, the id is the glyph id.
std::optional<GlyphOutline> cff_cid_glyph_outline(const CffFont& font, std::uint16_t cid);

}  // namespace zarn::font
