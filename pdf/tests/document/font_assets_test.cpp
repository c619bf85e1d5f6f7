/*
 * Checks how Type 3 glyphs are collected from a document and how its font assets are copied out.
 * Small PDFs are built in memory, and font records are put straight into the document's
 * registries, so no page has to be read to discover a font. The records point to drawing
 * procedures by object number, which ties them to the order of objects in the built file. Expected
 * outlines come from calling the font library directly on the same procedure, so the tests cover
 * the collecting, decoding and matrix handling around it, not the outline maker itself.
 */
#include "pdf/src/document/font_assets.h"

#include "pdf/tests/document/document_test_support.h"

#include "font/src/type3_outline.h"
#include "font/src/types/glyph_outline_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace font_assets_test {

using testing::file_with_objects;
using testing::open_test_document;

// The length is taken from the data, so binary samples need no counting by hand; the triangle
// below gives /Length 22. The line break before endstream is not part of that count.
std::string stream_object(std::string_view data, std::string_view dict_extra = "") {
    return "<< /Length " + std::to_string(data.size()) + " " + std::string(dict_extra) + " >>\nstream\n" +
           std::string(data) + "\nendstream";
}

// Ends by closing the path, with no painting operator, and the tests still expect an outline from
// it.
constexpr std::string_view triangle = "0 0 m 10 0 l 10 10 l h";
constexpr std::string_view square = "0 0 20 20 re f";

// Objects 3 to 7: two drawing procedures, one that draws nothing, a
// dictionary that is no stream, and a stream that does not decode.
std::string glyph_file() {
    // Object numbers follow from position: the catalog is object 1 and this list starts at 2, so
    // the triangle is 3, the square 4, the procedure that draws nothing 5, the plain dictionary 6
    // and the undecodable stream 7. The tests use these numbers, so add new objects at the end.
    return file_with_objects({
        "<< /Type /Pages /Kids [] /Count 0 >>",
        stream_object(triangle),
        stream_object(square),
        stream_object("0 0 m 5 5 l n"),
        "<< /Not /AStream >>",
        stream_object("not deflate data", "/Filter /FlateDecode"),
    });
}

// A glyph needs both maps: codes lead to glyph names, and names lead to the objects that draw
// them. Fields not set here keep their defaults, font_matrix among them; tests that compare
// outlines without setting it rely on that default scaling by 0.001.
Type3FontResources type3_font(std::string name, std::map<std::uint8_t, std::string> codes,
                              std::map<std::string, ObjRef> procedures) {
    Type3FontResources record;
    record.name = std::move(name);
    record.code_glyph_names = std::move(codes);
    record.char_procs = std::move(procedures);
    return record;
}

// Fonts are keyed by their own name, and emplace does not overwrite, so of two records with the
// same name the first stays. The lock ends on return, before a test starts collecting.
void register_fonts(PdfDocument& document, std::vector<Type3FontResources> records) {
    std::lock_guard lock(document.font_resource_registry->mutex);
    for (auto& record : records)
        document.font_resource_registry->value.emplace(record.name, std::move(record));
}

// Gives the outline expected under a matrix that scales by 0.001, so the square's 20 units become
// 0.02. The result is dereferenced unchecked, so the procedure passed in must draw something.
std::vector<std::uint8_t> outline_bytes(std::string_view procedure) {
    auto outline = font::type3_outline({reinterpret_cast<const std::uint8_t*>(procedure.data()), procedure.size()},
                                       core::Transform{0.001, 0, 0, 0.001, 0, 0});
    return font::serialize_glyph_outline(*outline);
}

// A glyph cut down to its font and character, enough to compare which glyphs came out and in what
// order.
struct Listed {
    std::string font;
    char32_t unicode;
    bool operator==(const Listed&) const = default;
};

// GoogleTest calls this for failure messages. The cast prints the code point as a number, as in
// "F1 U+41"; C++20 has no stream output for a char32_t.
void PrintTo(const Listed& listed, std::ostream* out) {
    *out << listed.font << " U+" << std::hex << std::uint32_t(listed.unicode);
}

// Keeps the order of the glyphs, so comparing the lists checks sorting as well as content.
std::vector<Listed> listed(const std::vector<Type3Glyph>& glyphs) {
    std::vector<Listed> out;
    for (const auto& glyph : glyphs)
        out.push_back({glyph.font_name, glyph.unicode});
    return out;
}

// Byte order puts F10 before F2 because '1' sorts before '2'. The font "Empty" would come first by
// name but has no procedures, so it adds nothing to the list.
TEST(CollectType3Glyphs, FontsInByteOrderGlyphsInCodeOrder) {
    auto opened = open_test_document(glyph_file());
    ASSERT_TRUE(opened.document.ok());
    PdfDocument& document = opened.document.value();
    // One procedure serves every glyph here, since the test looks at order and not at shapes.
    const ObjRef drawn{3, 0};
    register_fonts(document, {
                                 type3_font("F2", {{66, "B"}, {65, "A"}}, {{"A", drawn}, {"B", drawn}}),
                                 type3_font("F10", {{65, "A"}}, {{"A", drawn}}),
                                 type3_font("F1", {{65, "A"}}, {{"A", drawn}}),
                                 type3_font("Empty", {{65, "A"}}, {}),
                             });
    EXPECT_EQ(listed(collect_type3_glyphs(document)), (std::vector<Listed>{
                                                          {"F1", U'A'},
                                                          {"F10", U'A'},
                                                          {"F2", U'A'},
                                                          {"F2", U'B'},
                                                      }));
}

// The character comes from the glyph name, else from a printable code.
TEST(CollectType3Glyphs, CharacterOfEachGlyph) {
    auto opened = open_test_document(glyph_file());
    ASSERT_TRUE(opened.document.ok());
    PdfDocument& document = opened.document.value();
    const ObjRef drawn{3, 0};
    // Code 65 is named g17, which gives no character, so the printable code makes it A; codes 7
    // and 201 have neither and become U+FFFD. A usable name wins over the code, so 32 is U+263A
    // and not a space. Codes 65 and 200 both end up as A and both stay: glyphs are not merged by
    // character.
    register_fonts(document, {type3_font("T", {{200, "A"}, {65, "g17"}, {7, "g18"}, {201, "g19"}, {32, "uni263A"},
                                               {126, "x"}, {127, "y"}},
                                         {{"A", drawn}, {"g17", drawn}, {"g18", drawn}, {"g19", drawn},
                                          {"uni263A", drawn}, {"x", drawn}, {"y", drawn}})});
    EXPECT_EQ(listed(collect_type3_glyphs(document)), (std::vector<Listed>{
                                                          {"T", U'\uFFFD'},  // code 7
                                                          {"T", U'\u263A'},  // code 32, uni263A
                                                          {"T", U'A'},       // code 65, through the code
                                                          {"T", U'x'},       // code 126, named x
                                                          {"T", U'y'},       // code 127, named y
                                                          {"T", U'A'},       // code 200, named A
                                                          {"T", U'\uFFFD'},  // code 201
                                                      }));
}

// Each faulty glyph is left out alone; its neighbours still come through.
TEST(CollectType3Glyphs, FaultyGlyphsAreLeftOut) {
    auto opened = open_test_document(glyph_file());
    ASSERT_TRUE(opened.document.ok());
    PdfDocument& document = opened.document.value();
    // Eight codes go in and three glyphs come out. The good ones stand before, between and after
    // the faulty ones, so stopping at the first fault would lose F and H.
    register_fonts(document, {type3_font("F", {{65, "A"}, {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"},
                                               {71, "G"}, {72, "H"}},
                                         {
                                             {"A", {3, 0}},   // triangle
                                             {"B", {5, 0}},   // draws no contour
                                             {"C", {6, 0}},   // not a stream
                                             {"D", {7, 0}},   // does not decode
                                             {"E", {40, 0}},  // missing object
                                             {"F", {4, 0}},   // square
                                             // G has no procedure
                                             {"H", {3, 0}},
                                         })});
    auto glyphs = collect_type3_glyphs(document);
    EXPECT_EQ(listed(glyphs), (std::vector<Listed>{{"F", U'A'}, {"F", U'F'}, {"F", U'H'}}));
    // Guards the indexed reads below. Index 1 is the square because codes 66 to 69 left no gaps in
    // the result.
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].outline, outline_bytes(triangle));
    EXPECT_EQ(glyphs[1].outline, outline_bytes(square));
}

// Glyphs drawn as inline image masks, as TeX's bitmap fonts are: the
// samples go through the image's filters and /Decode before they become
// rectangles. Each procedure gives the same outline as its mask handed over
// as pixels.
TEST(CollectType3Glyphs, InlineImageMasksAreDecoded) {
    // The mask holds the pixels that decoding the procedure's inline image should give, row by
    // row, with 1 for a painted pixel.
    struct Case {
        const char* name;
        std::string procedure;
        font::Type3ImageMask mask;
    };
    // In an image mask a 0 sample paints by default. The first row 0x0F is 00001111, so its left
    // four pixels are painted; the second row 0xFF paints none.
    const std::vector<std::uint8_t> top_left = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The same samples with /Decode [1 0], where a 1 sample paints instead: the right four pixels
    // of the first row and the whole second row.
    const std::vector<std::uint8_t> all_but_top_left = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {"unfiltered", "8 0 0 2 0 0 cm BI /IM true /W 8 /H 2 /BPC 1 ID \x0F\xFF EI", {8, 2, top_left}},
        {"ASCIIHex", "8 0 0 2 0 0 cm BI /IM true /W 8 /H 2 /F /AHx ID 0FFF> EI", {8, 2, top_left}},
        {"full key names", "8 0 0 2 0 0 cm BI /ImageMask true /Width 8 /Height 2 /Filter /ASCIIHexDecode ID 0FFF> EI",
         {8, 2, top_left}},
        {"inverted by /Decode", "8 0 0 2 0 0 cm BI /IM true /W 8 /H 2 /D [1 0] ID \x0F\xFF EI",
         {8, 2, all_but_top_left}},
        // One G4 row of eight white pixels, black with BlackIs1: all painted.
        {"CCITT", "8 0 0 1 0 0 cm BI /IM true /W 8 /H 1 /F /CCF /DP << /K -1 /Columns 8 /BlackIs1 true >> ID \x80 EI",
         {8, 1, std::vector<std::uint8_t>(8, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file per case, with the page tree as object 2 and the procedure as object 3, which is
        // the number registered below.
        auto opened =
            open_test_document(file_with_objects({"<< /Type /Pages /Kids [] /Count 0 >>", stream_object(c.procedure)}));
        ASSERT_TRUE(opened.document.ok());
        PdfDocument& document = opened.document.value();
        register_fonts(document, {type3_font("F", {{65, "A"}}, {{"A", {3, 0}}})});
        const std::vector<Type3Glyph> glyphs = collect_type3_glyphs(document);
        ASSERT_EQ(glyphs.size(), 1u);
        font::Type3ImageSource images;
        // Ignores the image's dictionary and data and hands back the prepared pixels, so the
        // expected outline does not depend on the decoding being tested.
        images.inline_image = [&](std::span<const std::uint8_t>, std::span<const std::uint8_t>) {
            return std::optional<font::Type3ImageMask>(c.mask);
        };
        const std::string& procedure = c.procedure;
        // The same procedure is run again, so its cm operator places both masks alike and they can
        // differ only in their pixels. An 8 by 2 mask under "8 0 0 2 0 0 cm" has pixels one unit
        // wide and high, 0.001 after the font matrix.
        auto expected =
            font::type3_outline({reinterpret_cast<const std::uint8_t*>(procedure.data()), procedure.size()},
                                core::Transform{0.001, 0, 0, 0.001, 0, 0}, images);
        ASSERT_TRUE(expected);
        EXPECT_EQ(glyphs[0].outline, font::serialize_glyph_outline(*expected));
        EXPECT_EQ(glyphs[0].code, 65);
        EXPECT_EQ(glyphs[0].glyph_name, "A");
    }
}

// The outline follows the font matrix as given, y turned down or x mirrored
// too: a run whose text matrix turns y back is drawn mirrored, and the two
// cancel there (dvips through ps2pdf writes such pairs).
TEST(CollectType3Glyphs, OutlinesFollowTheFontMatrixAsGiven) {
    struct Case {
        const char* name;
        core::Transform matrix;
    };
    // The moved case tells a kept matrix from a straightened one: the triangle's corner (10, 10)
    // lands at (0.02, 0.48), from 0.002 * 10 and 0.5 - 0.002 * 10.
    const Case cases[] = {
        {"upright", {0.001, 0, 0, 0.001, 0, 0}},
        {"y turned down", {0.001, 0, 0, -0.001, 0, 0}},
        {"y turned down and moved", {0.002, 0, 0, -0.002, 0, 0.5}},
        {"x mirrored", {-0.001, 0, 0, 0.001, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = open_test_document(glyph_file());
        ASSERT_TRUE(opened.document.ok());
        PdfDocument& document = opened.document.value();
        Type3FontResources record = type3_font("F", {{65, "A"}}, {{"A", {3, 0}}});
        // Has to be set before the record is registered, because the registry receives a copy.
        record.font_matrix = c.matrix;
        register_fonts(document, {record});
        const std::vector<Type3Glyph> glyphs = collect_type3_glyphs(document);
        ASSERT_EQ(glyphs.size(), 1u);
        auto expected = font::type3_outline(
            {reinterpret_cast<const std::uint8_t*>(triangle.data()), triangle.size()}, c.matrix);
        ASSERT_TRUE(expected);
        EXPECT_EQ(glyphs[0].outline, font::serialize_glyph_outline(*expected));
    }
}

TEST(CollectType3Glyphs, ClosedDocumentGivesNothing) {
    auto opened = open_test_document(glyph_file());
    ASSERT_TRUE(opened.document.ok());
    PdfDocument& document = opened.document.value();
    register_fonts(document, {type3_font("F", {{65, "A"}}, {{"A", {3, 0}}})});
    // Shows that the font does give a glyph while the document is open, so the empty result below
    // comes from closing it.
    EXPECT_EQ(collect_type3_glyphs(document).size(), 1u);
    // Dropping the resolver is what closes the document here. The font record stays in its
    // registry, but the procedure it points to can no longer be fetched.
    document.resolver.reset();
    EXPECT_TRUE(collect_type3_glyphs(document).empty());
}

TEST(SnapshotFontAssets, CopiesTheRegistry) {
    auto opened = open_test_document(glyph_file());
    ASSERT_TRUE(opened.document.ok());
    PdfDocument& document = opened.document.value();
    // Opening the file registers no assets by itself, so what the later snapshot holds comes from
    // this test.
    EXPECT_TRUE(snapshot_font_assets(document).empty());
    PdfFontAsset asset;
    // The subset prefix is part of the key: the snapshot is looked up by the full name, not by
    // "Times".
    asset.name = "ABCDEF+Times";
    // These bytes are no font program; the test needs them only to come back unchanged.
    asset.program = std::vector<std::uint8_t>{1, 2, 3};
    asset.program_kind = font::ProgramKind::FontFile;
    asset.code_glyph_names = std::vector<font::CodeGlyphName>{{65, "A"}};
    {
        // The inner block releases the registry's mutex before the snapshot is taken below.
        std::lock_guard lock(document.font_asset_registry->mutex);
        // Stores a copy of the asset, leaving the local one intact for the comparisons that
        // follow.
        document.font_asset_registry->value.emplace(asset.name, asset);
    }
    auto snapshot = snapshot_font_assets(document);
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot.at("ABCDEF+Times").program, asset.program);
    EXPECT_EQ(snapshot.at("ABCDEF+Times").program_kind, asset.program_kind);
    EXPECT_EQ(snapshot.at("ABCDEF+Times").code_glyph_names, asset.code_glyph_names);
    // A copy: the registry keeps its record.
    snapshot.clear();
    // A fresh snapshot still holds the asset after the first one was emptied, so callers may
    // change what they receive.
    EXPECT_EQ(snapshot_font_assets(document).size(), 1u);
}

}  // namespace font_assets_test
}  // namespace zarn::pdf
