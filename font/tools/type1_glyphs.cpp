// zarn_type1_glyphs FONT: every glyph of a Type 1 program (PFA or PFB), one
// line each in CharStrings order: "id name advance x_min y_min x_max y_max",
// with "-" for a missing advance or outline. For comparing the reader with
// other tools (tools/check_type1_fonts.py).
#include "font/src/type1/type1_glyphs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    using namespace zarn::font;
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarn_type1_glyphs FONT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto font = parse_type1(bytes);
    if (!font.ok()) {
        std::fprintf(stderr, "%s\n", font.error().text().c_str());
        return 1;
    }
    const Type1Font& f = font.value();
    for (std::size_t id = 0; id < f.glyph_names.size(); ++id) {
        const std::string& name = f.glyph_names[id];
        std::printf("%zu %s ", id, name.c_str());
        if (auto advance = type1_glyph_advance_by_name(f, name))
            std::printf("%u", unsigned(*advance));
        else
            std::printf("-");
        if (auto outline = type1_glyph_outline(f, name))
            std::printf(" %d %d %d %d\n", outline->bbox.x_min, outline->bbox.y_min, outline->bbox.x_max,
                        outline->bbox.y_max);
        else
            std::printf(" - - - -\n");
    }
    return 0;
}
