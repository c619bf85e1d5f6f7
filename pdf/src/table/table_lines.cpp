#include "pdf/src/table/table_lines.h"

#include "pdf/src/table/blank_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zarn::pdf {

namespace {

constexpr std::uint32_t no_line = std::numeric_limits<std::uint32_t>::max();

bool blank(const PdfTextSpan& span) { return is_blank_text(span.text); }

}  // namespace

void settle_table_lines(std::vector<PdfTable>& tables, std::vector<PdfTextLine>& lines) {
    if (tables.empty() || lines.empty())
        return;
    // The line of every non-blank span, by ordinal, and each line's count of
    // them (a span cut in two counts once).
    std::uint32_t ordinals = 0;
    for (const PdfTextLine& line : lines)
        for (const PdfTextSpan& span : line.spans)
            ordinals = std::max(ordinals, span.ordinal + 1);
    std::vector<std::uint32_t> line_of(ordinals, no_line);
    std::vector<std::uint32_t> words(lines.size(), 0);
    for (std::uint32_t l = 0; l < lines.size(); ++l)
        for (const PdfTextSpan& span : lines[l].spans)
            if (!blank(span) && line_of[span.ordinal] != l) {
                line_of[span.ordinal] = l;
                ++words[l];
            }

    // How many of each line's spans the table at hand shows; the lines it
    // touched, to reset them after.
    std::vector<std::uint32_t> shown(lines.size(), 0);
    std::vector<std::uint32_t> touched;
    std::vector<char> held(lines.size(), 0);
    std::vector<char> keep(tables.size(), 1);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        touched.clear();
        for (std::uint32_t ordinal : tables[t].shown_spans) {
            if (ordinal >= ordinals || line_of[ordinal] == no_line)
                continue;
            std::uint32_t l = line_of[ordinal];
            if (shown[l]++ == 0)
                touched.push_back(l);
        }
        bool cuts = std::any_of(touched.begin(), touched.end(), [&](std::uint32_t l) { return shown[l] < words[l]; });
        keep[t] = !cuts;
        for (std::uint32_t l : touched) {
            if (!cuts)
                held[l] = 1;
            shown[l] = 0;
        }
    }

    std::size_t t = 0;
    std::erase_if(tables, [&](const PdfTable&) { return !keep[t++]; });
    std::size_t l = 0;
    std::erase_if(lines, [&](const PdfTextLine&) { return held[l++] != 0; });
}

}  // namespace zarn::pdf
