// Type 1 programs of any bytes, read as given (PFA, or PFB when the first
// byte says so): parsing fails with an error or gives a font whose glyphs
// can be outlined and measured within the machine's limits, whose outlines
// carry a box that holds their points, and whose advances by code never
// fail. The same bytes also run as glyph programs and subroutines.
#include "font/src/type1/type1_glyphs.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

void exercise(std::span<const std::uint8_t> program) {
    using namespace zarn::font;
    auto parsed = parse_type1(program);
    if (!parsed.ok())
        return;
    const Type1Font& font = parsed.value();
    if (font.glyph_names.size() != font.charstrings.size() || font.subrs.size() > 10'000)
        std::abort();
    // Glyph runs are bounded per glyph; a hundred glyphs bound an input.
    std::size_t count = 0;
    for (const std::string& name : font.glyph_names) {
        if (++count > 100)
            break;
        (void)type1_glyph_advance_by_name(font, name);
        auto outline = type1_glyph_outline(font, name);
        if (!outline)
            continue;
        if (outline->contours.empty())
            std::abort();
        for (const auto& contour : outline->contours) {
            for (const OutlinePoint& point : contour) {
                if (point.x == point.x && (point.x < outline->bbox.x_min - 1.0 || point.x > outline->bbox.x_max + 1.0) &&
                    point.x > -32768 && point.x < 32767)
                    std::abort();
            }
        }
    }
    for (unsigned code = 0; code < 256; ++code)
        (void)type1_glyph_advance(font, std::uint8_t(code));
    (void)type1_hint_params(font);
}

// The bytes as glyph programs: under names a StandardEncoding seac can
// reach, and as subroutines, so that mutations reach the machine without
// having to survive the format's encryption.
void exercise_programs(std::span<const std::uint8_t> bytes) {
    using namespace zarn::font;
    Type1Font font;
    const std::vector<std::uint8_t> whole(bytes.begin(), bytes.end());
    for (const char* name : {"A", "B", "acute", "grave"}) {
        font.charstrings.emplace(name, whole);
        font.glyph_names.push_back(name);
    }
    for (std::size_t skip = 0; skip < 4 && skip <= bytes.size(); ++skip)
        font.subrs.emplace_back(bytes.begin() + std::ptrdiff_t(skip), bytes.end());
    font.code_to_glyph[65] = "A";
    font.code_to_glyph[66] = "B";
    for (const std::string& name : font.glyph_names) {
        (void)type1_glyph_outline(font, name);
        (void)type1_glyph_advance_by_name(font, name);
    }
    (void)type1_glyph_advance(font, 65);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> program(data, size);
    exercise(program);
    exercise_programs(program);
    return 0;
}
