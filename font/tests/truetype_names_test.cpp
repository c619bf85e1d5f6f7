#include "font/src/ttf/truetype_glyph_unicodes.h"
#include "font/src/ttf/truetype_post_names.h"
#include "font/src/ttf/truetype_program_encoding.h"

#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace truetype_names_test {

using test::Bytes;
using test::cmap_table;
using Names = std::vector<std::string>;

// A font of `count` empty glyphs with the cmap and, when given, the 'post'.
Bytes font_with(unsigned count, const Bytes& cmap, std::optional<Bytes> post) {
    std::vector<Bytes> glyphs(count);
    std::vector<std::pair<std::string, Bytes>> extra;
    if (post)
        extra.emplace_back("post", *post);
    return test::truetype_program(glyphs, cmap, extra);
}

TEST(TrueTypePostNames, Formats) {
    // Format 2: standard names by index below 258, the table's strings
    // above; an index past the strings has no name; a string cut by the
    // table's end is dropped.
    Bytes format2 = test::post_format2({0, 36, 258, 259, 300, 3}, {"Aring.alt", "uni2588"});
    Bytes cut_string = test::post_format2({258, 259}, {"first", "second"});
    cut_string.pop_back();
    Bytes many_indices = test::post_format2({1, 2, 3, 4, 5, 6}, {});
    Bytes few_indices = test::post_format2({1, 2}, {});
    Bytes indices_cut = test::post_format2({1, 2, 3}, {});
    indices_cut.resize(indices_cut.size() - 3);

    struct Case {
        const char* name;
        unsigned glyphs;
        std::optional<Bytes> post;
        Names names;
    };
    const Case cases[] = {
        {"format 1", 4, test::post_header(0x00010000), {".notdef", ".null", "nonmarkingreturn", "space"}},
        {"format 1 past the standard names", 300, test::post_header(0x00010000), {}},  // checked below
        {"format 2", 6, format2, {".notdef", "A", "Aring.alt", "uni2588", "", "space"}},
        {"string cut short", 2, cut_string, {"first", ""}},
        {"more indices than glyphs", 3, many_indices, {".null", "nonmarkingreturn", "space"}},
        {"fewer indices than glyphs", 3, few_indices, {".null", "nonmarkingreturn"}},
        {"indices cut by the table's end", 3, indices_cut, {".null"}},
        {"format 3", 3, test::post_header(0x00030000), {}},
        {"format 2.5", 3, test::post_header(0x00025000), {}},
        {"header cut short", 3, Bytes{0, 1, 0, 0}, {}},
        {"no post", 3, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Names names = truetype_post_glyph_names(font_with(c.glyphs, cmap_table({}), c.post));
        if (c.glyphs == 300) {
            ASSERT_EQ(names.size(), 258u);
            EXPECT_EQ(names[257], "dcroat");
            continue;
        }
        EXPECT_EQ(names, c.names);
    }
    EXPECT_TRUE(truetype_post_glyph_names(Bytes{0, 1, 0, 0}).empty());
}

TEST(TrueTypeProgramEncoding, CodesThroughCmapAndPost) {
    // Glyph names: 0 .notdef, 1 A, 2 B, 3 "", 4 .notdef (by index 0).
    const Bytes post = test::post_format2({0, 36, 37, 300, 0}, {});
    const Bytes symbol = cmap_table({{3, 0, test::cmap_format4({{0x41, 0x41, 1 - 0x41}, {0xF042, 0xF044, 2 - 0xF042}})}});
    const Bytes mac = cmap_table({{1, 0, test::cmap_format0({{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 4}})}});
    const Bytes both = cmap_table({{1, 0, test::cmap_format0({{0x61, 1}})}, {3, 0, test::cmap_format4({{0x42, 0x42, 2 - 0x42}})}});
    const Bytes unicode_only = cmap_table({{3, 1, test::cmap_format4({{0x41, 0x41, 1 - 0x41}})}});
    using Encoding = std::optional<std::vector<CodeGlyphName>>;
    struct Case {
        const char* name;
        Bytes program;
        Encoding encoding;
    };
    const Case cases[] = {
        // 0x41 at the code itself, 0x42 at 0xF042; 0x43 and 0x44 map to
        // glyphs without a usable name.
        {"symbol subtable", font_with(5, symbol, post), Encoding{{{0x41, "A"}, {0x42, "B"}}}},
        {"mac roman subtable", font_with(5, mac, post), Encoding{{{0x41, "A"}, {0x42, "B"}}}},
        {"symbol subtable wins", font_with(5, both, post), Encoding{{{0x42, "B"}}}},
        {"no symbol or mac subtable", font_with(5, unicode_only, post), std::nullopt},
        {"no names", font_with(5, symbol, test::post_header(0x00030000)), std::nullopt},
        {"no code named", font_with(5, mac, test::post_format2({0, 0, 0, 0, 0}, {})), std::nullopt},
        {"no TrueType", Bytes{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truetype_program_encoding(c.program), c.encoding);
    }
}

TEST(TrueTypeGlyphUnicodes, PostNamesThenReverseCmap) {
    // Glyph 1 is named "A"; glyph 2 "uni20AC"; glyph 3 has a name that is no
    // character, glyph 4 none. The cmap maps 0x41 and 0x61 to glyph 3 (the
    // lowest wins), U+1F601 to the named glyph 1 (the name wins) and U+1F600
    // to glyph 4 through format 12.
    // (3,0) is a symbol table, not read: it would give glyph 4 U+0020.
    const Bytes post = test::post_format2({0, 36, 258, 259, 300}, {"uni20AC", "my.glyph"});
    const Bytes cmap = cmap_table({{3, 1, test::cmap_format4({{0x41, 0x41, 3 - 0x41}, {0x61, 0x61, 3 - 0x61}})},
                                   {3, 10, test::cmap_format12({{0x1F600, 0x1F600, 4}, {0x1F601, 0x1F601, 1}})},
                                   {3, 0, test::cmap_format4({{0x20, 0x20, 4 - 0x20}})}});
    EXPECT_EQ(truetype_glyph_unicodes(font_with(5, cmap, post)),
              (std::vector<char32_t>{0, U'A', 0x20AC, 0x41, 0x1F600}));

    // Without names everything comes from the cmap. Format 4 codes go to the first segment whose end
    // is at or above them, as in the forward lookup: segment 0x50..0x60 is
    // reached only above the earlier segment's end.
    const Bytes overlapping = cmap_table({{0, 3, test::cmap_format4({{0x58, 0x5F, 1 - 0x58}, {0x50, 0x60, 1 - 0x50}})}});
    EXPECT_EQ(truetype_glyph_unicodes(font_with(20, overlapping, std::nullopt)),
              (std::vector<char32_t>{0, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0, 0, 0, 0, 0, 0, 0, 0, 0x60,
                                     0, 0}));

    // A format 12 group over the whole code space walks only the glyphs
    // the font has.
    const Bytes huge = cmap_table({{3, 10, test::cmap_format12({{0, 0xFFFFFFFF, 0}, {0x10, 0x7FFFFFFF, 2}})}});
    EXPECT_EQ(truetype_glyph_unicodes(font_with(4, huge, std::nullopt)), (std::vector<char32_t>{0, 1, 2, 3}));

    EXPECT_TRUE(truetype_glyph_unicodes(Bytes{0, 1, 0, 0}).empty());
}

}  // namespace truetype_names_test
}  // namespace zarn::font
