// Colour spaces read once into a record, so that a colour of any space
// becomes RGB without looking at the file again: the colour operators keep
// the record of the current space, and shadings convert their samples
// through the record of theirs.
//
// Device and calibrated spaces convert directly (CalGray as gray, CalRGB as
// RGB); Lab goes through XYZ to sRGB, relative to its white point; an ICC
// profile is taken as its /Alternate or as the device space of its /N.
// Indexed spaces look their index up in the table and convert the entry
// through the base space; Separation and DeviceN spaces run their tint
// transform and convert its outputs through the alternate space.
#pragma once

#include "pdf/src/content/function/pdf_function.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/result.h"
#include "core/src/values.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pdf {

// The most components a colour of any space may have: the colourants of a
// DeviceN space, as many as a function may give.
inline constexpr std::size_t max_color_components = 32;

struct ColorSpace;

// Gray, RGB or CMYK by the record's component count.
struct DeviceSpace {};

// L* a* b* relative to the space's white, the a* and b* ranges the
// components are clipped to.
struct LabSpace {
    std::array<double, 4> range{-100, 100, -100, 100};
};

// A table of colours of the base space, `hival + 1` entries of the base's
// component count each, one byte per component.
struct IndexedSpace {
    std::shared_ptr<const ColorSpace> base = {};
    std::uint32_t hival = 0;
    std::vector<std::uint8_t> lookup = {};
};

// Separation and DeviceN: the tint transform from the colourants to the
// alternate space. A Separation of /All marks every plate: its tint is
// shown as darkness of gray. A space whose colourants are all /None
// never marks.
enum class TintColorants : std::uint8_t { Named, All, None };

struct TintSpace {
    PdfFunction transform = {};
    std::shared_ptr<const ColorSpace> alternate = {};
    TintColorants colorants = TintColorants::Named;
};

struct ColorSpace {
    std::uint8_t components = 3;  // 1..max_color_components
    std::variant<DeviceSpace, LabSpace, IndexedSpace, TintSpace> kind = {};
};

// A device space of 1, 3 or 4 components.
std::shared_ptr<const ColorSpace> device_color_space(std::uint8_t components);

// The space a family name alone selects: the device spaces and their
// abbreviations, CalGray, CalRGB and Lab with default entries. Null for
// any other name (Pattern, a resource name).
std::shared_ptr<const ColorSpace> color_space_of_name(std::string_view name);

// The space of a colour-space value: a name as above, or an array whose
// first element is the family, references followed wherever they may
// stand. Fails with a short description of what is wrong. Pattern spaces
// are not colour spaces here: the caller reads a pattern's base itself.
// Nesting (an Indexed base, an alternate, an ICC alternate) is bounded.
core::Result<std::shared_ptr<const ColorSpace>, std::string> load_color_space(const PdfObject& value,
                                                                               PdfResolver& resolver);

// The colour `components` (one per component of the space; missing ones
// count 0) make in RGB. Absent when the space never marks (all colourants
// /None). A tint transform that fails gives black.
std::optional<core::Color> color_space_rgb(const ColorSpace& space, std::span<const double> components);

// The colour selecting the space sets: black for the device and CIE spaces
// (CMYK 0 0 0 1), full tint for Separation and DeviceN, entry 0 for Indexed.
// Written to the front of `out` (at least `components` long).
void initial_components(const ColorSpace& space, std::span<double> out);

}  // namespace zarn::pdf
