// The machine that runs one Type 1 glyph program (decrypted) and collects
// its contours, stem hints and width. Flex and hint replacement go through
// the standard other-subroutines 0 to 3; an accented character (seac) is
// only recorded here and composed by type1_glyph_outline.
#pragma once

#include "font/src/limits.h"
#include "font/src/types/glyph_outline.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::font {

// What seac asks for: the accent's side bearing, its offset and the
// StandardEncoding codes of the base and accent glyphs.
struct Type1Accent {
    bool present = false;
    double asb = 0;
    double adx = 0;
    double ady = 0;
    std::uint8_t base_code = 0;
    std::uint8_t accent_code = 0;
};

// A stack of numbers with a fixed capacity, so that a run allocates nothing
// per operand.
struct Type1Stack {
    std::array<double, limits::max_type1_operands> values{};
    std::size_t size = 0;

    bool push(double value) {
        if (size == values.size())
            return false;
        values[size++] = value;
        return true;
    }
    // The value `from_top` places below the top (0: the top itself).
    double top(std::size_t from_top = 0) const { return values[size - 1 - from_top]; }
    void clear() { size = 0; }
};

// The state of one glyph program's run, made afresh for each glyph and for
// each component of an accented character.
struct Type1Machine {
    Type1Accent accent;
    Type1Stack operands;
    std::vector<std::vector<OutlinePoint>> contours;  // finished contours
    std::vector<OutlinePoint> current;                // the contour being drawn
    Type1Stack results;                               // what callothersubr leaves for pop
    std::vector<StemHint> hstems;
    std::vector<StemHint> vstems;
    std::span<const std::vector<std::uint8_t>> subrs;  // the font's, borrowed
    double sbx = 0;  // side-bearing point, set by hsbw or sbw
    double sby = 0;
    double x = 0;  // current point
    double y = 0;
    double width = 0;
    std::uint32_t steps = 0;  // tokens of the program and its subroutines together
    std::uint32_t flex_count = 0;
    bool in_flex = false;
    bool finished = false;  // endchar or seac ran: callers stop too
};

// Runs `program` on the machine at subroutine depth `depth` (0 for a glyph
// program). Fails on a missing operand where the operator needs one, on a
// number cut off by the end, on more than limits::max_type1_steps tokens,
// more than limits::max_type1_subr_depth nested calls or a full operand
// stack; what was drawn before stays in the machine.
bool run_type1_charstring(Type1Machine& machine, std::span<const std::uint8_t> program, std::uint32_t depth);

}  // namespace zarn::font
