#include "doc/src/run_index.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace zarn::doc {

ParaRunIndex::ParaRunIndex(ParaRunList runs) : m_runs(runs) {
    // The run parser already sorts; a copy is made only for a caller that
    // does not, so "first" keeps meaning first in cp_start order.
    bool sorted = true;
    for (std::size_t k = 1; k < runs.size() && sorted; ++k)
        sorted = runs.cp_start(k - 1) <= runs.cp_start(k);
    if (!sorted) {
        m_sorted.reserve(runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            DocParaRun& run = m_sorted.emplace_back(runs.run(k));
            run.cp_start = runs.cp_start(k);
            run.cp_end = runs.cp_end(k);
        }
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const DocParaRun& a, const DocParaRun& b) { return a.cp_start < b.cp_start; });
        m_runs = ParaRunList(m_sorted);
    }
    // Ends that never fall back are their own running maximum, as in every
    // file whose runs do not overlap: then nothing more is stored.
    std::uint32_t max_end = 0;
    bool rising = true;
    for (std::size_t k = 0; k < m_runs.size(); ++k) {
        rising = rising && m_runs.cp_end(k) >= max_end;
        max_end = std::max(max_end, m_runs.cp_end(k));
    }
    if (rising)
        return;
    m_max_end.reserve(m_runs.size());
    max_end = 0;
    for (std::size_t k = 0; k < m_runs.size(); ++k) {
        max_end = std::max(max_end, m_runs.cp_end(k));
        m_max_end.push_back(max_end);
    }
}

namespace {

// The first index in [low, high) whose value fails `test`, which holds for
// a prefix of the values; high when none fails.
template <class Test>
std::size_t first_failing(std::size_t low, std::size_t high, Test test) {
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (test(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The same over [0, size), searched from `hint`: galloping on when the
// answer lies past it, else a binary search of what lies before it.
template <class Test>
std::size_t first_failing_from(std::size_t size, std::size_t hint, Test test) {
    hint = std::min(hint, size);
    if (hint > 0 && !test(hint - 1))
        return first_failing(0, hint - 1, test);
    // Every index before `low` passes; steps double until one fails.
    std::size_t low = hint;
    std::size_t step = 1;
    while (step <= size - low && test(low + step - 1)) {
        low += step;
        step *= 2;
    }
    return first_failing(low, low + std::min(step, size - low), test);
}

}  // namespace

const DocParaRun* ParaRunIndex::first_overlapping(std::uint32_t first, std::uint64_t end) const {
    const ParaRunList& runs = m_runs;
    const std::size_t started_count =
        first_failing_from(runs.size(), m_started_hint, [&](std::size_t k) { return runs.cp_start(k) < end; });
    const std::size_t reaching =
        m_max_end.empty()
            ? first_failing_from(runs.size(), m_reaching_hint, [&](std::size_t k) { return runs.cp_end(k) <= first; })
            : first_failing_from(runs.size(), m_reaching_hint, [&](std::size_t k) { return m_max_end[k] <= first; });
    m_started_hint = started_count;
    m_reaching_hint = reaching;
    return reaching < started_count ? &runs.run(reaching) : nullptr;
}

void make_runs_disjoint(std::vector<DocCharRun>& runs) {
    std::size_t kept = 0;
    std::uint32_t covered_to = 0;
    for (DocCharRun& run : runs) {
        run.cp_start = std::max(run.cp_start, covered_to);
        if (run.cp_start >= run.cp_end)
            continue;
        covered_to = run.cp_end;
        // Runs that keep their place, nearly all of them, are not copied.
        if (&runs[kept] != &run)
            runs[kept] = run;
        ++kept;
    }
    runs.resize(kept);
}

namespace {

// Every property of a run fits a few bits of one key: two bits a flag
// (unset, off, on) and seventeen a 16-bit value with its presence.
std::uint64_t properties_key(const DocCharRun& run) {
    auto flag = [](std::optional<bool> value) -> std::uint64_t { return value ? 1 + std::uint64_t(*value) : 0; };
    auto half = [](std::optional<std::uint16_t> value) -> std::uint64_t {
        return value ? 0x10000 | std::uint64_t(*value) : 0;
    };
    return flag(run.bold) | flag(run.italic) << 2 | flag(run.deleted) << 4 | flag(run.vanish) << 6 |
           half(run.font_size) << 8 | half(run.font_index) << 25 | half(run.style) << 42;
}

}  // namespace

void CharRunInterner::push_back(const DocCharRun& run) {
    if (m_fell_back)
        return;
    if (!m_out.starts.empty() && run.cp_start < m_last_end) {
        m_fell_back = true;
        return;
    }
    auto [at, added] = m_known.try_emplace(properties_key(run), std::uint32_t(m_out.properties.size()));
    if (added) {
        DocCharRun& properties = m_out.properties.emplace_back(run);
        properties.cp_start = 0;
        properties.cp_end = 0;
    }
    // The run before ends apart only where this one does not begin.
    if (!m_out.starts.empty() && m_last_end != run.cp_start)
        m_out.ends.push_back({std::uint32_t(m_out.starts.size() - 1), m_last_end});
    m_out.starts.push_back(run.cp_start);
    m_out.property_indices.push_back(at->second);
    m_last_end = run.cp_end;
}

namespace {

// Every property of a paragraph run but its cell definitions fits one key:
// the style, the three table flags, and each format field with its
// presence.
std::uint64_t para_properties_key(const DocParaRun& run) {
    const DocParagraphFormat& format = run.format;
    auto byte = [](std::optional<std::uint8_t> value) -> std::uint64_t {
        return value ? 0x100 | std::uint64_t(*value) : 0;
    };
    const std::uint64_t list_format = format.list_format ? 0x10000 | std::uint64_t(*format.list_format) : 0;
    return std::uint64_t(run.istd) | std::uint64_t(run.in_table) << 16 | std::uint64_t(run.row_end) << 17 |
           std::uint64_t(run.header_row) << 18 | byte(format.outline_level) << 19 | list_format << 28 |
           byte(format.list_level) << 45;
}

// Adds `run` to `out`, sharing the properties of an earlier run with the
// same key in `known`; a run with cell definitions shares with none.
void add_para_run(const DocParaRun& run, DocParaRuns& out, std::unordered_map<std::uint64_t, std::uint32_t>& known) {
    auto add_properties = [&] {
        DocParaRun& properties = out.properties.emplace_back(run);
        properties.cp_start = 0;
        properties.cp_end = 0;
        return std::uint32_t(out.properties.size() - 1);
    };
    std::uint32_t index = 0;
    if (!run.cells.empty()) {
        index = add_properties();
    } else {
        auto [at, added] = known.try_emplace(para_properties_key(run), 0);
        if (added)
            at->second = add_properties();
        index = at->second;
    }
    out.spans.push_back({run.cp_start, run.cp_end, index});
}

}  // namespace

void ParaRunInterner::push_back(const DocParaRun& run) {
    if (m_fell_back)
        return;
    if (!m_out.spans.empty() && run.cp_start < m_out.spans.back().cp_start) {
        m_fell_back = true;
        return;
    }
    add_para_run(run, m_out, m_known);
}

DocParaRuns intern_para_runs(std::span<const DocParaRun> runs) {
    DocParaRuns out;
    out.spans.reserve(runs.size());
    std::unordered_map<std::uint64_t, std::uint32_t> known;
    for (const DocParaRun& run : runs)
        add_para_run(run, out, known);
    return out;
}

std::vector<DocParaRun> expand_para_runs(const DocParaRuns& runs) {
    std::vector<DocParaRun> out;
    out.reserve(runs.size());
    for (const DocParaSpan& span : runs.spans) {
        DocParaRun& run = out.emplace_back(runs.properties[span.properties]);
        run.cp_start = span.cp_start;
        run.cp_end = span.cp_end;
    }
    return out;
}

DocCharRuns CharRunInterner::finish() && {
    if (!m_out.starts.empty())
        m_out.ends.push_back({std::uint32_t(m_out.starts.size() - 1), m_last_end});
    return std::move(m_out);
}

DocCharRuns intern_char_runs(std::span<const DocCharRun> runs) {
    DocCharRuns out;
    out.starts.reserve(runs.size());
    out.property_indices.reserve(runs.size());
    std::unordered_map<std::uint64_t, std::uint32_t> known;
    for (const DocCharRun& run : runs) {
        auto [at, added] = known.try_emplace(properties_key(run), std::uint32_t(out.properties.size()));
        if (added) {
            DocCharRun& properties = out.properties.emplace_back(run);
            properties.cp_start = 0;
            properties.cp_end = 0;
        }
        out.starts.push_back(run.cp_start);
        out.property_indices.push_back(at->second);
    }
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (k + 1 == runs.size() || runs[k].cp_end != runs[k + 1].cp_start)
            out.ends.push_back({std::uint32_t(k), runs[k].cp_end});
    return out;
}

std::vector<DocCharRun> expand_char_runs(const DocCharRuns& runs) {
    std::vector<DocCharRun> out;
    out.reserve(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        DocCharRun& run = out.emplace_back(runs.properties_of(k));
        run.cp_start = runs.starts[k];
        run.cp_end = runs.cp_end(k);
    }
    return out;
}

std::vector<RunSlice> run_slices(const DocParagraph& paragraph, CharRunList runs) {
    std::vector<RunSlice> slices;
    visit_run_slices(paragraph, runs, [&](const RunSlice& slice) {
        slices.push_back(slice);
        return true;
    });
    return slices;
}

void make_links_disjoint(std::vector<DocLink>& links) {
    std::stable_sort(links.begin(), links.end(),
                     [](const DocLink& a, const DocLink& b) { return a.cp_start < b.cp_start; });
    std::size_t kept = 0;
    std::uint32_t covered_to = 0;
    for (DocLink& link : links) {
        if (link.cp_start >= link.cp_end || (kept > 0 && link.cp_start < covered_to))
            continue;
        covered_to = link.cp_end;
        if (&links[kept] != &link)
            links[kept] = std::move(link);
        ++kept;
    }
    links.resize(kept);
}

std::vector<LinkStretch> link_stretches(const DocParagraph& paragraph, std::span<const DocLink> links) {
    std::vector<LinkStretch> stretches;
    if (links.empty())
        return stretches;
    // The link holding a CP: the first whose end passes it, if it has begun.
    auto link_at = [&](std::uint32_t cp) -> const DocLink* {
        auto after = std::partition_point(links.begin(), links.end(),
                                          [cp](const DocLink& link) { return link.cp_end <= cp; });
        return after != links.end() && after->cp_start <= cp ? &*after : nullptr;
    };
    // Without breaks the characters sit at consecutive positions before the
    // mark, so a paragraph no link reaches is passed over at once.
    if (paragraph.cp_breaks.empty()) {
        auto first = std::partition_point(links.begin(), links.end(),
                                          [&](const DocLink& link) { return link.cp_end <= paragraph.cp_start; });
        if (first == links.end() || first->cp_start >= paragraph.cp_end)
            return stretches;
    }
    for_each_char_cp(paragraph, [&](std::size_t offset, std::size_t length, std::uint32_t cp) {
        const DocLink* link = link_at(cp);
        if (!link)
            return;
        if (!stretches.empty() && stretches.back().link == link && stretches.back().end == offset)
            stretches.back().end = offset + length;
        else
            stretches.push_back({offset, offset + length, link});
    });
    return stretches;
}

std::uint64_t count_run_slices(const DocParagraph& paragraph, CharRunList runs, std::uint64_t stop_after) {
    std::uint64_t count = 0;
    visit_run_slices(paragraph, runs, [&](const RunSlice&) { return ++count <= stop_after; });
    return count;
}

}  // namespace zarn::doc
