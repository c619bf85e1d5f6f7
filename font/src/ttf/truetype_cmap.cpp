/*
 * Turns characters and byte codes into glyph ids by reading the bytes of a cmap table in place.
 * The two searches at the end walk the encoding records, choose subtables by format or by platform
 * and encoding, and pass the subtable's offset to the reader for its format. Glyph 0 counts as no
 * answer in both, so the search moves on to the next candidate and gives none only after the last
 * one.
 */
#include "font/src/ttf/truetype_cmap.h"

#include "font/src/ttf/sfnt_bytes.h"

namespace zarn::font {
namespace {

// The format of the subtable at `offset`, or none when its first four bytes
// do not fit.
std::optional<std::uint16_t> subtable_format(std::span<const std::uint8_t> cmap, std::size_t offset) {
    if (!within(cmap, offset, 4))
        return std::nullopt;
    return u16_at(cmap, offset);
}

// Format 12 groups are scanned in order; they are sorted, so a group that
// starts above the code ends the search, and a group mapping the code to
// glyph 0 ends it too.
std::uint16_t format12_lookup(std::span<const std::uint8_t> cmap, std::size_t offset, char32_t c) {
    if (!within(cmap, offset, 16))
        return 0;
    std::size_t group_count = u32_at(cmap, offset + 12);
    // Capping the count by the whole 12-byte groups left after the 16-byte header lets the loop
    // read without further checks: with 40 bytes left, at most 3 groups are visited.
    std::size_t fitting = (cmap.size() - offset - 16) / 12;
    if (group_count > fitting)
        group_count = fitting;
    for (std::size_t i = 0; i < group_count; ++i) {
        std::size_t group = offset + 16 + 12 * i;
        std::uint32_t start = u32_at(cmap, group);
        std::uint32_t end = u32_at(cmap, group + 4);
        if (start > c)
            return 0;
        if (end < c)
            continue;
        // Glyph ids run on with the codes of a group: if it starts at 0x4E00 with glyph 100, code
        // 0x4E05 gives 105.
        std::uint32_t glyph = u32_at(cmap, group + 8) + (std::uint32_t(c) - start);
        // Clamped, because plain narrowing would turn an id such as 0x10005 into the unrelated
        // glyph 5.
        return glyph > 0xFFFF ? 0xFFFF : std::uint16_t(glyph);
    }
    return 0;
}

std::uint16_t format0_lookup(std::span<const std::uint8_t> cmap, std::size_t offset, std::uint16_t code) {
    // One glyph byte per code follows the 6-byte header, so the test covers just the byte that is
    // read.
    if (code > 0xFF || !within(cmap, offset + 6 + code, 1))
        return 0;
    return cmap[offset + 6 + code];
}

std::uint16_t format6_lookup(std::span<const std::uint8_t> cmap, std::size_t offset, std::uint16_t code) {
    if (!within(cmap, offset, 10))
        return 0;
    std::uint16_t first = u16_at(cmap, offset + 6);
    std::uint16_t count = u16_at(cmap, offset + 8);
    if (code < first || code >= std::uint16_t(first + count))
        return 0;
    // Two-byte glyph ids start after the 10-byte header: with `first` 32, code 35 is read at
    // offset + 16.
    std::size_t entry = offset + 10 + 2 * (std::size_t(code - first) & 0x7FFF);
    if (!within(cmap, entry, 2))
        return 0;
    return u16_at(cmap, entry);
}

}  // namespace

std::size_t cmap_record_count(std::span<const std::uint8_t> cmap) {
    if (cmap.size() < 4)
        return 0;
    std::size_t count = u16_at(cmap, 2);
    // A table of 20 bytes holds (20 - 4) / 8 = 2 records, whatever number its header announces.
    std::size_t fitting = (cmap.size() - 4) / 8;
    return count < fitting ? count : fitting;
}

CmapEncodingRecord cmap_record(std::span<const std::uint8_t> cmap, std::size_t index) {
    // Nothing is checked here; an index below cmap_record_count is what keeps these reads inside
    // the table.
    std::size_t position = 4 + 8 * index;
    return {u16_at(cmap, position), u16_at(cmap, position + 2), u32_at(cmap, position + 4)};
}

std::optional<std::uint16_t> cmap_format4_lookup(std::span<const std::uint8_t> cmap, std::size_t offset,
                                                 std::uint16_t code) {
    if (!within(cmap, offset, 14))
        return std::nullopt;
    // The field holds twice the segment count, so a stray low bit is cleared: 7 is read as 6,
    // three segments.
    const std::size_t seg_x2 = u16_at(cmap, offset + 6) & ~std::size_t(1);
    const std::size_t segments = seg_x2 / 2;
    const std::size_t ends = offset + 14;
    std::size_t i = 0;
    for (;; ++i) {
        if (i == segments || !within(cmap, ends + 2 * i, 2))
            return std::nullopt;
        // End codes are in rising order, so the first one at or above the code marks the only
        // segment that can hold it.
        if (u16_at(cmap, ends + 2 * i) >= code)
            break;
    }
    // Four parallel arrays of seg_x2 bytes each follow the header, with two padding bytes after
    // the end codes. For seg_x2 = 6 the ends are at offset + 14, the starts at 22, the deltas at
    // 28 and the range offsets at 34.
    std::size_t start_at = offset + 16 + seg_x2 + 2 * i;
    if (!within(cmap, start_at, 2))
        return std::nullopt;
    std::uint16_t start = u16_at(cmap, start_at);
    // The code lies in the gap before this segment: the subtable is readable but maps nothing,
    // hence 0 and not none.
    if (code < start)
        return std::uint16_t(0);
    std::size_t delta_at = offset + 16 + 2 * seg_x2 + 2 * i;
    std::size_t range_at = offset + 16 + 3 * seg_x2 + 2 * i;
    if (!within(cmap, delta_at, 2) || !within(cmap, range_at, 2))
        return std::nullopt;
    std::uint16_t delta = u16_at(cmap, delta_at);
    std::uint16_t range_offset = u16_at(cmap, range_at);
    // The sum is taken modulo 65536, which lets a delta act as a negative number: code 0x41 with
    // delta 0xFFE3 gives glyph 36.
    if (range_offset == 0)
        return std::uint16_t(code + delta);
    // The index lies at the idRangeOffset field's own position plus its
    // value, one entry per code from the segment's start.
    std::size_t index_at = range_at + range_offset + 2 * std::size_t(code - start);
    if (!within(cmap, index_at, 2))
        return std::nullopt;
    std::uint16_t glyph = u16_at(cmap, index_at);
    // Tested before the delta is added; otherwise an unmapped code would come out as the glyph
    // numbered `delta`.
    if (glyph == 0)
        return std::uint16_t(0);
    return std::uint16_t(glyph + delta);
}

std::uint16_t cmap_subtable_glyph(std::span<const std::uint8_t> cmap, std::size_t offset, std::uint16_t code) {
    if (!within(cmap, offset, 2))
        return 0;
    switch (u16_at(cmap, offset)) {
    case 0:
        return format0_lookup(cmap, offset, code);
    case 6:
        return format6_lookup(cmap, offset, code);
    case 4:
        // An unreadable subtable and an unmapped code both become 0 here, so callers have a single
        // value to test.
        return cmap_format4_lookup(cmap, offset, code).value_or(0);
    default:
        return 0;
    }
}

std::optional<std::uint16_t> truetype_glyph_for_char(std::span<const std::uint8_t> cmap, char32_t c) {
    const std::size_t count = cmap_record_count(cmap);
    if (count == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t offset = cmap_record(cmap, i).offset;
        // An offset outside the table yields no format, which compares unequal to 12, so the
        // record is passed over.
        if (subtable_format(cmap, offset) != 12)
            continue;
        if (std::uint16_t glyph = format12_lookup(cmap, offset, c))
            return glyph;
    }
    // Format 4 codes have 16 bits; without this test U+10041 would be narrowed to 0x41 and find
    // the wrong glyph.
    if (c <= 0xFFFF) {
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t offset = cmap_record(cmap, i).offset;
            if (subtable_format(cmap, offset) != 4)
                continue;
            if (std::uint16_t glyph = cmap_format4_lookup(cmap, offset, std::uint16_t(c)).value_or(0))
                return glyph;
        }
    }
    // Symbol fonts put their characters at 0xF000 + code.
    if (c < 256) {
        // The pass above has already tried the plain code in these subtables; here 0x41 is looked
        // up as 0xF041.
        for (std::size_t i = 0; i < count; ++i) {
            CmapEncodingRecord record = cmap_record(cmap, i);
            if (record.platform != 3 || record.encoding != 0 || subtable_format(cmap, record.offset) != 4)
                continue;
            if (std::uint16_t glyph = cmap_format4_lookup(cmap, record.offset, std::uint16_t(0xF000 + c)).value_or(0))
                return glyph;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> truetype_glyph_for_byte_code(std::span<const std::uint8_t> cmap, std::uint8_t code) {
    const std::size_t count = cmap_record_count(cmap);
    struct Subtable {
        std::uint16_t platform;
        std::uint16_t encoding;
    };
    constexpr Subtable order[] = {{1, 0}, {3, 0}, {0, 0}};
    // The preference is the outer loop, so a (1,0) subtable wins over a (3,0) one even when its
    // record comes later in the directory.
    for (const Subtable& wanted : order) {
        for (std::size_t i = 0; i < count; ++i) {
            CmapEncodingRecord record = cmap_record(cmap, i);
            if (record.platform != wanted.platform || record.encoding != wanted.encoding)
                continue;
            if (std::uint16_t glyph = cmap_subtable_glyph(cmap, record.offset, code))
                return glyph;
        }
    }
    return std::nullopt;
}

}  // namespace zarn::font
