/*
 * Checks the JSON made from blocks, inlines, cell values, shape kinds and section roles in two
 * forms: streamed straight into a JsonWriter, with type first and the fields after it, and built
 * as a JsonValue, which prints with sorted keys. Small builders make the nodes, and tables pair
 * each node with its expected text, so one input is held against both forms. Text inlines are also
 * run through many styles, lengths and identifiers, comparing compact, pretty and re-read output
 * with each other instead of with fixed strings. The last tests cover indentation inside an
 * enclosing object and the depth at which nested blocks are cut off.
 */
#include "app/src/output/json_content.h"

#include "app/src/output/json_reader.h"
#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace json_content_test {

using core::Block;
using core::Inline;
using testing::json_text;

// Generic values are compared as text rather than member by member, so key order and number format
// are checked along with the content. Without a style argument json_text writes the compact form.
std::string compact_value(const JsonValue& value) {
    return json_text([&](JsonWriter& json) { write_json_value(json, value); });
}

Inline text(core::NodeId id, std::string value, core::TextStyle style = {}) {
    return Inline{core::TextInline{id, std::move(value), style}};
}

Block paragraph(core::NodeId id, std::vector<Inline> content) {
    return Block{core::ParagraphBlock{id, std::move(content)}};
}

core::CellValue number(double value) { return core::CellValue{core::NumberCellValue{value}}; }

core::CellValue formula(std::string expression, std::optional<core::CellValue> result) {
    core::FormulaCellValue value{std::move(expression), std::nullopt};
    if (result)
        value.result.emplace(std::move(*result));
    return core::CellValue{std::move(value)};
}

// Both spans are 1; the table case that needs other spans builds its TableCell directly.
core::TableCell cell(core::NodeId id, std::vector<Block> content, std::optional<core::CellValue> value) {
    return core::TableCell{id, std::move(content), 1, 1, std::move(value)};
}

Block section(core::NodeId id, std::optional<core::SectionRole> role, std::vector<Block> children) {
    return Block{core::SectionBlock{id, std::move(role), std::move(children)}};
}

// Blocks with their compact form. The same blocks serve the streaming and the
// generic-value tests, so both forms are checked on every variant.
struct BlockCase {
    std::string name;
    Block block;
    std::string streamed;
    // Keys are in alphabetical order at every level of nesting, not just the outermost, while
    // arrays keep their element order. A new case needs both strings written out by hand.
    std::string sorted;
};

// The table is built afresh on each call, so the two tests that use it share no state.
std::vector<BlockCase> block_cases() {
    std::vector<BlockCase> cases;
    cases.push_back({"page break", Block{core::PageBreakBlock{7}}, R"({"type":"page_break","id":7})",
                     R"({"id":7,"type":"page_break"})"});
    cases.push_back({"thematic break", Block{core::ThematicBreakBlock{2}}, R"({"type":"thematic_break","id":2})",
                     R"({"id":2,"type":"thematic_break"})"});
    // A style with no flag set is still written, as an empty object, so the style key is present
    // on every text inline.
    cases.push_back({"paragraph", paragraph(0, {text(1, "a")}),
                     R"({"type":"paragraph","id":0,"content":[{"type":"text","id":1,"text":"a","style":{}}]})",
                     R"({"content":[{"id":1,"style":{},"text":"a","type":"text"}],"id":0,"type":"paragraph"})"});
    cases.push_back({"heading", Block{core::HeadingBlock{4, 2, {text(5, "Scope")}}},
                     R"({"type":"heading","id":4,"level":2,"content":[{"type":"text","id":5,"text":"Scope","style":{}}]})",
                     R"({"content":[{"id":5,"style":{},"text":"Scope","type":"text"}],"id":4,"level":2,"type":"heading"})"});
    // A missing language is written as null, and so are a missing alt text and a missing role. A
    // table cell's value and a row's source_row behave differently: when absent, their keys are
    // left out.
    cases.push_back({"code block without language", Block{core::CodeBlock{3, "x = 1\n", std::nullopt}},
                     R"({"type":"code_block","id":3,"text":"x = 1\n","language":null})",
                     R"({"id":3,"language":null,"text":"x = 1\n","type":"code_block"})"});
    cases.push_back({"code block with language", Block{core::CodeBlock{3, "", "rust"}},
                     R"({"type":"code_block","id":3,"text":"","language":"rust"})",
                     R"({"id":3,"language":"rust","text":"","type":"code_block"})"});
    cases.push_back({"image without alt text", Block{core::ImageBlock{9, core::ImageRef{4}, std::nullopt}},
                     R"({"type":"image","id":9,"image_ref":{"index":4},"alt_text":null})",
                     R"({"alt_text":null,"id":9,"image_ref":{"index":4},"type":"image"})"});
    cases.push_back({"image with alt text", Block{core::ImageBlock{9, core::ImageRef{0}, "logo"}},
                     R"({"type":"image","id":9,"image_ref":{"index":0},"alt_text":"logo"})",
                     R"({"alt_text":"logo","id":9,"image_ref":{"index":0},"type":"image"})"});
    // No numbering is passed, so decimal in the expected text is the default of ListBlock. A list
    // item is not a block and has no type key.
    cases.push_back({"ordered list",
                     Block{core::ListBlock{10, {core::ListItem{11, {paragraph(12, {})}}}, core::ListKind::Ordered, 1}},
                     R"({"type":"list","id":10,"items":[{"id":11,"content":[{"type":"paragraph","id":12,"content":[]}]}],"kind":"ordered","start":1,"numbering":"decimal"})",
                     R"({"id":10,"items":[{"content":[{"content":[],"id":12,"type":"paragraph"}],"id":11}],"kind":"ordered","numbering":"decimal","start":1,"type":"list"})"});
    cases.push_back({"unordered list", Block{core::ListBlock{10, {}, core::ListKind::Unordered, 3}},
                     R"({"type":"list","id":10,"items":[],"kind":"unordered","start":3,"numbering":"decimal"})",
                     R"({"id":10,"items":[],"kind":"unordered","numbering":"decimal","start":3,"type":"list"})"});
    // The pair's deduction turns each literal into a const char*, which gives the four elements
    // one type although the names differ in length; the braced list would not compile otherwise.
    for (const auto& [numbering, name] : {std::pair{core::ListNumbering::LowerLetter, "lower_letter"},
                                          std::pair{core::ListNumbering::UpperLetter, "upper_letter"},
                                          std::pair{core::ListNumbering::LowerRoman, "lower_roman"},
                                          std::pair{core::ListNumbering::UpperRoman, "upper_roman"}}) {
        // A std::string is needed because two character pointers cannot be joined with +. Inside
        // this loop the name hides the text() builder, so the builder cannot be called here.
        const std::string text = name;
        // Each expected string is cut in the middle of a JSON string: the first raw literal ends
        // with the opening quote of the numbering value and the second starts with its closing
        // quote.
        cases.push_back({"list numbered " + text, Block{core::ListBlock{10, {}, core::ListKind::Ordered, 2, numbering}},
                         R"({"type":"list","id":10,"items":[],"kind":"ordered","start":2,"numbering":")" + text + R"("})",
                         R"({"id":10,"items":[],"kind":"ordered","numbering":")" + text + R"(","start":2,"type":"list"})"});
    }
    cases.push_back({"section without role", section(6, std::nullopt, {Block{core::PageBreakBlock{5}}}),
                     R"({"type":"section","id":6,"role":null,"children":[{"type":"page_break","id":5}]})",
                     R"({"children":[{"id":5,"type":"page_break"}],"id":6,"role":null,"type":"section"})"});
    // A role without a name is written as a bare string, a named one as an object with a single
    // key. Shape kinds follow the same split between unit and custom kinds.
    cases.push_back({"section with unit role", section(6, core::SectionRole{core::SectionRoleKind::HeadersFooters, ""}, {}),
                     R"({"type":"section","id":6,"role":"headers_footers","children":[]})",
                     R"({"children":[],"id":6,"role":"headers_footers","type":"section"})"});
    cases.push_back({"named section", section(6, core::SectionRole::named("Appendix"), {}),
                     R"({"type":"section","id":6,"role":{"named":"Appendix"},"children":[]})",
                     R"({"children":[],"id":6,"role":{"named":"Appendix"},"type":"section"})"});
    cases.push_back({"custom shape without alt text",
                     Block{core::ShapeBlock{8, core::ShapeKind::custom("star5"), {Block{core::ThematicBreakBlock{7}}},
                                            std::nullopt}},
                     R"({"type":"shape","id":8,"kind":{"custom":"star5"},"children":[{"type":"thematic_break","id":7}],"alt_text":null})",
                     R"({"alt_text":null,"children":[{"id":7,"type":"thematic_break"}],"id":8,"kind":{"custom":"star5"},"type":"shape"})"});
    cases.push_back({"unit shape with alt text",
                     Block{core::ShapeBlock{8, core::ShapeKind{core::ShapeKindCode::Ellipse, ""}, {}, "ring"}},
                     R"({"type":"shape","id":8,"kind":"ellipse","children":[],"alt_text":"ring"})",
                     R"({"alt_text":"ring","children":[],"id":8,"kind":"ellipse","type":"shape"})"});
    cases.push_back({"table without rows", Block{core::TableBlock{1, core::Table{}}},
                     R"({"type":"table","id":1,"table":{"rows":[],"num_columns":0,"header_row_count":0,"may_continue_from_previous":false,"may_continue_to_next":false}})",
                     R"({"id":1,"table":{"header_row_count":0,"may_continue_from_previous":false,"may_continue_to_next":false,"num_columns":0,"rows":[]},"type":"table"})"});

    // The first cell has no value and the second has the boolean false, so a writer that confused
    // false with absent would drop a key it must write. Spans of 2 and 3 differ, which shows up a
    // swap, and the column spans 1 + 2 add up to the 3 columns.
    core::Table table;
    table.rows.push_back(core::TableRow{
        2,
        {cell(3, {paragraph(4, {text(5, "n")})}, std::nullopt),
         core::TableCell{6, {}, 2, 3, core::CellValue{core::BooleanCellValue{false}}}},
        true});
    table.num_columns = 3;
    table.header_row_count = 1;
    table.may_continue_to_next = true;
    cases.push_back(
        {"table with cells", Block{core::TableBlock{1, std::move(table)}},
         R"({"type":"table","id":1,"table":{"rows":[{"id":2,"cells":[)"
         R"({"id":3,"content":[{"type":"paragraph","id":4,"content":[{"type":"text","id":5,"text":"n","style":{}}]}],"col_span":1,"row_span":1},)"
         R"({"id":6,"content":[],"col_span":2,"row_span":3,"value":{"type":"boolean","value":false}}],"is_header":true}],)"
         R"("num_columns":3,"header_row_count":1,"may_continue_from_previous":false,"may_continue_to_next":true}})",
         R"({"id":1,"table":{"header_row_count":1,"may_continue_from_previous":false,"may_continue_to_next":true,"num_columns":3,"rows":[{"cells":[)"
         R"({"col_span":1,"content":[{"content":[{"id":5,"style":{},"text":"n","type":"text"}],"id":4,"type":"paragraph"}],"id":3,"row_span":1},)"
         R"({"col_span":2,"content":[],"id":6,"row_span":3,"value":{"type":"boolean","value":false}}],"id":2,"is_header":true}]},"type":"table"})"});

    // A spreadsheet row carries its sheet row after is_header; the table
    // above, with none, writes no key for it.
    core::Table sheet;
    sheet.rows.push_back(core::TableRow{2, {}, false, 1201});
    cases.push_back(
        {"sheet row number", Block{core::TableBlock{1, std::move(sheet)}},
         R"({"type":"table","id":1,"table":{"rows":[{"id":2,"cells":[],"is_header":false,"source_row":1201}],)"
         R"("num_columns":0,"header_row_count":0,"may_continue_from_previous":false,"may_continue_to_next":false}})",
         R"({"id":1,"table":{"header_row_count":0,"may_continue_from_previous":false,"may_continue_to_next":false,"num_columns":0,)"
         R"("rows":[{"cells":[],"id":2,"is_header":false,"source_row":1201}]},"type":"table"})"});
    return cases;
}

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing case, and the
// trace adds the case's name to the message.
TEST(JsonContent, BlocksStreamTypeThenFieldsInDeclaredOrder) {
    for (const auto& c : block_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_block_json(json, c.block); }),
                  c.streamed);
    }
}

TEST(JsonContent, BlockValuesHoldTheSameMembersWithSortedKeys) {
    for (const auto& c : block_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact_value(block_to_json_value(c.block)), c.sorted);
    }
}

TEST(JsonContent, InlinesInStreamedAndSortedForm) {
    core::TextStyle bold_subscript;
    bold_subscript.bold = true;
    bold_subscript.subscript = true;
    // The streamed form lists the flags in the order bold, italic, underline, strikethrough,
    // superscript, subscript. Sorting moves underline to the end and puts subscript before
    // superscript.
    const core::TextStyle every_flag{true, true, true, true, true, true};
    struct Case {
        std::string name;
        Inline node;
        std::string streamed;
        std::string sorted;
    };
    const Case cases[] = {
        {"bold and subscript", text(1, "x", bold_subscript),
         R"({"type":"text","id":1,"text":"x","style":{"bold":true,"subscript":true}})",
         R"({"id":1,"style":{"bold":true,"subscript":true},"text":"x","type":"text"})"},
        {"every flag", text(1, "", every_flag),
         R"({"type":"text","id":1,"text":"","style":{"bold":true,"italic":true,"underline":true,"strikethrough":true,"superscript":true,"subscript":true}})",
         R"({"id":1,"style":{"bold":true,"italic":true,"strikethrough":true,"subscript":true,"superscript":true,"underline":true},"text":"","type":"text"})"},
        {"escaped text", text(2, "a\t\"b\"\n\x01/\xc3\xa9"),
         R"({"type":"text","id":2,"text":"a\t\"b\"\n\u0001/)"
         "\xc3\xa9"
         R"(","style":{}})",
         R"({"id":2,"style":{},"text":"a\t\"b\"\n\u0001/)"
         "\xc3\xa9"
         R"(","type":"text"})"},
        {"code", Inline{core::CodeInline{3, "f()"}}, R"json({"type":"code","id":3,"text":"f()"})json",
         R"json({"id":3,"text":"f()","type":"code"})json"},
        {"link", Inline{core::LinkInline{4, "https://a.example/", {text(5, "a"), Inline{core::SoftBreak{6}}}}},
         R"({"type":"link","id":4,"url":"https://a.example/","content":[{"type":"text","id":5,"text":"a","style":{}},{"type":"soft_break","id":6}]})",
         R"({"content":[{"id":5,"style":{},"text":"a","type":"text"},{"id":6,"type":"soft_break"}],"id":4,"type":"link","url":"https://a.example/"})"},
        {"footnote ref", Inline{core::FootnoteRefInline{7, "1"}}, R"({"type":"footnote_ref","id":7,"label":"1"})",
         R"({"id":7,"label":"1","type":"footnote_ref"})"},
        {"inline image without alt text", Inline{core::InlineImage{8, core::ImageRef{2}, std::nullopt}},
         R"({"type":"inline_image","id":8,"image_ref":{"index":2},"alt_text":null})",
         R"({"alt_text":null,"id":8,"image_ref":{"index":2},"type":"inline_image"})"},
        {"inline image with alt text", Inline{core::InlineImage{8, core::ImageRef{2}, "icon"}},
         R"({"type":"inline_image","id":8,"image_ref":{"index":2},"alt_text":"icon"})",
         R"({"alt_text":"icon","id":8,"image_ref":{"index":2},"type":"inline_image"})"},
        {"soft break", Inline{core::SoftBreak{9}}, R"({"type":"soft_break","id":9})", R"({"id":9,"type":"soft_break"})"},
        {"line break", Inline{core::LineBreak{9}}, R"({"type":"line_break","id":9})", R"({"id":9,"type":"line_break"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_inline_json(json, c.node); }),
                  c.streamed);
        EXPECT_EQ(compact_value(inline_to_json_value(c.node)), c.sorted);
    }
}

// `pretty` without the white space outside its strings.
std::string without_layout(const std::string& pretty) {
    std::string compact;
    // Tracks whether the current character lies inside a JSON string, where spaces are content and
    // must be kept.
    bool in_string = false;
    for (std::size_t i = 0; i < pretty.size(); ++i) {
        const char c = pretty[i];
        if (in_string) {
            compact += c;
            if (c == '\\' && i + 1 < pretty.size())
                compact += pretty[++i];
            else if (c == '"')
                in_string = false;
        } else if (c != ' ' && c != '\n') {
            // Only spaces and newlines count as layout. A tab outside a string would be kept and
            // make the comparison fail. A quote met here opens a string.
            compact += c;
            in_string = c == '"';
        }
    }
    return compact;
}

// A text inline's compact form, made in one piece when its text needs no
// escape, is its pretty form without the layout, which the writer makes
// member by member, and reads back as its value: in every style, with
// texts that need escapes at either end or none, of every length around
// the blocks the escape scan tests at once, and ids of every digit count.
TEST(JsonContent, TextInlinesInEveryStyleMatchTheirPrettyFormWithoutLayout) {
    // Escapes fall at the start, in the middle and at the end. The last two texts look like JSON,
    // with braces, a colon and commas followed by spaces, which must survive both the writer and
    // without_layout.
    std::vector<std::string> texts = {"", "a", "word,", "caf\xc3\xa9", "\"quoted\"", "tab\tinside", "end\\",
                                      "\x01" "start", "{\"type\":\"text\"}", "a: b, c"};
    // Lengths 1 to 40 pass both sides of 8, 16 and 32, with plain characters that need no escape.
    for (std::size_t length = 1; length <= 40; ++length)
        texts.push_back(std::string(length, 'x'));
    std::vector<core::NodeId> ids = {0, 1, std::numeric_limits<core::NodeId>::max()};
    // The loop has no condition because multiplying once more could wrap round; the check inside
    // stops before that. Each pass adds the largest number of one digit count and the smallest of
    // the next. If the maximum were 255, it would add 9 and 10, then 99 and 100, and stop because
    // 100 is greater than 25.
    for (core::NodeId power = 10;; power *= 10) {
        ids.push_back(power - 1);
        ids.push_back(power);
        if (power > std::numeric_limits<core::NodeId>::max() / 10)
            break;
    }
    // Counts on across both loops, so the identifiers rotate through the texts instead of
    // multiplying the number of cases, which stays at 64 styles times 50 texts, or 3200.
    std::size_t case_number = 0;
    for (unsigned flags = 0; flags < 64; ++flags) {
        // Each bit of flags drives one member, so the 64 values give every combination of six. The
        // value 5, binary 101, sets the first and third members and leaves the other four false.
        const core::TextStyle style{(flags & 1) != 0,  (flags & 2) != 0,  (flags & 4) != 0,
                                    (flags & 8) != 0, (flags & 16) != 0, (flags & 32) != 0};
        for (const std::string& value : texts) {
            const Inline node = text(ids[case_number++ % ids.size()], value, style);
            SCOPED_TRACE(::testing::Message() << "flags " << flags << " text '" << value << "'");
            const std::string compact = json_text([&](JsonWriter& json) { write_inline_json(json, node); });
            const std::string pretty =
                json_text([&](JsonWriter& json) { write_inline_json(json, node); }, JsonStyle::Pretty);
            EXPECT_EQ(compact, without_layout(pretty));
            const std::optional<JsonValue> read = read_json(compact);
            // ASSERT ends the test here on unreadable output, because the next line dereferences
            // the optional.
            ASSERT_TRUE(read.has_value());
            // The text that was read has type first, but both sides are printed from a JsonValue,
            // so they can be compared as strings.
            EXPECT_EQ(compact_value(*read), compact_value(inline_to_json_value(node)));
        }
    }
}

// Inlines made in one piece take their places among others in a paragraph's
// array and inside a link's content as the generic ones do.
TEST(JsonContent, TextInlinesInOnePieceKeepTheirPlacesAmongOthers) {
    core::TextStyle italic;
    italic.italic = true;
    // The middle text contains a quote and so needs an escape, while the others do not. That puts
    // both ways of writing a text inline next to each other, with the commas between them at
    // stake, and the last text follows a link whose own array has just closed.
    const Block block = paragraph(
        0, {text(1, "a"), Inline{core::SoftBreak{2}}, text(3, "q\"", italic),
            Inline{core::LinkInline{4, "https://a.example/", {text(5, "b"), text(6, "c", italic)}}}, text(7, "d")});
    EXPECT_EQ(json_text([&](JsonWriter& json) { write_block_json(json, block); }),
              R"({"type":"paragraph","id":0,"content":[{"type":"text","id":1,"text":"a","style":{}},)"
              R"({"type":"soft_break","id":2},{"type":"text","id":3,"text":"q\"","style":{"italic":true}},)"
              R"({"type":"link","id":4,"url":"https://a.example/","content":[)"
              R"({"type":"text","id":5,"text":"b","style":{}},{"type":"text","id":6,"text":"c","style":{"italic":true}}]},)"
              R"({"type":"text","id":7,"text":"d","style":{}}]})");
}

TEST(JsonContent, CellValuesInStreamedAndSortedForm) {
    struct Case {
        std::string name;
        core::CellValue value;
        std::string streamed;
        std::string sorted;
    };
    // NaN and infinity become null, as JSON has no number for them, and the whole number 3 keeps a
    // decimal part as 3.0. A formula without a result leaves the key out. Apart from the formulas
    // both columns are equal, since type already sorts before value; in a formula, expression and
    // result move ahead of type.
    const Case cases[] = {
        {"text", core::CellValue{core::TextCellValue{"n/a"}}, R"({"type":"text","value":"n/a"})",
         R"({"type":"text","value":"n/a"})"},
        {"number", number(2.5), R"({"type":"number","value":2.5})", R"({"type":"number","value":2.5})"},
        {"nan", number(std::nan("")), R"({"type":"number","value":null})", R"({"type":"number","value":null})"},
        {"infinity", number(-std::numeric_limits<double>::infinity()), R"({"type":"number","value":null})", R"({"type":"number","value":null})"},
        {"false", core::CellValue{core::BooleanCellValue{false}}, R"({"type":"boolean","value":false})",
         R"({"type":"boolean","value":false})"},
        {"date", core::CellValue{core::DateCellValue{"2024-02-29"}}, R"({"type":"date","value":"2024-02-29"})",
         R"({"type":"date","value":"2024-02-29"})"},
        {"formula without result", formula("SUM(A1:A2)", std::nullopt),
         R"json({"type":"formula","expression":"SUM(A1:A2)"})json",
         R"json({"expression":"SUM(A1:A2)","type":"formula"})json"},
        {"formula with result", formula("1+2", number(3)),
         R"({"type":"formula","expression":"1+2","result":{"type":"number","value":3.0}})",
         R"({"expression":"1+2","result":{"type":"number","value":3.0},"type":"formula"})"},
        {"error", core::CellValue{core::ErrorCellValue{"#DIV/0!"}}, R"({"type":"error","value":"#DIV/0!"})",
         R"({"type":"error","value":"#DIV/0!"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_cell_value_json(json, c.value); }),
                  c.streamed);
        EXPECT_EQ(compact_value(cell_value_to_json_value(c.value)), c.sorted);
    }
}

TEST(JsonContent, ShapeKindAndSectionRoleTexts) {
    using core::SectionRoleKind;
    using core::ShapeKindCode;
    // Views, not strings, in the tables: g++ 12 at -O2 takes the strings of
    // an aggregate table for maybe uninitialized when it destroys them.
    struct ShapeCase {
        ShapeKindCode code;
        // The views point at string literals, which live for the whole program, so they stay valid
        // after the table is built.
        std::string_view custom_name;
        std::string_view text;
    };
    const ShapeCase shapes[] = {
        {ShapeKindCode::Rectangle, "", R"("rectangle")"}, {ShapeKindCode::Ellipse, "", R"("ellipse")"},
        {ShapeKindCode::Polygon, "", R"("polygon")"},     {ShapeKindCode::Path, "", R"("path")"},
        {ShapeKindCode::Line, "", R"("line")"},           {ShapeKindCode::Group, "", R"("group")"},
        {ShapeKindCode::Frame, "", R"("frame")"},         {ShapeKindCode::Canvas, "", R"("canvas")"},
        {ShapeKindCode::Custom, "a\"b", R"({"custom":"a\"b"})"},
    };
    for (const auto& c : shapes) {
        SCOPED_TRACE(c.text);
        const core::ShapeKind kind{c.code, std::string(c.custom_name)};
        // One expected text serves both forms, because the result is a bare string or an object
        // with a single key, and sorting cannot change either.
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_shape_kind_json(json, kind); }), c.text);
        EXPECT_EQ(compact_value(shape_kind_to_json_value(kind)), c.text);
    }
    struct RoleCase {
        SectionRoleKind kind;
        std::string_view name;
        std::string_view text;
    };
    // The last entry has an empty name and still gives an object: the kind decides the form, not
    // whether there is a name.
    const RoleCase roles[] = {
        {SectionRoleKind::Generic, "", R"("generic")"},
        {SectionRoleKind::Article, "", R"("article")"},
        {SectionRoleKind::Navigation, "", R"("navigation")"},
        {SectionRoleKind::Complementary, "", R"("complementary")"},
        {SectionRoleKind::Header, "", R"("header")"},
        {SectionRoleKind::Footer, "", R"("footer")"},
        {SectionRoleKind::Main, "", R"("main")"},
        {SectionRoleKind::HeadersFooters, "", R"("headers_footers")"},
        {SectionRoleKind::Footnotes, "", R"("footnotes")"},
        {SectionRoleKind::Endnotes, "", R"("endnotes")"},
        {SectionRoleKind::Notes, "", R"("notes")"},
        {SectionRoleKind::Blockquote, "", R"("blockquote")"},
        {SectionRoleKind::Named, "", R"({"named":""})"},
    };
    for (const auto& c : roles) {
        SCOPED_TRACE(c.text);
        const core::SectionRole role{c.kind, std::string(c.name)};
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_section_role_json(json, role); }), c.text);
        EXPECT_EQ(compact_value(section_role_to_json_value(role)), c.text);
    }
}

TEST(JsonContent, PrettyParagraphContinuesTheEnclosingIndent) {
    // As the root writes it: inside the "content" array of the root object.
    const Block block = paragraph(0, {text(1, "a")});
    // The block is built first because this string hides the text() builder from here on. The
    // lambda opens an object and an array itself, so the paragraph starts two levels deep.
    const std::string text = json_text(
        [&](JsonWriter& json) {
            json.begin_object();
            json.key("content");
            json.begin_array();
            write_block_json(json, block);
            json.end_array();
            json.end_object();
        },
        JsonStyle::Pretty);
    // Each level adds two spaces, so the paragraph's brace stands at four and its keys at six. The
    // empty style stays on one line as {}.
    EXPECT_EQ(text,
              "{\n"
              "  \"content\": [\n"
              "    {\n"
              "      \"type\": \"paragraph\",\n"
              "      \"id\": 0,\n"
              "      \"content\": [\n"
              "        {\n"
              "          \"type\": \"text\",\n"
              "          \"id\": 1,\n"
              "          \"text\": \"a\",\n"
              "          \"style\": {}\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  ]\n"
              "}");
}

// Sections nested `levels` deep, the outermost with id 0.
Block nested_sections(std::size_t levels) {
    // The page break's identifier equals the number of sections round it, which is also its depth.
    // With levels of 2 the result is section 0 holding section 1 holding page break 2; with 0 it
    // is the page break alone.
    Block inner = Block{core::PageBreakBlock{levels}};
    // The test runs before the decrement, so i goes from levels - 1 down to 0 and the unsigned
    // counter is never used after wrapping.
    for (std::size_t i = levels; i-- > 0;) {
        // A braced list would copy its elements, and with them the whole nest built so far at each
        // level. Pushing the moved block avoids that.
        std::vector<Block> children;
        children.push_back(std::move(inner));
        inner = section(i, std::nullopt, std::move(children));
    }
    return inner;
}

TEST(JsonContent, BlocksBelowTheNestingLimitBecomeNull) {
    // Depths 0 to 256 are written; the page break at depth 257 is not.
    const Block deep = nested_sections(257);
    const std::string streamed = json_text([&](JsonWriter& json) { write_block_json(json, deep); });
    EXPECT_NE(streamed.find(R"({"type":"section","id":256,"role":null,"children":[null]})"), std::string::npos);
    EXPECT_EQ(streamed.find("page_break"), std::string::npos);
    const std::string sorted = compact_value(block_to_json_value(deep));
    EXPECT_NE(sorted.find(R"({"children":[null],"id":256,"role":null,"type":"section"})"), std::string::npos);
    EXPECT_EQ(sorted.find("page_break"), std::string::npos);

    // The other side of the boundary: with one section fewer the page break is at depth 256 and
    // has to be written, so a limit set one too low would fail here.
    const Block allowed = nested_sections(256);
    EXPECT_NE(json_text([&](JsonWriter& json) { write_block_json(json, allowed); })
                  .find(R"({"type":"page_break","id":256})"),
              std::string::npos);
}

}  // namespace json_content_test
}  // namespace zarn::app
