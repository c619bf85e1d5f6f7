#include "pdf/src/text/order.h"

#include "pdf/src/limits.h"
#include "pdf/src/text/bidi_lines.h"
#include "pdf/src/text/block_order.h"
#include "pdf/src/text/coherence.h"
#include "pdf/src/text/full_width_lines.h"
#include "pdf/src/text/mark_folding.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/repeated_spans.h"
#include "pdf/src/text/structure_order.h"
#include "pdf/src/text/turned_frame.h"
#include "pdf/src/text/xy_cut.h"

#include "core/src/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_set>
#include <utility>

namespace zarn::pdf {

namespace {

// Scores from 0.65 to 0.85 lie near the tier threshold.
constexpr double ambiguous_low = 0.65;
constexpr double ambiguous_high = 0.85;
// Above this the spans keep their order (tier 1).
constexpr double tier_threshold = 0.75;
// Spans rotated this much or more are set apart.
constexpr double rotation_limit = 5.0;
// Open lines of tier 1; older ones are closed.
constexpr std::size_t open_line_window = 5;
// Spare room a merged line may keep; more is given back, so that a line of
// a million pieces that merged does not hold room for all of them.
constexpr std::size_t spare_line_room = 1024;
// Vertical spans within this of a column's x share it.
constexpr double vertical_column_tolerance = 5.0;

struct SetApart {
    std::vector<PdfTextSpan> main;
    std::vector<PdfTextSpan> vertical;
    std::vector<PdfTextSpan> rotated;
};

// The main list is the input list itself, closed up in place, so that a
// page of upright text moves no span here.
SetApart set_apart(std::vector<PdfTextSpan> spans) {
    SetApart lists;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        PdfTextSpan& span = spans[i];
        if (span.is_vertical) {
            lists.vertical.push_back(std::move(span));
        } else if (std::fabs(span.rotation) >= rotation_limit) {
            lists.rotated.push_back(std::move(span));
        } else {  // also a NaN rotation
            if (kept != i)
                spans[kept] = std::move(span);
            ++kept;
        }
    }
    spans.erase(spans.begin() + std::ptrdiff_t(kept), spans.end());
    lists.main = std::move(spans);
    return lists;
}

std::size_t count_listed(const std::vector<PdfTextSpan>& spans, std::span<const std::int32_t> mcids) {
    std::unordered_set<std::int32_t> listed(mcids.begin(), mcids.end());
    std::size_t count = 0;
    for (const auto& span : spans)
        if (span.mcid && listed.contains(*span.mcid))
            ++count;
    return count;
}

// Tier 1: lines in stream order. A span joins the oldest of the last five
// open lines whose running mean baseline lies within 2.0, or else the line
// whose last span it sits shifted beside (a letter set off the baseline
// inside a word, a superscript; it leaves the mean as it is, unless it is
// set larger than the line so far, which was then the raised one, as a
// footnote mark opening its note); lines are never sorted by position.
// Marks drawn alone fold onto their letters. Each span is first given the
// number of its line (lines numbered as they open, which is also the order
// they close in: the window opens at the back and closes at the front);
// one counting pass then lays every line's positions out in one list, so
// that no line holds a list of its own, and each span moves once, already
// in x order, into a line allocated at its size.
std::vector<PdfTextLine> stream_order_lines(std::vector<PdfTextSpan> spans) {
    struct OpenLine {
        std::uint32_t line;
        std::uint32_t count;
        std::size_t last;  // the position of its latest span
        double mean_y;
        double size;  // the largest font size of the spans on the mean (0 for a mark)
    };
    std::array<OpenLine, open_line_window> window;
    std::size_t open = 0;  // window[0 .. open), the oldest first
    std::vector<std::uint32_t> line_of(spans.size());
    std::uint32_t line_count = 0;
    for (std::size_t position = 0; position < spans.size(); ++position) {
        const PdfTextSpan& span = spans[position];
        double y = span.y;
        OpenLine* match = nullptr;
        for (std::size_t w = 0; w < open; ++w) {
            if (std::fabs(window[w].mean_y - y) <= line_baseline_tolerance) {
                match = &window[w];
                break;
            }
        }
        if (match) {
            line_of[position] = match->line;
            match->last = position;
            auto n = double(++match->count);
            match->mean_y = match->mean_y * (n - 1) / n + y / n;
            match->size = fold_max(match->size, span.font_size);
            continue;
        }
        // Folding finds a mark's letter once the line is complete.
        const bool mark = is_mark_span(span);
        for (std::size_t w = 0; w < open; ++w) {
            OpenLine& line = window[w];
            // A mark near a line, or text near a line of marks alone (an
            // accent painted before its letter), joins it.
            bool near_mark = (mark || line.size == 0) &&
                             std::fabs(line.mean_y - y) <= shifted_baseline_reach * span.font_size;
            if (near_mark || sits_shifted_beside(span, line.mean_y, spans[line.last])) {
                match = &line;
                break;
            }
        }
        if (match) {
            line_of[position] = match->line;
            match->last = position;
            ++match->count;
            if (!mark && span.font_size > match->size) {
                match->mean_y = y;
                match->size = span.font_size;
            }
            continue;
        }
        if (open == open_line_window) {
            std::move(window.begin() + 1, window.end(), window.begin());
            --open;
        }
        // A mark opening a line does not hold its baseline: the first text
        // beside it takes the line over.
        line_of[position] = line_count;
        window[open++] = OpenLine{line_count++, 1, position, y, mark ? 0.0 : span.font_size};
    }

    // Every line's positions, ascending, one line after another.
    // (Positions fit 32 bits: a run never holds more than
    // limits::max_spans_per_run spans.)
    std::vector<std::uint32_t> starts(std::size_t(line_count) + 1, 0);
    for (std::uint32_t line : line_of)
        ++starts[line + 1];
    for (std::size_t line = 0; line < line_count; ++line)
        starts[line + 1] += starts[line];
    std::vector<std::uint32_t> members(spans.size());
    {
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t position = 0; position < spans.size(); ++position)
            members[next[line_of[position]]++] = std::uint32_t(position);
    }
    std::vector<std::uint32_t>().swap(line_of);

    std::vector<PdfTextLine> lines;
    lines.reserve(line_count);
    std::vector<double> baselines;
    std::vector<std::pair<std::int64_t, std::size_t>> keyed;
    std::vector<std::size_t> by_x;
    for (std::size_t line = 0; line < line_count; ++line) {
        const std::span<const std::uint32_t> positions(members.data() + starts[line], starts[line + 1] - starts[line]);
        baselines.clear();
        keyed.clear();
        // Left to right; equal x keep stream order.
        for (std::size_t position : positions) {
            baselines.push_back(spans[position].y);
            keyed.emplace_back(total_order_key(spans[position].x), position);
        }
        if (!std::is_sorted(keyed.begin(), keyed.end()))
            std::sort(keyed.begin(), keyed.end());
        by_x.clear();
        for (const auto& [key, position] : keyed)
            by_x.push_back(position);
        fold_line_marks_at(spans, by_x);
        // Spaced and merged as they move in, into room for them all: a line
        // that merged into fewer spans gives the spare room back.
        LineSpanMerger merger;
        merger.reserve(positions.size());
        for (std::size_t i : by_x)
            merger.add(spans[i]);
        std::vector<PdfTextSpan> merged = merger.finish();
        if (merged.capacity() - merged.size() > spare_line_room)
            merged.shrink_to_fit();
        lines.push_back(PdfTextLine{std::move(merged), *median_in_place(baselines), false});
    }
    return lines;
}

void append_lines(std::vector<PdfTextLine>& lines, std::vector<PdfTextLine> more) {
    for (auto& line : more)
        lines.push_back(std::move(line));
}

// Tier 2: layout analysis.
std::vector<PdfTextLine> layout_lines(std::vector<PdfTextSpan> main, double score,
                                      const PageDiagnostics* diagnostics) {
    auto set_aside = extract_full_width_lines(main);
    if (main.empty())
        return build_text_lines(std::move(set_aside));
    // The cut and the block order work on positions in the main list; each
    // span then moves once, from there into its line.
    auto blocks = xy_cut_positions(main, 0, diagnostics);
    auto order = reading_order_of(main, blocks, diagnostics);
    page_info(diagnostics, PdfWarningKind::TierSelection,
              core::format("coherence={}, partitions={}, tier={}", format_coherence(score), order.size(), 2));
    std::vector<PdfTextLine> lines;
    for (std::size_t block : order) {
        if (!blocks[block].empty())
            append_lines(lines, build_text_lines_at(main, blocks[block]));
    }
    merge_full_width_lines(lines, std::move(set_aside));
    return lines;
}

// One line per column of vertical writing: spans within 5.0 of a column's
// first x, the rightmost column first (vertical text reads right to left),
// each column top down.
std::vector<PdfTextLine> vertical_columns(std::vector<PdfTextSpan> spans) {
    auto by_x = ascending_order(spans.size(), [&](std::size_t i) { return spans[i].x; });
    BaselineGroups columns(vertical_column_tolerance, limits::max_vertical_columns);
    std::vector<PdfTextLine> lines;
    for (std::size_t position : by_x) {
        PdfTextSpan& span = spans[position];
        auto column = columns.find_or_open(span.x);
        if (!column)
            continue;  // past the column cap: dropped
        if (*column == lines.size())
            lines.push_back(PdfTextLine{{}, span.x, true});
        lines[*column].spans.push_back(std::move(span));
    }
    for (auto& line : lines) {
        auto top_first = descending_order(line.spans.size(), [&](std::size_t i) { return line.spans[i].y; });
        line.spans = gather(std::move(line.spans), top_first);
    }
    auto right_first = descending_order(lines.size(), [&](std::size_t i) { return lines[i].baseline; });
    return gather(std::move(lines), right_first);
}

// The lines of upright spans: in stream order when they read coherently
// (tier 1), else through layout analysis (tier 2). `diagnostics` (may be
// null) hears the score and the tier.
std::vector<PdfTextLine> upright_lines(std::vector<PdfTextSpan> spans, const PageDiagnostics* diagnostics) {
    double score = coherence_score(spans);
    if (coherence_is_ambiguous(score))
        page_info(diagnostics, PdfWarningKind::ReadingOrder,
                  core::format("coherence score {} is ambiguous (between tier thresholds), tier choice may be "
                               "uncertain",
                               format_coherence(score)));
    if (keeps_stream_order(score)) {
        page_info(diagnostics, PdfWarningKind::TierSelection,
                  core::format("coherence={}, partitions={}, tier={}", format_coherence(score), 1, 1));
        return stream_order_lines(std::move(spans));
    }
    return layout_lines(std::move(spans), score, diagnostics);
}

// Rotated spans grouped by angle (within less than 5 degrees of a group's
// first span), groups in ascending angle. Each group is read in its own
// frame, turned by the group's angle, like upright text (a landscape table
// reads row by row); its spans keep their page-space origins. The page's
// messages speak of its upright text only.
std::vector<PdfTextLine> rotated_lines(std::vector<PdfTextSpan> spans) {
    // "Less than 5" on the computed difference is "at most the double just
    // below 5". Groups are not capped: each span makes at most one.
    BaselineGroups angles(std::nextafter(rotation_limit, 0.0), std::numeric_limits<std::size_t>::max());
    std::vector<std::vector<PdfTextSpan>> groups;
    for (auto& span : spans) {
        auto group = *angles.find_or_open(span.rotation);
        if (group == groups.size())
            groups.emplace_back();
        groups[group].push_back(std::move(span));
    }
    auto ascending = ascending_order(groups.size(), [&](std::size_t i) { return angles.reference(i); });
    std::vector<PdfTextLine> lines;
    FrameOrigins origins;
    for (std::size_t group : ascending) {
        origins.enter(groups[group], TurnedFrame::for_angle(angles.reference(group)));
        auto group_lines = upright_lines(std::move(groups[group]), nullptr);
        origins.leave(group_lines);
        append_lines(lines, std::move(group_lines));
    }
    return lines;
}

}  // namespace

bool coherence_is_ambiguous(double score) { return score >= ambiguous_low && score <= ambiguous_high; }

bool keeps_stream_order(double score) { return score > tier_threshold; }

std::string format_coherence(double score) {
    std::string out;
    if (core::append_non_finite(out, score))
        return out;
    std::array<char, 400> buffer{};  // fixed notation of any double with 3 decimals
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), score, std::chars_format::fixed, 3);
    (void)error;
    out.append(buffer.data(), end);
    return out;
}

std::vector<PdfTextLine> compute_reading_order(std::vector<PdfTextSpan> spans, std::span<const std::int32_t> mcids,
                                               const PageDiagnostics* diagnostics, Bidi bidi) {
    if (spans.empty())
        return {};
    drop_repeated_spans(spans);

    if (!mcids.empty()) {
        std::size_t listed = diagnostics ? count_listed(spans, mcids) : 0;
        reorder_by_structure_tree(spans, mcids);
        if (listed > 0)
            page_info(diagnostics, PdfWarningKind::TierSelection,
                      core::format("Tier 0: {} spans reordered by structure tree MCIDs", listed));
    }

    SetApart lists = set_apart(std::move(spans));
    std::vector<PdfTextLine> lines;
    if (!lists.main.empty())
        lines = upright_lines(std::move(lists.main), diagnostics);
    if (!lists.vertical.empty())
        append_lines(lines, vertical_columns(std::move(lists.vertical)));
    if (!lists.rotated.empty())
        append_lines(lines, rotated_lines(std::move(lists.rotated)));
    // Built left to right, Hebrew and Arabic lines still read backwards.
    if (bidi == Bidi::Reading)
        reorder_right_to_left_lines(lines);
    return lines;
}

}  // namespace zarn::pdf
