/*
 * Pairs the codes of a font with glyph names, by font kind. A simple font fills a table of 256
 * slots in three layers, each written over the one before: names derived from the encoding's
 * characters, names from the embedded program, then the differences. The filled slots are read out
 * in code order.
 */
#include "font/src/font_glyph_names.h"

#include "font/src/glyph_names.h"
#include "font/src/program_text.h"

#include <array>

namespace zarn::font {
namespace {

std::optional<std::vector<CodeGlyphName>> simple_names(const SimpleFont& font) {
    std::array<std::optional<std::string>, 256> names;
    for (std::size_t code = 0; code < names.size(); ++code) {
        auto code_point = simple_encoding_char(font.encoding, std::uint8_t(code));
        if (!code_point)
            continue;
        // A character without a listed name leaves its slot empty, and a later layer can still
        // fill it.
        if (auto name = glyph_list_name(*code_point))
            names[code] = std::string(*name);
    }
    // The program's own names: the glyphs the codes draw, whatever
    // characters a ToUnicode map gives them.
    if (font.program_encoding_base && font.program) {
        // Codes the program does not name keep the name found through the encoding.
        if (auto program_names = program_code_names(*font.program, font.program_kind)) {
            for (auto& pair : *program_names)
                names[pair.code] = std::move(pair.name);
        }
    }
    // Has to run last to override both earlier layers. When a code occurs twice, the later entry
    // wins.
    for (const auto& difference : font.differences)
        names[difference.code] = difference.name;

    std::vector<CodeGlyphName> pairs;
    for (std::size_t code = 0; code < names.size(); ++code)
        if (names[code])
            pairs.push_back({std::uint8_t(code), std::move(*names[code])});
    if (pairs.empty())
        return std::nullopt;
    return pairs;
}

}  // namespace

std::optional<std::vector<CodeGlyphName>> simple_font_glyph_names(const PdfFont& font) {
    return std::visit(core::Overloaded{
                          [](const SimpleFont& simple) { return simple_names(simple); },
                          [](const CompositeFont&) -> std::optional<std::vector<CodeGlyphName>> {
                              return std::nullopt;
                          },
                          [](const Type3Font& type3) -> std::optional<std::vector<CodeGlyphName>> {
                              if (type3.glyph_names.empty())
                                  return std::nullopt;
                              std::vector<CodeGlyphName> pairs;
                              // The pairs keep the iteration order of glyph_names, so their
                              // ascending order depends on that container.
                              for (const auto& [code, name] : type3.glyph_names)
                                  pairs.push_back({code, name});
                              return pairs;
                          },
                      },
                      font.value);
}

}  // namespace zarn::font
