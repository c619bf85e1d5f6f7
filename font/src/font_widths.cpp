/*
 * Finds advance widths on a scale where 1000 is one em. code_width turns the bytes of a code into
 * a number, the CID for a composite font, and hands it to glyph_width, which picks the source by
 * font kind and ends in a default. font_space_width consults similar sources but returns none in
 * place of a default, so a caller can tell a stated width from an assumed one.
 */
#include "font/src/font_widths.h"

#include "font/src/byte_string_map.h"
#include "font/src/standard14.h"
#include "font/src/subset_prefix.h"

namespace zarn::font {
namespace {

// The /Widths entry of a code, or none when the code is outside the array.
std::optional<double> widths_entry(const std::optional<SimpleWidths>& widths, std::uint32_t code) {
    if (!widths || code < widths->first_char)
        return std::nullopt;
    // Codes below first_char are already ruled out, so the difference cannot wrap: with first_char
    // 32, code 65 gives index 33.
    std::uint64_t index = std::uint64_t(code) - widths->first_char;
    if (index >= widths->widths.size())
        return std::nullopt;
    return widths->widths[index];
}

// A subset font carries a tag before its name, so ABCDEF+Helvetica has to be looked up as
// Helvetica. Callers must test for null, which a font without a base name gives.
const WidthTable* standard_table(const std::optional<std::string>& base_font) {
    return base_font ? standard14_widths(strip_subset_prefix(*base_font)) : nullptr;
}

// Type 3 widths are in glyph space, and the matrix takes them to text space. With a = 0.01 the
// factor is 10, so an entry of 50 becomes 500.
double type3_scale(const Type3Font& font) {
    return font.font_matrix.a * 1000.0;
}

}  // namespace

double glyph_width(const PdfFont& font, std::uint32_t code) {
    return std::visit(core::Overloaded{
                          [&](const SimpleFont& simple) {
                              if (auto width = widths_entry(simple.widths, code))
                                  return *width;
                              // The standard table is indexed by a one-byte code, so larger codes
                              // must leave before the lookup.
                              if (code > 255)
                                  return 600.0;
                              const WidthTable* table = standard_table(simple.base_font);
                              // A zero in the table counts as no width and falls through to 600.
                              if (table && (*table)[code] != 0)
                                  return double((*table)[code]);
                              return 600.0;
                          },
                          [&](const CompositeFont& composite) {
                              return composite.cid_font.widths.find(code).value_or(
                                  double(composite.cid_font.default_width));
                          },
                          [&](const Type3Font& type3) {
                              auto width = widths_entry(type3.widths, code);
                              return width ? *width * type3_scale(type3) : 0.0;
                          },
                      },
                      font.value);
}

std::uint32_t composite_code_cid(const CompositeFont& font, std::string_view code) {
    if (font.cmap)
        return cmap_code_to_cid(*font.cmap, code).value_or(0);
    // The bytes 01 02 select CID 0x0102, which is 258.
    return big_endian_value(code);
}

double code_width(const PdfFont& font, std::string_view code) {
    if (const auto* composite = std::get_if<CompositeFont>(&font.value))
        return glyph_width(font, composite_code_cid(*composite, code));
    return glyph_width(font, big_endian_value(code));
}

std::optional<double> font_space_width(const PdfFont& font) {
    return std::visit(core::Overloaded{
                          [](const SimpleFont& simple) -> std::optional<double> {
                              auto width = widths_entry(simple.widths, simple.space_code);
                              // An entry of 0 or below is passed over here, although glyph_width
                              // returns it as it stands.
                              if (width && *width > 0)
                                  return width;
                              const WidthTable* table = standard_table(simple.base_font);
                              if (table && (*table)[simple.space_code] != 0)
                                  return double((*table)[simple.space_code]);
                              return std::nullopt;
                          },
                          [](const CompositeFont& composite) { return composite.cid_font.widths.find(32); },
                          [](const Type3Font& type3) -> std::optional<double> {
                              auto width = widths_entry(type3.widths, 32);
                              if (!width)
                                  return std::nullopt;
                              // A zero entry is returned as 0 here; the simple font's test for a
                              // positive width does not apply.
                              return *width * type3_scale(type3);
                          },
                      },
                      font.value);
}

std::optional<CidWidths> cid_width_entries(const PdfFont& font) {
    const auto* composite = std::get_if<CompositeFont>(&font.value);
    if (!composite)
        return std::nullopt;
    // The entries are copied into a vector the result owns.
    auto entries = composite->cid_font.widths.entries();
    return CidWidths{composite->cid_font.default_width, {entries.begin(), entries.end()}};
}

}  // namespace zarn::font
