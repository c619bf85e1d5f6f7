// The TrueType bytecode hinting machine of one font: its state, its creation
// from the font's programs, sizing to a pixel size and the grid-fitting of
// one simple glyph. The interpreter loop is in hint_interpreter.cpp, the
// point-moving instructions in hint_points.cpp.
#pragma once

#include "font/src/hinting/vm/hint_error.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_hinting_glyph.h"
#include "font/src/types/glyph_outline.h"

#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// A position in 26.6 fixed point (64 units per pixel).
struct HintPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const HintPoint&) const = default;
};

// A direction in 2.14 fixed point (16384 is 1.0); not always of unit length,
// since SPVFS and SFVFS take any pair.
struct HintVector {
    std::int32_t x = 16384;
    std::int32_t y = 0;

    bool operator==(const HintVector&) const = default;
};

// One point zone: the twilight zone or the glyph's. All five lists have the
// zone's point count as their length.
struct HintZone {
    std::vector<HintPoint> org;  // as loaded, before any instruction moved a point
    std::vector<HintPoint> cur;
    std::vector<bool> touched_x;
    std::vector<bool> touched_y;
    std::vector<bool> on_curve;
    std::vector<std::size_t> contour_ends;

    std::size_t size() const { return cur.size(); }
};

// n points at (0, 0), untouched, on-curve, without contours.
HintZone new_hint_zone(std::size_t n);
// The same in an existing zone, keeping its lists' storage.
void reset_hint_zone(HintZone& zone, std::size_t n);

inline constexpr std::int32_t round_to_grid = 0;
inline constexpr std::int32_t round_to_half_grid = 1;
inline constexpr std::int32_t round_to_double_grid = 2;
inline constexpr std::int32_t round_down_to_grid = 3;
inline constexpr std::int32_t round_up_to_grid = 4;
inline constexpr std::int32_t round_off = 5;
inline constexpr std::int32_t round_super = 6;
inline constexpr std::int32_t round_super_45 = 7;

struct GraphicsState {
    std::int32_t round_state = round_to_grid;
    std::int32_t super_round_selector = 0;
    std::size_t rp0 = 0;
    std::size_t rp1 = 0;
    std::size_t rp2 = 0;
    std::size_t zp0 = 1;  // 0 the twilight zone, 1 the glyph zone
    std::size_t zp1 = 1;
    std::size_t zp2 = 1;
    HintVector projection_vector;
    HintVector freedom_vector;
    HintVector dual_projection_vector;
    std::int32_t control_value_cut_in = 68;  // 17/16 pixel
    std::int32_t single_width_cut_in = 0;
    std::int32_t single_width_value = 0;
    std::int32_t minimum_distance = 64;
    std::int32_t loop = 1;
    std::uint16_t delta_base = 9;
    std::uint16_t delta_shift = 3;
    std::uint16_t scan_type = 0;  // stored by SCANTYPE, read by nothing
    bool auto_flip = true;
    bool scan_control = false;          // stored by SCANCTRL, read by nothing
    std::uint8_t instruct_control = 0;  // stored by INSTCTRL, read by nothing

    bool operator==(const GraphicsState&) const = default;
};

// A function body. Bodies are shared, not copied per CALL: a running body
// holds its own reference, so a body that redefines its own slot keeps
// running on the old bytes.
using HintFunction = std::shared_ptr<const std::vector<std::uint8_t>>;

struct HintVm {
    std::vector<std::int32_t> stack;          // reserved once, up to 4096 entries
    std::vector<HintFunction> function_defs;  // fixed slot count; null until an FDEF fills it
    std::vector<std::int32_t> storage;
    std::vector<std::int32_t> cvt;  // scaled to the current size, 26.6
    std::vector<std::int16_t> cvt_funits;
    HintZone twilight;  // never reset after creation
    HintZone glyph;     // replaced for each glyph
    std::vector<std::uint8_t> prep;
    GraphicsState gs;
    // Where set-up and every glyph start from; the vectors, reference
    // points, zone pointers and loop count start from their defaults.
    GraphicsState saved_gs;
    std::uint64_t instruction_count = 0;
    std::size_t stack_limit = 256;
    std::uint32_t call_depth = 0;
    std::uint16_t ppem = 0;
    std::uint16_t units_per_em = 1000;
    // Not read by the machine: the caller records the size it last set.
    std::optional<std::uint16_t> active_ppem;
};

// A glyph after hinting, in pixels with y up: its points followed by the four
// phantom points, and the advance the program left between the first two
// phantom points.
struct HintedGlyph {
    std::vector<OutlinePoint> points;
    std::vector<std::size_t> contour_ends;
    double advance = 0;

    bool operator==(const HintedGlyph&) const = default;
};

// The machine for a font: sized by its 'maxp' limits, with the font program
// run. Fails with the font program's error; the caller then draws the font
// without bytecode hinting.
core::Result<HintVm, HintError> hint_vm_new(std::span<const std::uint8_t> fpgm, std::span<const std::uint8_t> prep,
                                            std::span<const std::int16_t> cvt, MaxpLimits limits);

// The machine for a parsed font, its control values read from the raw 'cvt '.
core::Result<HintVm, HintError> hint_vm_new(const TrueTypeFont& font);

// What hint_vm_set_size reports; the size is always set.
inline constexpr int hint_vm_size_set = 4;

// Scales the control values to `ppem` and runs the control value program. A
// failing program is reported only under ZARN_TT_HINT_DEBUG; glyphs then
// start from whatever state it left. Always returns hint_vm_size_set.
int hint_vm_set_size(HintVm& vm, std::uint16_t ppem, std::uint16_t units_per_em);

// Grid-fits one simple glyph at the size last set. Never fails: a glyph whose
// program fails comes back unhinted (scaled and quantised to 1/64 pixel).
HintedGlyph hint_vm_hint_glyph(HintVm& vm, const HintGlyph& glyph);

// Internal steps, public for the tests.
void load_cvt(HintVm& vm, std::span<const std::int16_t> cvt);
std::int32_t scale_funits(std::int64_t value, std::uint16_t ppem, std::uint16_t units_per_em);
void setup_glyph_zone(HintVm& vm, const HintGlyph& glyph);
std::vector<OutlinePoint> scale_points_unhinted(const HintGlyph& glyph, std::uint16_t ppem,
                                                std::uint16_t units_per_em);

// Runs one instruction stream on the machine. On an error the machine keeps
// whatever the instructions changed before it.
core::Result<void, HintError> hint_vm_execute(HintVm& vm, std::span<const std::uint8_t> program);

}  // namespace zarn::font
