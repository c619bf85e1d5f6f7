/*
 * Parses a compact font program into a CffFont that owns a copy of its bytes. The four leading
 * INDEXes are read in a chain, each starting where the one before ends, and the Top DICT then
 * gives the offsets of everything else. Parsing works with ranges into the caller's data; these
 * fit the copy as well, since it starts with the same bytes. Strings must be set up before glyph
 * names, because the names are looked up among them. A broken INDEX or a missing CharStrings
 * offset refuses the font, while a damaged Private DICT falls back to default values.
 */
#include "font/src/cff/cff_font.h"

#include "core/src/byte_reader.h"
#include "core/src/unicode.h"
#include "font/src/cff/cff_charset.h"
#include "font/src/cff_standard_strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace zarn::font {
namespace {

// Ranges are 32-bit; larger programs are refused before anything is read.
constexpr std::size_t max_program_size = std::numeric_limits<std::uint32_t>::max();

// A delta-coded array: each value is the previous decoded value plus the
// operand; the values pair up as (bottom, top), an odd last one dropped.
std::vector<std::pair<double, double>> delta_pairs(std::span<const CffDictEntry> dict, std::uint16_t op) {
    std::vector<std::pair<double, double>> pairs;
    const CffDictEntry* entry = cff_dict_find(dict, op);
    if (!entry)
        return pairs;
    double value = 0;
    double bottom = 0;
    // The operands -15 15 700 12 decode to -15, 0, 700 and 712, giving the pairs (-15, 0) and
    // (700, 712).
    for (std::size_t i = 0; i < entry->operands.size(); ++i) {
        value += entry->operands[i];
        if (i % 2 == 0)
            bottom = value;
        else
            pairs.emplace_back(bottom, value);
    }
    return pairs;
}

bool is_ascii(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
}

// Views of the String INDEX items as valid UTF-8. An item that is not gets
// its repaired text appended to the font's bytes first (all at once, before
// any view is taken, so no later growth moves what the views point at).
void keep_strings(CffFont& font, const std::vector<CffRange>& items) {
    std::vector<std::pair<std::size_t, std::string>> repaired;
    std::size_t extra = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto bytes = font.program(items[i]);
        // ASCII is already valid UTF-8, so these items skip the conversion and its temporary
        // string.
        if (is_ascii(bytes))
            continue;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string valid = core::to_valid_utf8(text);
        if (valid == text)
            continue;
        extra += valid.size();
        repaired.emplace_back(i, std::move(valid));
    }
    // Repaired items get a new range past the end of the program; the others keep their range. The
    // list keeps its order and length, because string identifiers index into it.
    std::vector<CffRange> ranges = items;
    font.bytes.reserve(font.bytes.size() + extra);
    for (auto& [i, text] : repaired) {
        ranges[i] = {std::uint32_t(font.bytes.size()), std::uint32_t(text.size())};
        font.bytes.insert(font.bytes.end(), text.begin(), text.end());
    }
    // From here on `font.bytes` must not grow or be reallocated, or the views stored below would
    // dangle.
    font.strings.reserve(ranges.size());
    for (CffRange range : ranges) {
        auto bytes = font.program(range);
        // A view of length 0 still points into the bytes, so an empty string
        // stays apart from "no name" (a null view).
        const char* start = reinterpret_cast<const char*>(font.bytes.data()) + range.offset;
        font.strings.emplace_back(start, bytes.size());
    }
}

// Fills both directions: glyph to name and name to glyph. When several glyphs share a name, each
// keeps it in `names_by_glyph`, but `glyph_names` holds the last of them. A glyph without an
// identifier, or whose identifier finds no string, keeps the null view.
void keep_glyph_names(CffFont& font, const std::vector<std::uint32_t>& sids) {
    font.names_by_glyph.assign(sids.size(), std::string_view());
    font.glyph_names.reserve(sids.size());
    for (std::size_t g = 0; g < sids.size(); ++g) {
        if (sids[g] == cff_charset_none)
            continue;
        auto name = cff_string_for_sid(font, sids[g]);
        if (!name)
            continue;
        font.names_by_glyph[g] = *name;
        font.glyph_names[*name] = std::uint16_t(g);
    }
}

void keep_cids(CffFont& font, const std::vector<std::uint32_t>& cids, std::size_t charset_offset) {
    // Offsets 0 to 2 name no CIDs: only CID 0 maps, to glyph 0.
    std::uint32_t largest = 0;
    bool read = charset_offset > 2;
    if (read) {
        for (std::uint32_t cid : cids) {
            if (cid != cff_charset_none)
                largest = std::max(largest, cid & 0xFFFF);
        }
    }
    // The table is just long enough for the largest CID, and gaps hold no_glyph. Glyphs with the
    // CIDs 0, 5 and 3 give six entries: CID 0 maps to glyph 0, CID 3 to glyph 2 and CID 5 to glyph
    // 1.
    font.cid_to_gid.assign(std::size_t(largest) + 1, CffFont::no_glyph);
    font.cid_to_gid[0] = 0;
    if (!read)
        return;
    for (std::size_t g = 1; g < cids.size(); ++g) {
        // A charset range can count past 0xFFFF, so the CID is cut to 16 bits. The search for the
        // largest CID uses the same mask, which keeps this index inside the table.
        if (cids[g] != cff_charset_none)
            font.cid_to_gid[cids[g] & 0xFFFF] = std::uint16_t(g);
    }
}

}  // namespace

// `parent` is the Top DICT, or a Font DICT in a CID-keyed font. When the entry is missing, has
// fewer than two operands or points outside the data, the result is a default CffPrivateDict
// rather than an error.
CffPrivateDict parse_cff_private_dict(std::span<const std::uint8_t> data, std::span<const CffDictEntry> parent) {
    CffPrivateDict result;
    const CffDictEntry* entry = cff_dict_find(parent, cff_op::private_dict);
    if (!entry || entry->operands.size() < 2)
        return result;
    // The operands come as size first, then offset.
    std::size_t size = cff_dict_offset(entry->operands[0]);
    std::size_t offset = cff_dict_offset(entry->operands[1]);
    // Subtracting after the first test avoids the overflow that offset + size could have, as
    // cff_dict_offset can return the largest size_t.
    if (offset > data.size() || size > data.size() - offset)
        return result;
    std::vector<CffDictEntry> dict = parse_cff_dict(data.subspan(offset, size));

    if (auto subrs = cff_dict_number(dict, cff_op::subrs)) {
        std::size_t relative = cff_dict_offset(*subrs);
        // The Subrs offset counts from the start of the Private DICT, not of the program: a DICT
        // at 1000 with the operand 50 has its subroutines at 1050. An INDEX that can't be read
        // leaves the list empty and the font usable.
        if (relative < data.size() - offset) {
            auto index = read_cff_index(data, offset + relative);
            if (index.ok())
                result.local_subrs = std::move(index.value().items);
        }
    }
    result.blue_values = delta_pairs(dict, cff_op::blue_values);
    result.other_blues = delta_pairs(dict, cff_op::other_blues);
    auto number = [&](std::uint16_t op, double fallback) { return cff_dict_number(dict, op).value_or(fallback); };
    result.default_width_x = number(cff_op::default_width_x, 0);
    result.nominal_width_x = number(cff_op::nominal_width_x, 0);
    result.std_hw = number(cff_op::std_hw, 0);
    result.std_vw = number(cff_op::std_vw, 0);
    // 0.039625, 7 and 1 are the values the CFF format prescribes when these operators are absent.
    result.blue_scale = number(cff_op::blue_scale, 0.039625);
    result.blue_shift = number(cff_op::blue_shift, 7);
    result.blue_fuzz = number(cff_op::blue_fuzz, 1);
    return result;
}

core::Result<std::vector<CffPrivateDict>> parse_cff_fdarray(std::span<const std::uint8_t> data,
                                                             std::span<const CffDictEntry> top) {
    auto offset = cff_dict_number(top, cff_op::fd_array);
    if (!offset)
        return core::Error("CID CFF missing FDArray offset (operator 12 36)");
    std::size_t start = cff_dict_offset(*offset);
    if (start >= data.size())
        return core::Error("CFF FDArray offset out of bounds");
    auto index = read_cff_index(data, start);
    if (!index.ok())
        return std::move(index).error();
    std::vector<CffPrivateDict> privates;
    privates.reserve(std::max<std::size_t>(1, index.value().items.size()));
    // Each Font DICT gives exactly one element, a default one if its Private DICT is unusable, so
    // positions keep matching the numbers FDSelect assigns.
    for (CffRange item : index.value().items)
        privates.push_back(parse_cff_private_dict(data, parse_cff_dict(cff_bytes(data, item))));
    // An empty FDArray still yields one default element, so the list is never empty and the number
    // 0 that FDSelect falls back to has an entry.
    if (privates.empty())
        privates.emplace_back();
    return privates;
}

core::Result<std::vector<std::uint8_t>> parse_cff_fdselect(std::span<const std::uint8_t> data,
                                                            std::span<const CffDictEntry> top,
                                                            std::size_t glyph_count) {
    auto offset = cff_dict_number(top, cff_op::fd_select);
    if (!offset)
        return core::Error("CID CFF missing FDSelect offset (operator 12 37)");
    std::size_t start = cff_dict_offset(*offset);
    if (start >= data.size())
        return core::Error("CFF FDSelect offset out of bounds");
    core::ByteReader in(data);
    in.seek(start);
    std::uint8_t format = in.u8();
    // Glyphs start with Font DICT 0 and keep it when no range covers them or the format is neither
    // 0 nor 3.
    std::vector<std::uint8_t> fds(glyph_count, 0);
    if (format == 0) {
        auto bytes = in.bytes(glyph_count);
        if (in.failed())
            return core::Error("CFF FDSelect format 0 truncated");
        std::copy(bytes.begin(), bytes.end(), fds.begin());
    } else if (format == 3) {
        if (in.remaining() < 2)
            return core::Error("CFF FDSelect format 3 truncated");
        std::size_t range_count = in.u16_be();
        // A range is three bytes, a first glyph and a Font DICT number, and two more bytes hold
        // the closing sentinel; two ranges thus need 8 bytes.
        if (in.remaining() < range_count * 3 + 2)
            return core::Error("CFF FDSelect format 3 ranges truncated");
        // The first glyph is read ahead, so that each round reads a Font DICT number and the glyph
        // where its range stops. With the values 0, 1, 10, 0, 20, glyphs 0 to 9 get Font DICT 1
        // and glyphs 10 to 19 get 0.
        std::size_t first = in.u16_be();
        for (std::size_t r = 0; r < range_count; ++r) {
            std::uint8_t fd = in.u8();
            std::size_t next = in.u16_be();  // the next range's first glyph, or the sentinel
            // Clamping both ends keeps the writes inside `fds` when the table names glyphs the
            // font lacks. A range whose end is not above its start writes nothing.
            std::size_t from = std::min(first, glyph_count);
            std::size_t to = std::min(next, glyph_count);
            for (std::size_t g = from; g < to; ++g)
                fds[g] = fd;
            first = next;
        }
    }
    return fds;
}

namespace {

// The x scale of a DICT's FontMatrix, when it has one of six operands.
std::optional<double> matrix_scale(std::span<const CffDictEntry> dict) {
    const CffDictEntry* matrix = cff_dict_find(dict, cff_op::font_matrix);
    if (!matrix || matrix->operands.size() != 6)
        return std::nullopt;
    return matrix->operands[0];
}

// Units per em for a glyph-space scale of `scale` (an em is 1/scale
// units), when that is a grid a font is drawn on.
std::optional<std::uint16_t> plausible_units(double scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0))
        return std::nullopt;
    // Rounding absorbs the inexact decimal: 0.001 gives 1000, and 0.000488281 gives 2048.
    const double units = std::round(1 / scale);
    if (!(units >= 16 && units <= 16384))
        return std::nullopt;
    return std::uint16_t(units);
}

// A CID-keyed font's glyphs are scaled by the Top DICT's matrix and then by
// their Font DICT's; the first Font DICT stands for all.
std::uint16_t units_per_em_of(std::span<const std::uint8_t> data, std::span<const CffDictEntry> top, bool is_cid) {
    const std::optional<double> top_scale = matrix_scale(top);
    std::optional<double> font_dict_scale;
    if (is_cid) {
        const std::optional<double> offset = cff_dict_number(top, cff_op::fd_array);
        if (offset && cff_dict_offset(*offset) < data.size()) {
            auto index = read_cff_index(data, cff_dict_offset(*offset));
            if (index.ok() && !index.value().items.empty())
                font_dict_scale = matrix_scale(parse_cff_dict(cff_bytes(data, index.value().items.front())));
        }
    }
    // The usual split, 1 in one matrix and 0.001 in the other, multiplies to 0.001 and gives 1000.
    // If both hold 0.001 the product would mean 1000000 units, which is refused, and the loop
    // below then takes the Font DICT's scale alone.
    if (top_scale && font_dict_scale) {
        if (auto units = plausible_units(*top_scale * *font_dict_scale))
            return *units;
    }
    // The Font DICT's scale is tried before the Top DICT's. In a font that is not CID-keyed the
    // first is empty, so the Top DICT decides.
    for (const std::optional<double>& scale : {font_dict_scale, top_scale}) {
        if (scale) {
            if (auto units = plausible_units(*scale))
                return *units;
        }
    }
    // Matches the format's default FontMatrix, whose scale is 0.001.
    return 1000;
}

}  // namespace

core::Result<CffFont> parse_cff(std::span<const std::uint8_t> data) {
    // Four bytes are the fixed part of the header, and the check must come before data[2] is read.
    if (data.size() < 4)
        return core::Error("CFF data too short");
    // The header states its own length, and the Name INDEX starts right after it. That INDEX is
    // read just to find where the next one begins.
    std::size_t header_size = data[2];
    if (data.size() < header_size)
        return core::Error("CFF header size exceeds data");
    if (data.size() > max_program_size)
        return core::Error("CFF data too large");

    auto names = read_cff_index(data, header_size);
    if (!names.ok())
        return std::move(names).error();
    auto top_dicts = read_cff_index(data, names.value().end);
    if (!top_dicts.ok())
        return std::move(top_dicts).error();
    auto strings = read_cff_index(data, top_dicts.value().end);
    if (!strings.ok())
        return std::move(strings).error();
    auto global_subrs = read_cff_index(data, strings.value().end);
    if (!global_subrs.ok())
        return std::move(global_subrs).error();
    if (top_dicts.value().items.empty())
        return core::Error("CFF has no Top DICT");
    // Only the first font of the program is read; further Top DICTs are ignored.
    std::vector<CffDictEntry> top = parse_cff_dict(cff_bytes(data, top_dicts.value().items.front()));

    auto charstrings_offset = cff_dict_number(top, cff_op::charstrings);
    if (!charstrings_offset)
        return core::Error("CFF Top DICT missing CharStrings offset");
    std::size_t charstrings_start = cff_dict_offset(*charstrings_offset);
    if (charstrings_start >= data.size())
        return core::Error("CFF CharStrings offset out of bounds");
    auto charstrings = read_cff_index(data, charstrings_start);
    if (!charstrings.ok())
        return std::move(charstrings).error();

    CffFont font;
    font.charstrings = std::move(charstrings.value().items);
    font.global_subrs = std::move(global_subrs.value().items);
    // The CharStrings INDEX has one item per glyph, so its length sets the glyph count that
    // FDSelect and the charset are read with.
    font.num_glyphs = font.charstrings.size();
    const CffDictEntry* ros = cff_dict_find(top, cff_op::ros);
    // The ROS operator marks a CID-keyed font. Such a font must have both FDArray and FDSelect,
    // and an error in either refuses it.
    font.is_cid = ros && !ros->operands.empty();
    if (font.is_cid) {
        auto privates = parse_cff_fdarray(data, top);
        if (!privates.ok())
            return std::move(privates).error();
        auto fd_select = parse_cff_fdselect(data, top, font.num_glyphs);
        if (!fd_select.ok())
            return std::move(fd_select).error();
        font.private_dicts = std::move(privates.value());
        font.fd_select = std::move(fd_select.value());
    } else {
        // Other fonts have a single Private DICT, named by the Top DICT itself.
        font.private_dicts.push_back(parse_cff_private_dict(data, top));
    }
    // An absent operator means offset 0, the predefined Standard encoding; the charset offset
    // below defaults to 0 likewise.
    font.encoding_offset = cff_dict_offset(cff_dict_number(top, cff_op::encoding).value_or(0));
    font.units_per_em = units_per_em_of(data, top, font.is_cid);

    // Only now is the program copied: the names are views of the copy.
    font.bytes.assign(data.begin(), data.end());
    keep_strings(font, strings.value().items);
    std::size_t charset_offset = cff_dict_offset(cff_dict_number(top, cff_op::charset).value_or(0));
    std::vector<std::uint32_t> ids = read_cff_charset(data, charset_offset, font.num_glyphs);
    if (font.is_cid)
        keep_cids(font, ids, charset_offset);
    else
        keep_glyph_names(font, ids);
    return font;
}

std::optional<std::uint16_t> cff_gid_for_cid(const CffFont& font, std::uint16_t cid) {
    // Covers both ways a CID can be missing: beyond the largest one the charset names, or in a gap
    // between named ones.
    if (cid >= font.cid_to_gid.size() || font.cid_to_gid[cid] == CffFont::no_glyph)
        return std::nullopt;
    return font.cid_to_gid[cid];
}

std::optional<std::string_view> cff_string_for_sid(const CffFont& font, std::uint32_t sid) {
    if (sid < cff_standard_string_count)
        return cff_standard_string(sid);
    // Identifiers below the standard count name built-in strings, and the font's own follow
    // directly: an identifier equal to cff_standard_string_count is strings[0]. The test above
    // keeps the subtraction from wrapping around.
    std::size_t item = sid - cff_standard_string_count;
    if (item >= font.strings.size())
        return std::nullopt;
    return font.strings[item];
}

}  // namespace zarn::font
