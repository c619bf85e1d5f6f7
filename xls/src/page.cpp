#include "xls/src/page.h"

#include "xls/src/records.h"
#include "xls/src/values.h"
#include "xls/src/xls_common.h"

#include "core/src/document/sheet_rows.h"
#include "core/src/format.h"

#include "core/src/checked.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace zarn::xls {
namespace {

constexpr std::uint16_t record_bof = 0x0809;

std::uint32_t cell_key(std::uint32_t row, std::uint32_t col) { return (row << 16) | col; }

struct Spans {
    std::uint64_t cols = 1;
    std::uint64_t rows = 1;
};

// The anchors and covered positions of a sheet's merged ranges, bounded so
// that many large ranges cost at most max_covered_cells inserts.
struct MergeLookups {
    std::unordered_map<std::uint32_t, Spans> anchors;
    std::unordered_set<std::uint32_t> covered;

    // Most sheets merge nothing: their cells skip the hashing.
    bool is_covered(std::uint32_t key) const { return !covered.empty() && covered.contains(key); }
    const Spans* anchor(std::uint32_t key) const {
        if (anchors.empty())
            return nullptr;
        auto found = anchors.find(key);
        return found == anchors.end() ? nullptr : &found->second;
    }
};

MergeLookups merge_lookups(std::span<const XlsMergeRange> merges) {
    MergeLookups lookups;
    std::uint64_t budget = max_covered_cells;
    for (const XlsMergeRange& range : merges) {
        const Spans spans{range.last_col < range.first_col ? 1u : range.last_col - range.first_col + 1u,
                          range.last_row < range.first_row ? 1u : range.last_row - range.first_row + 1u};
        const std::uint64_t cells = spans.cols * spans.rows;
        if (cells > max_table_merge_cells)
            continue;
        lookups.anchors[cell_key(range.first_row, range.first_col)] = spans;
        if (cells - 1 > budget)
            continue;
        budget -= cells - 1;
        for (std::uint32_t row = range.first_row; row <= range.last_row; ++row)
            for (std::uint32_t col = range.first_col; col <= range.last_col; ++col)
                if (row != range.first_row || col != range.first_col)
                    lookups.covered.insert(cell_key(row, col));
    }
    return lookups;
}

}  // namespace

core::Result<XlsSheetView> xls_load_sheet(const XlsDocument& document, std::size_t index) {
    if (index >= document.sheets.size())
        return core::Error(
            core::format("sheet {} out of range (workbook has {} sheets)", index, document.sheets.size()),
            core::ErrorKind::InvalidArgument);
    XlsSheetView view;
    view.xf_displays = document.xf_displays;
    view.date1904 = document.date1904;

    core::DiagnosticsSink& sink = *document.sink;
    const XlsSheetEntry& sheet = document.sheets[index];
    if (sheet.offset >= document.stream.size()) {
        sink.warning(xls_warning("sheet_offset_out_of_bounds",
                                 core::format("sheet {} offset {} is out of bounds (stream len {})", sheet.name,
                                              sheet.offset, document.stream.size())));
        return view;
    }
    XlsRecordReader reader(document.stream, sink, sheet.offset);
    auto bof = xls_read_record(reader);
    if (!bof.ok()) {
        sink.warning(xls_warning("sheet_bof_read_error", core::format("error reading sheet BOF at offset {}: {}",
                                                                      sheet.offset, bof.error().text())));
        return view;
    }
    if (!bof.value()) {
        sink.warning(
            xls_warning("sheet_stream_empty_at_offset", core::format("stream ended at sheet offset {}", sheet.offset)));
        return view;
    }
    if (bof.value()->record_type != record_bof) {
        sink.warning(xls_warning("sheet_expected_bof",
                                 core::format("expected BOF at sheet offset {}, got record type {}", sheet.offset,
                                              record_type_hex(bof.value()->record_type))));
        return view;
    }
    auto cells = xls_parse_cells(reader, document.sst, sink);
    if (!cells.ok()) {
        sink.warning(xls_warning("sheet_cell_parse_error", core::format("error parsing cells for sheet {}: {}",
                                                                        sheet.name, cells.error().text())));
        return view;
    }
    view.cells = std::move(cells).value();
    return view;
}

std::optional<std::string> xls_cell_text(const XlsSheetView& view, const XlsCell& cell) {
    if (const auto* text = std::get_if<XlsText>(&cell.value))
        return text->text.empty() ? std::nullopt : std::optional<std::string>(text->text);
    if (const auto* number = std::get_if<XlsNumber>(&cell.value))
        // An XF index past the table shows the general format.
        return xls_format_number(cell.xf < view.xf_displays.size() ? view.xf_displays[cell.xf] : core::NumberDisplay{},
                                 view.date1904, number->value);
    if (const auto* boolean = std::get_if<XlsBool>(&cell.value))
        return std::string(boolean->value ? "TRUE" : "FALSE");
    if (const auto* error = std::get_if<XlsError>(&cell.value))
        return xls_error_text(error->code);
    return std::nullopt;
}

namespace {

// The text of `cell`, taken out of a text cell of a view that is not kept
// rather than copied.
std::optional<std::string> cell_text(const XlsSheetView& view, const XlsCell& cell) {
    return xls_cell_text(view, cell);
}
std::optional<std::string> cell_text(XlsSheetView& view, XlsCell& cell) {
    if (auto* text = std::get_if<XlsText>(&cell.value))
        return text->text.empty() ? std::nullopt : std::optional<std::string>(std::move(text->text));
    return xls_cell_text(view, cell);
}

template <class View>
std::vector<XlsRow> rows_of(View& view) {
    std::vector<XlsRow> rows;
    std::unordered_map<std::uint16_t, std::size_t> row_slots;
    std::size_t last = 0;
    for (auto& cell : view.cells.cells) {
        auto text = cell_text(view, cell);
        if (!text)
            continue;
        // Writers store a sheet row by row, so the previous cell's row is
        // almost always the one wanted.
        if (rows.empty() || rows[last].row != cell.row) {
            auto [slot, added] = row_slots.try_emplace(cell.row, rows.size());
            if (added)
                rows.push_back({cell.row, {}});
            last = slot->second;
        }
        rows[last].cells.emplace_back(cell.col, std::move(*text));
    }
    // Both are nearly always in order already; a stable sort would still
    // allocate its buffer for every row.
    const auto by_row = [](const XlsRow& a, const XlsRow& b) { return a.row < b.row; };
    if (!std::is_sorted(rows.begin(), rows.end(), by_row))
        std::stable_sort(rows.begin(), rows.end(), by_row);
    const auto by_column = [](const auto& a, const auto& b) { return a.first < b.first; };
    for (XlsRow& row : rows)
        if (!std::is_sorted(row.cells.begin(), row.cells.end(), by_column))
            std::stable_sort(row.cells.begin(), row.cells.end(), by_column);
    return rows;
}

}  // namespace

std::vector<XlsRow> xls_sheet_rows(const XlsSheetView& view) { return rows_of(view); }

core::Result<std::string> xls_sheet_text(const XlsSheetView& view) {
    std::string text;
    bool first_row = true;
    for (const XlsRow& row : xls_sheet_rows(view)) {
        if (!first_row)
            text += '\n';
        first_row = false;
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            if (k > 0)
                text += '\t';
            text += row.cells[k].second;
        }
    }
    return text;
}

core::Result<std::vector<core::TextLine>> xls_sheet_lines(const XlsSheetView& view) {
    std::vector<core::TextLine> lines;
    for (XlsRow& row : xls_sheet_rows(view)) {
        core::TextLine line;
        line.baseline = row.row;
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            core::TextSpan span;
            span.width = double(row.cells[k].second.size());
            span.text = std::move(row.cells[k].second);
            span.x = double(k);
            span.y = row.row;
            span.font_size = 1;
            line.spans.push_back(std::move(span));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

core::Result<std::vector<core::TextSpan>> xls_sheet_spans(const XlsSheetView& view) {
    std::vector<core::TextSpan> spans;
    for (const XlsCell& cell : view.cells.cells) {
        auto text = xls_cell_text(view, cell);
        if (!text)
            continue;
        core::TextSpan span;
        span.text = std::move(*text);
        span.x = cell.col;
        span.y = cell.row;
        span.width = 1;
        span.font_size = 1;
        spans.push_back(std::move(span));
    }
    return spans;
}

namespace {

// How a table lays its rows over the sheet's columns.
enum class Layout : std::uint8_t { AllColumns, ColumnsWithText, OwnCells };

core::Result<std::vector<core::PageTable>> table_of(std::vector<XlsRow> rows, std::span<const XlsMergeRange> merges,
                                                    std::uint64_t& filler_budget) {
    if (rows.empty())
        return std::vector<core::PageTable>{};
    std::uint64_t columns = 0;
    std::uint64_t texts = 0;
    for (const XlsRow& row : rows) {
        texts += row.cells.size();
        for (const auto& entry : row.cells)
            columns = std::max<std::uint64_t>(columns, entry.first + 1u);
    }
    const MergeLookups lookups = merge_lookups(merges);
    // Every column up to the last with text, when the empty cells that
    // makes fit the budget; else only the columns that hold some text, when
    // those fit; else each row keeps only its own cells. Both factors are at
    // most 65,536, so the products cannot wrap.
    const auto filler_of = [&](std::uint64_t width) {
        const std::uint64_t positions = rows.size() * width;
        return positions > texts ? positions - texts : 0;
    };
    std::vector<std::uint16_t> kept;
    Layout layout = Layout::OwnCells;
    if (filler_of(columns) <= filler_budget) {
        layout = Layout::AllColumns;
        filler_budget -= filler_of(columns);
    } else {
        for (const XlsRow& row : rows)
            for (const auto& entry : row.cells)
                kept.push_back(entry.first);
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        if (filler_of(kept.size()) <= filler_budget) {
            layout = Layout::ColumnsWithText;
            filler_budget -= filler_of(kept.size());
        }
    }

    core::PageTable table;
    for (XlsRow& row : rows) {
        // Short runs of empty rows stay, as rows without cells.
        if (!table.rows.empty()) {
            const std::uint64_t previous = *table.rows.back().source_row - 1;
            const std::uint64_t kept = core::kept_empty_rows(previous, row.row, max_kept_empty_rows);
            for (std::uint64_t k = 1; k <= kept; ++k)
                table.rows.push_back(core::PageTableRow{{}, false, previous + k + 1});
        }
        core::PageTableRow out;
        out.source_row = std::uint64_t(row.row) + 1;
        std::uint64_t width = 0;
        const auto add_cell = [&](std::uint32_t key, std::string* text) {
            core::PageTableCell& cell = out.cells.emplace_back();
            if (text != nullptr)
                cell.text = std::move(*text);
            if (auto anchor = lookups.anchor(key)) {
                cell.col_span = anchor->cols;
                cell.row_span = anchor->rows;
            }
            width += cell.col_span;
            return cell.col_span;
        };
        // The entries are sorted by column; of several at one column the
        // last one counts.
        std::span<std::pair<std::uint16_t, std::string>> entries = row.cells;
        std::size_t next = 0;
        const auto text_at = [&](std::uint64_t col) -> std::string* {
            std::string* text = nullptr;
            while (next < entries.size() && entries[next].first < col)
                ++next;
            while (next < entries.size() && entries[next].first == col)
                text = &entries[next++].second;
            return text;
        };
        if (layout == Layout::AllColumns) {
            for (std::uint64_t col = 0; col < columns;) {
                const std::uint32_t key = cell_key(row.row, std::uint32_t(col));
                if (lookups.is_covered(key)) {
                    ++col;
                    continue;
                }
                col += add_cell(key, text_at(col));
            }
        } else if (layout == Layout::ColumnsWithText) {
            // A span counts the kept columns it reaches over.
            for (std::size_t k = 0; k < kept.size();) {
                const std::uint32_t key = cell_key(row.row, kept[k]);
                if (lookups.is_covered(key)) {
                    ++k;
                    continue;
                }
                const std::uint64_t span_end = kept[k] + add_cell(key, text_at(kept[k]));
                const std::size_t end = std::size_t(
                    std::lower_bound(kept.begin() + std::ptrdiff_t(k) + 1, kept.end(), span_end) - kept.begin());
                core::PageTableCell& cell = out.cells.back();
                width = width - cell.col_span + (end - k);
                cell.col_span = end - k;
                k = end;
            }
        } else {
            while (next < entries.size()) {
                const std::uint16_t col = entries[next].first;
                std::string* text = text_at(col);
                const std::uint32_t key = cell_key(row.row, col);
                if (!lookups.is_covered(key))
                    add_cell(key, text);
            }
        }
        table.num_columns = std::max(table.num_columns, width);
        table.rows.push_back(std::move(out));
    }
    core::fit_row_spans(std::span<core::PageTableRow>(table.rows));
    std::vector<core::PageTable> tables;
    tables.push_back(std::move(table));
    return tables;
}

}  // namespace

core::Result<std::vector<core::PageTable>> xls_sheet_tables(const XlsSheetView& view) {
    std::uint64_t filler_budget = max_table_filler_cells;
    return table_of(xls_sheet_rows(view), view.cells.merges, filler_budget);
}

std::uint64_t xls_table_filler_budget(std::uint64_t stream_bytes) {
    const auto scaled = core::checked_mul(stream_bytes, table_filler_cells_per_byte);
    return std::clamp(scaled.value_or(max_table_filler_cells), min_table_filler_cells, max_table_filler_cells);
}

core::Result<std::vector<core::PageTable>> xls_sheet_tables(XlsSheetView&& view, std::uint64_t& filler_budget) {
    return table_of(rows_of(view), view.cells.merges, filler_budget);
}

core::DocumentMetadata xls_metadata(const XlsDocument& document) { return document.metadata; }

}  // namespace zarn::xls
