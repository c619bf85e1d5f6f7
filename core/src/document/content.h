// The content tree of a Document: blocks, inlines, lists and tables. It holds
// content and structure only; where and how things were laid out lives in the
// presentation layer, which refers back to these nodes by NodeId.
#pragma once

#include "core/src/box.h"
#include "core/src/heap_optional.h"
#include "core/src/document/node_id.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::core {

struct Block;
struct Inline;

// Character style flags of a text inline; further properties live in the
// text_styling overlay.
struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool superscript = false;
    bool subscript = false;
    bool operator==(const TextStyle&) const = default;
};

// A reference to an entry of the document's image list, by position. The index
// may lie past the end of that list; writers check before they look it up.
struct ImageRef {
    std::uint64_t index = 0;
    bool operator==(const ImageRef&) const = default;
};

// Inline variants, in their declared order.
struct TextInline {
    NodeId id = 0;
    std::string text;
    TextStyle style;
    bool operator==(const TextInline&) const = default;
};
struct CodeInline {
    NodeId id = 0;
    std::string text;
    bool operator==(const CodeInline&) const = default;
};
struct LinkInline {
    NodeId id = 0;
    std::string url;
    std::vector<Inline> content;
    bool operator==(const LinkInline&) const = default;
};
struct FootnoteRefInline {
    NodeId id = 0;
    std::string label;
    bool operator==(const FootnoteRefInline&) const = default;
};
struct InlineImage {
    NodeId id = 0;
    ImageRef image_ref;
    std::optional<std::string> alt_text;
    bool operator==(const InlineImage&) const = default;
};
struct SoftBreak {
    NodeId id = 0;
    bool operator==(const SoftBreak&) const = default;
};
struct LineBreak {
    NodeId id = 0;
    bool operator==(const LineBreak&) const = default;
};

struct Inline {
    std::variant<TextInline, CodeInline, LinkInline, FootnoteRefInline, InlineImage, SoftBreak, LineBreak> value;
    bool operator==(const Inline&) const = default;
};

NodeId inline_id(const Inline& node);

// Typed cell values, in their declared order.
struct CellValue;
struct TextCellValue {
    std::string value;
    bool operator==(const TextCellValue&) const = default;
};
struct NumberCellValue {
    double value = 0;
    bool operator==(const NumberCellValue&) const = default;
};
struct BooleanCellValue {
    bool value = false;
    bool operator==(const BooleanCellValue&) const = default;
};
struct DateCellValue {
    std::string value;
    bool operator==(const DateCellValue&) const = default;
};
struct FormulaCellValue {
    std::string expression;
    std::optional<Box<CellValue>> result;  // the cached result, when known
    bool operator==(const FormulaCellValue&) const = default;
};
struct ErrorCellValue {
    std::string value;
    bool operator==(const ErrorCellValue&) const = default;
};

struct CellValue {
    std::variant<TextCellValue, NumberCellValue, BooleanCellValue, DateCellValue, FormulaCellValue, ErrorCellValue>
        value;
    bool operator==(const CellValue&) const = default;
};

struct TableCell {
    NodeId id = 0;
    std::vector<Block> content;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    std::optional<CellValue> value;
    bool operator==(const TableCell&) const = default;
};

struct TableRow {
    NodeId id = 0;
    std::vector<TableCell> cells;
    bool is_header = false;
    // The 1-based row of the sheet the row comes from, set by the spreadsheet
    // readers: a table may skip empty rows, and this keeps the gaps known.
    std::optional<std::uint64_t> source_row = std::nullopt;
    bool operator==(const TableRow&) const = default;
};

// How the nodes of a compact sheet cell are laid out. Readers number a
// cell's nodes in one of two orders, and the compact form keeps each order.
enum class SheetCellShape : std::uint8_t {
    Empty,          // no content
    ParagraphText,  // a paragraph (id + 1) holding one text inline (id + 2)
    TextParagraph,  // a text inline (id + 1) inside a paragraph (id + 2)
    Whole,          // any other cell, kept whole in SheetCells::whole at `text_offset`
};

// One cell of a compact sheet table: its text is a slice of the table's one
// character buffer, so a million cells are a few allocations, not millions.
struct SheetCell {
    NodeId id = 0;
    std::uint64_t text_offset = 0;
    std::uint32_t text_length = 0;
    std::uint32_t col_span = 1;
    std::uint32_t row_span = 1;
    SheetCellShape shape = SheetCellShape::Empty;
    std::uint8_t style = 0;  // the text's TextStyle, one bit per flag in declared order
    bool operator==(const SheetCell&) const = default;
};

struct SheetRow {
    std::uint64_t cell_end = 0;  // the row's cells end here; they start where the previous row's end
    NodeId id = 0;
    std::uint64_t source_row = 0;  // as TableRow::source_row, 0 for none
    bool is_header = false;
    bool operator==(const SheetRow&) const = default;
};

// The rows of a table taken from a sheet, in compact form. The table rows
// they stand for are rebuilt one at a time by TableRowReader.
struct SheetCells {
    std::vector<SheetRow> rows;
    std::vector<SheetCell> cells;
    std::string text;
    std::vector<TableCell> whole;
    bool operator==(const SheetCells&) const = default;
};

// The content of a table block. num_columns and header_row_count are derived
// from the rows by new_table; a table with no rows has both 0. A sheet's
// table may keep its rows in `sheet` instead of `rows` (never both); read
// rows through TableRowReader, which serves either form.
struct Table {
    std::vector<TableRow> rows;
    std::uint64_t num_columns = 0;
    std::uint64_t header_row_count = 0;
    bool may_continue_from_previous = false;
    bool may_continue_to_next = false;
    // Behind a pointer: every Block is as large as its largest kind, and
    // only sheet tables fill this.
    LazyBox<SheetCells> sheet = {};
    bool operator==(const Table&) const = default;
};

enum class ListKind : std::uint8_t { Unordered, Ordered };

// How the items of an ordered list are numbered: "3.", "c.", "C.", "iii." or
// "III.". Unordered lists keep Decimal.
enum class ListNumbering : std::uint8_t { Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman };

struct ListItem {
    NodeId id = 0;
    std::vector<Block> content;
    bool operator==(const ListItem&) const = default;
};

// The role a section plays; Named carries the section's own name when no other
// role applies.
enum class SectionRoleKind : std::uint8_t {
    Generic,
    Article,
    Navigation,
    Complementary,
    Header,
    Footer,
    Main,
    HeadersFooters,
    Footnotes,
    Endnotes,
    Notes,
    Blockquote,
    Named,
};
struct SectionRole {
    SectionRoleKind kind = SectionRoleKind::Generic;
    std::string name;  // only for Named
    static SectionRole named(std::string name) { return {SectionRoleKind::Named, std::move(name)}; }
    bool operator==(const SectionRole&) const = default;
};

// The kind of a drawing shape; Custom carries the producer's own name.
enum class ShapeKindCode : std::uint8_t { Rectangle, Ellipse, Polygon, Path, Line, Group, Frame, Canvas, Custom };
struct ShapeKind {
    ShapeKindCode code = ShapeKindCode::Rectangle;
    LazyBox<std::string> custom_name = {};  // only for Custom; read through *, empty when unset
    static ShapeKind custom(std::string name) { return {ShapeKindCode::Custom, std::move(name)}; }
    bool operator==(const ShapeKind&) const = default;
};

// Block variants, in their declared order.
struct HeadingBlock {
    NodeId id = 0;
    std::uint8_t level = 1;
    std::vector<Inline> content;
    bool operator==(const HeadingBlock&) const = default;
};
struct ParagraphBlock {
    NodeId id = 0;
    std::vector<Inline> content;
    bool operator==(const ParagraphBlock&) const = default;
};
struct TableBlock {
    NodeId id = 0;
    Table table;
    bool operator==(const TableBlock&) const = default;
};
struct ListBlock {
    NodeId id = 0;
    std::vector<ListItem> items;
    ListKind kind = ListKind::Unordered;
    std::uint64_t start = 1;
    ListNumbering numbering = ListNumbering::Decimal;
    bool operator==(const ListBlock&) const = default;
};
struct CodeBlock {
    NodeId id = 0;
    std::string text;
    HeapOptional<std::string> language = {};
    bool operator==(const CodeBlock&) const = default;
};
struct ImageBlock {
    NodeId id = 0;
    ImageRef image_ref;
    std::optional<std::string> alt_text;
    bool operator==(const ImageBlock&) const = default;
};
struct PageBreakBlock {
    NodeId id = 0;
    bool operator==(const PageBreakBlock&) const = default;
};
struct ThematicBreakBlock {
    NodeId id = 0;
    bool operator==(const ThematicBreakBlock&) const = default;
};
struct SectionBlock {
    NodeId id = 0;
    HeapOptional<SectionRole> role = {};
    std::vector<Block> children;
    bool operator==(const SectionBlock&) const = default;
};
struct ShapeBlock {
    NodeId id = 0;
    ShapeKind kind;
    std::vector<Block> children;
    HeapOptional<std::string> alt_text = {};
    bool operator==(const ShapeBlock&) const = default;
};

// A Block is as large as its largest kind, and a document may hold millions
// of paragraphs: the optional texts of the rarer kinds (a code block's
// language, a section's role, a shape's name and description) are held
// behind a pointer, so that no kind outgrows a table block.
struct Block {
    std::variant<HeadingBlock, ParagraphBlock, TableBlock, ListBlock, CodeBlock, ImageBlock, PageBreakBlock,
                 ThematicBreakBlock, SectionBlock, ShapeBlock>
        value;
    bool operator==(const Block&) const = default;
};

NodeId block_id(const Block& block);

}  // namespace zarn::core
