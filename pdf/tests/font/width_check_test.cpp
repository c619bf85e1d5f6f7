/*
 * Compares the widths that a PDF's /W array declares with the advances stored in the embedded font
 * program. The disagreement tests build both sides by hand, pass them to width_disagreement and
 * check either the exact warning text or its absence. The last test covers the step before that:
 * embedded_advances turns real or built font bytes into advances looked up by CID. Its result has
 * the same type as the hand-made side, so both halves speak in thousandths of the em.
 */
#include "pdf/src/font/loader/width_check.h"

#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace width_check_test {

// /W widths of 500 for CIDs 0 .. count - 1, and embedded advances `factor`
// times as wide.
struct Widths {
    std::vector<font::CidWidth> pairs;
    // Starts with no listed advances and 0 as the advance beyond the list. The label "hmtx" is
    // what the expected messages quote as the source of the widths.
    EmbeddedAdvances embedded{"hmtx", {}, 0};
};

// Both lists grow in step, so a CID is also its index in each; the tests rely on this when they
// change single glyphs afterwards.
Widths scaled(std::uint32_t count, double factor) {
    Widths widths;
    for (std::uint32_t cid = 0; cid < count; ++cid) {
        widths.pairs.push_back({cid, 500});
        widths.embedded.advances.push_back(500 * factor);
    }
    return widths;
}

// The delta is measured against the larger of the two widths: 500 against 600 gives 100 / 600 =
// 16.7%, and 500 against 125 gives 375 / 500 = 75.0%. An advance of 550 is therefore only 9.1% off
// and passes. A message also needs five such glyphs, and it lists the first three as samples.
TEST(WidthDisagreement, MoreThanTenPercentOnFiveGlyphs) {
    struct Case {
        const char* name;
        Widths widths;
        std::optional<std::string> message;
    };
    // CID 0 agrees at 500. CIDs 10 to 14 lie past the single listed advance and take 250 against
    // 1000, hence 5 mismatches among 6 compared glyphs.
    Widths beyond = scaled(1, 1);
    for (std::uint32_t cid = 10; cid < 15; ++cid)
        beyond.pairs.push_back({cid, 1000});
    beyond.embedded.beyond = 250;
    // Leaves only CIDs 2 to 5 to compare, each 500 against 1000: four mismatches, one short of a
    // message.
    Widths uncompared = scaled(6, 2);
    uncompared.pairs[0].width = 0;
    uncompared.embedded.advances[1] = 0;
    uncompared.pairs.push_back({70'000, 1});
    const Case cases[] = {
        {"ten percent larger is within bounds", scaled(20, 1.1), std::nullopt},
        {"twenty percent larger", scaled(20, 1.2),
         "font F: /W array disagrees with embedded hmtx widths on 20 / 20 glyphs (>10%, max 16.7%); samples: "
         "gid=0 /W=500 embedded=600 delta=16.7%; gid=1 /W=500 embedded=600 delta=16.7%; gid=2 /W=500 "
         "embedded=600 delta=16.7%"},
        {"four mismatches are not enough", scaled(4, 2), std::nullopt},
        {"five are", scaled(5, 0.25),
         "font F: /W array disagrees with embedded hmtx widths on 5 / 5 glyphs (>10%, max 75.0%); samples: "
         "gid=0 /W=500 embedded=125 delta=75.0%; gid=1 /W=500 embedded=125 delta=75.0%; gid=2 /W=500 "
         "embedded=125 delta=75.0%"},
        {"glyphs past the list take the last advance", beyond,
         "font F: /W array disagrees with embedded hmtx widths on 5 / 6 glyphs (>10%, max 75.0%); samples: "
         "gid=10 /W=1000 embedded=250 delta=75.0%; gid=11 /W=1000 embedded=250 delta=75.0%; gid=12 /W=1000 "
         "embedded=250 delta=75.0%"},
        {"zero widths and large CIDs are not compared", uncompared, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(width_disagreement("F", c.widths.embedded, c.widths.pairs), c.message);
    }
}

TEST(WidthDisagreement, FractionalWidthsInShortestForm) {
    Widths widths = scaled(5, 1);
    // 333.25 against 500 differs by 166.75 / 500, shown as 33.4%. All five glyphs must disagree,
    // or there would be no message to search.
    for (auto& pair : widths.pairs)
        pair.width = 333.25;
    auto message = width_disagreement("F", widths.embedded, widths.pairs);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("gid=0 /W=333.25 embedded=500 delta=33.4%"), std::string::npos) << *message;
}

// Reads the bytes untranslated. A file that can't be opened yields an empty vector, not an error.
std::vector<std::uint8_t> font_fixture(const std::string& path) {
    std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/font/tests/data/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAdvances, ReadFromTheProgramsOwnMetrics) {
    // Three glyphs with advances 100, 200 and 300 in 2048 units per em.
    const auto truetype = font::test::truetype_program({{}, {}, {}});
    const auto cid_keyed = font_fixture("cff/notosanscjk.cff");
    const auto latin_modern = font_fixture("cff/lmroman10-regular.cff");
    // Wraps the same CFF bytes in an sfnt container and adds no hmtx table, so the advances have
    // to come from the CFF data.
    const auto opentype = font::test::SfntBuilder(0x4F54544F).table("CFF ", latin_modern).bytes();
    struct Case {
        const char* name;
        // A reference, so the byte vectors above must outlive the case table.
        const std::vector<std::uint8_t>& program;
        font::ProgramKind kind;
        std::vector<font::CidWidth> pairs;
        std::vector<std::pair<std::uint32_t, double>> expected;  // CID, embedded width
    };
    // Font units become thousandths of the em: 300 * 1000 / 2048 = 146.484375, which CID 9 gets
    // too, since the program has only three glyphs.
    const Case cases[] = {
        {"hmtx scaled to thousandths, the last metric beyond", truetype, font::ProgramKind::FontFile2, {},
         {{0, 100 * 1000.0 / 2048}, {2, 300 * 1000.0 / 2048}, {9, 300 * 1000.0 / 2048}}},
        // CIDs 34 and 1461 are glyphs 1 and 2; CID 5 is in no glyph, though
        // glyph 5 exists.
        {"a CID-keyed program's CIDs go through its charset", cid_keyed, font::ProgramKind::FontFile3,
         {{34, 1}, {1461, 1}, {5, 1}},
         {{34, 608}, {1461, 1000}, {5, 0}}},
        {"an OpenType program's CFF table, CIDs as glyph ids", opentype, font::ProgramKind::FontFile3,
         {{1, 1}, {11, 1}},
         {{1, 750}, {11, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto embedded = embedded_advances(c.program, c.kind, c.pairs);
        ASSERT_TRUE(embedded.has_value());
        for (const auto& [cid, width] : c.expected)
            EXPECT_DOUBLE_EQ(embedded->at(cid), width) << cid;
    }
    // The declared kind has to fit the bytes: the CFF program that is readable inside the OpenType
    // wrapper gives no advances when announced as Type 1 (FontFile) or TrueType (FontFile2).
    EXPECT_FALSE(embedded_advances(latin_modern, font::ProgramKind::FontFile, {}).has_value());
    EXPECT_FALSE(embedded_advances(latin_modern, font::ProgramKind::FontFile2, {}).has_value());
}

}  // namespace width_check_test
}  // namespace zarn::pdf
