/*
 * Derives a code to name list by joining two lookups: cmap gives each byte code a glyph id, and
 * that id indexes the names from 'post'. The choice between symbol and Macintosh subtable is made
 * once, before the loop, and holds for all 256 codes.
 */
#include "font/src/ttf/truetype_program_encoding.h"

#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_post_names.h"

namespace zarn::font {
namespace {

// The first glyph other than 0 that a subtable of the platform and encoding
// gives the code, trying them in directory order.
std::uint16_t subtables_glyph(std::span<const std::uint8_t> cmap, std::uint16_t platform, std::uint16_t encoding,
                              std::uint16_t code) {
    const std::size_t count = cmap_record_count(cmap);
    for (std::size_t i = 0; i < count; ++i) {
        CmapEncodingRecord record = cmap_record(cmap, i);
        if (record.platform != platform || record.encoding != encoding)
            continue;
        // A result of 0 does not end the search; a later record with the same platform and
        // encoding may still map the code.
        if (std::uint16_t glyph = cmap_subtable_glyph(cmap, record.offset, code))
            return glyph;
    }
    return 0;
}

bool has_subtable(std::span<const std::uint8_t> cmap, std::uint16_t platform, std::uint16_t encoding) {
    const std::size_t count = cmap_record_count(cmap);
    for (std::size_t i = 0; i < count; ++i) {
        CmapEncodingRecord record = cmap_record(cmap, i);
        // A record whose offset lies outside the table does not count, so a damaged symbol record
        // does not keep the Macintosh one from being used.
        if (record.platform == platform && record.encoding == encoding && record.offset < cmap.size())
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<CodeGlyphName>> truetype_program_encoding(std::span<const std::uint8_t> program) {
    if (!has_truetype_magic(program))
        return std::nullopt;
    auto cmap = sfnt_table_view(program, "cmap");
    const bool symbol = has_subtable(cmap, 3, 0);
    // When both are present the symbol subtable wins, and codes it lacks are not looked up in the
    // other.
    if (!symbol && !has_subtable(cmap, 1, 0))
        return std::nullopt;
    auto names = truetype_post_glyph_names(program);
    if (names.empty())
        return std::nullopt;

    std::vector<CodeGlyphName> encoding;
    for (unsigned code = 0; code < 256; ++code) {
        std::uint16_t glyph = 0;
        if (symbol) {
            glyph = subtables_glyph(cmap, 3, 0, std::uint16_t(code));
            // Symbol fonts often place their codes in a private range: 0x41 is tried as is, then
            // as 0xF041.
            if (glyph == 0)
                glyph = subtables_glyph(cmap, 3, 0, std::uint16_t(0xF000 + code));
        } else {
            glyph = subtables_glyph(cmap, 1, 0, std::uint16_t(code));
        }
        // The name list may be shorter than the glyph range cmap refers to, so the id is checked
        // before it is used as an index.
        if (glyph >= names.size() || names[glyph].empty() || names[glyph] == ".notdef")
            continue;
        encoding.push_back({std::uint8_t(code), names[glyph]});
    }
    if (encoding.empty())
        return std::nullopt;
    return encoding;
}

}  // namespace zarn::font
