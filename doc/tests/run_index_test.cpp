#include "doc/src/run_index.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace run_index_test {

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
    EXPECT_EQ(interned.property_indices[0], interned.property_indices[5]);
    EXPECT_EQ(expand_char_runs(interned), runs);
}

// A run's property set is kept in a byte while the sets number 256 or
// fewer and in four bytes once more appear: each run keeps its own set on
// either side of that change, whether interned as read or from a list, and
// a set first met after the change is told apart from the earlier ones.
TEST(InternCharRuns, EveryRunKeepsItsPropertiesWhateverTheNumberOfSets) {
    struct Case {
        const char* name;
        std::uint32_t distinct;  // property sets, met in turn
        std::uint32_t runs;
    };
    const Case cases[] = {
        {"one set", 1, 40},
        {"as many sets as a byte counts", 256, 600},
        {"one set more", 257, 600},
        {"the extra set met only at the end", 257, 257},
        {"many more sets", 1000, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DocCharRun> runs;
        for (std::uint32_t k = 0; k < c.runs; ++k) {
            const std::uint32_t set = k % c.distinct;
            DocCharRun run = bold_run(2 * k, 2 * k + 2, set % 2 == 0);
            run.font_size = std::uint16_t(set);
            runs.push_back(run);
        }
        CharRunInterner interner;
        interner.reserve(runs.size());
        for (const DocCharRun& run : runs)
            interner.push_back(run);
        ASSERT_FALSE(interner.fell_back());
        const DocCharRuns streamed = std::move(interner).finish();
        const DocCharRuns whole = intern_char_runs(runs);
        EXPECT_EQ(streamed, whole);
        EXPECT_EQ(streamed.properties.size(), std::min(c.distinct, c.runs));
        EXPECT_EQ(expand_char_runs(streamed), runs);
        const CharRunList list(streamed);
        ASSERT_EQ(list.size(), runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(list.cp_start(k), runs[k].cp_start);
            EXPECT_EQ(list.cp_end(k), runs[k].cp_end);
            EXPECT_EQ(list.properties(k).font_size, runs[k].font_size);
            EXPECT_EQ(list.properties(k).bold, runs[k].bold);
        }
    }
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
        EXPECT_EQ(streamed.starts, whole.starts);
        EXPECT_EQ(streamed.property_indices, whole.property_indices);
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

// Paragraph runs interned keep each run's CP range and properties: a
// style met again shares its set, anything that tells two runs apart
// (style, table flags, each format field and whether it is set) keeps
// them apart, a row end with cell definitions never shares, and runs
// that start before an earlier one stop the interning as read.
TEST(InternParaRuns, SharesOnlyEqualPropertiesAndKeepsEveryRun) {
    auto run = [](std::uint32_t cp_start, std::uint32_t cp_end, std::uint16_t istd, DocParagraphFormat format = {}) {
        DocParaRun out{cp_start, cp_end, istd, false, false};
        out.format = format;
        return out;
    };
    auto table_run = [&](std::uint32_t cp_start, std::uint32_t cp_end, bool row_end, bool header_row) {
        DocParaRun out = run(cp_start, cp_end, 1);
        out.in_table = true;
        out.row_end = row_end;
        out.header_row = header_row;
        return out;
    };
    DocParaRun row = table_run(30, 31, true, false);
    row.cells = std::vector<DocCellDefinition>{{1440, false, core::VerticalMerge::None}};
    DocParaRun same_row = row;
    same_row.cp_start = 31;
    same_row.cp_end = 32;
    struct Case {
        const char* name;
        std::vector<DocParaRun> runs;
        std::size_t properties;
        bool falls_back;
    };
    const Case cases[] = {
        {"no runs", {}, 0, false},
        {"a style met again", {run(0, 5, 1), run(5, 9, 2), run(9, 12, 1), run(12, 20, 1)}, 2, false},
        {"format fields set or not, zero or not",
         {run(0, 1, 1), run(1, 2, 1, {0, {}, {}}), run(2, 3, 1, {9, {}, {}}), run(3, 4, 1, {{}, 0, {}}),
          run(4, 5, 1, {{}, 1, {}}), run(5, 6, 1, {{}, 1, 0}), run(6, 7, 1, {{}, 1, 1}), run(7, 8, 1, {{}, 1, 1})},
         7, false},
        {"table flags", {table_run(0, 1, false, false), table_run(1, 2, true, false), table_run(2, 3, true, true),
                         run(3, 4, 1), table_run(4, 5, false, false)},
         4, false},
        {"rows with cells keep their own", {run(0, 30, 1), row, same_row}, 3, false},
        {"equal starts and overlapping runs in order", {run(0, 100, 1), run(0, 10, 2), run(10, 20, 1)}, 2, false},
        {"a run starting before the last", {run(10, 20, 1), run(0, 10, 1)}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParaRunInterner interner;
        interner.reserve(c.runs.size());
        for (const DocParaRun& r : c.runs)
            interner.push_back(r);
        EXPECT_EQ(interner.fell_back(), c.falls_back);
        if (c.falls_back)
            continue;
        const DocParaRuns streamed = std::move(interner).finish();
        EXPECT_EQ(streamed, intern_para_runs(c.runs));
        EXPECT_EQ(streamed.properties.size(), c.properties);
        EXPECT_EQ(expand_para_runs(streamed), c.runs);
    }
}

// An index over interned runs finds, for every range, the run the index
// over the whole list finds, for runs that follow each other with a gap and
// for damaged runs, one reaching far over those after it, given sorted or
// not.
TEST(ParaRunIndex, InternedRunsAnswerAsTheWholeList) {
    std::vector<DocParaRun> disjoint;
    for (std::uint32_t k = 0; k < 300; ++k) {
        DocParaRun& run = disjoint.emplace_back(DocParaRun{k * 10, k * 10 + 10, std::uint16_t(k % 7), k % 5 == 0});
        if (k % 50 == 49) {
            run.row_end = true;
            run.cells = std::vector<DocCellDefinition>{{std::int16_t(k), false, core::VerticalMerge::None}};
        }
    }
    disjoint.erase(disjoint.begin() + 120, disjoint.begin() + 125);
    std::vector<DocParaRun> overlapping = disjoint;
    overlapping[40].cp_end = 900;
    std::vector<DocParaRun> unsorted = disjoint;
    std::swap(unsorted[3], unsorted[200]);
    const std::vector<std::uint32_t> starts = {5, 2990, 3, 905, 901, 1195, 1250, 0, 5000, 899, 400, 405, 2, 495};
    for (const std::vector<DocParaRun>* runs : {&disjoint, &overlapping, &unsorted}) {
        SCOPED_TRACE(runs == &disjoint ? "disjoint" : runs == &overlapping ? "overlapping" : "unsorted");
        const DocParaRuns interned = intern_para_runs(*runs);
        ASSERT_LT(interned.properties.size(), runs->size());
        const ParaRunIndex whole(*runs);
        const ParaRunIndex compact(interned);
        for (const std::uint32_t first : starts)
            for (const std::uint32_t length : {1u, 4u, 35u}) {
                SCOPED_TRACE(std::to_string(first) + " by " + std::to_string(length));
                const DocParaRun* expected = whole.first_overlapping(first, first + length);
                const DocParaRun* got = compact.first_overlapping(first, first + length);
                ASSERT_EQ(got == nullptr, expected == nullptr);
                if (!got)
                    continue;
                DocParaRun placed = *got;
                if (runs != &unsorted) {
                    // An interned run's properties carry no CP range.
                    EXPECT_EQ(placed.cp_start, 0u);
                    placed.cp_start = expected->cp_start;
                    placed.cp_end = expected->cp_end;
                }
                EXPECT_EQ(placed, *expected);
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

}  // namespace run_index_test
}  // namespace zarn::doc
