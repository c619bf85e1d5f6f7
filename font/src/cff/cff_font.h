// A parsed compact font program (CFF version 1, bare or CID-keyed): what the
// Type 2 interpreter and the glyph lookups need, and nothing else of the
// font. The record owns one copy of the program; every glyph program,
// subroutine and name is a range of it.
#pragma once

#include "core/src/result.h"
#include "font/src/cff/cff_dict.h"
#include "font/src/cff/cff_index.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::font {

struct CffPrivateDict {
    std::vector<CffRange> local_subrs;  // the Subrs INDEX
    std::vector<std::pair<double, double>> blue_values;
    std::vector<std::pair<double, double>> other_blues;
    double default_width_x = 0;
    double nominal_width_x = 0;
    double std_hw = 0;  // 0: not given
    double std_vw = 0;
    double blue_scale = 0.039625;
    double blue_shift = 7;
    double blue_fuzz = 1;

    bool operator==(const CffPrivateDict&) const = default;
};

// Move-only: the name views point into `bytes`, whose buffer a move keeps
// and a copy would not.
struct CffFont {
    CffFont() = default;
    CffFont(CffFont&&) = default;
    CffFont& operator=(CffFont&&) = default;
    CffFont(const CffFont&) = delete;
    CffFont& operator=(const CffFont&) = delete;

    // The program's bytes, followed by the repaired UTF-8 of any String
    // INDEX item that was not valid UTF-8. Everything below points here.
    std::vector<std::uint8_t> bytes;
    std::vector<CffRange> charstrings;  // by glyph id
    std::vector<CffRange> global_subrs;
    std::vector<CffPrivateDict> private_dicts;  // never empty; one per Font DICT when CID-keyed
    std::optional<std::vector<std::uint8_t>> fd_select;  // FD index per glyph, CID-keyed fonts only
    // Name to glyph id from the charset; a name met again maps to the later
    // glyph. Empty for a CID-keyed font, whose charset holds CIDs.
    std::unordered_map<std::string_view, std::uint16_t> glyph_names;
    // The name of each glyph id, a default (null) view for a glyph without
    // one. Empty for a CID-keyed font.
    std::vector<std::string_view> names_by_glyph;
    // The String INDEX items, by string identifier minus 391.
    std::vector<std::string_view> strings;
    // Glyph id by CID, no_glyph where the charset names no glyph. Empty for
    // a font that is not CID-keyed.
    std::vector<std::uint16_t> cid_to_gid;
    std::size_t num_glyphs = 0;
    bool is_cid = false;
    // The Top DICT's Encoding operand: 0 Standard, 1 Expert, else the offset
    // of a custom encoding.
    std::size_t encoding_offset = 0;
    // Font units per em, from the FontMatrix: 1000 unless the matrix
    // scales glyph space by a plausible 1/n (a font drawn on a grid of 256
    // or 2048 units).
    std::uint16_t units_per_em = 1000;

    static constexpr std::uint16_t no_glyph = 0xFFFF;

    std::span<const std::uint8_t> program(CffRange range) const { return cff_bytes(bytes, range); }
};

// Parses a bare CFF program. Fails with a message naming what is missing or
// cut off; what it cannot use but can do without (an unreadable Private
// DICT or Subrs INDEX, an unknown charset or FDSelect format, a string
// identifier without a string) is left at its default.
core::Result<CffFont> parse_cff(std::span<const std::uint8_t> data);

// The Private DICT that the Top or Font DICT `parent` points to; the record
// of defaults when it is missing or does not fit the data.
CffPrivateDict parse_cff_private_dict(std::span<const std::uint8_t> data, std::span<const CffDictEntry> parent);

// One Private record per Font DICT of the FDArray (one of defaults when the
// FDArray has no items).
core::Result<std::vector<CffPrivateDict>> parse_cff_fdarray(std::span<const std::uint8_t> data,
                                                             std::span<const CffDictEntry> top);

// The FD index of each of `glyph_count` glyphs.
core::Result<std::vector<std::uint8_t>> parse_cff_fdselect(std::span<const std::uint8_t> data,
                                                            std::span<const CffDictEntry> top,
                                                            std::size_t glyph_count);

// The glyph id of a CID in a CID-keyed font, or none.
std::optional<std::uint16_t> cff_gid_for_cid(const CffFont& font, std::uint16_t cid);

// The text of a string identifier: a standard string below 391, else a
// String INDEX item; none beyond the String INDEX.
std::optional<std::string_view> cff_string_for_sid(const CffFont& font, std::uint32_t sid);

}  // namespace zarn::font
