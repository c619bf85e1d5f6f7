/*
 * Checks three maps from node identifier to value: DenseOverlay, whose slots run up to the highest
 * identifier set; SparseOverlay, filled through sparse_overlay_set; and SharedValueOverlay, which
 * can keep one value for several nodes. The tests set values in various orders, read them back by
 * get, by iteration and by the counts, and compare whole overlays. All three take identifiers up
 * to 15,999,999, and a refused one must leave the earlier content as it was.
 */
#include "core/src/document/overlay.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarn::core {
namespace overlay_test {

using Entries = std::vector<std::pair<NodeId, std::uint64_t>>;

// Keeps the order of iteration, so comparing the result with an ascending list checks the order as
// well as the content. Values are copied out through the entry's pointer.
template <class T>
std::vector<std::pair<NodeId, T>> collect(const DenseOverlay<T>& overlay) {
    std::vector<std::pair<NodeId, T>> out;
    for (auto entry : overlay)
        out.emplace_back(entry.id, *entry.value);
    return out;
}

TEST(DenseOverlay, SetGrowsListAndCountsSetSlots) {
    struct Case {
        const char* name;
        Entries sets;  // applied in order
        // The highest identifier set plus one: 5 alone gives 6 slots, a later 2 leaves it at 6,
        // and 9 after 2 gives 10.
        std::size_t slot_count;
        // Distinct identifiers set, so replacing the value of 5 leaves it at 1.
        std::uint64_t count;
        Entries expected;  // every set slot, ascending
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, {}},
        {"id 0", {{0, 7}}, 1, 1, {{0, 7}}},
        {"id 5 on empty", {{5, 1}}, 6, 1, {{5, 1}}},
        {"id 5 replaced", {{5, 1}, {5, 2}}, 6, 1, {{5, 2}}},
        {"lower id keeps length", {{5, 1}, {5, 2}, {2, 3}}, 6, 2, {{2, 3}, {5, 2}}},
        {"higher id grows", {{2, 3}, {9, 4}}, 10, 2, {{2, 3}, {9, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DenseOverlay<std::uint64_t> overlay;
        for (const auto& [id, value] : c.sets)
            ASSERT_TRUE(overlay.set(id, value).ok());
        EXPECT_EQ(overlay.slot_count(), c.slot_count);
        EXPECT_EQ(overlay.count(), c.count);
        EXPECT_EQ(collect(overlay), c.expected);
        for (const auto& [id, value] : c.expected) {
            const std::uint64_t* stored = overlay.get(id);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(*stored, value);
        }
    }
}

TEST(DenseOverlay, GetOfUnsetOrOutOfRangeIdYieldsNothing) {
    DenseOverlay<std::uint64_t> overlay;
    ASSERT_TRUE(overlay.set(2, 20).ok());
    ASSERT_TRUE(overlay.set(5, 50).ok());
    // Covers gaps below the highest identifier set (5), the first one past it (6) and the far end.
    // UINT64_MAX matters because adding 1 wraps it to 0, so a range check written as id + 1 <=
    // slot count would let it through.
    const NodeId missing[] = {0, 1, 3, 4, 6, 1000, limits::max_node_id, UINT64_MAX};
    for (NodeId id : missing) {
        SCOPED_TRACE(id);
        EXPECT_EQ(overlay.get(id), nullptr);
    }
    EXPECT_EQ(DenseOverlay<std::uint64_t>().get(0), nullptr);
}

TEST(DenseOverlay, IteratesSetSlotsInAscendingIdOrder) {
    DenseOverlay<std::string> overlay;
    // Appended rather than "n" + text, which g++ 12 at -O2 warns about (-Wrestrict).
    for (NodeId id : {9, 0, 10, 3})
        ASSERT_TRUE(overlay.set(id, std::string("n").append(std::to_string(id))).ok());
    std::vector<std::pair<NodeId, std::string>> expected = {{0, "n0"}, {3, "n3"}, {9, "n9"}, {10, "n10"}};
    EXPECT_EQ(collect(overlay), expected);
    EXPECT_EQ(DenseOverlay<std::string>().begin(), DenseOverlay<std::string>().end());
}

// Values are stored in the order first set, so equality must compare by
// identifier, not by storage.
TEST(DenseOverlay, EqualityComparesValuesByIdentifier) {
    struct Case {
        const char* name;
        Entries left;
        Entries right;
        bool equal;
    };
    // In "same values on other identifiers" both sides hold 10 and 40 in the same storage order
    // and have equal counts; only 4 against 3 tells them apart. The reordered case is the reverse:
    // storage differs but the overlays are equal.
    const Case cases[] = {
        {"both empty", {}, {}, true},
        {"same sets in another order", {{1, 10}, {4, 40}}, {{4, 40}, {1, 10}}, true},
        {"a replaced value counts as its last", {{1, 10}, {1, 11}}, {{1, 11}}, true},
        {"one value differs", {{1, 10}, {4, 40}}, {{1, 10}, {4, 41}}, false},
        {"same values on other identifiers", {{1, 10}, {4, 40}}, {{1, 10}, {3, 40}}, false},
        {"one more identifier", {{1, 10}}, {{1, 10}, {4, 40}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DenseOverlay<std::uint64_t> left;
        DenseOverlay<std::uint64_t> right;
        for (const auto& [id, value] : c.left)
            ASSERT_TRUE(left.set(id, value).ok());
        for (const auto& [id, value] : c.right)
            ASSERT_TRUE(right.set(id, value).ok());
        EXPECT_EQ(left == right, c.equal);
        // Asked both ways round because a comparison that only walked the left side's entries
        // would miss an extra identifier on the right.
        EXPECT_EQ(right == left, c.equal);
    }
}

TEST(DenseOverlay, LargestIdIsAccepted) {
    // An identifier set alone past none below it is one run.
    DenseOverlay<std::uint8_t> overlay;
    ASSERT_TRUE(overlay.set(limits::max_node_id, 42).ok());
    // One more than the largest identifier, 15,999,999, although a single value is set.
    EXPECT_EQ(overlay.slot_count(), 16'000'000u);
    EXPECT_EQ(overlay.count(), 1u);
    ASSERT_NE(overlay.get(15'999'999), nullptr);
    EXPECT_EQ(*overlay.get(15'999'999), 42);
}

TEST(DenseOverlay, IdAboveLimitIsRefusedWithValueHandedBack) {
    const NodeId refused[] = {16'000'000, 16'000'001, UINT64_MAX};
    for (NodeId id : refused) {
        SCOPED_TRACE(id);
        DenseOverlay<std::string> overlay;
        // Identifier 3 gives 4 slots and one value. The same figures are expected after the
        // refusal, so the limit must be tested before the overlay grows.
        ASSERT_TRUE(overlay.set(3, "kept").ok());
        auto result = overlay.set(id, "returned");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().id, id);
        // The error carries the value as well as the identifier, so a caller who gave the value
        // away can take it back.
        EXPECT_EQ(result.error().value, "returned");
        EXPECT_EQ(overlay.slot_count(), 4u);
        EXPECT_EQ(overlay.count(), 1u);
        ASSERT_NE(overlay.get(3), nullptr);
        EXPECT_EQ(*overlay.get(3), "kept");
    }
}

TEST(SparseOverlay, SetInsertsAndReplaces) {
    SparseOverlay<std::string> overlay;
    EXPECT_TRUE(overlay.empty());
    ASSERT_TRUE(sparse_overlay_set(overlay, 7, std::string("first")).ok());
    ASSERT_TRUE(sparse_overlay_set(overlay, 7, std::string("second")).ok());
    ASSERT_TRUE(sparse_overlay_set(overlay, 0, std::string("zero")).ok());
    // Three sets but two identifiers: the second set of 7 replaced the first.
    EXPECT_EQ(overlay.size(), 2u);
    ASSERT_NE(overlay.get(7), nullptr);
    EXPECT_EQ(*overlay.get(7), "second");
    ASSERT_NE(overlay.get(0), nullptr);
    EXPECT_EQ(*overlay.get(0), "zero");
    EXPECT_EQ(overlay.get(1), nullptr);
}

TEST(SparseOverlay, IdLimit) {
    struct Case {
        NodeId id;
        const char* error;  // nullptr when the set is accepted
    };
    // The maximum named in the message is 16000000, which is itself the first identifier refused;
    // the largest accepted is one less.
    const Case cases[] = {
        {15'999'999, nullptr},
        {16'000'000, "SparseOverlay: NodeId 16000000 exceeds maximum (16000000)"},
        {UINT64_MAX, "SparseOverlay: NodeId 18446744073709551615 exceeds maximum (16000000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SparseOverlay<int> overlay;
        // An entry set beforehand tells the outcomes apart: an accepted set makes the size 2,
        // while a refused one leaves 1 with its value of 10 intact.
        ASSERT_TRUE(sparse_overlay_set(overlay, 1, 10).ok());
        auto result = sparse_overlay_set(overlay, c.id, 20);
        if (!c.error) {
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(overlay.size(), 2u);
            ASSERT_NE(overlay.get(c.id), nullptr);
            EXPECT_EQ(*overlay.get(c.id), 20);
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.error);
        EXPECT_EQ(overlay.size(), 1u);
        EXPECT_EQ(overlay.get(c.id), nullptr);
        ASSERT_NE(overlay.get(1), nullptr);
        EXPECT_EQ(*overlay.get(1), 10);
    }
}

TEST(SparseOverlay, SortedEntriesAscendByIdAndCoverEveryEntry) {
    struct Case {
        const char* name;
        std::vector<NodeId> ids;  // inserted in this order
    };
    std::vector<NodeId> many;
    // 37 and 50 have no common factor, so i * 37 % 50 meets each number from 0 to 49 once, in
    // scattered order. Times 3, the identifiers begin 0, 111, 72 and are distinct, so the sorted
    // copy made below needs no removal of duplicates.
    for (NodeId i = 0; i < 50; ++i)
        many.push_back((i * 37) % 50 * 3);
    const Case cases[] = {
        {"empty", {}},
        {"three", {100, 2, 30}},
        {"fifty scattered", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SparseOverlay<NodeId> overlay;
        // Each value is its identifier plus one, so an entry paired with another node's value is
        // noticed.
        for (NodeId id : c.ids)
            ASSERT_TRUE(sparse_overlay_set(overlay, id, id + 1).ok());
        std::vector<NodeId> expected = c.ids;
        std::sort(expected.begin(), expected.end());

        std::vector<NodeId> sorted;
        for (auto entry : overlay.sorted_entries()) {
            EXPECT_EQ(*entry.value, entry.id + 1);
            sorted.push_back(entry.id);
        }
        EXPECT_EQ(sorted, expected);

        std::size_t visited = 0;
        // Plain iteration is held only to pairing and number of entries, not to order; ascending
        // order is asked of sorted_entries alone.
        for (const auto& [id, value] : overlay) {
            EXPECT_EQ(value, id + 1);
            ++visited;
        }
        EXPECT_EQ(visited, expected.size());
    }
}

TEST(SharedValueOverlay, EachNodeReadsTheValueItWasSet) {
    struct Case {
        const char* name;
        std::vector<std::pair<NodeId, std::string>> sets;  // in this order
        // An upper bound, since sharing is not required for every equal value: the cycle has ten
        // distinct strings but may keep one for each of its 40 sets. "replaced" allows 3 for two
        // nodes, so a value no node uses any more may stay.
        std::size_t most_kept;                              // values kept at most
    };
    std::vector<std::pair<NodeId, std::string>> runs;  // two values in long runs
    // Identifiers 0 to 49 get "serif", 50 to 99 "sans", then the two repeat up to 199. A limit of
    // two kept values means "serif" must be found again at 100, after fifty sets of "sans".
    for (NodeId id = 0; id < 200; ++id)
        runs.emplace_back(id, id / 50 % 2 == 0 ? "serif" : "sans");
    std::vector<std::pair<NodeId, std::string>> cycle;  // more values than are looked back on
    // Every third identifier from 0 to 117, with the letters a to j coming round four times.
    for (NodeId id = 0; id < 40; ++id)
        cycle.emplace_back(id * 3, std::string(1, char('a' + id % 10)));
    const Case cases[] = {
        {"empty", {}, 0},
        {"runs share two values", runs, 2},
        {"a cycle of ten stays right", cycle, 40},
        {"replaced", {{4, "a"}, {9, "b"}, {4, "c"}}, 3},
        {"set out of order", {{30, "x"}, {2, "y"}, {17, "x"}}, 2},
    };
    // set_copy, which copies a value only when it keeps it anew, must leave
    // the overlay as set does, keeping as many values.
    for (const auto& c : cases) {
        for (bool copying : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (copying ? ", set_copy" : ", set"));
            SharedValueOverlay<std::string> overlay;
            // Built from the same sets without set_copy, as the reference for content and for the
            // number of values kept.
            SharedValueOverlay<std::string> by_set;
            std::vector<std::pair<NodeId, std::string>> expected;  // by id, the last set winning
            for (const auto& [id, value] : c.sets) {
                ASSERT_TRUE((copying ? overlay.set_copy(id, value) : sparse_overlay_set(overlay, id, value)).ok());
                ASSERT_TRUE(sparse_overlay_set(by_set, id, value).ok());
                // Builds the expected entries by plain search, so the reference does not depend on
                // any overlay: a known identifier has its value overwritten, a new one is
                // appended.
                auto at = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == id; });
                if (at != expected.end())
                    at->second = value;
                else
                    expected.emplace_back(id, value);
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(overlay.size(), expected.size());
            EXPECT_EQ(overlay.empty(), expected.empty());
            EXPECT_LE(overlay.kept_count(), c.most_kept);
            std::vector<std::pair<NodeId, std::string>> sorted;
            for (auto entry : overlay.sorted_entries())
                sorted.emplace_back(entry.id, *entry.value);
            EXPECT_EQ(sorted, expected);
            for (const auto& [id, value] : expected) {
                ASSERT_NE(overlay.get(id), nullptr);
                EXPECT_EQ(*overlay.get(id), value);
            }
            // One past the highest identifier set, or 0 when nothing was set. The 100,000 after it
            // lies far beyond every case, whose identifiers stay under 200.
            const NodeId past = expected.empty() ? 0 : expected.back().first + 1;
            EXPECT_EQ(overlay.get(past), nullptr);
            EXPECT_EQ(overlay.get(100'000), nullptr);
            EXPECT_TRUE(overlay == by_set);
            EXPECT_EQ(overlay.kept_count(), by_set.kept_count());
        }
    }
}

TEST(SharedValueOverlay, IdAboveLimitIsRefusedAndChangesNothing) {
    SharedValueOverlay<int> overlay;
    // Sits on the last valid identifier, so the next one up is 16,000,000, the first to be
    // refused.
    ASSERT_TRUE(overlay.set(limits::max_node_id, 5).ok());
    auto refused = overlay.set(limits::max_node_id + 1, 6);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text(), "SparseOverlay: NodeId 16000000 exceeds maximum (16000000)");
    // Refused the same way when the value is one kept already.
    auto copy_refused = overlay.set_copy(limits::max_node_id + 1, 5);
    ASSERT_FALSE(copy_refused.ok());
    EXPECT_EQ(copy_refused.error().text(), refused.error().text());
    EXPECT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay.get(limits::max_node_id + 1), nullptr);
}

TEST(SharedValueOverlay, EqualityComparesValuesByIdentifierWhateverIsShared) {
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and would not compile in a
    // function that returns an overlay.
    auto overlay_of = [](const std::vector<std::pair<NodeId, int>>& sets) {
        SharedValueOverlay<int> overlay;
        for (const auto& [id, value] : sets)
            EXPECT_TRUE(overlay.set(id, value).ok());
        return overlay;
    };
    // Nodes 1 and 2 have the same value, so equality has to hold or fail by node whether or not
    // that value is kept once.
    const auto base = overlay_of({{1, 7}, {2, 7}, {5, 8}});
    struct Case {
        const char* name;
        std::vector<std::pair<NodeId, int>> sets;
        bool equal;
    };
    // In "one value differs" both sides use just the values 7 and 8, so comparing the kept values
    // alone would call them equal; only node 2 differs. In the reordered case node 2 is first 9
    // and then 7, and the dropped 9 must not count.
    const Case cases[] = {
        {"same sets", {{1, 7}, {2, 7}, {5, 8}}, true},
        {"other order, a replaced value", {{5, 8}, {2, 9}, {1, 7}, {2, 7}}, true},
        {"one value differs", {{1, 7}, {2, 8}, {5, 8}}, false},
        {"one more node", {{1, 7}, {2, 7}, {5, 8}, {6, 8}}, false},
        {"another node", {{1, 7}, {3, 7}, {5, 8}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlay_of(c.sets) == base, c.equal);
        EXPECT_EQ(base == overlay_of(c.sets), c.equal);
    }
}

}  // namespace overlay_test
}  // namespace zarn::core
