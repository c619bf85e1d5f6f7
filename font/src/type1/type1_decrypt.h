// The Type 1 encryption: the eexec section of a font program and each of
// its glyph programs and subroutines are enciphered with the same running
// key scheme, with different start keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::font {

inline constexpr std::uint16_t type1_eexec_key = 55665;
inline constexpr std::uint16_t type1_charstring_key = 4330;

// The plain bytes of `cipher` decrypted from `key`, without the first
// `skip` bytes (the random lead-in). Input not longer than `skip` is
// returned whole, decrypted: a damaged program still gives its bytes.
std::vector<std::uint8_t> type1_decrypt(std::span<const std::uint8_t> cipher, std::uint16_t key, std::size_t skip);

}  // namespace zarn::font
