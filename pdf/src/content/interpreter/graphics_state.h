// The graphics state that `q` saves as one copy and `Q` restores. The text
// matrices, the path under construction, the operand stack and the
// marked-content stacks are kept outside it, in the run context.
#pragma once

#include "pdf/src/content/interpreter/path_ops/clip_paths.h"
#include "pdf/src/object/object.h"

#include "core/src/document/blend_mode.h"
#include "core/src/document/paint.h"
#include "core/src/geometry.h"
#include "core/src/values.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

struct ColorSpace;

struct GraphicsState {
    std::string font_name;  // the font resource name, as text
    std::vector<double> dash_array;
    ClipPaths clip_paths;  // shared, so q copies a pointer
    std::optional<std::string> fill_pattern_name;
    std::optional<std::string> stroke_pattern_name;
    core::Transform ctm;
    // The space a pattern's matrix maps into: the page's default space, or
    // a form's own space while the form runs.
    core::Transform pattern_space = {};
    double line_width = 1.0;
    double char_spacing = 0;          // Tc
    double word_spacing = 0;          // Tw
    double horizontal_scaling = 100;  // Tz, percent
    double leading = 0;               // TL
    std::uint64_t render_mode = 0;    // Tr, 0..7
    double rise = 0;                  // Ts
    double font_size = 0;
    double fill_alpha = 1.0;
    double stroke_alpha = 1.0;
    core::BlendMode blend_mode = core::BlendMode::Normal;  // /BM of an ExtGState
    // Inside an isolated transparency group, whose blend modes are not
    // applied (ext_gstate.cpp).
    bool in_isolated_group = false;
    double miter_limit = 10.0;
    double dash_phase = 0;
    std::optional<ObjRef> font_ref;
    bool fill_is_pattern = false;
    bool stroke_is_pattern = false;
    core::Color fill_rgb;
    core::Color stroke_rgb;
    // The current colour spaces; null for a space whose colours the
    // operators read by component count only (the initial DeviceRGB, or a
    // space that could not be read). Shared, so q copies a pointer.
    std::shared_ptr<const ColorSpace> fill_space = {};
    std::shared_ptr<const ColorSpace> stroke_space = {};
    std::uint8_t fill_components = 3;
    std::uint8_t stroke_components = 3;
    std::uint8_t line_cap = 0;
    std::uint8_t line_join = 0;
    // The soft mask set by gs, null for none. Shared, so q copies a pointer.
    std::shared_ptr<const core::SoftMaskGroup> soft_mask = {};
};

}  // namespace zarn::pdf
