// Readable failure output for colours in the colour tests: (r, g, b).
#pragma once

#include "core/src/values.h"

#include <ostream>

namespace zarn::core {
inline void PrintTo(const Color& color, std::ostream* out) {
    *out << '(' << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ')';
}
}  // namespace zarn::core
