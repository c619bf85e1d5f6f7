/*
 * The tests write a list of character positions as bytes and check which ranges
 * parse_header_stories returns as headers and as footers. Neighbouring positions bound one story,
 * and a story's place in the list decides its role, so empty stories must be counted even though
 * they are not returned.
 */
#include "doc/src/header_stories.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zarn::doc {
namespace header_stories_test {

std::vector<std::uint8_t> plcf(std::initializer_list<std::uint32_t> cps) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t cp : cps)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(cp >> shift));
    return bytes;
}

TEST(DocHeaderStories, SplitsEachSectionsStoriesIntoHeadersAndFooters) {
    // Six empty separators, then one section: even header empty, odd header,
    // even footer empty, odd footer, first-page header and footer, and the
    // guard story ending past the story's end.
    const std::vector<std::uint8_t> table = plcf({0, 0, 0, 0, 0, 0, 0, 0, 23, 23, 53, 55, 57, 59});
    // 14 positions bound 13 stories. The eighth, 0 to 23, is the odd header. The last position,
    // 59, lies past the length 58 and is tolerated because it only ends the guard story.
    const auto stories = parse_header_stories(table, 0, std::uint32_t(table.size()), 58);
    ASSERT_TRUE(stories);
    EXPECT_EQ(stories->headers, (std::vector<CpRange>{{0, 23}, {53, 55}}));
    EXPECT_EQ(stories->footers, (std::vector<CpRange>{{23, 53}, {55, 57}}));
}

TEST(DocHeaderStories, SecondSectionKeepsTheSameRoles) {
    // 20 positions make six separators, two groups of six and the guard. Both sections fill only
    // their even header and even footer.
    std::vector<std::uint32_t> cps(6, 0);
    for (std::uint32_t cp : {0u, 5u, 5u, 9u, 9u, 9u, 9u, 12u, 12u, 15u, 15u, 15u, 15u, 17u})
        cps.push_back(cp);
    std::vector<std::uint8_t> table;
    for (std::uint32_t cp : cps) {
        const auto one = plcf({cp});
        table.insert(table.end(), one.begin(), one.end());
    }
    const auto stories = parse_header_stories(table, 0, std::uint32_t(table.size()), 16);
    ASSERT_TRUE(stories);
    EXPECT_EQ(stories->headers, (std::vector<CpRange>{{0, 5}, {9, 12}}));
    EXPECT_EQ(stories->footers, (std::vector<CpRange>{{5, 9}, {12, 15}}));
}

TEST(DocHeaderStories, RefusesWhatCannotBeAPlcf) {
    const std::vector<std::uint8_t> table = plcf({0, 0, 0, 0, 0, 0, 0, 9, 4});
    struct Case {
        const char* name;
        std::uint32_t fc;
        std::uint32_t lcb;
    };
    // The table is 36 bytes long. 10 is no multiple of 4, 8 + 36 ends at 44, and the last case
    // fits but its positions fall from 9 to 4.
    for (const Case& c : {Case{"empty", 0, 0}, Case{"not whole CPs", 0, 10}, Case{"past the table", 8, 36},
                          Case{"CPs going back", 0, 36}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse_header_stories(table, c.fc, c.lcb, 20));
    }
}

}  // namespace header_stories_test
}  // namespace zarn::doc
