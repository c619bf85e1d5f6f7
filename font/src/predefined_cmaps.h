// The CMaps that PDF files name without embedding them: their shape (code
// lengths, writing mode) and what their codes are. Identity codes are CIDs;
// the codes of the Uni*-UCS2 and Uni*-UTF16 CMaps are Unicode already (UTF-16
// code units); the others (H and V, 90ms-RKSJ, GBK-EUC, ETen-B5, KSCms-UHC) select
// CIDs of their collection through the mapping data they carry.
#pragma once

#include "font/src/cid_collections.h"
#include "font/src/cmap_parser.h"

#include <cstdint>
#include <string_view>

namespace zarn::font {

struct PredefinedCMap {
    std::string_view name;
    std::uint8_t code_length = 2;  // bytes per code when a font has no CMap of its own
    bool vertical = false;
    bool identity = false;
    bool unicode = false;  // the codes are UTF-16 code units
    // The collection whose CIDs the codes select; Unknown for Identity.
    CidCollection collection = CidCollection::Unknown;
};

// The record whose name equals `name` exactly (case-sensitive), or null.
const PredefinedCMap* predefined_cmap(std::string_view name);

// The CMap a record stands for: its codespace (the real ranges of the CMaps
// whose codes have several lengths, such as 90ms-RKSJ, else one range of
// `code_length` bytes 00 to FF), its CID ranges (each code to itself for an
// identity record, none for a Unicode one, else the carried mapping data,
// a vertical CMap's own ranges before those of its parent), no text
// mappings, and the writing mode. Built once per process; a record of
// another name gives an empty CMap.
const CMap& predefined_cmap_program(const PredefinedCMap& record);

// The program of the predefined CMap `name` when its codes have several
// lengths, so that strings must be split by its codespace; null otherwise.
const CMap* predefined_mixed_length_cmap(std::string_view name);

}  // namespace zarn::font
