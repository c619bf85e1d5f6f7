/*
 * Produces a list of names indexed by glyph id from the 'post' table. The glyph count of 'maxp'
 * limits the list, and the version word picks the reader: format 1 takes the standard names in
 * order, format 2 resolves a stored index per glyph. Failures give an empty list.
 */
#include "font/src/ttf/truetype_post_names.h"

#include "core/src/packed_strings.h"
#include "font/src/tables/mac_glyph_names_data.h"
#include "font/src/ttf/truetype_font.h"

#include "core/src/byte_reader.h"

#include <optional>
#include <string_view>

namespace zarn::font {
namespace {

// Packed, so that the names need no relocation when the program starts.
constexpr auto mac_glyph_names =
    core::pack_strings<core::packed_length(tables::mac_glyph_names)>(tables::mac_glyph_names);

// No value means an unreadable 'maxp', which is distinct from a font that declares 0 glyphs.
std::optional<std::size_t> glyph_count(std::span<const std::uint8_t> program) {
    auto maxp = sfnt_table_view(program, "maxp");
    if (maxp.size() < 6)
        return std::nullopt;
    return std::size_t(maxp[4] << 8 | maxp[5]);
}

constexpr std::size_t post_header_size = 32;

std::vector<std::string> format1_names(std::size_t count) {
    if (count > mac_glyph_names.size())
        count = mac_glyph_names.size();
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.emplace_back(mac_glyph_names[i]);
    return names;
}

std::vector<std::string> format2_names(std::span<const std::uint8_t> post, std::size_t count) {
    core::ByteReader in(post);
    in.seek(post_header_size);
    std::size_t declared = in.u16_be();
    if (in.failed())
        return {};
    if (count > declared)
        count = declared;
    // Cutting the count to the bytes left ensures the index read fits, so the loop below can use
    // the indices unchecked.
    if (count > in.remaining() / 2)
        count = in.remaining() / 2;
    auto indices = in.bytes(2 * count);

    // The Pascal strings after the indices, in order; each takes at least
    // its length byte, so there are no more of them than bytes.
    std::vector<std::string_view> strings;
    while (in.remaining() > 0) {
        std::size_t length = in.u8();
        auto text = in.bytes(length);
        // A string cut off by the table's end is dropped and ends the list. Strings of length 0
        // are kept, because later indices count them.
        if (in.failed())
            break;
        // These views point into the table; the text is copied only when a glyph uses it.
        strings.emplace_back(reinterpret_cast<const char*>(text.data()), text.size());
    }

    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Indices beyond the standard names continue into the table's own strings: with 258
        // standard names, index 260 picks strings[2].
        std::size_t index = std::size_t(indices[2 * i] << 8 | indices[2 * i + 1]);
        if (index < mac_glyph_names.size())
            names.emplace_back(mac_glyph_names[index]);
        else if (index - mac_glyph_names.size() < strings.size())
            names.emplace_back(strings[index - mac_glyph_names.size()]);
        else
            names.emplace_back();
    }
    return names;
}

}  // namespace

std::vector<std::string> truetype_post_glyph_names(std::span<const std::uint8_t> program) {
    auto count = glyph_count(program);
    auto post = sfnt_table_view(program, "post");
    if (!count || post.size() < post_header_size)
        return {};
    std::uint32_t version = std::uint32_t(post[0]) << 24 | std::uint32_t(post[1]) << 16 | post[2] << 8 | post[3];
    switch (version) {
    case 0x00010000:
        return format1_names(*count);
    case 0x00020000:
        return format2_names(post, *count);
    default:
        return {};
    }
}

}  // namespace zarn::font
