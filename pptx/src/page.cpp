/*
 * Turns parsed slides into page-level results: plain text, positioned lines and spans, tables,
 * pictures and speaker notes. The line and span operations share one walk over the shapes, so they
 * agree on order and on what is left out, while plain text and tables walk the shapes themselves
 * because they need the row and cell structure. Continuation cells of merges are passed over
 * throughout. The functions keep no state between calls and only read the slide or document they
 * are given.
 */
#include "pptx/src/page.h"

#include "core/src/checked.h"
#include "core/src/image.h"
#include "pptx/src/pptx_common.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zarn::pptx {

namespace {

// Runs without text and paragraphs without such a run leave no trace in any
// page operation.
bool has_text(const PptxParagraph& paragraph) {
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                       [](const PptxRun& run) { return !run.text.empty(); });
}

void append_paragraph_text(const PptxParagraph& paragraph, std::string& out) {
    for (const PptxRun& run : paragraph.runs)
        out += run.text;
}

// The texts of a cell's paragraphs that have text, joined with `separator`.
void append_cell_text(const PptxTableCell& cell, std::string_view separator, std::string& out) {
    // A flag and not a test of `out`, which may already hold the text of earlier cells.
    bool first = true;
    for (const PptxParagraph& paragraph : cell.paragraphs) {
        if (!has_text(paragraph))
            continue;
        if (!first)
            out += separator;
        first = false;
        append_paragraph_text(paragraph, out);
    }
}

// A continuation cell of a merge belongs to the cell it continues.
bool is_merged(const PptxTableCell& cell) { return cell.h_merge || cell.v_merge; }

// Where the spans of a paragraph sit: a text shape's spans all take its
// top-left corner and width; table text sits at the origin.
struct SpanPlace {
    double x = 0;
    double y = 0;
    double width = 0;
};

// Widened to double before the division, so fractions of a point survive: 914400 EMU, one inch,
// gives 72 points.
SpanPlace shape_place(const PptxShape& shape) {
    return {double(shape.x) / emu_per_point, double(shape.y) / emu_per_point, double(shape.cx) / emu_per_point};
}

core::TextSpan run_span(const PptxRun& run, const SpanPlace& place) {
    core::TextSpan span;
    span.text = run.text;
    if (run.typeface)
        span.font_name = core::SharedName(std::optional<std::string>(*run.typeface));
    // A run without a size of its own counts as 12 points; nothing is looked up elsewhere at this
    // stage.
    span.font_size = run.font_size.value_or(12.0);
    span.is_bold = run.bold;
    span.is_italic = run.italic;
    span.x = place.x;
    span.y = place.y;
    span.width = place.width;
    return span;
}

core::TextLine paragraph_line(const PptxParagraph& paragraph, const SpanPlace& place) {
    core::TextLine line;
    for (const PptxRun& run : paragraph.runs)
        if (!run.text.empty())
            line.spans.push_back(run_span(run, place));
    // This is the top edge of the shape, not a measured baseline. All paragraphs of one shape get
    // the same value, so their order in the list, not this number, tells them apart.
    line.baseline = place.y;
    return line;
}

// Calls `visit` with each paragraph that has text and where its spans sit,
// in the order every line-based operation reads a slide.
template <class Visit>
void for_each_text_paragraph(const PptxSlide& slide, Visit&& visit) {
    // Shapes that hold neither paragraphs nor a table, such as pictures, pass by without a visit.
    for (const PptxShape& shape : slide.shapes) {
        if (const auto* paragraphs = std::get_if<std::vector<PptxParagraph>>(&shape.content)) {
            const SpanPlace place = shape_place(shape);
            for (const PptxParagraph& paragraph : *paragraphs)
                if (has_text(paragraph))
                    visit(paragraph, place);
        } else if (const auto* table = std::get_if<PptxTable>(&shape.content)) {
            for (const PptxTableRow& row : table->rows)
                for (const PptxTableCell& cell : row.cells) {
                    if (is_merged(cell))
                        continue;
                    for (const PptxParagraph& paragraph : cell.paragraphs)
                        if (has_text(paragraph))
                            visit(paragraph, SpanPlace{});
                }
        }
    }
}

}  // namespace

std::string pptx_slide_text(const PptxSlide& slide) {
    std::string out;
    // Testing `out` for emptiness would not do: a table without rows adds no characters but still
    // counts as a part, so a paragraph after it starts with a line break.
    bool first = true;
    auto start_part = [&] {
        if (!first)
            out += '\n';
        first = false;
    };
    for (const PptxShape& shape : slide.shapes) {
        if (const auto* paragraphs = std::get_if<std::vector<PptxParagraph>>(&shape.content)) {
            for (const PptxParagraph& paragraph : *paragraphs) {
                if (!has_text(paragraph))
                    continue;
                start_part();
                append_paragraph_text(paragraph, out);
            }
        } else if (const auto* table = std::get_if<PptxTable>(&shape.content)) {
            // A table is one part, even without rows; its rows are lines and
            // its cells are separated by tabs, empty cells included.
            start_part();
            for (std::size_t r = 0; r < table->rows.size(); ++r) {
                if (r > 0)
                    out += '\n';
                bool first_cell = true;
                for (const PptxTableCell& cell : table->rows[r].cells) {
                    if (is_merged(cell))
                        continue;
                    if (!first_cell)
                        out += '\t';
                    // Cleared even when the cell turns out empty, which keeps the columns aligned:
                    // cells "a", "" and "b" give "a", two tabs, "b".
                    first_cell = false;
                    // Joined with a space, because a line break between paragraphs would read as a
                    // new row.
                    append_cell_text(cell, " ", out);
                }
            }
        }
    }
    return out;
}

std::vector<core::TextLine> pptx_slide_lines(const PptxSlide& slide) {
    std::vector<core::TextLine> lines;
    for_each_text_paragraph(slide, [&](const PptxParagraph& paragraph, const SpanPlace& place) {
        lines.push_back(paragraph_line(paragraph, place));
    });
    return lines;
}

// Gives the spans of pptx_slide_lines in the same order without the line grouping, since both use
// the same walk and both drop runs without text.
std::vector<core::TextSpan> pptx_slide_spans(const PptxSlide& slide) {
    std::vector<core::TextSpan> spans;
    for_each_text_paragraph(slide, [&](const PptxParagraph& paragraph, const SpanPlace& place) {
        for (const PptxRun& run : paragraph.runs)
            if (!run.text.empty())
                spans.push_back(run_span(run, place));
    });
    return spans;
}

std::vector<core::PageTable> pptx_slide_tables(const PptxSlide& slide) {
    std::vector<core::PageTable> tables;
    for (const PptxShape& shape : slide.shapes) {
        const auto* table = std::get_if<PptxTable>(&shape.content);
        if (!table)
            continue;
        core::PageTable page_table;
        page_table.rows.reserve(table->rows.size());
        for (const PptxTableRow& row : table->rows) {
            core::PageTableRow page_row;
            // The width of this row in grid columns, not its number of cells: cells spanning 2 and
            // 1 columns make 3.
            std::uint64_t columns = 0;
            for (const PptxTableCell& cell : row.cells) {
                if (is_merged(cell))
                    continue;
                core::PageTableCell page_cell;
                append_cell_text(cell, "\n", page_cell.text);
                page_cell.col_span = cell.col_span;
                page_cell.row_span = cell.row_span;
                // Saturates, so a sum of huge spans stays at the maximum and cannot wrap round to
                // a small width.
                columns = core::saturating_add(columns, cell.col_span);
                page_row.cells.push_back(std::move(page_cell));
            }
            // A row loses the columns of cells continued from above, so the widest row decides:
            // with rows counting 3 and 2, the table has 3 columns.
            page_table.num_columns = std::max(page_table.num_columns, columns);
            // Added even when all its cells were continuations, so row positions still match the
            // source table and the row spans that reach across them.
            page_table.rows.push_back(std::move(page_row));
        }
        tables.push_back(std::move(page_table));
    }
    return tables;
}

std::vector<core::PageImage> pptx_slide_images(const PptxSlide& slide) {
    std::vector<core::PageImage> images;
    images.reserve(slide.images.size());
    for (const PptxImage& image : slide.images) {
        core::PageImage page_image;
        page_image.data = image.data;
        page_image.format = core::sniff_image_format(image.data);
        const core::ImageSize size = core::image_dimensions(image.data);
        page_image.width = size.width;
        page_image.height = size.height;
        // Set to 8 for each picture without looking at its data, unlike the format and the
        // dimensions, which come from the bytes.
        page_image.bits_per_component = 8;
        images.push_back(std::move(page_image));
    }
    return images;
}

core::DocumentMetadata pptx_metadata(const PptxDocument& document) { return document.metadata; }

std::optional<std::string> pptx_slide_notes_text(const PptxDocument& document, std::uint64_t index) {
    if (index >= document.slides.size())
        return std::nullopt;
    std::string text;
    bool first = true;
    for (const PptxParagraph& paragraph : document.slides[index].notes) {
        if (!has_text(paragraph))
            continue;
        if (!first)
            text += '\n';
        first = false;
        append_paragraph_text(paragraph, text);
    }
    // Still set when no paragraph had text, so a slide with blank notes gives the same answer as
    // one without notes or an index past the end: no value, not an empty string.
    if (first)
        return std::nullopt;
    return text;
}

}  // namespace zarn::pptx
