// Builds the reader's slide records by hand, for the tests of the page
// operations and the conversion.
#pragma once

#include "pptx/src/document.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pptx::testing {

// Sets the text and leaves the rest at its defaults. The page operations turn such a run into a
// 12-point span without a font name, neither bold nor italic.
inline PptxRun text_run(std::string text) {
    PptxRun run;
    run.text = std::move(text);
    return run;
}

// A paragraph of one plain run per text, with `bullet`.
inline PptxParagraph paragraph(std::vector<std::string> texts, PptxBullet bullet = PptxBulletUnspecified{}) {
    PptxParagraph paragraph;
    // An empty list gives a paragraph with no runs, while {""} gives one empty run. Tests use
    // both, since neither may produce text.
    for (std::string& text : texts)
        paragraph.runs.push_back(text_run(std::move(text)));
    paragraph.bullet = std::move(bullet);
    return paragraph;
}

inline PptxParagraph bulleted(std::string text) { return paragraph({std::move(text)}, PptxBulletChar{"•"}); }
inline PptxParagraph numbered(std::string text) { return paragraph({std::move(text)}, PptxBulletAutoNumber{}); }

// Offsets and width are in EMU; the height keeps its default. The content is a paragraph list even
// when that list is empty.
inline PptxShape text_shape(std::vector<PptxParagraph> paragraphs, std::int64_t x = 0, std::int64_t y = 0,
                            std::int64_t cx = 0) {
    PptxShape shape;
    shape.x = x;
    shape.y = y;
    shape.cx = cx;
    shape.content = std::move(paragraphs);
    return shape;
}

// Leaves the shape at offset 0, 0 and sets no placeholder index.
inline PptxShape placeholder(std::string type, std::vector<PptxParagraph> paragraphs) {
    PptxShape shape = text_shape(std::move(paragraphs));
    shape.placeholder_type = std::move(type);
    return shape;
}

// A cell of one paragraph per text.
inline PptxTableCell cell(std::vector<std::string> texts) {
    PptxTableCell cell;
    for (std::string& text : texts)
        cell.paragraphs.push_back(paragraph({std::move(text)}));
    return cell;
}

// A continuation cell, merged to the left when `horizontal` is true and upwards otherwise. Its
// text "hidden" turns up in the output if an operation fails to leave the cell out.
inline PptxTableCell merged_cell(bool horizontal) {
    PptxTableCell merged = cell({"hidden"});
    (horizontal ? merged.h_merge : merged.v_merge) = true;
    return merged;
}

// Rows may differ in length, and an empty list makes a table without rows.
inline PptxShape table_shape(std::vector<std::vector<PptxTableCell>> rows) {
    PptxTable table;
    for (auto& cells : rows)
        table.rows.push_back(PptxTableRow{std::move(cells)});
    PptxShape shape;
    shape.content = std::move(table);
    return shape;
}

// Images are not covered; a test that needs them assigns them to the slide itself.
inline PptxSlide slide(std::vector<PptxShape> shapes, std::vector<PptxParagraph> notes = {}) {
    PptxSlide slide;
    slide.shapes = std::move(shapes);
    slide.notes = std::move(notes);
    return slide;
}

}  // namespace zarn::pptx::testing
