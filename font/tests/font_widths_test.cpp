/*
 * Checks the widths that fonts give their codes and the map that holds widths by CID. Builders
 * make simple, Type3 and CID fonts with chosen widths; the tables then ask glyph_width for a code
 * number and font_space_width for the space, while the string test cuts codes with CodeSplitter
 * before it asks code_width for each. The CidWidthMap tests compare the map's answers with a
 * sorted list and with a std::map given the same sets.
 */
#include "font/src/font_widths.h"

#include "font/src/cmap_parser.h"
#include "font/src/font_decode.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace zarn::font {
namespace font_widths_test {

using test::composite_font;
using test::simple_font;

// widths[0] belongs to first_char, so {250, 300} from 32 gives code 33 the width 300. A composite
// font comes back unchanged, as its widths are kept by CID.
PdfFont with_widths(PdfFont font, std::uint32_t first_char, std::vector<double> widths) {
    std::visit(core::Overloaded{
                   [&](SimpleFont& simple) { simple.widths = SimpleWidths{first_char, widths}; },
                   [&](CompositeFont&) {},
                   [&](Type3Font& type3) { type3.widths = SimpleWidths{first_char, widths}; },
               },
               font.value);
    return font;
}

// Type3 widths are scaled by the font matrix: the expected result is width * scale * 1000, so 50
// at 0.01 becomes 500.
PdfFont type3_font(double scale) {
    Type3Font font;
    font.font_matrix = {scale, 0, 0, scale, 0, 0};
    return PdfFont{std::move(font)};
}

// Identity-H with no embedded CMap makes each code its own CID, so the rows can give CIDs as
// codes.
PdfFont cid_font(std::uint32_t default_width, std::vector<CidWidth> widths) {
    PdfFont font = composite_font("Identity-H");
    auto& cid = std::get<CompositeFont>(font.value).cid_font;
    cid.default_width = default_width;
    for (const auto& entry : widths)
        cid.widths.set(entry.cid, entry.width);
    return font;
}

TEST(GlyphWidth, ByFontKind) {
    using enum BuiltinEncoding;
    struct Case {
        std::string name;
        PdfFont font;
        std::uint32_t code;
        double width;
    };
    // An entry in the widths is taken as it stands, even 0 or -5. Without one, a standard font is
    // looked up by name, ignoring a subset tag such as ABCDEF+, and what is still unknown gets
    // 600. Type3 fonts give 0 instead, CID fonts their default width. With first_char FFFFFFFF the
    // index has to come from code - first_char, as first_char plus the count wraps to 0 in 32
    // bits.
    const Case cases[] = {
        {"widths entry", with_widths(simple_font(WinAnsiEncoding, "Helvetica"), 32, {250, 300}), 33, 300},
        {"zero entry as it stands", with_widths(simple_font(WinAnsiEncoding, "Helvetica"), 32, {0}), 32, 0},
        {"negative entry as it stands", with_widths(simple_font(WinAnsiEncoding), 32, {-5}), 32, -5},
        {"below first char", with_widths(simple_font(WinAnsiEncoding, "Helvetica"), 33, {999}), 32, 278},
        {"past the widths", with_widths(simple_font(WinAnsiEncoding, "Helvetica"), 32, {999}), 65, 667},
        {"high first char", with_widths(simple_font(WinAnsiEncoding), 0xFFFFFFFF, {7}), 0xFFFFFFFF, 7},
        {"subset standard font", simple_font(WinAnsiEncoding, "ABCDEF+Helvetica"), 32, 278},
        {"standard font, code above 255", simple_font(WinAnsiEncoding, "ABCDEF+Helvetica"), 300, 600},
        {"standard font, code without glyph", simple_font(WinAnsiEncoding, "Times-Roman"), 0x81, 600},
        {"no base font", simple_font(WinAnsiEncoding), 65, 600},
        {"other font", simple_font(WinAnsiEncoding, "Arial"), 65, 600},
        {"cid width", cid_font(1000, {{3, 500}}), 3, 500},
        {"default width", cid_font(1000, {{3, 500}}), 4, 1000},
        {"other default width", cid_font(750, {}), 0, 750},
        {"type3 scaled", with_widths(type3_font(0.01), 65, {50}), 65, 500},
        {"type3 out of range", with_widths(type3_font(0.01), 65, {50}), 66, 0},
        {"type3 without widths", type3_font(0.001), 65, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(glyph_width(c.font, c.code), c.width);
    }
}

PdfFont with_space_code(PdfFont font, std::uint8_t code) {
    std::get<SimpleFont>(font.value).space_code = code;
    return font;
}

TEST(FontSpaceWidth, ByFontKind) {
    using enum BuiltinEncoding;
    struct Case {
        std::string name;
        PdfFont font;
        std::optional<double> width;
    };
    // Stricter than glyph_width: a simple font's zero or negative entry is passed over for the
    // standard font's space, and with neither the result is nullopt, not 600. A CID font needs an
    // entry of its own for CID 32. Type3 keeps a zero entry. In the last row the eight widths
    // start at code 0, so code 7 reads 250.
    const Case cases[] = {
        {"widths entry", with_widths(simple_font(WinAnsiEncoding, "Helvetica"), 32, {333}), 333},
        {"zero entry falls back to the standard table",
         with_widths(simple_font(WinAnsiEncoding, "Helvetica"), 32, {0}), 278},
        {"negative entry falls back", with_widths(simple_font(WinAnsiEncoding, "ABCDEF+Times-Roman"), 32, {-1}),
         250},
        {"zero entry, no base font", with_widths(simple_font(WinAnsiEncoding), 32, {0}), std::nullopt},
        {"no base font", simple_font(WinAnsiEncoding), std::nullopt},
        {"not a standard font", simple_font(WinAnsiEncoding, "Arial"), std::nullopt},
        {"symbol", simple_font(UnknownEncoding, "Symbol"), 250},
        {"cid 32", cid_font(1000, {{32, 200}}), 200},
        {"cid default does not count", cid_font(1000, {}), std::nullopt},
        {"type3", with_widths(type3_font(0.002), 32, {100}), 200},
        {"type3 zero", with_widths(type3_font(0.002), 32, {0}), 0},
        {"type3 without entry", with_widths(type3_font(0.002), 33, {100}), std::nullopt},
        // A subset font whose space is code 7: its entry, not code 32's.
        {"space under another code",
         with_space_code(with_widths(simple_font(WinAnsiEncoding), 0, {0, 0, 0, 0, 0, 0, 0, 250}), 7), 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font_space_width(c.font), c.width);
    }
}

// With an embedded CMap a code is not its CID: the widths are found by the
// CID the CMap gives the code, after the string is cut by its codespace.
TEST(CodeWidth, ByCidThroughTheEmbeddedCMap) {
    // A is hex 41, 33 above hex 20, so its CID is 1 + 33 = 34, width 777. The space is CID 1,
    // width 300. 8001 is CID 2 + 1 = 3, which has no entry and takes the default 1000. 05 is in
    // the codespace but in no range, so it counts as CID 0, width 111. The entries for CIDs 0x41
    // and 2 would show up as 5 or 20 if a code were used as its CID or the offset in a range were
    // lost.
    PdfFont font = cid_font(1000, {{0, 111}, {1, 300}, {34, 777}, {0x41, 5}, {2, 20}});
    std::get<CompositeFont>(font.value).cmap = parse_cmap(
        test::program_bytes("1 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
                            "2 begincidrange <20> <7E> 1 <8000> <80FF> 2 endcidrange\n"),
        0);
    const std::string shown = "A \x80\x01\x05";  // A, space, one two-byte code, then an unmapped code
    std::vector<double> widths;
    CodeSplitter splitter(font);
    for (std::size_t at = 0; at < shown.size();) {
        std::size_t length = splitter.length_at(shown, at);
        widths.push_back(code_width(font, std::string_view(shown).substr(at, length)));
        at += length;
    }
    EXPECT_EQ(widths, (std::vector<double>{777, 300, 1000, 111}));

    // With no embedded CMap under Identity-H the two bytes are the CID itself, so 0203 finds 9.
    PdfFont identity = cid_font(1000, {{0x41, 5}, {0x0203, 9}});
    EXPECT_DOUBLE_EQ(code_width(identity, test::hex("0203")), 9);
    EXPECT_DOUBLE_EQ(code_width(identity, test::hex("0041")), 5);
    PdfFont simple = with_widths(simple_font(BuiltinEncoding::WinAnsiEncoding), 65, {250});
    EXPECT_DOUBLE_EQ(code_width(simple, "A"), 250);
}

TEST(CidWidthEntries, CompositeFontsOnly) {
    auto entries = cid_width_entries(cid_font(900, {{7, 1.5}, {2, 3.0}}));
    ASSERT_TRUE(entries);
    // Set as 7 then 2, the entries come back in CID order, with the default width beside them.
    EXPECT_EQ(*entries, (CidWidths{900, {{2, 3.0}, {7, 1.5}}}));
    EXPECT_EQ(cid_width_entries(simple_font(BuiltinEncoding::WinAnsiEncoding)), std::nullopt);
    EXPECT_EQ(cid_width_entries(type3_font(0.001)), std::nullopt);
}

TEST(CidWidthMap, KeepsCidsSortedAndUnique) {
    CidWidthMap map;
    for (auto [cid, width] : std::initializer_list<std::pair<std::uint32_t, double>>{
             {5, 1}, {9, 2}, {1, 3}, {5, 4}, {7, 5}, {0xFFFFFFFF, 6}}) {
        map.set(cid, width);
    }
    // Six sets leave five entries, because the second width for CID 5 replaces the first.
    std::vector<CidWidth> expected = {{1, 3}, {5, 4}, {7, 5}, {9, 2}, {0xFFFFFFFF, 6}};
    EXPECT_EQ(std::vector<CidWidth>(map.entries().begin(), map.entries().end()), expected);
    EXPECT_EQ(map.find(5), 4.0);
    EXPECT_EQ(map.find(6), std::nullopt);
}

// Look-ups answer as the entries do whatever order the widths came in and
// however densely the CIDs lie, including where the dense index stops.
TEST(CidWidthMap, FindsWhatWasSetInAnyOrderAndDensity) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, double>> sets;
    };
    std::vector<std::pair<std::uint32_t, double>> ascending, sparse, mixed;
    for (std::uint32_t cid = 0; cid < 1000; ++cid)
        ascending.emplace_back(cid, 500 + cid);
    for (std::uint32_t cid = 0; cid < 100; ++cid)
        sparse.emplace_back(cid * 1000, cid);
    // 7919 is 219 modulo 700, so the CIDs start 0, 219, 438, 657, 176 and leave gaps below 700.
    for (std::uint32_t cid = 0; cid < 600; ++cid)
        mixed.emplace_back((cid * 7919) % 700, cid);  // out of order, some set twice
    mixed.emplace_back(5000, 1);
    // The loop already set CID 650 when cid was 150, so this must replace the width 150 with 2.
    mixed.emplace_back(650, 2);
    const std::vector<Case> cases = {
        {"ascending from zero", ascending},
        {"sparse", sparse},
        {"out of order with repeats", mixed},
        {"starting high", {{300, 1}, {301, 2}, {302, 3}, {2, 4}}},
        {"a NaN width", {{0, 1}, {1, std::numeric_limits<double>::quiet_NaN()}, {2, 3}, {3, 4}}},
        {"growing past a gap", {{0, 1}, {600, 2}, {1, 3}, {2, 4}, {3, 5}, {300, 6}}},
    };
    for (const Case& c : cases) {
        CidWidthMap map;
        std::map<std::uint32_t, double> expected;
        for (auto [cid, width] : c.sets) {
            map.set(cid, width);
            expected[cid] = width;
        }
        EXPECT_EQ(map.size(), expected.size()) << c.name;
        // Runs past 99000, the highest CID set above, so misses beyond the last entry are checked
        // too.
        for (std::uint32_t cid = 0; cid < 110000; ++cid) {
            auto found = map.find(cid);
            auto it = expected.find(cid);
            ASSERT_EQ(found.has_value(), it != expected.end()) << c.name << " CID " << cid;
            if (!found)
                continue;
            // NaN is unequal to itself, so ASSERT_EQ would fail even for the right answer.
            if (std::isnan(it->second)) {
                ASSERT_TRUE(std::isnan(*found)) << c.name << " CID " << cid;
            } else {
                ASSERT_EQ(*found, it->second) << c.name << " CID " << cid;
            }
        }
    }
}

}  // namespace font_widths_test
}  // namespace zarn::font
