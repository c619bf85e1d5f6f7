/*
 * Translates glyph names to code points and back. Names are found by binary search in tables
 * sorted by name, and glyph_name_to_unicode adds ligature names, hexadecimal forms and math names
 * as later steps. The reverse search goes through by_code_point, an index over the main list, so
 * it returns names from that list alone. The order and uniqueness both searches depend on are
 * checked at compile time, and an unsorted table stops the build.
 */
#include "font/src/glyph_names.h"

#include "core/src/hex.h"
#include "core/src/packed_strings.h"
#include "core/src/unicode.h"
#include "font/src/tables/glyph_list_data.h"
#include "font/src/tables/glyph_list_rest_data.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zarn::font {
namespace {

using tables::glyph_list;
using tables::glyph_list_rest;
using tables::GlyphNameEntry;

// Names the math fonts use that the glyph list lacks, in byte-wise order.
constexpr std::array<GlyphNameEntry, 15> math_glyph_names{{
    {"arrownortheast", 0x2197},
    {"arrowsoutheast", 0x2198},
    {"circledivide", 0x2298},
    {"circledot", 0x2299},
    {"circleminus", 0x2296},
    {"coproduct", 0x2210},
    {"dotlessj", 0x0237},
    {"mapsto", 0x21A6},
    {"minusplus", 0x2213},
    {"negationslash", 0x0338},
    {"owner", 0x220B},
    {"turnstileleft", 0x22A2},
    {"turnstileright", 0x22A3},
    {"vector", 0x20D7},
    {"wreathproduct", 0x2240},
}};

// The comparison is strict, so two equal neighbours fail as well and one pass proves both the
// order and the absence of repeats.
template <std::size_t N>
constexpr bool names_ascending(const std::array<GlyphNameEntry, N>& table) {
    for (std::size_t i = 1; i < N; ++i)
        if (!(table[i - 1].name < table[i].name))
            return false;
    return true;
}
static_assert(names_ascending(glyph_list), "the glyph list must be sorted by name, without repeats");
static_assert(names_ascending(math_glyph_names), "the math names must be sorted by name, without repeats");
static_assert(names_ascending(glyph_list_rest), "the rest of the glyph list must be sorted by name, without repeats");

// Indices of the glyph list ordered by code point, for the reverse search.
constexpr std::array<std::uint16_t, glyph_list.size()> by_code_point = [] {
    std::array<std::uint16_t, glyph_list.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint16_t(i);
    // The index is sorted while the list stays in name order, which the search by name needs.
    std::sort(order.begin(), order.end(),
              [](std::uint16_t a, std::uint16_t b) { return glyph_list[a].code_point < glyph_list[b].code_point; });
    return order;
}();

constexpr bool code_points_unique() {
    // Equal code points would be neighbours in the sorted index, so comparing neighbours is
    // enough. With a shared code point, the name glyph_list_name returns would depend on how the
    // sort happened to order the two.
    for (std::size_t i = 1; i < by_code_point.size(); ++i)
        if (glyph_list[by_code_point[i - 1]].code_point == glyph_list[by_code_point[i]].code_point)
            return false;
    return true;
}
static_assert(code_points_unique(), "no two glyph-list entries may share a code point");

// A glyph table as the program keeps it: the names packed (no pointers for
// the loader to relocate at start-up), the code points beside them.
template <std::size_t Count, std::size_t Chars>
struct PackedGlyphNames {
    core::PackedStrings<Count, Chars> names;
    std::array<char32_t, Count> code_points;
};

constexpr auto entry_name = [](const GlyphNameEntry& entry) { return entry.name; };

// Count is deduced from the table, but Chars must be given, since it sets the size of the packed
// type. The calls below compute it from the same table and the same projection that pack uses.
template <std::size_t Chars, std::size_t Count>
constexpr PackedGlyphNames<Count, Chars> pack(const std::array<GlyphNameEntry, Count>& table) {
    PackedGlyphNames<Count, Chars> packed{core::pack_strings<Chars>(table, entry_name), {}};
    // Entry i must match name i, because search finds a position among the names and reads the
    // code point there.
    for (std::size_t i = 0; i < Count; ++i)
        packed.code_points[i] = table[i].code_point;
    return packed;
}

constexpr auto packed_glyph_list = pack<core::packed_length(glyph_list, entry_name)>(glyph_list);
constexpr auto packed_glyph_list_rest = pack<core::packed_length(glyph_list_rest, entry_name)>(glyph_list_rest);
constexpr auto packed_math_glyph_names = pack<core::packed_length(math_glyph_names, entry_name)>(math_glyph_names);

// Binary search by name; the table is sorted by name.
template <std::size_t Count, std::size_t Chars>
std::optional<char32_t> search(const PackedGlyphNames<Count, Chars>& table, std::string_view name) {
    // Narrows the half-open range from low to high until low is the first entry not below the
    // name. For "owner" among the 15 math names the middles are 7, 11, 9 and 10, and the search
    // ends at index 10.
    std::size_t low = 0;
    std::size_t high = Count;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (table.names[middle] < name)
            low = middle + 1;
        else
            high = middle;
    }
    // A name after the last entry leaves low at Count, so this test must come before the table is
    // read.
    if (low == Count || table.names[low] != name)
        return std::nullopt;
    return table.code_points[low];
}

// Matches whole names and does not split them at the underscores: "f_f_i" gives U+FB03, but a
// combination not listed, such as "f_j", gives none.
std::optional<char32_t> ligature(std::string_view name) {
    struct Ligature {
        std::string_view name;
        char32_t code_point;
    };
    static constexpr Ligature ligatures[] = {
        {"f_f", 0xFB00}, {"f_i", 0xFB01}, {"f_l", 0xFB02}, {"s_t", 0xFB06}, {"f_f_i", 0xFB03}, {"f_f_l", 0xFB04},
    };
    for (const auto& entry : ligatures)
        if (entry.name == name)
            return entry.code_point;
    return std::nullopt;
}

// The hex digits as a number when there are 4 to 6 of them and nothing else.
std::optional<std::uint32_t> hex_number(std::string_view digits) {
    // Six digits reach at most 0xFFFFFF, so the 32-bit sum below cannot overflow. The result can
    // still lie above U+10FFFF or be a surrogate, which callers have to check.
    if (digits.size() < 4 || digits.size() > 6)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit = core::hex_digit_value(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

}  // namespace

// The main list comes first, so its reading wins if a name is in both tables.
std::optional<char32_t> glyph_list_search(std::string_view name) {
    if (auto found = search(packed_glyph_list, name))
        return found;
    return search(packed_glyph_list_rest, name);
}

std::optional<std::string_view> glyph_list_name(char32_t code_point) {
    const auto& code_points = packed_glyph_list.code_points;
    // The index elements are positions, so the comparison looks up the code point behind each one.
    // The packed table keeps the order of glyph_list, which makes positions computed from that
    // list valid here.
    auto it = std::lower_bound(by_code_point.begin(), by_code_point.end(), code_point,
                               [&](std::uint16_t index, char32_t key) { return code_points[index] < key; });
    if (it == by_code_point.end() || code_points[*it] != code_point)
        return std::nullopt;
    return packed_glyph_list.names[*it];
}

std::optional<char32_t> math_glyph_name_to_unicode(std::string_view name) {
    return search(packed_math_glyph_names, name);
}

// Listed names come before the patterns, so a name in the lists is never read as a hexadecimal
// form.
std::optional<char32_t> glyph_name_to_unicode(std::string_view name) {
    if (auto found = glyph_list_search(name))
        return found;
    if (auto found = ligature(name))
        return found;
    if (name.starts_with("uni")) {
        // A well-formed "uni" name decides alone: a number that is no scalar
        // value maps to nothing rather than to a reading under a later rule.
        if (auto value = hex_number(name.substr(3)))
            return core::is_scalar_value(*value) ? std::optional<char32_t>(char32_t(*value)) : std::nullopt;
    }
    // Takes forms such as "u1F600". A "uni" name that was not well formed also arrives here but
    // fails, since the "n" after the "u" is no hex digit.
    if (name.starts_with("u")) {
        if (auto value = hex_number(name.substr(1)))
            return core::is_scalar_value(*value) ? std::optional<char32_t>(char32_t(*value)) : std::nullopt;
    }
    // The math names come last, so they fill gaps and do not override an earlier reading.
    return math_glyph_name_to_unicode(name);
}

}  // namespace zarn::font
