// How many components a colour space takes: the count the colour operators
// read their numbers by. Only the device, calibrated and Lab spaces are known
// by name; ICCBased spaces give their stream's /N; Indexed, Separation,
// DeviceN and Pattern spaces have no count.
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::pdf {

// The count of a colour space known by its name ("G", "DeviceGray" and
// "CalGray" 1; "RGB", "DeviceRGB", "CalRGB" and "Lab" 3; "CMYK" and
// "DeviceCMYK" 4), compared byte for byte; 0 for every other name.
std::uint8_t color_space_components(std::string_view name);

// The count of a colour-space value as a resource holds it: a known name, an
// array whose first element is a known name, or [/ICCBased ref] whose stream
// holds an integer /N (its low eight bits). A reference given as the value
// itself is not followed. Nothing when the count is unknown; resolution
// failures are dropped.
std::optional<std::uint8_t> color_space_value_components(const PdfObject& value, PdfResolver& resolver);

}  // namespace zarn::pdf
