#include "doc/src/run_index.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace {

DocCharRun bold_run(std::uint32_t cp_start, std::uint32_t cp_end, bool bold) {
    return {cp_start, cp_end, bold, std::nullopt, std::nullopt, std::nullopt};
}

TEST(MakeRunsDisjoint, LaterRunsLoseWhatEarlierOnesCover) {
    struct Case {
        std::string name;
        std::vector<DocCharRun> runs;
        std::vector<DocCharRun> expected;
    };
    const std::vector<Case> cases = {
        {"adjacent runs stay", {bold_run(0, 2, true), bold_run(2, 4, false)},
         {bold_run(0, 2, true), bold_run(2, 4, false)}},
        {"an overlap is clipped", {bold_run(0, 3, true), bold_run(2, 5, false)},
         {bold_run(0, 3, true), bold_run(3, 5, false)}},
        {"a run inside an earlier one goes", {bold_run(0, 10, true), bold_run(2, 4, false), bold_run(5, 12, false)},
         {bold_run(0, 10, true), bold_run(10, 12, false)}},
        {"copies of one run leave one", std::vector<DocCharRun>(1000, bold_run(1, 9, true)), {bold_run(1, 9, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DocCharRun> runs = c.runs;
        make_runs_disjoint(runs);
        EXPECT_EQ(runs, c.expected);
    }
}

TEST(RunSlices, FollowCharacterPositionsEvenOutOfOrder) {
    // "tba": unended fields moved "b" (CP 4) before "a" (CP 2).
    const DocParagraph paragraph{"tba", 0, 5, ParagraphMark::StoryEnd, {{1, 4}, {2, 2}}};
    const std::vector<DocCharRun> runs = {bold_run(0, 3, true), bold_run(3, 5, false)};
    std::vector<std::pair<std::string, const DocCharRun*>> got;
    for (const RunSlice& slice : run_slices(paragraph, runs))
        got.emplace_back(std::string(slice.text), slice.run);
    const std::vector<std::pair<std::string, const DocCharRun*>> expected = {
        {"t", &runs[0]}, {"b", &runs[1]}, {"a", &runs[0]}};
    EXPECT_EQ(got, expected);
}

TEST(RunSlices, CutConsecutiveCharactersWhereTheCoveringRunChanges) {
    // Runs at CPs 0-2 and 2-3, then a gap, then 5-9.
    const std::vector<DocCharRun> runs = {bold_run(0, 2, true), bold_run(2, 3, false), bold_run(5, 9, true)};
    using Slices = std::vector<std::pair<std::string, int>>;  // text, run index or -1
    struct Case {
        std::string name;
        DocParagraph paragraph;
        Slices expected;
    };
    const std::vector<Case> cases = {
        {"ASCII across runs and a gap", {"abcdefgh", 0, 8, ParagraphMark::Paragraph, {}},
         {{"ab", 0}, {"c", 1}, {"de", -1}, {"fgh", 2}}},
        {"characters of several bytes count once", {"a\xC3\xA9\xE2\x82\xAC" "bc\xC3\xA9", 0, 6, ParagraphMark::Paragraph, {}},
         {{"a\xC3\xA9", 0}, {"\xE2\x82\xAC", 1}, {"bc", -1}, {"\xC3\xA9", 2}}},
        {"text past the last run", {"xyz", 7, 10, ParagraphMark::Paragraph, {}}, {{"xy", 2}, {"z", -1}}},
        {"text before the first run", {"pq", 4, 6, ParagraphMark::Paragraph, {}}, {{"p", -1}, {"q", 2}}},
        {"no run reaches it", {"far", 20, 23, ParagraphMark::Paragraph, {}}, {{"far", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slices got;
        for (const RunSlice& slice : run_slices(c.paragraph, runs))
            got.emplace_back(std::string(slice.text), slice.run ? int(slice.run - runs.data()) : -1);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(count_run_slices(c.paragraph, runs, 100), c.expected.size());
    }
}

TEST(InternCharRuns, SharesEqualPropertiesAndKeepsEveryRun) {
    DocCharRun sized = bold_run(6, 9, true);
    sized.font_size = 24;
    DocCharRun hidden = bold_run(9, 12, true);
    hidden.vanish = true;
    const std::vector<DocCharRun> runs = {bold_run(0, 3, true), bold_run(3, 6, true), sized, hidden,
                                          bold_run(12, 15, false), bold_run(15, 18, true)};
    const DocCharRuns interned = intern_char_runs(runs);
    EXPECT_EQ(interned.properties.size(), 4u);
    EXPECT_EQ(interned.spans[0].properties, interned.spans[5].properties);
    EXPECT_EQ(expand_char_runs(interned), runs);
}

TEST(InternCharRuns, SlicesMatchThoseOfTheWholeList) {
    // Runs 0-3 and 3-6 share their properties, yet remain two runs.
    const std::vector<DocCharRun> runs = {bold_run(0, 3, true), bold_run(3, 6, true), bold_run(6, 9, false)};
    const DocCharRuns interned = intern_char_runs(runs);
    struct Case {
        std::string name;
        DocParagraph paragraph;
    };
    const std::vector<Case> cases = {
        {"consecutive characters", {"abcdefghij", 0, 10, ParagraphMark::Paragraph, {}}},
        {"characters after a removed field", {"abcdefg", 0, 10, ParagraphMark::Paragraph, {{2, 4}}}},
        {"characters out of order", {"abcd", 0, 9, ParagraphMark::StoryEnd, {{2, 7}, {3, 1}}}},
    };
    using Slices = std::vector<std::tuple<std::string, std::optional<bool>, bool>>;  // text, bold, covered
    auto slices_of = [](const DocParagraph& paragraph, CharRunList list) {
        Slices out;
        for (const RunSlice& slice : run_slices(paragraph, list))
            out.emplace_back(std::string(slice.text), slice.run ? slice.run->bold : std::nullopt, slice.run != nullptr);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Slices whole = slices_of(c.paragraph, runs);
        EXPECT_EQ(slices_of(c.paragraph, interned), whole);
        EXPECT_EQ(count_run_slices(c.paragraph, interned, 100), whole.size());
    }
}

// Interned runs keep only the first CP of each run and the ends that are
// not the next run's start: every run's range, gaps included, reads back as
// listed, and runs that follow each other keep a single end apart.
TEST(InternCharRuns, KeepsEachRangeWithTheEndsApartOnlyAtGaps) {
    struct Case {
        const char* name;
        std::vector<DocCharRun> runs;
        std::size_t ends_apart;
    };
    const Case cases[] = {
        {"one run", {bold_run(4, 9, true)}, 1},
        {"runs that follow each other", {bold_run(0, 3, true), bold_run(3, 7, false), bold_run(7, 8, true)}, 1},
        {"a gap in the middle", {bold_run(0, 3, true), bold_run(5, 7, false), bold_run(7, 9, true)}, 2},
        {"a gap before the last", {bold_run(0, 3, true), bold_run(3, 7, false), bold_run(10, 12, true)}, 2},
        {"gaps everywhere", {bold_run(1, 2, true), bold_run(3, 4, true), bold_run(5, 6, true)}, 3},
        {"no runs", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocCharRuns interned = intern_char_runs(c.runs);
        EXPECT_EQ(expand_char_runs(interned), c.runs);
        EXPECT_EQ(interned.ends.size(), c.ends_apart);
        const CharRunList whole(c.runs);
        const CharRunList list(interned);
        ASSERT_EQ(list.size(), c.runs.size());
        for (std::size_t k = 0; k < c.runs.size(); ++k) {
            EXPECT_EQ(list.cp_start(k), whole.cp_start(k));
            EXPECT_EQ(list.cp_end(k), whole.cp_end(k));
            EXPECT_EQ(interned.cp_end(k), c.runs[k].cp_end);
        }
        // Text in a gap is cut off as uncovered, as the whole list cuts it.
        const DocParagraph paragraph{"abcdefghijklmn", 0, 14, ParagraphMark::Paragraph, {}};
        auto cut = [&](CharRunList runs) {
            std::vector<std::pair<std::string, bool>> out;
            for (const RunSlice& slice : run_slices(paragraph, runs))
                out.emplace_back(std::string(slice.text), slice.run != nullptr);
            return out;
        };
        EXPECT_EQ(cut(list), cut(whole));
    }
}

// Runs interned one at a time as a file's pages give them must intern as
// the whole list does; runs out of order or overlapping must make the
// interner give up, since only the whole list can be sorted and clipped.
TEST(CharRunInterner, InternsAsTheWholeListOrFallsBack) {
    struct Case {
        const char* name;
        std::vector<DocCharRun> runs;
        bool falls_back;
    };
    DocCharRun italic = bold_run(9, 12, false);
    italic.italic = true;
    const Case cases[] = {
        {"no runs", {}, false},
        {"runs that follow each other", {bold_run(0, 3, true), bold_run(3, 7, false), bold_run(7, 8, true)}, false},
        {"gaps, and a property set met again", {bold_run(1, 2, true), bold_run(3, 4, false), bold_run(5, 6, true), italic},
         false},
        {"an overlap", {bold_run(0, 3, true), bold_run(2, 5, false)}, true},
        {"out of order", {bold_run(4, 6, true), bold_run(0, 2, false)}, true},
        {"the same run twice", {bold_run(0, 2, true), bold_run(0, 2, true)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharRunInterner interner;
        interner.reserve(c.runs.size());
        for (const DocCharRun& run : c.runs)
            interner.push_back(run);
        EXPECT_EQ(interner.fell_back(), c.falls_back);
        if (c.falls_back)
            continue;
        const DocCharRuns streamed = std::move(interner).finish();
        const DocCharRuns whole = intern_char_runs(c.runs);
        EXPECT_EQ(streamed.spans, whole.spans);
        EXPECT_EQ(streamed.ends, whole.ends);
        EXPECT_EQ(streamed.properties, whole.properties);
        EXPECT_EQ(expand_char_runs(streamed), c.runs);
    }
}

// Each search starts where the last ended: whatever order the ranges come
// in (rising as paragraphs do, falling, jumping both ways, far past the
// runs), the answer is the first run overlapping the range, as a scan of
// the runs finds it, for runs that follow each other with a gap and for
// damaged runs, one reaching far over those after it.
TEST(ParaRunIndex, SearchesInAnyOrderAnswerAsAScan) {
    std::vector<DocParaRun> disjoint;
    for (std::uint32_t k = 0; k < 300; ++k)
        disjoint.push_back({k * 10, k * 10 + 10, std::uint16_t(k), false, false});
    disjoint.erase(disjoint.begin() + 120, disjoint.begin() + 125);
    std::vector<DocParaRun> overlapping = disjoint;
    overlapping[40].cp_end = 900;
    std::vector<std::uint32_t> rising;
    for (std::uint32_t cp = 0; cp < 3100; cp += 7)
        rising.push_back(cp);
    const std::vector<std::uint32_t> falling(rising.rbegin(), rising.rend());
    const std::vector<std::uint32_t> jumping = {5, 2990, 3, 905, 901, 1195, 1250, 0, 5000, 899, 400, 405, 2};
    struct Queries {
        const char* name;
        const std::vector<std::uint32_t>& starts;
    };
    for (const std::vector<DocParaRun>* runs : {&disjoint, &overlapping}) {
        const ParaRunIndex index(*runs);
        auto scan = [&](std::uint32_t first, std::uint64_t end) -> const DocParaRun* {
            for (const DocParaRun& run : *runs)
                if (run.cp_start < end && first < run.cp_end)
                    return &run;
            return nullptr;
        };
        for (const Queries& queries : {Queries{"rising", rising}, Queries{"falling", falling}, Queries{"jumping", jumping}})
            for (const std::uint32_t length : {1u, 4u, 35u}) {
                SCOPED_TRACE(std::string(runs == &disjoint ? "disjoint, " : "overlapping, ") + queries.name + " by " +
                             std::to_string(length));
                for (const std::uint32_t first : queries.starts) {
                    EXPECT_EQ(index.first_overlapping(first, first + length), scan(first, first + length)) << first;
                    EXPECT_EQ(index.find(first), scan(first, first + 1)) << first;
                }
            }
    }
}

TEST(ParaRunIndex, FindsTheFirstRunReachingARange) {
    // The long first run reaches past the short second one.
    const std::vector<DocParaRun> runs = {{0, 100, 1, false, false}, {10, 20, 2, false, false},
                                          {150, 160, 3, false, false}};
    const ParaRunIndex index(runs);
    EXPECT_EQ(index.first_overlapping(15, 18), &runs[0]);
    EXPECT_EQ(index.first_overlapping(100, 150), nullptr);
    EXPECT_EQ(index.first_overlapping(100, 151), &runs[2]);
    EXPECT_EQ(index.find(160), nullptr);
    EXPECT_EQ(index.find(159), &runs[2]);
}

TEST(MakeLinksDisjoint, SortsAndDropsOverlappingLinks) {
    std::vector<DocLink> links = {{26, 28, "inner"}, {13, 30, "outer"}, {40, 40, "empty"}, {35, 38, "later"},
                                  {29, 36, "overlaps outer"}};
    make_links_disjoint(links);
    EXPECT_EQ(links, (std::vector<DocLink>{{13, 30, "outer"}, {35, 38, "later"}}));
}

TEST(LinkStretches, ByteRangesOfTheLinkedCharacters) {
    const std::vector<DocLink> links = {{3, 5, "a"}, {5, 7, "b"}, {20, 22, "c"}};
    struct Case {
        const char* name;
        DocParagraph paragraph;
        std::vector<std::tuple<std::size_t, std::size_t, std::string>> stretches;
    };
    const Case cases[] = {
        {"two links side by side", {"abcdefgh", 1, 9, ParagraphMark::Paragraph, {}}, {{2, 4, "a"}, {4, 6, "b"}}},
        // "é" is two bytes at CP 4.
        {"wide characters", {"xy\xC3\xA9z", 2, 6, ParagraphMark::Paragraph, {}}, {{1, 4, "a"}, {4, 5, "b"}}},
        {"a paragraph no link reaches", {"abc", 10, 13, ParagraphMark::Paragraph, {}}, {}},
        // The text after a removed instruction jumps to CP 20.
        {"after a break", {"ab", 0, 22, ParagraphMark::Paragraph, {{1, 21}}}, {{1, 2, "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::tuple<std::size_t, std::size_t, std::string>> got;
        for (const LinkStretch& stretch : link_stretches(c.paragraph, links))
            got.emplace_back(stretch.begin, stretch.end, stretch.link->url);
        EXPECT_EQ(got, c.stretches);
    }
}

}  // namespace
}  // namespace zarn::doc
