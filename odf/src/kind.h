// The three kinds of OpenDocument package one reader serves.
#pragma once

#include <cstdint>

namespace zarn::odf {

enum class OdfKind : std::uint8_t { Text, Spreadsheet, Presentation };

}  // namespace zarn::odf
