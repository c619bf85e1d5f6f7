/*
 * Checks how embedded font programs and Type 3 glyph outlines become one list of named font
 * assets. The first tests hand font_asset_list a registry and glyphs made up in memory; the later
 * ones convert PDF fixtures through open_document and extract_document and read the document's
 * font_assets. Fonts come first, sorted by name, and Type 3 glyphs follow in the order they were
 * given. Since the registry is an unordered map, that sorting is what makes the list the same from
 * run to run.
 */
#include "app/src/format/pdf/font_assets.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "font/src/types/glyph_outline_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::app {
namespace pdf_font_assets_test {

// The default single byte only makes the program non-empty. These tests do not parse it as a font,
// so any bytes will do.
pdf::PdfFontAsset program(font::ProgramKind kind, std::vector<std::uint8_t> bytes = {1}) {
    pdf::PdfFontAsset asset;
    asset.program = std::move(bytes);
    asset.program_kind = kind;
    return asset;
}

// Keeps the order of the assets, so comparing the names also checks the sorting.
std::vector<std::string> names_of(const std::vector<core::FontAsset>& assets) {
    std::vector<std::string> names;
    for (const auto& asset : assets)
        names.push_back(asset.name);
    return names;
}

TEST(PdfFontAssetList, NamesInByteOrderProgramsFirst) {
    struct Case {
        const char* label;
        std::vector<std::string> registry;  // all with a TrueType program
        std::vector<std::pair<std::string, char32_t>> glyphs;
        std::vector<std::string> expected;
    };
    // In "ABCDEF+Times" and "Arial" the second bytes decide, 'B' (0x42) before 'r' (0x72); the
    // subset prefix counts as part of the name. "F10" precedes "Fa" because '1' (0x31) is below
    // 'a' (0x61). The byte 0xC3 comes last only if bytes compare as unsigned; as a signed char it
    // would be negative and come first. Glyph names pad the code point to four hex digits, 0
    // giving U+0000, but do not cut longer ones such as U+1F600. The glyph of font "A" stays
    // behind those of "F1" before it, so glyphs are not sorted.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"second byte decides", {"Arial", "ABCDEF+Times"}, {}, {"ABCDEF+Times", "Arial"}},
        {"prefix first, capitals before small letters, bytes above 127 last",
         {"fa", "F", "\xc3\x89tude", "F1", "Fa", "F10"},
         {},
         {"F", "F1", "F10", "Fa", "fa", "\xc3\x89tude"}},
        {"more than twenty names",
         {"n20", "n19", "n18", "n17", "n16", "n15", "n14", "n13", "n12", "n11", "n10", "n09", "n08", "n07", "n06",
          "n05", "n04", "n03", "n02", "n01", "n00"},
         {},
         {"n00", "n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n09", "n10",
          "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19", "n20"}},
        {"Type 3 glyphs follow in their own order, at least four digits",
         {"Z"},
         {{"F1", U'A'}, {"F1", U'\U0001F600'}, {"A", 0}, {"F1", U'\uFFFD'}, {"B", U'\U0010FFFF'}},
         {"Z", "type3:F1:U+0041", "type3:F1:U+1F600", "type3:A:U+0000", "type3:F1:U+FFFD",
          "type3:B:U+10FFFF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, since the call below moves the registry and the glyphs away.
        std::unordered_map<std::string, pdf::PdfFontAsset> registry;
        for (const auto& name : c.registry)
            registry.emplace(name, program(font::ProgramKind::FontFile2));
        std::vector<pdf::Type3Glyph> glyphs;
        // The outline byte 9 is arbitrary: only the names are compared here.
        for (const auto& [font_name, unicode] : c.glyphs)
            glyphs.push_back(pdf::Type3Glyph{font_name, unicode, {9}});
        EXPECT_EQ(names_of(font_asset_list(std::move(registry), std::move(glyphs))), c.expected);
    }
}

TEST(PdfFontAssetList, EntriesWithoutProgramAreDropped) {
    std::unordered_map<std::string, pdf::PdfFontAsset> registry;
    // This entry has a program byte like the other two, so it is the kind None that drops it and
    // not an empty program.
    registry.emplace("B", program(font::ProgramKind::None));
    registry.emplace("A", program(font::ProgramKind::FontFile));
    registry.emplace("C", program(font::ProgramKind::FontFile3));
    EXPECT_EQ(names_of(font_asset_list(std::move(registry), {})), (std::vector<std::string>{"A", "C"}));
}

TEST(PdfFontAssetList, FieldsCarryOver) {
    std::unordered_map<std::string, pdf::PdfFontAsset> registry;
    // The three fonts together cover how the kinds map: FontFile becomes Type1, FontFile2 TrueType
    // and FontFile3 Cff.
    pdf::PdfFontAsset simple = program(font::ProgramKind::FontFile, {1, 2, 3});
    simple.code_glyph_names = std::vector<font::CodeGlyphName>{{32, "space"}, {65, "A"}};
    registry.emplace("Simple", std::move(simple));
    pdf::PdfFontAsset composite = program(font::ProgramKind::FontFile3, {4, 5});
    // A fractional width and a width of zero both have to arrive unchanged; the zero must not be
    // taken for a missing entry.
    composite.cid_widths = font::CidWidths{1000, {{1, 250.5}, {7, 0}}};
    registry.emplace("Composite", std::move(composite));
    registry.emplace("True", program(font::ProgramKind::FontFile2, {6}));

    auto assets = font_asset_list(std::move(registry), {pdf::Type3Glyph{"T3", U'x', {7, 8}, 200, "x.alt"}});
    // Has to stop the test on a mismatch, because the assets are indexed below.
    ASSERT_EQ(assets.size(), 4u);

    // The fourth field holds the glyph names and the fifth the widths. Each is absent, not merely
    // empty, when the font has none.
    core::FontAsset composite_asset{"Composite", core::FontProgramKind::Cff, {4, 5}, std::nullopt,
                                    core::CidWidths{1000, {{1, 250.5}, {7, 0}}}};
    core::FontAsset simple_asset{"Simple", core::FontProgramKind::Type1, {1, 2, 3},
                                 std::vector<std::pair<std::uint8_t, std::string>>{{32, "space"}, {65, "A"}},
                                 std::nullopt};
    core::FontAsset true_asset{"True", core::FontProgramKind::TrueType, {6}, std::nullopt, std::nullopt};
    // A Type 3 glyph carries the code that shows it and its name.
    core::FontAsset glyph_asset{"type3:T3:U+0078", core::FontProgramKind::Type3Glyph, {7, 8},
                                std::vector<std::pair<std::uint8_t, std::string>>{{200, "x.alt"}}, std::nullopt};
    // "Simple" was registered before "Composite"; sorted by name they change places, and the glyph
    // stays last.
    EXPECT_EQ(assets[0], composite_asset);
    EXPECT_EQ(assets[1], simple_asset);
    EXPECT_EQ(assets[2], true_asset);
    EXPECT_EQ(assets[3], glyph_asset);
}

// ZARN_SOURCE_DIR is a macro the build must define as the path of the source tree, so the tests do
// not depend on the working directory.
std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

// Runs the whole path from file to document with the font_assets option on or off and the other
// options at their defaults. The opened file is moved into the extraction and the document out of
// its result, so each call converts the fixture afresh.
core::Document converted(const std::string& name, bool font_assets) {
    core::OpenOptions options = core::default_open_options();
    options.font_assets = font_assets;
    auto opened = open_document(fixture(name), std::move(options));
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    auto document = extract_document(std::move(opened).value());
    EXPECT_TRUE(document.ok()) << document.error().text();
    return std::move(document).value();
}

// What is expected of one asset. The contours and box are compared for Type 3 glyphs alone;
// embedded fonts leave them at zero and empty.
struct ExpectedAsset {
    std::string name;
    core::FontProgramKind kind;
    std::size_t contours = 0;  // Type 3 glyphs: the outline's contours and box
    font::GlyphBox box;
};

// The embedded fonts are those pdffonts lists as embedded, those of
// annotation appearances included; the Type 3 glyphs
// are those of the fonts' /Differences, with the boxes their procedures give
// to d1.
TEST(PdfFontAssetList, ConvertedFixturesCarryTheirFonts) {
    using Kind = core::FontProgramKind;
    struct Case {
        const char* fixture;
        std::vector<ExpectedAsset> expected;
    };
    // The order within a case matters, as assets are compared by index: the pdftex names follow
    // their subset prefixes, K, T, U, W. In type3.pdf, U+0031, U+0041 and U+0067 are "1", "A" and
    // "g"; the "A" has two contours, its outer shape and the hole, and the box of "g" starts at
    // -207 because the letter descends below the baseline.
    const Case cases[] = {
        {"pdftex.pdf",
         {{"KIRFXC+CMR10", Kind::Type1, 0, {}},
          {"TXEUUQ+NimbusSanL-Regu", Kind::Type1, 0, {}},
          {"UGWHER+CMMI10", Kind::Type1, 0, {}},
          {"WOWCNF+CMSY10", Kind::Type1, 0, {}}}},
        {"libreoffice.pdf", {{"BAAAAA+LiberationSerif", Kind::TrueType, 0, {}}, {"CAAAAA+DejaVuSansMono", Kind::TrueType, 0, {}}}},
        {"text/cjk_korean_xe.pdf",
         {{"UAFFYQ+LMRoman10-Regular-Identity-H", Kind::Cff, 0, {}}, {"XKDSQI+NanumMyeongjo", Kind::TrueType, 0, {}}}},
        {"ghostscript.pdf", {}},  // standard fonts, none embedded
        // The check box's symbol font is used by its appearance alone.
        {"annotations/writer.pdf",
         {{"BAAAAA+LiberationSerif", Kind::TrueType, 0, {}},
          {"CAAAAA+NotoSans-Regular", Kind::TrueType, 0, {}},
          {"DAAAAA+OpenSymbol", Kind::TrueType, 0, {}}}},
        {"type3.pdf",
         {{"type3:BMQQDV+DejaVuSans:U+0031", Kind::Type3Glyph, 1, {110, 0, 544, 729}},
          {"type3:BMQQDV+DejaVuSans:U+0041", Kind::Type3Glyph, 2, {8, 0, 676, 729}},
          {"type3:BMQQDV+DejaVuSans:U+0067", Kind::Type3Glyph, 2, {55, -207, 544, 560}},
          {"type3:BXGEVL+DejaVuSerif:U+0078", Kind::Type3Glyph, 1, {12, 0, 552, 519}},
          {"type3:BXGEVL+DejaVuSerif:U+00E9", Kind::Type3Glyph, 3, {50, -13, 542, 800}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        core::Document document = converted(c.fixture, true);
        // Stops before the loop could index past the shorter list, and prints the names found,
        // which tell more than the two counts.
        ASSERT_EQ(document.font_assets.size(), c.expected.size()) << ::testing::PrintToString(names_of(document.font_assets));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const core::FontAsset& asset = document.font_assets[i];
            const ExpectedAsset& expected = c.expected[i];
            EXPECT_EQ(asset.name, expected.name);
            EXPECT_EQ(asset.kind, expected.kind) << asset.name;
            EXPECT_FALSE(asset.program.empty()) << asset.name;
            // The program of an embedded font is a font file and not a serialized outline, so the
            // checks below would not fit it.
            if (expected.kind != Kind::Type3Glyph)
                continue;
            EXPECT_FALSE(asset.cid_widths) << asset.name;
            // The one pair is the character code that shows the glyph and the glyph's name.
            EXPECT_TRUE(asset.glyph_names && asset.glyph_names->size() == 1) << asset.name;
            auto outline = font::deserialize_glyph_outline(asset.program);
            // An outline that cannot be read back gives an empty optional, which must not be
            // dereferenced below.
            ASSERT_TRUE(outline.has_value()) << asset.name;
            EXPECT_EQ(outline->contours.size(), expected.contours) << asset.name;
            EXPECT_EQ(outline->bbox, expected.box) << asset.name;
        }
        // The same file converted with the option off must carry no assets, so the fonts above are
        // there because they were asked for.
        EXPECT_TRUE(converted(c.fixture, false).font_assets.empty());
    }
}

// Simple fonts carry their code-to-glyph-name pairs, composite fonts their
// widths.
TEST(PdfFontAssetList, ProgramsKeepTheirNamesAndWidths) {
    core::Document simple = converted("pdftex.pdf", true);
    ASSERT_FALSE(simple.font_assets.empty());
    // The optional is checked with ASSERT because the next line dereferences it.
    ASSERT_TRUE(simple.font_assets[0].glyph_names.has_value());
    EXPECT_FALSE(simple.font_assets[0].glyph_names->empty());
    EXPECT_FALSE(simple.font_assets[0].cid_widths.has_value());
    // Its first asset is the Cff font and not the TrueType one, so the widths checked here come
    // from a composite font with a Cff program.
    core::Document composite = converted("text/cjk_korean_xe.pdf", true);
    ASSERT_FALSE(composite.font_assets.empty());
    EXPECT_FALSE(composite.font_assets[0].glyph_names.has_value());
    ASSERT_TRUE(composite.font_assets[0].cid_widths.has_value());
    EXPECT_FALSE(composite.font_assets[0].cid_widths->entries.empty());
}

}  // namespace pdf_font_assets_test
}  // namespace zarn::app
