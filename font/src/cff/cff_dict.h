// The DICTs of a compact font program (Top, Font and Private): operand
// numbers followed by an operator, read into a list of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// An escaped operator 12 x has the code 1200 + x.
namespace cff_op {
inline constexpr std::uint16_t blue_values = 6;
inline constexpr std::uint16_t other_blues = 7;
inline constexpr std::uint16_t std_hw = 10;
inline constexpr std::uint16_t std_vw = 11;
inline constexpr std::uint16_t font_matrix = 1207;
inline constexpr std::uint16_t charset = 15;
inline constexpr std::uint16_t encoding = 16;
inline constexpr std::uint16_t charstrings = 17;
inline constexpr std::uint16_t private_dict = 18;
inline constexpr std::uint16_t subrs = 19;
inline constexpr std::uint16_t default_width_x = 20;
inline constexpr std::uint16_t nominal_width_x = 21;
inline constexpr std::uint16_t blue_scale = 1209;
inline constexpr std::uint16_t blue_shift = 1210;
inline constexpr std::uint16_t blue_fuzz = 1211;
inline constexpr std::uint16_t ros = 1230;
inline constexpr std::uint16_t fd_array = 1236;
inline constexpr std::uint16_t fd_select = 1237;
}  // namespace cff_op

struct CffDictEntry {
    std::uint16_t op = 0;
    std::vector<double> operands;  // in the order read

    bool operator==(const CffDictEntry&) const = default;
};

// The entries of the DICT in file order. Never fails: reserved bytes are
// skipped, an operand cut off by the end is dropped, an unreadable real
// number reads as 0, and an escape byte at the very end stops the parse.
std::vector<CffDictEntry> parse_cff_dict(std::span<const std::uint8_t> bytes);

// The first entry with the operator, or nullptr.
const CffDictEntry* cff_dict_find(std::span<const CffDictEntry> dict, std::uint16_t op);

// The first operand of the first entry with the operator; none when the
// entry is missing or has no operand.
std::optional<double> cff_dict_number(std::span<const CffDictEntry> dict, std::uint16_t op);

// An operand taken as an offset or size: negative values and NaN give 0,
// values beyond the range the largest value.
std::size_t cff_dict_offset(double operand);

}  // namespace zarn::font
