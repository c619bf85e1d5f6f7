// Finding the formatting runs that fall on a stretch of story text. The run
// lists are sorted by cp_start but may overlap in a damaged file, so the
// first run that reaches a position is not found by its end alone.
#pragma once

#include "doc/src/properties.h"
#include "doc/src/text.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::doc {

// The paragraph runs with the running maximum of their ends, so that the
// first run (in cp_start order) overlapping a CP range is two binary
// searches away: the runs starting before the range's end are a prefix,
// and the first run of that prefix ending past the range's start is where
// the running maximum first passes it.
class ParaRunIndex {
public:
    explicit ParaRunIndex(std::span<const DocParaRun> runs);

    // The first run with cp_start < end and first < cp_end, if any.
    const DocParaRun* first_overlapping(std::uint32_t first, std::uint64_t end) const;
    // The first run with cp_start <= cp < cp_end, if any.
    const DocParaRun* find(std::uint32_t cp) const { return first_overlapping(cp, std::uint64_t(cp) + 1); }

private:
    std::span<const DocParaRun> m_runs;
    std::vector<DocParaRun> m_sorted;  // only for a caller whose runs are unsorted
    std::vector<std::uint32_t> m_max_end;
};

// Clips character runs sorted by cp_start so that no two overlap: a run
// loses what an earlier run already covers and goes when nothing is left.
// Real files never overlap runs; a damaged one that does would otherwise
// show the shared text once per run.
void make_runs_disjoint(std::vector<DocCharRun>& runs);

// A stretch of a paragraph's text and the character run that covers it,
// none for text no run covers.
struct RunSlice {
    std::string_view text;
    const DocCharRun* run = nullptr;
};

// The paragraph's text cut where the covering run changes, in text order,
// from disjoint character runs sorted by cp_start. A character is covered
// by the run holding its file position. Text no run covers stays, as
// slices without a run, so a gap in the runs loses nothing.
std::vector<RunSlice> run_slices(const DocParagraph& paragraph, std::span<const DocCharRun> runs);

// Sorts links by cp_start and drops every link that overlaps one before
// it, so that a character belongs to one link at most. Nested HYPERLINK
// fields are the only way to overlap; the first in order wins.
void make_links_disjoint(std::vector<DocLink>& links);

// A stretch of a paragraph's text, by byte offsets, that a link shows.
struct LinkStretch {
    std::size_t begin = 0;
    std::size_t end = 0;
    const DocLink* link = nullptr;
};

// The stretches of the paragraph's text whose characters fall in a link,
// in text order, one per link and run of adjacent characters; `links` are
// disjoint and sorted as make_links_disjoint leaves them.
std::vector<LinkStretch> link_stretches(const DocParagraph& paragraph, std::span<const DocLink> links);

// How many slices run_slices would give, counting no further than one past
// `stop_after`; nothing is stored.
std::uint64_t count_run_slices(const DocParagraph& paragraph, std::span<const DocCharRun> runs,
                               std::uint64_t stop_after);

}  // namespace zarn::doc
