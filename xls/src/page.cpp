#include "xls/src/page.h"

#include "xls/src/records.h"
#include "xls/src/values.h"
#include "xls/src/xls_common.h"

#include "core/src/document/sheet_rows.h"
#include "core/src/document/sheet_table.h"
#include "core/src/format.h"

#include "core/src/checked.h"
#include "core/src/limits.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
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
        return text->text.empty() ? std::nullopt : std::optional<std::string>(std::string(text->text));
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

// One cell's shown text, never empty.
struct TextEntry {
    std::uint16_t row = 0;
    std::uint16_t col = 0;
    std::string_view text;
};

// The shown texts of a sheet by row, then column; cells of one position
// keep record order. Texts view the sheet's cells' texts, the shared
// strings and `shown`, which holds the texts of numbers and errors.
struct SheetTexts {
    std::vector<TextEntry> entries;
    core::TextStore shown;
};

SheetTexts texts_of(const XlsSheetView& view) {
    SheetTexts texts;
    texts.entries.reserve(view.cells.cells.size());
    std::string number;  // reused for every number
    for (const XlsCell& cell : view.cells.cells) {
        std::string_view text;
        if (const auto* own = std::get_if<XlsText>(&cell.value)) {
            text = own->text;
        } else if (const auto* value = std::get_if<XlsNumber>(&cell.value)) {
            number.clear();
            // An XF index past the table shows the general format.
            xls_append_number(number,
                              cell.xf < view.xf_displays.size() ? view.xf_displays[cell.xf] : core::NumberDisplay{},
                              view.date1904, value->value);
            text = texts.shown.keep(number);
        } else if (const auto* boolean = std::get_if<XlsBool>(&cell.value)) {
            text = boolean->value ? "TRUE" : "FALSE";
        } else if (const auto* error = std::get_if<XlsError>(&cell.value)) {
            text = texts.shown.keep(xls_error_text(error->code));
        }
        if (!text.empty())
            texts.entries.push_back(TextEntry{cell.row, cell.col, text});
    }
    // Writers store a sheet row by row and each row by column, so the
    // entries nearly always come sorted; a stable sort would still allocate
    // its buffer.
    const auto by_position = [](const TextEntry& a, const TextEntry& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    if (!std::is_sorted(texts.entries.begin(), texts.entries.end(), by_position))
        std::stable_sort(texts.entries.begin(), texts.entries.end(), by_position);
    return texts;
}

// The end of the row that starts at entries[begin].
std::size_t row_end(std::span<const TextEntry> entries, std::size_t begin) {
    std::size_t end = begin + 1;
    while (end < entries.size() && entries[end].row == entries[begin].row)
        ++end;
    return end;
}

std::vector<XlsRow> rows_of(const XlsSheetView& view) {
    const SheetTexts texts = texts_of(view);
    const std::span<const TextEntry> entries = texts.entries;
    std::vector<XlsRow> rows;
    for (std::size_t begin = 0; begin < entries.size();) {
        const std::size_t end = row_end(entries, begin);
        XlsRow& row = rows.emplace_back();
        row.row = entries[begin].row;
        row.cells.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k)
            row.cells.emplace_back(entries[k].col, std::string(entries[k].text));
        begin = end;
    }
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

// One cell of a table row as the layout places it: its text (empty for an
// empty position) and its spans.
struct PlacedCell {
    std::string_view text;
    std::uint64_t cols = 1;
    std::uint64_t rows = 1;
};

// Lays the rows of `texts` out as one table and hands each table row to
// `emit.row(source_row, cells)` in order; returns the table's width, 0 when
// there are no rows (and nothing was emitted).
template <class Emit>
core::Result<std::uint64_t> lay_out_table(const SheetTexts& texts, std::span<const XlsMergeRange> merges,
                                          std::uint64_t& filler_budget, Emit& emit) {
    const std::span<const TextEntry> entries = texts.entries;
    if (entries.empty())
        return std::uint64_t{0};
    std::uint64_t columns = 0;
    std::uint64_t row_count = 0;
    std::uint64_t text_bytes = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        columns = std::max<std::uint64_t>(columns, entries[k].col + 1u);
        text_bytes += entries[k].text.size();
        if (k == 0 || entries[k].row != entries[k - 1].row)
            ++row_count;
    }
    const std::uint64_t text_count = entries.size();
    const MergeLookups lookups = merge_lookups(merges);
    // Every column up to the last with text, when the empty cells that
    // makes fit the budget; else only the columns that hold some text, when
    // those fit; else each row keeps only its own cells. Both factors are at
    // most 65,536, so the products cannot wrap.
    const auto filler_of = [&](std::uint64_t width) {
        const std::uint64_t positions = row_count * width;
        return positions > text_count ? positions - text_count : 0;
    };
    std::vector<std::uint16_t> kept;
    Layout layout = Layout::OwnCells;
    if (filler_of(columns) <= filler_budget) {
        layout = Layout::AllColumns;
        filler_budget -= filler_of(columns);
    } else {
        kept.reserve(entries.size());
        for (const TextEntry& entry : entries)
            kept.push_back(entry.col);
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        if (filler_of(kept.size()) <= filler_budget) {
            layout = Layout::ColumnsWithText;
            filler_budget -= filler_of(kept.size());
        }
    }
    const std::uint64_t width = layout == Layout::AllColumns        ? columns
                                : layout == Layout::ColumnsWithText ? kept.size()
                                                                    : 0;
    emit.reserve(width == 0 ? text_count : row_count * width, text_bytes);

    std::uint64_t num_columns = 0;
    std::optional<std::uint64_t> previous_row;  // zero-based sheet row of the last row emitted
    std::vector<PlacedCell> out;  // one row's cells, reused
    for (std::size_t begin = 0; begin < entries.size();) {
        const std::size_t end = row_end(entries, begin);
        const std::uint16_t sheet_row = entries[begin].row;
        // Short runs of empty rows stay, as rows without cells.
        if (previous_row) {
            const std::uint64_t previous = *previous_row;
            const std::uint64_t kept_rows = core::kept_empty_rows(previous, sheet_row, max_kept_empty_rows);
            for (std::uint64_t k = 1; k <= kept_rows; ++k)
                ZARN_TRY(emit.row(previous + k + 1, std::span<const PlacedCell>()));
        }
        previous_row = sheet_row;
        out.clear();
        std::uint64_t row_width = 0;
        const auto add_cell = [&](std::uint32_t key, std::string_view text) {
            PlacedCell& cell = out.emplace_back();
            cell.text = text;
            if (auto anchor = lookups.anchor(key)) {
                cell.cols = anchor->cols;
                cell.rows = anchor->rows;
            }
            row_width += cell.cols;
            return cell.cols;
        };
        // The row's entries are sorted by column; of several at one column
        // the last one counts.
        const std::span<const TextEntry> row = entries.subspan(begin, end - begin);
        std::size_t next = 0;
        const auto text_at = [&](std::uint64_t col) {
            std::string_view text;
            while (next < row.size() && row[next].col < col)
                ++next;
            while (next < row.size() && row[next].col == col)
                text = row[next++].text;
            return text;
        };
        if (layout == Layout::AllColumns) {
            for (std::uint64_t col = 0; col < columns;) {
                const std::uint32_t key = cell_key(sheet_row, std::uint32_t(col));
                if (lookups.is_covered(key)) {
                    ++col;
                    continue;
                }
                col += add_cell(key, text_at(col));
            }
        } else if (layout == Layout::ColumnsWithText) {
            // A span counts the kept columns it reaches over.
            for (std::size_t k = 0; k < kept.size();) {
                const std::uint32_t key = cell_key(sheet_row, kept[k]);
                if (lookups.is_covered(key)) {
                    ++k;
                    continue;
                }
                const std::uint64_t span_end = kept[k] + add_cell(key, text_at(kept[k]));
                const std::size_t span_last = std::size_t(
                    std::lower_bound(kept.begin() + std::ptrdiff_t(k) + 1, kept.end(), span_end) - kept.begin());
                PlacedCell& cell = out.back();
                row_width = row_width - cell.cols + (span_last - k);
                cell.cols = span_last - k;
                k = span_last;
            }
        } else {
            while (next < row.size()) {
                const std::uint16_t col = row[next].col;
                const std::string_view text = text_at(col);
                const std::uint32_t key = cell_key(sheet_row, col);
                if (!lookups.is_covered(key))
                    add_cell(key, text);
            }
        }
        num_columns = std::max(num_columns, row_width);
        ZARN_TRY(emit.row(std::uint64_t(sheet_row) + 1, std::span<const PlacedCell>(out)));
        begin = end;
    }
    return num_columns;
}

// Emits a table as a PageTable.
struct PageTableEmit {
    core::PageTable table;
    void reserve(std::uint64_t, std::uint64_t) {}
    core::Result<void> row(std::uint64_t source_row, std::span<const PlacedCell> cells) {
        core::PageTableRow& out = table.rows.emplace_back();
        out.source_row = source_row;
        out.cells.reserve(cells.size());
        for (const PlacedCell& placed : cells) {
            core::PageTableCell& cell = out.cells.emplace_back();
            cell.text = placed.text;
            cell.col_span = placed.cols;
            cell.row_span = placed.rows;
        }
        return {};
    }
};

core::Result<std::vector<core::PageTable>> table_of(const XlsSheetView& view, std::uint64_t& filler_budget) {
    const SheetTexts texts = texts_of(view);
    PageTableEmit emit;
    ZARN_TRY_ASSIGN(std::uint64_t columns, lay_out_table(texts, view.cells.merges, filler_budget, emit));
    if (emit.table.rows.empty())
        return std::vector<core::PageTable>{};
    emit.table.num_columns = columns;
    core::fit_row_spans(std::span<core::PageTableRow>(emit.table.rows));
    std::vector<core::PageTable> tables;
    tables.push_back(std::move(emit.table));
    return tables;
}

// `count` consecutive identifiers taken at once, the first returned, when
// all of them are below the limit; otherwise none is taken and the caller
// takes them one by one, failing where the limit falls. A row takes its
// identifiers in one step, not four per cell.
std::optional<core::NodeId> take_node_ids(core::Document& document, std::uint64_t count) {
    std::atomic<std::uint64_t>& counter = document.next_node_id;
    std::uint64_t current = counter.load(std::memory_order_relaxed);
    do {
        if (current > core::limits::max_node_id || count > core::limits::max_node_id - current + 1)
            return std::nullopt;
    } while (!counter.compare_exchange_weak(current, current + count, std::memory_order_relaxed));
    return current;
}

// Emits a table straight into its compact form, numbering its nodes as a
// table block made from a PageTable is numbered: the row, then each cell,
// its paragraph and its text.
struct SheetCellsEmit {
    core::Document& document;
    core::SheetCells cells;
    core::SheetCellsBuilder builder{cells};
    void reserve(std::uint64_t cell_count, std::uint64_t text_bytes) {
        builder.reserve(static_cast<std::size_t>(cell_count), static_cast<std::size_t>(text_bytes));
    }
    core::Result<void> row(std::uint64_t source_row, std::span<const PlacedCell> placed) {
        if (std::optional<core::NodeId> first = take_node_ids(document, 1 + 3 * std::uint64_t(placed.size()))) {
            core::NodeId id = *first + 1;
            for (const PlacedCell& cell : placed) {
                builder.add_text(id, core::SheetCellShape::ParagraphText, cell.text, cell.cols, cell.rows);
                id += 3;
            }
            builder.end_row(*first, source_row);
            return {};
        }
        ZARN_TRY_ASSIGN(core::NodeId row_id, core::alloc_node_id(document));
        for (const PlacedCell& cell : placed) {
            ZARN_TRY_ASSIGN(core::NodeId cell_id, core::alloc_node_id(document));
            ZARN_TRY_ASSIGN(core::NodeId paragraph_id, core::alloc_node_id(document));
            ZARN_TRY_ASSIGN(core::NodeId text_id, core::alloc_node_id(document));
            const std::string_view text = cell.text;
            if (paragraph_id == cell_id + 1 && text_id == cell_id + 2) {
                builder.add_text(cell_id, core::SheetCellShape::ParagraphText, text, cell.cols, cell.rows);
                continue;
            }
            // Another thread took identifiers between them: the cell keeps
            // the ones it got.
            core::ParagraphBlock paragraph{paragraph_id, {}};
            paragraph.content.push_back(core::Inline{core::TextInline{text_id, std::string(text), {}}});
            core::TableCell whole{cell_id, {}, cell.cols, cell.rows, std::nullopt};
            whole.content.push_back(core::Block{std::move(paragraph)});
            builder.add_whole(std::move(whole));
        }
        builder.end_row(row_id, source_row);
        return {};
    }
};

}  // namespace

core::Result<std::vector<core::PageTable>> xls_sheet_tables(const XlsSheetView& view) {
    std::uint64_t filler_budget = max_table_filler_cells;
    return table_of(view, filler_budget);
}

std::uint64_t xls_table_filler_budget(std::uint64_t stream_bytes) {
    const auto scaled = core::checked_mul(stream_bytes, table_filler_cells_per_byte);
    return std::clamp(scaled.value_or(max_table_filler_cells), min_table_filler_cells, max_table_filler_cells);
}

core::Result<std::vector<core::PageTable>> xls_sheet_tables(XlsSheetView&& view, std::uint64_t& filler_budget) {
    return table_of(view, filler_budget);
}

core::Result<void> xls_push_sheet_table(XlsSheetView&& view, std::uint64_t& filler_budget, core::Document& out) {
    const SheetTexts texts = texts_of(view);
    // The entries view the cells' texts, not their records: the records go
    // before the table is made.
    XlsSheetCells cells = std::move(view.cells);
    view.cells = {};
    std::vector<XlsCell>().swap(cells.cells);
    if (texts.entries.empty())
        return {};
    ZARN_TRY_ASSIGN(core::NodeId table_id, core::alloc_node_id(out));
    SheetCellsEmit emit{out, {}};
    ZARN_TRY_ASSIGN(std::uint64_t columns, lay_out_table(texts, cells.merges, filler_budget, emit));
    core::fit_sheet_row_spans(emit.cells);
    core::Table table;
    table.num_columns = columns;
    table.sheet = std::move(emit.cells);
    out.content.push_back(core::Block{core::TableBlock{table_id, std::move(table)}});
    return {};
}

core::DocumentMetadata xls_metadata(const XlsDocument& document) { return document.metadata; }

}  // namespace zarn::xls
