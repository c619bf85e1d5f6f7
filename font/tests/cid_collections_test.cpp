/*
 * Tests turning a CID of a character collection into UTF-8 text. Registry and ordering strings are
 * resolved to a CidCollection value, and that value together with a CID selects the text that is
 * appended to a caller's string. The table-driven cases go through text_of, which makes a miss
 * comparable as nullopt, while the sweep calls the append directly to count how many CIDs have
 * text.
 */
#include "font/src/cid_collections.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::font {
namespace cid_collections_test {

// The "<" marker shows that the call appends rather than overwrites, and it is cut off again on a
// hit: Japan1 CID 60 leaves "<[" and returns "[".
std::optional<std::string> text_of(CidCollection collection, std::uint32_t cid) {
    std::string out = "<";
    if (!cid_collection_append(collection, cid, out)) {
        EXPECT_EQ(out, "<") << "a miss must leave the text alone";
        return std::nullopt;
    }
    return out.substr(1);
}

TEST(CidCollectionNamed, KnowsTheFourAdobeCollections) {
    struct Case {
        std::string_view registry;
        std::string_view ordering;
        CidCollection expected;
    };
    // Matching is exact: a change of case, a trailing space or another ordering gives Unknown, and
    // so do two empty strings.
    const Case cases[] = {
        {"Adobe", "Japan1", CidCollection::Japan1},   {"Adobe", "GB1", CidCollection::GB1},
        {"Adobe", "CNS1", CidCollection::CNS1},       {"Adobe", "Korea1", CidCollection::Korea1},
        {"Adobe", "Identity", CidCollection::Unknown}, {"Adobe", "KR", CidCollection::Unknown},
        {"Adobe", "japan1", CidCollection::Unknown},  {"Adobe", "Japan1 ", CidCollection::Unknown},
        {"adobe", "Japan1", CidCollection::Unknown},  {"", "", CidCollection::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.registry) + "-" + std::string(c.ordering));
        EXPECT_EQ(cid_collection_named(c.registry, c.ordering), c.expected);
    }
}

// Expected texts are those of the collections' UCS2 CMap files.
TEST(CidCollectionAppend, GivesTheTextOfEachCollectionsCids) {
    using enum CidCollection;
    struct Case {
        std::string name;
        CidCollection collection;
        std::uint32_t cid;
        std::optional<std::string> expected;
    };
    // Neighbouring CIDs probe the edges of a run: Japan1 CID 1 is U+0020 and CID 60 is 59 further
    // on, U+005B, while CID 61 breaks the sequence with U+00A5.
    const Case cases[] = {
        {"japan1 kanji", Japan1, 1125, "亜"},
        {"japan1 hiragana inside a run", Japan1, 843, "あ"},
        {"japan1 first cid of the first run", Japan1, 1, " "},
        {"japan1 last cid of the first run", Japan1, 60, "["},
        {"japan1 single after the run", Japan1, 61, "\u00A5"},
        {"japan1 vertical form reads as its character", Japan1, 7887, "、"},
        {"japan1 beyond the BMP", Japan1, 20124, "\U00022E42"},
        {"japan1 variation selector dropped", Japan1, 230, "0"},
        {"japan1 ideographic variant reads as its base", Japan1, 1133, "逢"},
        {"japan1 last cid", Japan1, 23059, "\u32FF"},
        {"japan1 past the last cid", Japan1, 23060, std::nullopt},
        {"notdef", Japan1, 0, std::nullopt},
        {"huge cid", Japan1, 0xFFFFFFFF, std::nullopt},
        {"gb1", GB1, 2745, "么"},
        {"gb1 beyond the BMP", GB1, 22048, "\U00020087"},
        {"cns1", CNS1, 965, "寺"},
        {"cns1 beyond the BMP", CNS1, 14000, "\U000200CC"},
        {"korea1 hangul", Korea1, 1086, "가"},
        {"korea1 sequence", Korea1, 8306, "[10]"},
        {"korea1 digit and combining mark", Korea1, 8305, "9\u20DE"},
        {"unknown collection", Unknown, 1125, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_of(c.collection, c.cid), c.expected);
    }
}

// Every collection answers for all of its CIDs without reading past its
// tables, and most CIDs of each have text.
TEST(CidCollectionAppend, CoversEachCollectionsCids) {
    struct Case {
        CidCollection collection;
        std::uint32_t cid_count;
    };
    // Numbering starts at 0, so each count is one more than the highest CID; Japan1's 23060 goes
    // with the last CID 23059.
    for (const auto& c : {Case{CidCollection::Japan1, 23060}, Case{CidCollection::GB1, 30284},
                          Case{CidCollection::CNS1, 19179}, Case{CidCollection::Korea1, 18352}}) {
        SCOPED_TRACE(int(c.collection));
        std::uint32_t mapped = 0;
        std::string out;
        // Goes ten CIDs past the end so that the boundary itself is crossed.
        for (std::uint32_t cid = 0; cid < c.cid_count + 10; ++cid)
            mapped += cid_collection_append(c.collection, cid, out) ? 1 : 0;
        // In integer arithmetic 23060 * 9 / 10 is 20754, so Japan1 needs text for at least 20755
        // CIDs.
        EXPECT_GT(mapped, c.cid_count * 9 / 10);
        EXPECT_LT(mapped, c.cid_count);
        EXPECT_FALSE(cid_collection_append(c.collection, c.cid_count, out));
    }
}

}  // namespace cid_collections_test
}  // namespace zarn::font
