/*
 * Flattens a parsed document into a run of paragraphs and table rows, then derives text, lines and
 * spans from that sequence. docx_page_items alone decides the order. The line and span functions
 * reach it through emitted_items, which drops items without text and numbers the rest, while
 * docx_page_text walks it directly and builds its own strings. Tables and images stay outside this
 * path: tables come straight from the body elements, and images from docx_load_images.
 */
#include "docx/src/page.h"

#include "core/src/image.h"
#include "docx/src/convert_table.h"
#include "docx/src/images.h"

#include <utility>

namespace zarn::docx {

namespace {

// The item holds a pointer into the document, so a visitor may keep it only while the document
// lives and its vectors are unchanged.
void visit_paragraphs(const std::vector<DocxParagraph>& paragraphs,
                      const std::function<void(const DocxPageItem&)>& visit) {
    for (const DocxParagraph& paragraph : paragraphs)
        visit(DocxPageItem(&paragraph));
}

void visit_notes(const std::vector<DocxNote>& notes, const std::function<void(const DocxPageItem&)>& visit) {
    for (const DocxNote& note : notes)
        visit_paragraphs(note.paragraphs, visit);
}

// The spans of an item, all on line `line`.
std::vector<core::TextSpan> item_spans(const DocxPageItem& item, std::size_t line) {
    // The variant holds a pointer, so get_if gives a pointer to that pointer, which is why the
    // paragraph is dereferenced twice.
    if (const DocxParagraph* const* paragraph = std::get_if<const DocxParagraph*>(&item))
        return docx_paragraph_spans(**paragraph, line);
    return docx_row_text_spans(*std::get<const DocxTableRow*>(item), line);
}

// Looks at length only, so a span holding a single space counts as text and its item gets a line.
bool has_text(const std::vector<core::TextSpan>& spans) {
    for (const core::TextSpan& span : spans)
        if (!span.text.empty())
            return true;
    return false;
}

// Calls `emit` with the spans of every item that has text and its line number.
template <class Emit>
void emitted_items(const DocxDocument& document, Emit&& emit) {
    std::size_t line = 0;
    docx_page_items(document, [&](const DocxPageItem& item) {
        std::vector<core::TextSpan> spans = item_spans(item, line);
        if (!has_text(spans))
            return;
        emit(std::move(spans), line);
        ++line;
    });
}

core::TextSpan blank_span(std::size_t line) {
    core::TextSpan span;
    // y carries the line number rather than a measured position, so spans with equal y belong to
    // the same item.
    span.y = double(line);
    span.advance_scale = 1;
    return span;
}

}  // namespace

void docx_page_items(const DocxDocument& document, const std::function<void(const DocxPageItem&)>& visit) {
    for (const std::vector<DocxParagraph>& part : document.headers)
        visit_paragraphs(part, visit);
    for (const DocxBodyElement& element : document.body) {
        if (const DocxParagraph* paragraph = std::get_if<DocxParagraph>(&element.value)) {
            visit(DocxPageItem(paragraph));
            continue;
        }
        // An element that is not a paragraph must be a table here; std::get would throw on another
        // alternative.
        for (const DocxTableRow& row : std::get<DocxTable>(element.value).rows)
            visit(DocxPageItem(&row));
    }
    visit_notes(document.footnotes, visit);
    visit_notes(document.endnotes, visit);
    for (const std::vector<DocxParagraph>& part : document.footers)
        visit_paragraphs(part, visit);
}

std::string docx_page_text(const DocxDocument& document) {
    std::string text;
    bool first = true;
    // Declared outside the callback so that its buffer can be reused from item to item; it has to
    // be cleared first each time.
    std::string line;
    docx_page_items(document, [&](const DocxPageItem& item) {
        line.clear();
        if (const DocxParagraph* const* paragraph = std::get_if<const DocxParagraph*>(&item)) {
            line = docx_paragraph_text(**paragraph);
        } else {
            // Kept apart from the line itself because tabs alone make the line non-empty: three
            // empty cells would give two tabs, and the row would count as text.
            bool any_text = false;
            bool first_cell = true;
            for (const DocxTableCell& cell : std::get<const DocxTableRow*>(item)->cells) {
                // A continuation cell is passed over before the tab is added, so it leaves no gap:
                // "A", a continuation and "B" give "A", one tab, "B". An empty cell that is no
                // continuation still gets its tab.
                if (cell.v_merge == DocxVMerge::Continue)
                    continue;
                if (!first_cell)
                    line += '\t';
                first_cell = false;
                line += cell.text;
                any_text = any_text || !cell.text.empty();
            }
            if (!any_text)
                line.clear();
        }
        if (line.empty())
            return;
        // The separator goes in front of each line but the first one written, so skipped items
        // leave no blank lines behind.
        if (!first)
            text += '\n';
        first = false;
        text += line;
    });
    return text;
}

std::vector<core::TextSpan> docx_paragraph_spans(const DocxParagraph& paragraph, std::size_t line) {
    std::vector<core::TextSpan> spans;
    for (const DocxRun& run : paragraph.runs) {
        if (run.hidden)
            continue;
        // The reference points into the vector and is good only until the next emplace_back, so it
        // is not used beyond this pass. A visible run without text, such as one holding just a
        // note reference, still gets a span.
        core::TextSpan& span = spans.emplace_back(blank_span(line));
        span.text = run.text;
        if (run.font_name)
            span.font_name = core::SharedName(std::optional<std::string>(*run.font_name));
        // Size 0 stands for a run that gives no size of its own.
        span.font_size = run.font_size.value_or(0);
        // Unset and Off both come out as false here; a style's bold is not looked up.
        span.is_bold = run.bold == DocxToggle::On;
        span.is_italic = run.italic == DocxToggle::On;
    }
    return spans;
}

std::vector<core::TextSpan> docx_row_text_spans(const DocxTableRow& row, std::size_t line) {
    std::vector<core::TextSpan> spans;
    for (const DocxTableCell& cell : row.cells) {
        if (cell.v_merge == DocxVMerge::Continue)
            continue;
        spans.emplace_back(blank_span(line)).text = cell.text;
    }
    return spans;
}

std::vector<core::TextLine> docx_page_lines(const DocxDocument& document) {
    std::vector<core::TextLine> lines;
    // The spans are taken by value and moved on, so the texts are not copied a second time.
    emitted_items(document, [&](std::vector<core::TextSpan> spans, std::size_t line) {
        lines.push_back(core::TextLine{std::move(spans), double(line), false});
    });
    return lines;
}

std::vector<core::TextSpan> docx_page_spans(const DocxDocument& document) {
    std::vector<core::TextSpan> all;
    // The line number is ignored because each span already carries it in y.
    emitted_items(document, [&](std::vector<core::TextSpan> spans, std::size_t) {
        for (core::TextSpan& span : spans)
            all.push_back(std::move(span));
    });
    return all;
}

std::vector<core::PageTable> docx_page_tables(const DocxDocument& document) {
    std::vector<core::PageTable> tables;
    // Only the body is searched, in its own order.
    for (const DocxBodyElement& element : document.body)
        if (const DocxTable* table = std::get_if<DocxTable>(&element.value))
            tables.push_back(core::page_table_from_rows(docx_page_rows(*table), std::nullopt));
    return tables;
}

std::vector<core::PageImage> docx_page_images(const DocxDocument& document) {
    std::vector<core::PageImage> images;
    for (const DocxSharedBytes& bytes : docx_load_images(document)) {
        core::PageImage image;
        // The bytes are shared, so the record takes its own copy. Format and size are read from
        // that copy, which must happen before the record is moved into the list.
        image.data = *bytes;
        image.format = core::sniff_image_format(image.data);
        core::ImageSize size = core::image_dimensions(image.data);
        image.width = size.width;
        image.height = size.height;
        image.bits_per_component = 8;
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace zarn::docx
