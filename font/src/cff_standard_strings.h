// The 391 standard strings of the compact font format (string identifiers 0
// to 390, ".notdef" first), which CFF fonts use without storing them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::font {

inline constexpr std::uint32_t cff_standard_string_count = 391;

// The standard string of the identifier, or none from 391 on.
std::optional<std::string_view> cff_standard_string(std::uint32_t sid);

}  // namespace zarn::font
