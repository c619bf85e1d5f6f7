/*
 * Checks XrefMap, which keeps entries by object number in a vector for dense ranges and in a hash
 * map for the rest. The tests add entries in different orders and ranges, so that they land in
 * either place or are overtaken by the growing vector. They then check that lookup, size, rows and
 * equality do not depend on where an entry lives, while dense_size shows how far the vector
 * reaches.
 */
#include "pdf/src/parse/xref_map.h"

#include "pdf/tests/support/mini_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace xref_map_test {

constexpr std::uint32_t max_number = std::numeric_limits<std::uint32_t>::max();

// Entries of every kind at the edges of their fields, so that packing loses
// nothing.
XrefEntry entry_for(std::uint32_t number) {
    // The value depends on the number, so a lookup that hits a neighbour's slot fails the
    // comparison. For example, 1 gives Free{4294967294, 65535}, 3 gives an in-use offset of
    // 30064771071 with generation 3, and 5 gives Compressed{5, 4294967290}.
    switch (number % 3) {
    case 0:
        return xref::InUse{(std::uint64_t(number) << 33) | 0xFFFF'FFFFu, std::uint16_t(number)};
    case 1:
        return xref::Free{max_number - number, 65535};
    default:
        return xref::Compressed{number, max_number - number};
    }
}

struct LookupCase {
    std::string name;
    std::vector<std::uint32_t> inserted;  // in this order, each with entry_for(number)
    std::vector<std::uint32_t> absent;
    std::size_t max_dense;  // the most numbers the vector may cover
};

TEST(XrefMap, FindsWhatWasAddedWhateverTheNumbers) {
    std::vector<std::uint32_t> ascending;
    for (std::uint32_t n = 0; n < 5000; ++n)
        ascending.push_back(n);
    std::vector<std::uint32_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::uint32_t> with_gaps;
    // The last number added is 19'999, so a vector covering them all needs 20'000 slots for 6'667
    // entries.
    for (std::uint32_t n = 1; n < 20'000; n += 3)
        with_gaps.push_back(n);
    // The limits bound memory: descending input may overshoot to four times the count, and a lone
    // number near the top must not start the vector at all. The absent numbers include direct
    // neighbours of stored ones and both ends of the range.
    const std::vector<LookupCase> cases = {
        {"dense from zero", ascending, {5000, 5001, max_number}, 5000},
        {"dense, newest section listed last first", descending, {5000, max_number}, 4 * 5000},
        {"every third number", with_gaps, {0, 2, 3, 19'998, 20'002}, 20'000},
        {"sparse and huge", {7, 4'000'000'000u, max_number, 5'000'000, 1}, {0, 2, 8, 4'000'000'001u, max_number - 1},
         XrefMap::dense_floor},
        {"one object near the top", {max_number - 1}, {0, max_number, 1023}, 0},
        {"empty", {}, {0, 1, max_number}, 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        XrefMap map;
        for (std::uint32_t n : c.inserted)
            EXPECT_TRUE(map.try_emplace(n, entry_for(n))) << n;
        EXPECT_EQ(map.size(), c.inserted.size());
        for (std::uint32_t n : c.inserted)
            EXPECT_EQ(map.find(n), entry_for(n)) << n;
        for (std::uint32_t n : c.absent)
            EXPECT_FALSE(map.find(n).has_value()) << n;
        // A hostile number costs an entry, never a vector up to it.
        EXPECT_LE(map.dense_size(), c.max_dense);

        // rows() must list entries by ascending number, whatever order they were added in.
        std::vector<std::uint32_t> sorted = c.inserted;
        std::sort(sorted.begin(), sorted.end());
        std::vector<XrefRow> expected;
        for (std::uint32_t n : sorted)
            expected.emplace_back(n, entry_for(n));
        EXPECT_EQ(map.rows(), expected);
    }
}

TEST(XrefMap, FirstEntryStaysUnlessReplaced) {
    // 3000 comes first, past the vector's reach, and the vector grows past
    // it as the numbers around it arrive: it must keep one place.
    struct Case {
        std::string name;
        std::vector<std::uint32_t> before;  // added first
        std::uint32_t number;
    };
    std::vector<std::uint32_t> below;
    for (std::uint32_t n = 0; n < 3500; ++n)
        below.push_back(n);
    const std::vector<Case> cases = {
        {"in the vector", {}, 5},
        {"in the hash map", {}, 3'000'000},
        {"in the hash map, then passed by the vector", below, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XrefMap map;
        ASSERT_TRUE(map.try_emplace(c.number, xref::InUse{10, 0}));
        // In the last case this loop also reaches 3000 itself; that call must leave the first
        // entry alone.
        for (std::uint32_t n : c.before)
            map.try_emplace(n, xref::Free{0, 0});
        if (!c.before.empty()) {
            EXPECT_GT(map.dense_size(), c.number);
        }
        const std::size_t size = map.size();
        EXPECT_FALSE(map.try_emplace(c.number, xref::InUse{20, 0}));
        EXPECT_EQ(map.find(c.number), XrefEntry(xref::InUse{10, 0}));
        map.insert_or_assign(c.number, xref::Compressed{4, 2});
        EXPECT_EQ(map.find(c.number), XrefEntry(xref::Compressed{4, 2}));
        EXPECT_EQ(map.size(), size);
        // An old copy left in the hash map after the vector took over would show up here as a
        // second row.
        std::size_t listed = 0;
        for (const XrefRow& row : map.rows())
            listed += row.first == c.number;
        EXPECT_EQ(listed, 1u);
    }
}

TEST(XrefMap, ListedRowsAndEqualityIgnoreWhereEntriesLive) {
    // The same entries added in opposite orders land in different places.
    XrefMap forward;
    XrefMap backward;
    for (std::uint32_t n = 0; n < 3000; ++n)
        forward.try_emplace(n, entry_for(n));
    // The test runs before the decrement, so the body sees 2999 down to 0 and the unsigned counter
    // does not wrap inside it.
    for (std::uint32_t n = 3000; n-- > 0;)
        backward.try_emplace(n, entry_for(n));
    EXPECT_EQ(forward, backward);
    backward.insert_or_assign(2999, xref::Free{1, 1});
    EXPECT_NE(forward, backward);
    // In an initializer list the later duplicate wins, unlike with try_emplace.
    EXPECT_EQ((XrefMap{{1, xref::InUse{5, 0}}, {1, xref::InUse{6, 0}}}), (XrefMap{{1, xref::InUse{6, 0}}}));
}

}  // namespace xref_map_test
}  // namespace zarn::pdf
