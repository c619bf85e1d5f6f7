/*
 * Checks IdRuns, which maps node identifiers to places and stores them as runs of consecutive
 * identifiers. Under RunPlaces::Same a run shares one place; under RunPlaces::Consecutive the
 * place rises by one with each identifier. Calls to set may come in any order, and each one
 * extends, splits or adds runs while the runs stay ascending. The main test reads the result back
 * through visit, runs, count, end and find, which must all agree.
 */
#include "core/src/document/id_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace zarn::core {
namespace id_runs_test {

using Sets = std::vector<std::pair<NodeId, std::uint32_t>>;
using Places = std::vector<std::pair<NodeId, std::uint32_t>>;

struct ExpectedRun {
    std::uint32_t first;
    std::uint32_t length;
    // The place of the run's first identifier. In a consecutive run {10, 3, 0}, identifier 10 has
    // place 0, 11 has 1 and 12 has 2.
    std::uint32_t place;
    bool operator==(const ExpectedRun&) const = default;
};

std::vector<ExpectedRun> runs_of(const IdRuns& runs) {
    std::vector<ExpectedRun> out;
    for (const IdRun& run : runs.runs())
        out.push_back({run.first, run.length, run.place});
    return out;
}

// Keeps the order in which visit reports the pairs, so the comparison also checks that identifiers
// come in ascending order.
Places places_of(const IdRuns& runs) {
    Places out;
    runs.visit([&](NodeId id, std::uint32_t place) { out.emplace_back(id, place); });
    return out;
}

// Each case checks the places every identifier reads back and the runs they
// are kept in: a run too many costs memory, a run merged wrongly gives
// another node's value.
TEST(IdRuns, SetsInAnyOrderReadBackAsSetAndStayInFewRuns) {
    struct Case {
        const char* name;
        RunPlaces kind;
        // An identifier may appear twice; the later place replaces the earlier one.
        Sets sets;  // in this order
        Places expected;  // ascending by identifier
        std::vector<ExpectedRun> runs;
    };
    // A changed place splits a run around that identifier, so {0, 3, 3} with 1 set to 8 becomes
    // three runs of length one. When the start of the consecutive run {4, 3, 0} changes, the rest
    // must become {5, 2, 1}, with the place moved on along with the first identifier. Going
    // backwards, 4 with place 0 fits before {5, 2, 1} and gives {4, 3, 0}.
    const Case cases[] = {
        {"empty", RunPlaces::Same, {}, {}, {}},
        {"one place for ascending ids", RunPlaces::Same, {{3, 7}, {4, 7}, {5, 7}}, {{3, 7}, {4, 7}, {5, 7}},
         {{3, 3, 7}}},
        {"a new place starts a run", RunPlaces::Same, {{0, 1}, {1, 1}, {2, 2}}, {{0, 1}, {1, 1}, {2, 2}},
         {{0, 2, 1}, {2, 1, 2}}},
        {"consecutive places", RunPlaces::Consecutive, {{10, 0}, {11, 1}, {12, 2}}, {{10, 0}, {11, 1}, {12, 2}},
         {{10, 3, 0}}},
        {"a place out of step starts a run", RunPlaces::Consecutive, {{0, 0}, {1, 5}, {2, 6}},
         {{0, 0}, {1, 5}, {2, 6}}, {{0, 1, 0}, {1, 2, 5}}},
        {"a gap starts a run", RunPlaces::Same, {{0, 4}, {2, 4}}, {{0, 4}, {2, 4}}, {{0, 1, 4}, {2, 1, 4}}},
        {"an id before every run", RunPlaces::Same, {{5, 1}, {6, 1}, {2, 9}}, {{2, 9}, {5, 1}, {6, 1}},
         {{2, 1, 9}, {5, 2, 1}}},
        {"an id in a gap between runs", RunPlaces::Same, {{1, 1}, {8, 2}, {4, 3}}, {{1, 1}, {4, 3}, {8, 2}},
         {{1, 1, 1}, {4, 1, 3}, {8, 1, 2}}},
        {"an id that follows a run before a gap extends it", RunPlaces::Same, {{1, 1}, {5, 1}, {2, 1}},
         {{1, 1}, {2, 1}, {5, 1}}, {{1, 2, 1}, {5, 1, 1}}},
        {"an id just before a run extends it backwards", RunPlaces::Consecutive, {{5, 1}, {6, 2}, {4, 0}},
         {{4, 0}, {5, 1}, {6, 2}}, {{4, 3, 0}}},
        {"the same place again changes nothing", RunPlaces::Same, {{0, 3}, {1, 3}, {2, 3}, {1, 3}},
         {{0, 3}, {1, 3}, {2, 3}}, {{0, 3, 3}}},
        {"a new place inside a run splits it", RunPlaces::Same, {{0, 3}, {1, 3}, {2, 3}, {1, 8}},
         {{0, 3}, {1, 8}, {2, 3}}, {{0, 1, 3}, {1, 1, 8}, {2, 1, 3}}},
        {"a new place at a run's start", RunPlaces::Consecutive, {{4, 0}, {5, 1}, {6, 2}, {4, 3}},
         {{4, 3}, {5, 1}, {6, 2}}, {{4, 1, 3}, {5, 2, 1}}},
        {"a new place at a run's end", RunPlaces::Consecutive, {{4, 0}, {5, 1}, {6, 2}, {6, 3}},
         {{4, 0}, {5, 1}, {6, 3}}, {{4, 2, 0}, {6, 1, 3}}},
        {"the largest id", RunPlaces::Same, {{15'999'999, 0}}, {{15'999'999, 0}}, {{15'999'999, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdRuns runs(c.kind);
        for (const auto& [id, place] : c.sets)
            runs.set(id, place);
        EXPECT_EQ(places_of(runs), c.expected);
        EXPECT_EQ(runs_of(runs), c.runs);
        // Counts identifiers, not runs, and one that was set twice counts once.
        EXPECT_EQ(runs.count(), c.expected.size());
        // The end is one past the largest identifier, or 0 when there is none. With only 0 and 2
        // set, the count is 2 but the end is 3.
        EXPECT_EQ(runs.end(), c.expected.empty() ? 0 : c.expected.back().first + 1);
        for (const auto& [id, place] : c.expected)
            EXPECT_EQ(runs.find(id), place) << "id " << id;
    }
}

TEST(IdRuns, FindOfAnIdNeverSetYieldsNoPlace) {
    IdRuns runs(RunPlaces::Consecutive);
    // Each place equals its identifier, so this leaves two runs: 2 to 4, and 9 alone.
    for (NodeId id : {2, 3, 4, 9})
        runs.set(id, static_cast<std::uint32_t>(id));
    // The probes lie before the first run, at both sides of the gap, just after the last run and
    // far beyond it. UINT64_MAX does not even fit the 32-bit numbers these tests compare runs by.
    const NodeId missing[] = {0, 1, 5, 8, 10, 15'999'999, UINT64_MAX};
    for (NodeId id : missing)
        EXPECT_EQ(runs.find(id), IdRuns::no_place) << "id " << id;
    EXPECT_EQ(IdRuns(RunPlaces::Same).find(0), IdRuns::no_place);
}

}  // namespace id_runs_test
}  // namespace zarn::core
