/*
 * Finds tables through the directory of an sfnt font, hands them out as ranges, views or copies,
 * and builds a whole TrueType font from such copies. Every table access starts in sfnt_find_table,
 * which looks only at the directory. Its range must therefore pass `fits` before any bytes are
 * taken. While a font is parsed, a bad range ends the work for a required table but leaves an
 * optional one empty.
 */
#include "font/src/ttf/truetype_font.h"

#include "core/src/byte_reader.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <string>

namespace zarn::font {
namespace {

constexpr std::size_t sfnt_header_size = 12;
constexpr std::size_t sfnt_record_size = 16;
constexpr std::uint32_t version_1 = 0x00010000;
constexpr std::uint32_t tag_true = 0x74727565;  // "true"
constexpr std::uint32_t tag_otto = 0x4F54544F;  // "OTTO"

// Tags in messages are their bytes as text; a byte that is no UTF-8 shows as
// the replacement character.
std::string tag_text(std::string_view tag) { return core::to_valid_utf8(tag); }

// Added in 64 bits, since two 32-bit fields near their maximum would wrap and seem to fit.
bool fits(std::span<const std::uint8_t> data, SfntTableRange range) {
    return std::uint64_t(range.offset) + range.length <= data.size();
}

// The range must have passed `fits`: subspan does not check its bounds.
std::vector<std::uint8_t> copy_range(std::span<const std::uint8_t> data, SfntTableRange range) {
    auto bytes = data.subspan(range.offset, range.length);
    return {bytes.begin(), bytes.end()};
}

// A required table; either failure of the lookup becomes one message that
// names the table, to which the caller adds what it was reading.
core::Result<std::vector<std::uint8_t>> required_table(std::span<const std::uint8_t> data, std::string_view tag) {
    auto range = sfnt_find_table(data, tag);
    if (!range || !fits(data, *range))
        return core::Error(
            core::format("missing required TrueType table '{}' or table extends past data", tag_text(tag)));
    return copy_range(data, *range);
}

core::Result<std::vector<std::uint8_t>> required_table(std::span<const std::uint8_t> data, std::string_view tag,
                                                       std::string_view context) {
    auto table = required_table(data, tag);
    if (!table.ok())
        return std::move(table).error().with_context(std::string(context));
    return table;
}

// An optional table is empty when absent or out of range, never an error.
std::vector<std::uint8_t> optional_table(std::span<const std::uint8_t> data, std::string_view tag) {
    auto range = sfnt_find_table(data, tag);
    if (!range || !fits(data, *range))
        return {};
    return copy_range(data, *range);
}

}  // namespace

std::optional<SfntTableRange> sfnt_find_table(std::span<const std::uint8_t> data, std::string_view tag) {
    if (tag.size() != 4 || data.size() < sfnt_header_size)
        return std::nullopt;
    core::ByteReader in(data);
    in.skip(4);
    std::size_t count = in.u16_be();
    // The whole directory has to be present, even if the wanted record comes early: 43 bytes
    // announcing 2 tables fail, as (43 - 12) / 16 is 1, while 44 bytes are enough.
    if (count > (data.size() - sfnt_header_size) / sfnt_record_size)
        return std::nullopt;
    in.seek(sfnt_header_size);
    for (std::size_t i = 0; i < count; ++i) {
        auto record = in.bytes(sfnt_record_size);
        if (record.empty())
            return std::nullopt;
        bool same = true;
        // The cast matters for tag bytes from 0x80 up, which are negative where char is signed and
        // would never equal the unsigned record byte.
        for (std::size_t k = 0; k < 4; ++k)
            same = same && record[k] == std::uint8_t(tag[k]);
        if (!same)
            continue;
        // A record is tag, checksum, offset and length, four bytes each; skipping 8 passes over
        // the tag and the checksum.
        core::ByteReader fields(record.subspan(8));
        SfntTableRange range;
        range.offset = fields.u32_be();
        range.length = fields.u32_be();
        return range;
    }
    return std::nullopt;
}

// The view shares the storage of `data` and must not outlive it, unlike the copy sfnt_table makes.
std::span<const std::uint8_t> sfnt_table_view(std::span<const std::uint8_t> data, std::string_view tag) {
    auto range = sfnt_find_table(data, tag);
    if (!range || !fits(data, *range))
        return {};
    return data.subspan(range->offset, range->length);
}

bool has_truetype_magic(std::span<const std::uint8_t> data) {
    if (data.size() < sfnt_header_size)
        return false;
    std::uint32_t magic = core::ByteReader(data).u32_be();
    return magic == version_1 || magic == tag_true;
}

core::Result<std::vector<std::uint8_t>> sfnt_table(std::span<const std::uint8_t> data, std::string_view tag) {
    auto range = sfnt_find_table(data, tag);
    // Absence and a bad range are reported apart here, where required_table merges them into one
    // message.
    if (!range)
        return core::Error(core::format("sfnt table '{}' not found", tag_text(tag)));
    if (!fits(data, *range))
        return core::Error(core::format("sfnt table '{}' extends past end of data ({} + {} > {})", tag_text(tag),
                                        range->offset, range->length, data.size()));
    return copy_range(data, *range);
}

core::Result<TrueTypeFont> parse_truetype(std::span<const std::uint8_t> data) {
    if (data.size() < sfnt_header_size)
        return core::Error("TrueType data too short for header");
    std::uint32_t magic = core::ByteReader(data).u32_be();
    // Tested before the general check so that a font with CFF outlines gets a message naming the
    // right parser.
    if (magic == tag_otto)
        return core::Error("font is OpenType/CFF (OTTO), not TrueType; use CFF parser");
    if (magic != version_1 && magic != tag_true)
        return core::Error(core::format("unrecognized TrueType magic: 0x{:08X}", magic));

    TrueTypeFont font;
    ZARN_TRY_ASSIGN(auto head, required_table(data, "head", "reading head table"));
    // 54 bytes is the full head table, which covers both seeks below: unitsPerEm at 18 and
    // indexToLocFormat at 50.
    if (head.size() < 54)
        return core::Error("head table too short");
    core::ByteReader head_in(head);
    head_in.seek(18);
    font.units_per_em = head_in.u16_be();
    head_in.seek(50);
    font.long_loca = head_in.i16_be() == 1;
    if (font.units_per_em == 0)
        return core::Error("head.unitsPerEm is 0");

    ZARN_TRY_ASSIGN(auto maxp, required_table(data, "maxp", "reading maxp table"));
    // Six bytes reach just past the glyph count at 4, so the short form of the table is accepted
    // too.
    if (maxp.size() < 6)
        return core::Error("maxp table too short");
    core::ByteReader maxp_in(maxp);
    maxp_in.seek(4);
    font.num_glyphs = maxp_in.u16_be();
    // Only the 32-byte form has the hinting limits; for a shorter table they keep their zero
    // defaults.
    if (maxp.size() >= 32) {
        maxp_in.seek(16);
        font.maxp_limits.max_twilight_points = maxp_in.u16_be();
        font.maxp_limits.max_storage = maxp_in.u16_be();
        font.maxp_limits.max_function_defs = maxp_in.u16_be();
        // The three reads above end at byte 22; the seek passes over maxInstructionDefs, which is
        // not kept.
        maxp_in.seek(24);
        font.maxp_limits.max_stack_elements = maxp_in.u16_be();
    }

    ZARN_TRY_ASSIGN(auto hhea, required_table(data, "hhea", "reading hhea table"));
    if (hhea.size() < 36)
        return core::Error("hhea table too short");
    core::ByteReader hhea_in(hhea);
    // The metrics count is the last field of the 36-byte table.
    hhea_in.seek(34);
    font.num_h_metrics = hhea_in.u16_be();

    // The program of a CID-keyed TrueType font maps no characters (its
    // glyphs are reached by id) and is often embedded without a cmap: such
    // a font is read with an empty one.
    font.cmap = optional_table(data, "cmap");
    // These tables are copied as they are: their lengths are not compared with num_glyphs or
    // num_h_metrics, so code that indexes them has to check its own bounds.
    ZARN_TRY_ASSIGN(font.loca, required_table(data, "loca", "reading loca table"));
    ZARN_TRY_ASSIGN(font.glyf, required_table(data, "glyf", "reading glyf table"));
    ZARN_TRY_ASSIGN(font.hmtx, required_table(data, "hmtx", "reading hmtx table"));
    font.fpgm = optional_table(data, "fpgm");
    font.prep = optional_table(data, "prep");
    // The trailing space belongs to the tag; a three-byte tag would match no record.
    font.cvt = optional_table(data, "cvt ");
    return font;
}

}  // namespace zarn::font
