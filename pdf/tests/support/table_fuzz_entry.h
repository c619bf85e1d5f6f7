// The fuzz entry of table detection: arbitrary bytes decoded into a page of
// painted shapes and text spans (coordinates on a coarse grid, so rules meet
// and text aligns often, with NaN, infinities and huge values mixed in) and
// the spans' lines, run through extract_tables and settle_table_lines, and
// the result checked against the contracts every caller relies on.
#pragma once

#include "pdf/src/table/extract_tables.h"
#include "pdf/src/table/table_lines.h"
#include "core/src/unicode.h"
#include "pdf/tests/support/fuzz_entries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zarn::pdf::fuzzing {

namespace table_input {

// Reads the input front to back; past the end every read gives zero.
class Reader {
public:
    explicit Reader(Bytes input) : m_input(input) {}
    bool done() const { return m_at >= m_input.size(); }
    std::uint8_t byte() { return m_at < m_input.size() ? m_input[m_at++] : 0; }

    // Mostly multiples of 1.5 between 0 and 1536, so a few bytes make grids;
    // now and then a value no page has.
    double coordinate() {
        std::uint8_t mode = byte();
        std::uint8_t low = byte();
        if (mode < 248)
            return double((mode % 4) * 256 + low) * 1.5;
        static constexpr std::array<double, 8> odd = {
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), 1e300, -1e300, -0.0, 2147483648.0, -4.5};
        return odd[mode - 248];
    }

private:
    Bytes m_input;
    std::size_t m_at = 0;
};

inline PathItem shape_item(Reader& in, std::uint8_t tag) {
    PathItem item;
    double a = in.coordinate(), b = in.coordinate(), c = in.coordinate(), d = in.coordinate();
    if (tag == 0)
        item.shape.kind.value = core::LineShape{a, b, c, d};
    else if (tag == 1)
        item.shape.kind.value = core::RectShape{a, b, c - a, d - b};
    else
        item.shape.kind.value = core::PolygonShape{};
    std::uint8_t flags = in.byte();
    item.shape.stroked = (flags & 1) != 0;
    item.shape.filled = (flags & 2) != 0;
    item.shape.line_width = double(flags >> 2) * 0.25;
    return item;
}

inline PdfTextSpan text_span(Reader& in) {
    static constexpr std::array<const char*, 12> words = {
        "Total", "12.50", "x", " ", "", "........", "\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7", "Name", "2024", "a b", "\xE4\xB8\xAD", "-"};
    static const std::array<std::shared_ptr<const std::string>, 4> fonts = {
        std::make_shared<const std::string>("Helvetica"), std::make_shared<const std::string>("Helvetica-Bold"),
        std::make_shared<const std::string>("bold"), nullptr};
    static constexpr std::array<double, 6> rotations = {0.0, 0.0, 90.0, 45.5, -0.5,
                                                        std::numeric_limits<double>::quiet_NaN()};
    PdfTextSpan span;
    std::uint8_t pick = in.byte();
    span.text = words[pick % words.size()];
    span.font_name = fonts[(pick >> 4) % fonts.size()];
    span.x = in.coordinate();
    span.y = in.coordinate();
    std::uint8_t size = in.byte();
    span.font_size = size == 255 ? std::numeric_limits<double>::quiet_NaN() : double(size % 32);
    span.width = double(in.byte()) * 0.75;
    std::uint8_t turn = in.byte();
    span.rotation = rotations[turn % rotations.size()];
    span.is_vertical = turn >= 250;
    return span;
}

}  // namespace table_input

// No table shows part of a line, and every word of the page is either in a
// line that stayed or shown by a table.
inline Violation check_settled_lines(const std::vector<PdfTable>& tables, const std::vector<PdfTextLine>& before,
                                     const std::vector<PdfTextLine>& after) {
    auto shown = [&](std::uint32_t ordinal) {
        return std::any_of(tables.begin(), tables.end(), [&](const PdfTable& table) {
            return std::binary_search(table.shown_spans.begin(), table.shown_spans.end(), ordinal);
        });
    };
    std::vector<char> stayed;
    for (const PdfTextLine& line : after)
        for (const PdfTextSpan& span : line.spans) {
            if (stayed.size() <= span.ordinal)
                stayed.resize(span.ordinal + 1);
            stayed[span.ordinal] = 1;
        }
    for (const PdfTextLine& line : before) {
        std::size_t words = 0;
        std::size_t in_tables = 0;
        for (const PdfTextSpan& span : line.spans) {
            if (core::trim_white_space(span.text).empty())
                continue;
            ++words;
            const bool in_a_table = shown(span.ordinal);
            in_tables += in_a_table ? 1 : 0;
            if (!in_a_table && !(span.ordinal < stayed.size() && stayed[span.ordinal]))
                return "a word is neither in the text nor in a table";
        }
        if (in_tables > 0 && in_tables < words)
            return "a table shows part of a line";
    }
    return std::nullopt;
}

// The page box comes first, then records: a tag byte picks a line, a
// rectangle, a polygon or a span, and a span's next byte its line.
inline Violation run_table_detection(Bytes input) {
    table_input::Reader in(input);
    TableBox page{0, 0, 612, 792};
    if (in.byte() & 1)
        page = TableBox{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
    std::vector<PathItem> paths;
    std::vector<PdfTextSpan> spans;
    std::vector<std::uint32_t> span_lines;
    std::vector<PdfTextLine> lines(8);
    while (!in.done()) {
        std::uint8_t tag = in.byte() % 5;
        if (tag < 3) {
            paths.push_back(table_input::shape_item(in, tag));
            continue;
        }
        spans.push_back(table_input::text_span(in));
        spans.back().ordinal = std::uint32_t(spans.size() - 1);
        span_lines.push_back(in.byte() % 8);
        lines[span_lines.back()].spans.push_back(spans.back());
    }
    CountingSink sink;
    std::vector<PdfTable> tables = extract_tables(paths, spans, page, sink, span_lines);
    const std::vector<PdfTextLine> before = lines;
    settle_table_lines(tables, lines);
    if (Violation violation = check_settled_lines(tables, before, lines))
        return violation;
    // At most 50 ruled tables, one ruled by horizontal lines only and five
    // found from text alignment.
    if (tables.size() > 56)
        return "more tables than the detectors may find: " + std::to_string(tables.size());
    for (const PdfTable& table : tables) {
        if (table.rows.empty())
            return "a table without rows was kept";
        if (table.kind == PdfTableKind::TextAlignment && (table.may_continue_from_previous || table.may_continue_to_next))
            return "a text-alignment table claims to continue across pages";
        bool any_text = false;
        for (const PdfTableRow& row : table.rows) {
            for (const PdfTableCell& cell : row.cells) {
                if (cell.col_span == 0 || cell.row_span == 0)
                    return "a cell spans no column or row";
                any_text = any_text || !cell.text.empty();
            }
        }
        if (!any_text)
            return "a table without text was kept";
    }
    return std::nullopt;
}

}  // namespace zarn::pdf::fuzzing
