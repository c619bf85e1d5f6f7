// The CMaps that PDF files name without embedding them. Only their shape is
// known here (code lengths, writing mode, identity mapping); their mapping
// data is not carried, so text for fonts that use the non-identity ones comes
// from ToUnicode maps.
#pragma once

#include "font/src/cmap_parser.h"

#include <cstdint>
#include <string_view>

namespace zarn::font {

struct PredefinedCMap {
    std::string_view name;
    std::uint8_t code_length = 2;  // bytes per code when a font has no CMap of its own
    bool vertical = false;
    bool identity = false;
};

// The record whose name equals `name` exactly (case-sensitive), or null.
const PredefinedCMap* predefined_cmap(std::string_view name);

// The CMap a record stands for: its codespace (the real ranges of the CMaps
// whose codes have several lengths, such as 90ms-RKSJ, else one range of
// `code_length` bytes 00 to FF), the CID range that maps each code to itself
// for an identity record, no text mappings, and the writing mode. Built once
// per process; a record of another name gives an empty CMap.
const CMap& predefined_cmap_program(const PredefinedCMap& record);

// The program of the predefined CMap `name` when its codes have several
// lengths, so that strings must be split by its codespace; null otherwise.
const CMap* predefined_mixed_length_cmap(std::string_view name);

}  // namespace zarn::font
