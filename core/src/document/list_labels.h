// The text that numbers an item of an ordered list: "3", "c", "C", "iii" or
// "III", by the list's numbering.
#pragma once

#include "core/src/document/content.h"

#include <cstdint>
#include <string>

namespace zarn::core {

// Letters run a..z, then aa..zz, aaa.. (the letter repeated), as word
// processors number past the alphabet. Roman numerals cover 1 to 3999; 0,
// numbers past 3999 and a letter count past 64 repeats fall back to decimal,
// which every number has.
std::string list_item_label(ListNumbering numbering, std::uint64_t number);

}  // namespace zarn::core
