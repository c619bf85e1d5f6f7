// Whether a candidate found without a full grid of rules is a table. Text
// lines up in columns in many things that are not tables: the columns of a
// page, lists with their markers, contents pages, code with line numbers,
// terms beside their definitions. Each rule below names one of them; a
// candidate that one of them describes stays the page's text.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/cell_text.h"
#include "pdf/src/table/page_gutters.h"
#include "pdf/src/table/table_records.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

enum class TableVerdict : std::uint8_t {
    Table,
    TooFewCells,     // fewer than two columns or two rows of cells with text
    Prose,           // every column holds running text: the page's columns
    PageColumns,     // columns part where the page's columns part
    CentredBlocks,   // every column's text centred: blocks laid out side by side
    List,            // a column of list markers before the items' text
    Contents,        // a contents page or an index: entries ending in their page numbers
    Code,            // set in a typewriter face, or numbered lines of it
    DefinitionList,  // short terms beside running text that wraps
};

// What the cells' spans tell beside their text: the share of the table's
// characters set in a typewriter face, the gutters of the page above and
// below the table, and for every column the horizontal extent of each of
// its cells' text.
struct TableFacts {
    double monospace_share = 0;
    std::vector<PageGutter> page_gutters;
    struct TextExtent {
        double x0;
        double x1;
    };
    std::vector<std::vector<TextExtent>> column_text;  // by cell position in the row
};

// The facts of a table from the prepared spans its cells took (`taken`,
// into `spans`), the page's gutters left empty.
TableFacts table_facts(const PdfTable& table, std::span<const TakenSpan> taken, std::span<const PdfTextSpan> spans);

// At least two columns with text, and at least two rows with text in two
// cells or more.
bool has_table_shape(const PdfTable& table);

// Every column with text averages four words a line or more.
bool reads_as_prose(const PdfTable& table);

// Most of the entries of a column before the last (at least two, four in
// five) are list markers: bullets, enumerators or the keys of a reference
// list, which may open the second of two page columns as well as the
// first.
bool reads_as_list(const PdfTable& table);

// A contents page: the last column with text holds page numbers in order
// on most rows, and the lines have dot leaders or open with section
// numbers. Or an index: most entries end with their page references.
bool reads_as_contents(const PdfTable& table);

// A boundary between two columns lies in one of the page's gutters.
bool parts_at_page_gutter(const PdfTable& table, std::span<const PageGutter> gutters);

// Every column's text is centred, none lined up on a side, and no column
// holds numbers: names and addresses of a title page laid out in blocks.
bool reads_as_centred_blocks(const PdfTable& table, const TableFacts& facts);

// Mostly typewriter text, or lines numbered one by one in a column of their
// own beside typewriter text.
bool reads_as_code(const PdfTable& table, const TableFacts& facts);

// Two columns: short terms, and running text beside them: four words a
// line or more that wraps onto further lines, or six words a line or more.
bool reads_as_definition_list(const PdfTable& table);

// The verdict on a table with its cell texts filled: a ruled table needs only
// the shape of one; a table without a full grid must also not read as any of
// the rest.
TableVerdict judge_table(const PdfTable& table, const TableFacts& facts);

// The verdict on a table of the page whose prepared spans are `spans`: a
// ruled one by its shape, any other by its facts, the page's gutters
// (a pass over the page above and below the table) looked for last.
TableVerdict judge_page_table(const PdfTable& table, std::span<const TakenSpan> taken,
                              std::span<const PdfTextSpan> spans, const TableBox& page_box);

}  // namespace zarn::pdf
