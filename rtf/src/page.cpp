/*
 * Builds the page records from a parsed document; each function makes its own pass and shares no
 * state with the others. Paragraph order stands in for vertical position: spans and lines both use
 * the paragraph index as their coordinate, so the two results agree. Tables are first laid on a
 * column grid common to all their rows, then their merged cells are resolved. Pictures go through
 * rtf_read_picture, which decides whether they give an image.
 */
#include "rtf/src/page.h"

#include "core/src/document/builders.h"

#include "rtf/src/image/read_picture.h"

#include <algorithm>

namespace zarn::rtf {

namespace {

core::TextSpan span_of(const RtfRun& run, std::size_t paragraph_index) {
    core::TextSpan span;
    span.text = run.text;
    // The name is set only when the run has one; otherwise the span keeps its default.
    if (run.font_name)
        span.font_name = core::SharedName(std::optional<std::string>(*run.font_name));
    span.y = double(paragraph_index);
    span.font_size = run.font_size;
    span.is_bold = run.flags.bold;
    span.is_italic = run.flags.italic;
    return span;
}

}  // namespace

std::string rtf_page_text(const RtfDocument& document) {
    std::string text;
    for (std::size_t k = 0; k < document.paragraphs.size(); ++k) {
        // The break goes between paragraphs, not after the last: three paragraphs give two breaks,
        // and an empty document gives an empty text.
        if (k > 0)
            text += '\n';
        for (const RtfRun& run : document.paragraphs[k].runs) {
            if (!run.flags.hidden)
                text += run.text;
        }
    }
    return text;
}

std::vector<core::TextSpan> rtf_page_spans(const RtfDocument& document) {
    std::vector<core::TextSpan> spans;
    for (std::size_t k = 0; k < document.paragraphs.size(); ++k) {
        for (const RtfRun& run : document.paragraphs[k].runs) {
            if (is_visible_text(run))
                spans.push_back(span_of(run, k));
        }
    }
    return spans;
}

std::vector<core::TextLine> rtf_page_lines(const RtfDocument& document) {
    std::vector<core::TextLine> lines;
    lines.reserve(document.paragraphs.size());
    for (std::size_t k = 0; k < document.paragraphs.size(); ++k) {
        core::TextLine line;
        line.baseline = double(k);
        for (const RtfRun& run : document.paragraphs[k].runs) {
            if (is_visible_text(run))
                line.spans.push_back(span_of(run, k));
        }
        // Added even without spans, so that the line at index k is always paragraph k.
        lines.push_back(std::move(line));
    }
    return lines;
}

// Gathers the cell edges of every row before building any, because a cell's span depends on the
// columns of the whole table. The vertical marks are collected beside the rows and applied once
// all rows exist.
core::PageTable rtf_page_table(const RtfTable& table) {
    std::vector<std::vector<std::int32_t>> row_edges;
    row_edges.reserve(table.rows.size());
    for (const RtfRow& row : table.rows)
        row_edges.push_back(row.edges);
    const std::vector<std::int32_t> columns = core::table_column_edges(row_edges);
    std::vector<std::vector<core::VerticalMerge>> vertical;
    std::vector<core::PageTableRow> rows;
    rows.reserve(table.rows.size());
    for (const RtfRow& row : table.rows) {
        core::PageTableRow page_row;
        // Holds one mark per cell put in page_row, not per source cell, so the two lists stay in
        // step when cells merge. The reference is used only until the next row is added, as
        // growing the outer vector may move its elements.
        std::vector<core::VerticalMerge>& row_vertical = vertical.emplace_back();
        page_row.is_header = row.header;
        // A cell covers the grid columns between its edge and the one
        // before; a row without definitions gives each cell one column.
        const std::vector<std::uint64_t> spans =
            columns.empty() ? std::vector<std::uint64_t>{} : core::cell_column_spans(row.edges, columns);
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            std::string text;
            for (const RtfRun& run : row.cells[c])
                text += run.text;
            const std::uint64_t span = c < spans.size() ? spans[c] : 1;
            RtfMerge mark = c < row.merges.size() ? row.merges[c] : RtfMerge::None;
            // A continuing cell joins the one before it: "A" spanning 1 and a continuing "B"
            // spanning 2 become "AB" spanning 3. With no cell before it in the row, it starts a
            // cell of its own.
            if (mark == RtfMerge::Continue && !page_row.cells.empty()) {
                page_row.cells.back().text += text;
                page_row.cells.back().col_span += span;
            } else {
                core::PageTableCell cell;
                cell.text = std::move(text);
                cell.col_span = span;
                page_row.cells.push_back(std::move(cell));
                row_vertical.push_back(c < row.vertical.size() ? row.vertical[c] : core::VerticalMerge::None);
            }
        }
        rows.push_back(std::move(page_row));
    }
    // Needs the finished rows, and must come before they are moved into the page table.
    core::apply_vertical_merges(rows, vertical);
    // Header rows count while they lead the table.
    return core::page_table_from_rows(std::move(rows), std::nullopt);
}

std::vector<core::PageTable> rtf_page_tables(const RtfDocument& document) {
    std::vector<core::PageTable> tables;
    tables.reserve(document.tables.size());
    for (const RtfTable& table : document.tables)
        tables.push_back(rtf_page_table(table));
    return tables;
}

std::vector<core::PageImage> rtf_page_images(const RtfDocument& document) {
    std::vector<core::PageImage> images;
    // Pictures that give no image leave no gap, so an index in the result can be lower than the
    // picture's index in the document.
    for (const RtfPicture& picture : document.pictures) {
        if (auto image = rtf_read_picture(picture))
            images.push_back(std::move(*image));
    }
    return images;
}

core::DocumentMetadata rtf_metadata(const RtfDocument& document) {
    core::DocumentMetadata metadata = core::metadata_with_page_count(1);
    metadata.title = document.title;
    metadata.author = document.author;
    metadata.subject = document.subject;
    metadata.creation_date = document.creation_date;
    metadata.modification_date = document.modification_date;
    for (const auto& [key, value] : document.properties)
        metadata.properties.insert_or_assign(key, value);
    return metadata;
}

}  // namespace zarn::rtf
