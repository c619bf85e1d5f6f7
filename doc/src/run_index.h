// Finding the formatting runs that fall on a stretch of story text. The run
// lists are sorted by cp_start but may overlap in a damaged file, so the
// first run that reaches a position is not found by its end alone.
#pragma once

#include "doc/src/properties.h"
#include "doc/src/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::doc {

// Paragraph runs as a walked body keeps them: each run's CP range and the
// index of its properties among the distinct ones. A document repeats a
// few paragraph styles over tens of thousands of paragraphs, so a run
// costs 12 bytes instead of a whole DocParaRun. A table row's end mark
// with cell definitions keeps properties of its own.
struct DocParaSpan {
    std::uint32_t cp_start = 0;
    std::uint32_t cp_end = 0;
    std::uint32_t properties = 0;  // index into DocParaRuns::properties
    bool operator==(const DocParaSpan&) const = default;
};
struct DocParaRuns {
    std::vector<DocParaSpan> spans;      // sorted by cp_start; a damaged file's may overlap
    std::vector<DocParaRun> properties;  // with zero CP ranges
    bool empty() const { return spans.empty(); }
    std::size_t size() const { return spans.size(); }
    bool operator==(const DocParaRuns&) const = default;
};

// The paragraph runs in the same order, equal properties sharing one set.
DocParaRuns intern_para_runs(std::span<const DocParaRun> runs);
// intern_para_runs a run at a time, for runs that come sorted, as a sound
// file's pages give them: the first run that starts before an earlier one
// stops the interning (fell_back()), and the caller then interns the list
// as parsed and sorted.
class ParaRunInterner {
public:
    void reserve(std::size_t runs) { m_out.spans.reserve(runs); }
    void push_back(const DocParaRun& run);
    bool fell_back() const { return m_fell_back; }
    DocParaRuns finish() && { return std::move(m_out); }

private:
    DocParaRuns m_out;
    std::unordered_map<std::uint64_t, std::uint32_t> m_known;
    bool m_fell_back = false;
};

// The runs one by one again, each with its CP range.
std::vector<DocParaRun> expand_para_runs(const DocParaRuns& runs);

// Paragraph runs, either listed whole or interned; borrowed from their
// owner.
class ParaRunList {
public:
    ParaRunList() = default;
    ParaRunList(std::span<const DocParaRun> runs) : m_whole(runs.data()), m_count(runs.size()) {}
    ParaRunList(const std::vector<DocParaRun>& runs) : ParaRunList(std::span<const DocParaRun>(runs)) {}
    ParaRunList(const DocParaRuns& runs)
        : m_spans(runs.spans.data()), m_properties(runs.properties.data()), m_count(runs.spans.size()) {}

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::uint32_t cp_start(std::size_t k) const { return m_whole ? m_whole[k].cp_start : m_spans[k].cp_start; }
    std::uint32_t cp_end(std::size_t k) const { return m_whole ? m_whole[k].cp_end : m_spans[k].cp_end; }
    // The properties of run k; an interned run's CP range is not set.
    const DocParaRun& run(std::size_t k) const { return m_whole ? m_whole[k] : m_properties[m_spans[k].properties]; }

private:
    const DocParaRun* m_whole = nullptr;
    const DocParaSpan* m_spans = nullptr;
    const DocParaRun* m_properties = nullptr;
    std::size_t m_count = 0;
};

// The paragraph runs with the running maximum of their ends, so that the
// first run (in cp_start order) overlapping a CP range is two binary
// searches away: the runs starting before the range's end are a prefix,
// and the first run of that prefix ending past the range's start is where
// the running maximum first passes it.
class ParaRunIndex {
public:
    explicit ParaRunIndex(ParaRunList runs);

    // The properties of the first run with cp_start < end and first <
    // cp_end, if any; the CP range of an interned run's is not set.
    const DocParaRun* first_overlapping(std::uint32_t first, std::uint64_t end) const;
    // The first run with cp_start <= cp < cp_end, if any.
    const DocParaRun* find(std::uint32_t cp) const { return first_overlapping(cp, std::uint64_t(cp) + 1); }

private:
    ParaRunList m_runs;
    std::vector<DocParaRun> m_sorted;  // only for a caller whose runs are unsorted
    // The running maximum of the ends, only for runs whose ends fall back
    // somewhere (a damaged file's overlapping runs).
    std::vector<std::uint32_t> m_max_end;
    // Where the last search ended in each list. Paragraphs are looked up in
    // rising CP order, so the next answer is nearly always a step or two on
    // and is galloped to from there; an earlier one is searched for whole.
    // The answers are those of plain binary searches either way. The hints
    // change on every look-up, so an index is used by one thread at a time.
    mutable std::size_t m_started_hint = 0;
    mutable std::size_t m_reaching_hint = 0;
};

// Clips character runs sorted by cp_start so that no two overlap: a run
// loses what an earlier run already covers and goes when nothing is left.
// Real files never overlap runs; a damaged one that does would otherwise
// show the shared text once per run.
void make_runs_disjoint(std::vector<DocCharRun>& runs);

// Which property set each run has, by run: one byte a run while a
// document has no more than 256 distinct sets, as real documents have a
// few, and four bytes a run once a set past those appears.
class RunPropertyIndices {
public:
    void reserve(std::size_t runs) {
        if (m_wide.empty())
            m_narrow.reserve(runs);
        else
            m_wide.reserve(runs);
    }
    void push_back(std::uint32_t index) {
        if (m_wide.empty() && index <= UINT8_MAX) {
            m_narrow.push_back(std::uint8_t(index));
            return;
        }
        if (m_wide.empty()) {
            // Widened once: the narrow list is copied over and let go.
            m_wide.reserve(std::max(m_narrow.capacity(), m_narrow.size() + 1));
            m_wide.assign(m_narrow.begin(), m_narrow.end());
            std::vector<std::uint8_t>().swap(m_narrow);
        }
        m_wide.push_back(index);
    }
    std::size_t size() const { return m_wide.empty() ? m_narrow.size() : m_wide.size(); }
    std::uint32_t operator[](std::size_t k) const { return m_wide.empty() ? m_narrow[k] : m_wide[k]; }
    const std::uint8_t* narrow() const { return m_wide.empty() ? m_narrow.data() : nullptr; }
    const std::uint32_t* wide() const { return m_wide.empty() ? nullptr : m_wide.data(); }
    bool operator==(const RunPropertyIndices& other) const {
        if (size() != other.size())
            return false;
        for (std::size_t k = 0; k < size(); ++k)
            if ((*this)[k] != other[k])
                return false;
        return true;
    }

private:
    std::vector<std::uint8_t> m_narrow;   // while every index fits a byte
    std::vector<std::uint32_t> m_wide;    // once one does not; then m_narrow is empty
};

// The end of run `span`, one that is not where span + 1 begins.
struct DocRunEnd {
    std::uint32_t span = 0;
    std::uint32_t cp_end = 0;
    bool operator==(const DocRunEnd&) const = default;
};

// Character runs as an opened document keeps them: each run's first CP
// and the index of its properties among the distinct property sets. A
// document repeats a few sets over hundreds of thousands of runs, and a
// run nearly always ends where the next begins, so each run costs 5 bytes
// instead of a whole DocCharRun; only the ends that are not the next run's
// start (a gap, and the last run's end) are kept apart.
struct DocCharRuns {
    std::vector<std::uint32_t> starts;    // each run's cp_start: rising, the runs disjoint
    RunPropertyIndices property_indices;  // each run's index into `properties`
    std::vector<DocRunEnd> ends;          // sorted by span; the last run's always among them
    std::vector<DocCharRun> properties;   // distinct, with zero CP ranges
    bool empty() const { return starts.empty(); }
    std::size_t size() const { return starts.size(); }
    void clear() {
        std::vector<std::uint32_t>().swap(starts);
        property_indices = {};
        std::vector<DocRunEnd>().swap(ends);
        std::vector<DocCharRun>().swap(properties);
    }
    // Run k's end, k < size(): where run k + 1 begins unless `ends` says
    // otherwise.
    std::uint32_t cp_end(std::size_t k) const { return span_end(starts.data(), ends.data(), ends.size(), k); }
    // Run k's properties, its CP range not set.
    const DocCharRun& properties_of(std::size_t k) const { return properties[property_indices[k]]; }
    bool operator==(const DocCharRuns&) const = default;

    static std::uint32_t span_end(const std::uint32_t* starts, const DocRunEnd* ends, std::size_t end_count,
                                  std::size_t k) {
        // Real files keep one end apart, the last run's, so the search is
        // nearly always a single comparison.
        const DocRunEnd* end = std::lower_bound(
            ends, ends + end_count, k, [](const DocRunEnd& apart, std::size_t span) { return apart.span < span; });
        return end != ends + end_count && end->span == k ? end->cp_end : starts[k + 1];
    }
};

// The runs with equal properties sharing one set, in the same order.
DocCharRuns intern_char_runs(std::span<const DocCharRun> runs);
// intern_char_runs a run at a time, for runs that come sorted and
// disjoint, as a sound file's pages give them: the first run that starts
// before an earlier one ends stops the interning (fell_back()), and the
// caller then interns the list as parsed, sorted and made disjoint.
class CharRunInterner {
public:
    void reserve(std::size_t runs) {
        m_out.starts.reserve(runs);
        m_out.property_indices.reserve(runs);
    }
    void push_back(const DocCharRun& run);
    bool fell_back() const { return m_fell_back; }
    DocCharRuns finish() &&;

private:
    DocCharRuns m_out;
    std::unordered_map<std::uint64_t, std::uint32_t> m_known;
    std::uint32_t m_last_end = 0;
    bool m_fell_back = false;
};

// The runs one by one again, each with its CP range.
std::vector<DocCharRun> expand_char_runs(const DocCharRuns& runs);

// Character runs sorted by cp_start and disjoint, either listed whole or
// interned; borrowed from their owner.
class CharRunList {
public:
    CharRunList() = default;
    CharRunList(std::span<const DocCharRun> runs) : m_whole(runs.data()), m_count(runs.size()) {}
    CharRunList(const std::vector<DocCharRun>& runs) : CharRunList(std::span<const DocCharRun>(runs)) {}
    CharRunList(const DocCharRuns& runs)
        : m_starts(runs.starts.data()),
          m_narrow(runs.property_indices.narrow()),
          m_wide(runs.property_indices.wide()),
          m_ends(runs.ends.data()),
          m_properties(runs.properties.data()),
          m_count(runs.starts.size()),
          m_end_count(runs.ends.size()) {}

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::uint32_t cp_start(std::size_t k) const { return m_whole ? m_whole[k].cp_start : m_starts[k]; }
    std::uint32_t cp_end(std::size_t k) const {
        return m_whole ? m_whole[k].cp_end : DocCharRuns::span_end(m_starts, m_ends, m_end_count, k);
    }
    // The properties of run k; an interned run's CP range is not set.
    const DocCharRun& properties(std::size_t k) const {
        if (m_whole)
            return m_whole[k];
        return m_properties[m_narrow ? m_narrow[k] : m_wide[k]];
    }

private:
    const DocCharRun* m_whole = nullptr;
    const std::uint32_t* m_starts = nullptr;
    const std::uint8_t* m_narrow = nullptr;  // one of the two index lists
    const std::uint32_t* m_wide = nullptr;
    const DocRunEnd* m_ends = nullptr;
    const DocCharRun* m_properties = nullptr;
    std::size_t m_count = 0;
    std::size_t m_end_count = 0;
};

// A stretch of a paragraph's text and the properties of the character run
// that covers it, none for text no run covers.
struct RunSlice {
    std::string_view text;
    const DocCharRun* run = nullptr;
};

// The paragraph's text cut where the covering run changes, in text order,
// from disjoint character runs sorted by cp_start. A character is covered
// by the run holding its file position. Text no run covers stays, as
// slices without a run, so a gap in the runs loses nothing.
std::vector<RunSlice> run_slices(const DocParagraph& paragraph, CharRunList runs);

// The same slices handed to visit(slice) in text order, none stored;
// visit returns false to stop early.
template <class Visit>
void visit_run_slices(const DocParagraph& paragraph, CharRunList runs, Visit&& visit) {
    constexpr std::size_t no_run = SIZE_MAX;
    // The run holding a CP: the first whose end passes it, if it has begun.
    auto first_ending_after = [&](std::uint32_t cp) {
        std::size_t low = 0;
        std::size_t high = runs.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (runs.cp_end(middle) <= cp)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    auto properties = [&](std::size_t k) { return k == no_run ? nullptr : &runs.properties(k); };
    std::size_t next = first_ending_after(paragraph.cp_start);
    const std::string_view text = paragraph.text;
    if (paragraph.cp_breaks.empty()) {
        // The characters sit at consecutive positions from cp_start, so each
        // slice ends a known number of characters on: the text is stepped
        // through by UTF-8 lead bytes, a run or a gap at a time.
        // In ASCII text, nearly all of it, a character is a byte.
        unsigned high_bits = 0;
        for (const char c : text)
            high_bits |= std::uint8_t(c);
        const bool ascii = high_bits < 0x80;
        std::size_t offset = 0;
        std::uint64_t cp = paragraph.cp_start;
        while (offset < text.size()) {
            const bool covered = next < runs.size() && runs.cp_start(next) <= cp;
            const std::uint64_t end_cp = covered ? runs.cp_end(next)
                                         : next < runs.size() ? runs.cp_start(next)
                                                              : UINT64_MAX;
            const std::size_t start = offset;
            if (ascii)
                offset += std::size_t(std::min<std::uint64_t>(end_cp - cp, text.size() - offset));
            else
                for (std::uint64_t left = end_cp - cp; left > 0 && offset < text.size(); --left) {
                    ++offset;
                    while (offset < text.size() && (std::uint8_t(text[offset]) & 0xC0) == 0x80)
                        ++offset;
                }
            if (!visit(RunSlice{text.substr(start, offset - start), covered ? properties(next) : nullptr}))
                return;
            cp = end_cp;
            next += covered ? 1 : 0;
        }
        return;
    }
    // Slices change where the covering run does: runs are told apart by
    // their place, since interned runs share their properties.
    std::uint32_t previous_cp = paragraph.cp_start;
    std::size_t slice_start = 0;
    std::size_t slice_run = no_run;
    bool stopped = false;
    for_each_char_cp(paragraph, [&](std::size_t offset, std::size_t, std::uint32_t cp) {
        if (stopped)
            return;
        // Positions rise through a paragraph except where unended fields
        // were moved to the story's end; only then is the run searched anew.
        if (cp < previous_cp)
            next = first_ending_after(cp);
        while (next < runs.size() && runs.cp_end(next) <= cp)
            ++next;
        previous_cp = cp;
        const std::size_t run = next < runs.size() && runs.cp_start(next) <= cp ? next : no_run;
        if (offset == 0) {
            slice_run = run;
            return;
        }
        if (run == slice_run)
            return;
        stopped = !visit(RunSlice{text.substr(slice_start, offset - slice_start), properties(slice_run)});
        slice_start = offset;
        slice_run = run;
    });
    if (!stopped && slice_start < text.size())
        visit(RunSlice{text.substr(slice_start), properties(slice_run)});
}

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
std::uint64_t count_run_slices(const DocParagraph& paragraph, CharRunList runs, std::uint64_t stop_after);

}  // namespace zarn::doc
