#include "pdf/src/table/wrapped_rows.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/cell_words.h"
#include "pdf/src/text/numeric.h"

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

bool has_text(const PdfTableCell& cell) { return !is_blank_text(cell.text); }

// A row that starts a record: its first cell has text, or every cell with
// text holds a number.
bool starts_record(const PdfTableRow& row) {
    if (row.cells.empty() || has_text(row.cells.front()))
        return true;
    bool any = false;
    for (const PdfTableCell& cell : row.cells) {
        if (!has_text(cell))
            continue;
        any = true;
        if (!is_number_text(cell.text))
            return false;
    }
    return any;
}

double middle_of(const PdfTableRow& row) {
    const TableBox& box = row.cells.front().bbox;
    return (box.y0 + box.y1) / 2;
}

// Puts the lines of `lower` under those of `upper` in every cell of
// `upper`.
void append_below(PdfTableRow& upper, const PdfTableRow& lower) {
    for (std::size_t c = 0; c < upper.cells.size(); ++c) {
        PdfTableCell& target = upper.cells[c];
        const PdfTableCell& source = lower.cells[c];
        if (has_text(source)) {
            if (has_text(target))
                target.text += '\n';
            else
                target.text.clear();
            target.text += source.text;
        }
        target.bbox.x0 = fold_min(target.bbox.x0, source.bbox.x0);
        target.bbox.y0 = fold_min(target.bbox.y0, source.bbox.y0);
        target.bbox.x1 = fold_max(target.bbox.x1, source.bbox.x1);
        target.bbox.y1 = fold_max(target.bbox.y1, source.bbox.y1);
    }
}

}  // namespace

void join_wrapped_rows(PdfTable& table) {
    std::vector<PdfTableRow>& rows = table.rows;
    if (rows.size() < 2)
        return;
    const std::size_t width = rows.front().cells.size();
    for (const PdfTableRow& row : rows)
        if (row.cells.size() != width || row.cells.empty())
            return;

    // Which record each row joins: its own index for a record row.
    std::vector<std::size_t> record_of(rows.size());
    std::vector<std::size_t> records;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (starts_record(rows[r]))
            records.push_back(r);
    if (records.empty() || records.size() == rows.size())
        return;
    for (std::size_t r = 0; r < records.front(); ++r)
        record_of[r] = records.front();
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::size_t above = records[k];
        record_of[above] = above;
        const std::size_t end = k + 1 < records.size() ? records[k + 1] : rows.size();
        if (k + 1 == records.size()) {
            for (std::size_t r = above + 1; r < end; ++r)
                record_of[r] = above;
            continue;
        }
        // The widest gap between neighbours from the record above to the
        // record below; of gaps within a point (or a tenth of the narrowest)
        // of the widest the last, so that even spacing leaves the lines with
        // the record above.
        double widest = -std::numeric_limits<double>::infinity();
        double narrowest = std::numeric_limits<double>::infinity();
        for (std::size_t r = above; r < end; ++r) {
            const double gap = middle_of(rows[r]) - middle_of(rows[r + 1]);
            widest = fold_max(widest, gap);
            narrowest = fold_min(narrowest, gap);
        }
        const double slack = fold_max(1.0, 0.1 * narrowest);
        std::size_t cut = end - 1;
        for (std::size_t r = above; r < end; ++r)
            if (middle_of(rows[r]) - middle_of(rows[r + 1]) >= widest - slack)
                cut = r;
        for (std::size_t r = above + 1; r < end; ++r)
            record_of[r] = r <= cut ? above : end;
    }

    // Each record's rows gathered top to bottom into one: lines that join
    // the record below come before its own. A record keeps its own header
    // flag wherever its lines start.
    std::vector<std::size_t> position(rows.size());
    std::vector<char> header(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        position[records[k]] = k;
        header[k] = rows[records[k]].is_header;
    }
    std::vector<PdfTableRow> gathered(records.size());
    std::vector<char> started(records.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t target = position[record_of[r]];
        if (!started[target]) {
            gathered[target] = std::move(rows[r]);
            started[target] = 1;
        } else {
            append_below(gathered[target], rows[r]);
        }
    }
    for (std::size_t k = 0; k < records.size(); ++k)
        gathered[k].is_header = header[k] != 0;
    rows = std::move(gathered);
}

}  // namespace zarn::pdf
