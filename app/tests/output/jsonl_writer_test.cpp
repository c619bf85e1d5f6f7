/*
 * Checks the writer's output byte for byte against JSON lines spelled out in the tests: a header
 * record, one record per top-level block, then a footer with the block and warning counts.
 * Documents are built by hand from small helpers, and jsonl_output renders them into a string,
 * passing on the document's own page overlay when it has one. Tests that need a source name, a
 * shared sink or a failing one call write_jsonl directly. Node identifiers are chosen by hand and
 * tie blocks to their page entries, so texts, identifiers and expected strings must change
 * together.
 */
#include "app/src/output/jsonl_writer.h"

#include "app/tests/output/failing_sink.h"
#include "app/tests/output/golden.h"
#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace jsonl_writer_test {

// The header line for format "PDF" with untouched metadata, line end included. Tests that set
// metadata or pass another format name must spell out their own header.
constexpr std::string_view empty_header =
    R"({"format":"PDF","metadata":{"author":null,"creation_date":null,"creator":null,"modification_date":null,)"
    R"("page_count":0,"producer":null,"properties":{},"subject":null,"title":null},"version":1,"zarn":"header"})"
    "\n";

// The default style has no flag set and comes out as "style":{}.
core::Inline text_inline(core::NodeId id, std::string text, core::TextStyle style = {}) {
    return core::Inline{core::TextInline{id, std::move(text), style}};
}

// A paragraph with identifier `id` holding one text inline `id + 1`.
core::Block paragraph(core::NodeId id, std::string text) {
    // Two identifiers are used up here, so the next block's must be at least two higher:
    // paragraph(0, ...) is followed by paragraph(2, ...).
    return core::Block{core::ParagraphBlock{id, {text_inline(id + 1, std::move(text))}}};
}

// Renders a document into a string that holds everything the writer sent to the sink. Tests set
// pages on the document beforehand, since the overlay is taken from there and not from an
// argument.
std::string jsonl_output(const core::Document& document, std::uint64_t warnings = 0,
                         std::string_view format_name = "PDF") {
    // Null without a presentation layer; otherwise it points into the document, which outlives the
    // call.
    const core::DenseOverlay<std::uint64_t>* pages =
        document.presentation ? &document.presentation->page_assignments : nullptr;
    std::string out;
    StringSink sink(out);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(write_jsonl(document, format_name, sink, pages, warnings).ok());
    return out;
}

TEST(JsonlWriter, OnePageExample) {
    core::Document document = core::new_document();
    document.metadata.page_count = 1;
    document.content.push_back(paragraph(0, "a"));
    // Page 0 is a real entry and must appear as "page":0, unlike a block without an entry, which
    // has no page key at all.
    ASSERT_TRUE(core::presentation_mut(document).page_assignments.set(0, 0).ok());
    EXPECT_EQ(jsonl_output(document),
              R"({"format":"PDF","metadata":{"author":null,"creation_date":null,"creator":null,"modification_date":null,"page_count":1,"producer":null,"properties":{},"subject":null,"title":null},"version":1,"zarn":"header"}
{"content":[{"id":1,"style":{},"text":"a","type":"text"}],"id":0,"page":0,"type":"paragraph","zarn":"block"}
{"blocks":1,"warnings":0,"zarn":"footer"}
)");
}

// The header names the input among its sorted keys; a failed input leaves
// one record of its own, keys sorted too.
TEST(JsonlWriter, SourceAndErrorRecord) {
    std::string out;
    StringSink sink(out);
    // The last argument is the input's name. It adds a "source" key, which sorts between
    // "metadata" and "version"; calls without it write no such key.
    ASSERT_TRUE(write_jsonl(core::new_document(), "PDF", sink, nullptr, 0, "a.pdf").ok());
    // Compares the first line alone, without its line feed, so the footer plays no part here.
    EXPECT_EQ(out.substr(0, out.find('\n')),
              R"({"format":"PDF","metadata":{"author":null,"creation_date":null,"creator":null,"modification_date":null,)"
              R"("page_count":0,"producer":null,"properties":{},"subject":null,"title":null},"source":"a.pdf",)"
              R"("version":1,"zarn":"header"})");
    // In the raw string the backslashes are literal: the quotes around "such" must come out as \".
    // The record brings its own line feed.
    EXPECT_EQ(jsonl_error_record("missing.md", "E_FILE_NOT_FOUND", "no \"such\" file"),
              R"({"code":"E_FILE_NOT_FOUND","message":"no \"such\" file","source":"missing.md","zarn":"error"})"
              "\n");
}

TEST(JsonlWriter, DocumentWithoutBlocksWritesHeaderAndFooter) {
    // The warning count is the caller's number passed through to the footer, here 7 with no blocks
    // at all.
    EXPECT_EQ(jsonl_output(core::new_document(), 7),
              std::string(empty_header) + R"({"blocks":0,"warnings":7,"zarn":"footer"})" "\n");
}

TEST(JsonlWriter, PageKeyOnlyWhereTheOverlayHasAnEntry) {
    struct Case {
        const char* name;
        bool with_layer;
        std::string blocks;
    };
    // Blocks 0, 2 and 4: page entries exist for 0 and 4 only when the layer
    // exists; 2 has no entry and 4 lies past the overlay's length.
    const Case cases[] = {
        {"without a presentation layer", false,
         R"({"content":[{"id":1,"style":{},"text":"x","type":"text"}],"id":0,"type":"paragraph","zarn":"block"}
{"content":[{"id":3,"style":{},"text":"y","type":"text"}],"id":2,"type":"paragraph","zarn":"block"}
{"content":[{"id":5,"style":{},"text":"z","type":"text"}],"id":4,"type":"paragraph","zarn":"block"}
)"},
        {"with a layer", true,
         R"({"content":[{"id":1,"style":{},"text":"x","type":"text"}],"id":0,"page":5,"type":"paragraph","zarn":"block"}
{"content":[{"id":3,"style":{},"text":"y","type":"text"}],"id":2,"type":"paragraph","zarn":"block"}
{"content":[{"id":5,"style":{},"text":"z","type":"text"}],"id":4,"type":"paragraph","zarn":"block"}
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = core::new_document();
        document.content.push_back(paragraph(0, "x"));
        document.content.push_back(paragraph(2, "y"));
        document.content.push_back(paragraph(4, "z"));
        // Without this step the document stays as new_document made it, and both cases share the
        // same three blocks.
        if (c.with_layer) {
            auto& pages = core::presentation_mut(document).page_assignments;
            ASSERT_TRUE(pages.set(0, 5).ok());
            // The entry at 3 stretches the overlay past 2, so block 2 is a gap inside it while
            // block 4 lies beyond its end. Both must be written without a page key.
            ASSERT_TRUE(pages.set(3, 6).ok());  // the inline's entry, never the block's
        }
        EXPECT_EQ(jsonl_output(document),
                  std::string(empty_header) + c.blocks + R"({"blocks":3,"warnings":0,"zarn":"footer"})" "\n");
    }
}

TEST(JsonlWriter, NestedBlocksStayInsideTheirTopLevelRecord) {
    core::Document document = core::new_document();
    // The section is 0, its child paragraph 1 and that paragraph's text 2. A default role is
    // expected as "generic".
    core::SectionBlock section{0, core::SectionRole{}, {paragraph(1, "in")}};
    document.content.push_back(core::Block{std::move(section)});
    auto& pages = core::presentation_mut(document).page_assignments;
    ASSERT_TRUE(pages.set(0, 3).ok());
    ASSERT_TRUE(pages.set(1, 3).ok());  // the child has a page too, yet gets no "page" key
    // The child also lacks the "zarn" key, and the footer counts 1 block, not 2, because a nested
    // block is no record of its own.
    EXPECT_EQ(jsonl_output(document),
              std::string(empty_header) +
                  R"({"children":[{"content":[{"id":2,"style":{},"text":"in","type":"text"}],"id":1,"type":"paragraph"}],"id":0,"page":3,"role":"generic","type":"section","zarn":"block"})"
                  "\n"
                  R"({"blocks":1,"warnings":0,"zarn":"footer"})"
                  "\n");
}

TEST(JsonlWriter, MetadataPropertiesSortedAndAbsentFieldsNull) {
    core::Document document = core::new_document();
    document.metadata.author = "Ann";
    document.metadata.page_count = 2;
    // Inserted as b, then a, while the output must list a first: the order of insertion must not
    // show.
    document.metadata.properties.emplace("b", "2");
    document.metadata.properties.emplace("a", "1");
    EXPECT_EQ(jsonl_output(document, 0, "DOCX"),
              R"({"format":"DOCX","metadata":{"author":"Ann","creation_date":null,"creator":null,"modification_date":null,"page_count":2,"producer":null,"properties":{"a":"1","b":"2"},"subject":null,"title":null},"version":1,"zarn":"header"}
{"blocks":0,"warnings":0,"zarn":"footer"}
)");
}

TEST(JsonlWriter, BlockRecordValues) {
    struct Case {
        const char* name;
        core::Block block;
        std::string record;
    };
    // JSON has no literal for infinity or NaN, so the value becomes null, while "type":"number"
    // still tells what the cell held.
    core::TableCell infinite_cell{1, {}, 1, 1, core::CellValue{core::NumberCellValue{std::numeric_limits<double>::infinity()}}};
    core::TableCell nan_cell{2, {}, 1, 1, core::CellValue{core::NumberCellValue{std::nan("")}}};
    // Nothing in the test states num_columns or header_row_count; the expected 2 and 0 match the
    // two cells and the false header flag of this row.
    core::TableRow row{3, {infinite_cell, nan_cell}, false};
    // Each record is written without its line feed, which the comparison adds. In the line feed
    // case the input holds a real line feed, while the raw expected string holds a backslash and
    // an n.
    const Case cases[] = {
        {"a non-finite number cell value is null and keeps its type",
         core::Block{core::TableBlock{0, core::new_table({row})}},
         R"({"id":0,"table":{"header_row_count":0,"may_continue_from_previous":false,"may_continue_to_next":false,"num_columns":2,"rows":[{"cells":[{"col_span":1,"content":[],"id":1,"row_span":1,"value":{"type":"number","value":null}},{"col_span":1,"content":[],"id":2,"row_span":1,"value":{"type":"number","value":null}}],"id":3,"is_header":false}]},"type":"table","zarn":"block"})"},
        {"a text without style flags has an empty style",
         core::Block{core::ParagraphBlock{0, {text_inline(1, "plain"), text_inline(2, "b", {.bold = true})}}},
         R"({"content":[{"id":1,"style":{},"text":"plain","type":"text"},{"id":2,"style":{"bold":true},"text":"b","type":"text"}],"id":0,"type":"paragraph","zarn":"block"})"},
        {"a line feed in a text is escaped, keeping the record on one line",
         paragraph(0, "one\ntwo"),
         R"({"content":[{"id":1,"style":{},"text":"one\ntwo","type":"text"}],"id":0,"type":"paragraph","zarn":"block"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case lets identifiers start at 0 again and keeps the footer at
        // one block.
        core::Document document = core::new_document();
        document.content.push_back(c.block);
        EXPECT_EQ(jsonl_output(document),
                  std::string(empty_header) + c.record + "\n" + R"({"blocks":1,"warnings":0,"zarn":"footer"})" "\n");
    }
}

TEST(JsonlWriter, BatchWritesEachDocumentInTurn) {
    core::Document first = core::new_document();
    first.content.push_back(paragraph(0, "one"));
    core::Document second = core::new_document();
    second.content.push_back(paragraph(0, "two"));
    std::string out;
    // Both calls append to the same string. The second must start with a fresh header and count
    // its blocks anew, so the footers say 1 and 1, not 1 and 2.
    StringSink sink(out);
    ASSERT_TRUE(write_jsonl(first, "PDF", sink, nullptr, 1).ok());
    ASSERT_TRUE(write_jsonl(second, "RTF", sink, nullptr, 2).ok());
    EXPECT_EQ(out, R"({"format":"PDF","metadata":{"author":null,"creation_date":null,"creator":null,"modification_date":null,"page_count":0,"producer":null,"properties":{},"subject":null,"title":null},"version":1,"zarn":"header"}
{"content":[{"id":1,"style":{},"text":"one","type":"text"}],"id":0,"type":"paragraph","zarn":"block"}
{"blocks":1,"warnings":1,"zarn":"footer"}
{"format":"RTF","metadata":{"author":null,"creation_date":null,"creator":null,"modification_date":null,"page_count":0,"producer":null,"properties":{},"subject":null,"title":null},"version":1,"zarn":"header"}
{"content":[{"id":1,"style":{},"text":"two","type":"text"}],"id":0,"type":"paragraph","zarn":"block"}
{"blocks":1,"warnings":2,"zarn":"footer"}
)");
}

using testing::FailingSink;

TEST(JsonlWriter, SinkFailureStopsWritingAndKeepsWhatWasAccepted) {
    // The long paragraph overflows the output buffer, so the header reaches
    // the sink first and the write holding the paragraph's text fails.
    core::Document document = core::new_document();
    // The second paragraph is there to show that nothing is written once the first one has failed.
    document.content.push_back(paragraph(0, std::string(100'000, 'x')));
    document.content.push_back(paragraph(2, "after"));
    // The same document written to a sink that takes everything, as the reference for the prefix
    // check below.
    const std::string whole = jsonl_output(document);
    // The test holds only while the header gets through this sink and the write with the 100,000
    // characters does not.
    FailingSink sink(4096);
    auto result = write_jsonl(document, "PDF", sink, nullptr, 0);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "disk full");
    EXPECT_TRUE(sink.accepted.starts_with(empty_header));
    // What was accepted must be an unbroken prefix of the full output. Together with the next
    // check this rules out the second paragraph and the footer, since both come after the long run
    // of x.
    EXPECT_TRUE(whole.starts_with(sink.accepted));
    EXPECT_EQ(sink.accepted.find("xxx"), std::string::npos);  // nothing after the failed write
}

// Three pages, headings of levels 1 and 2, a table with typed cells, a list,
// code, an image, a shape, links, styled text, long paragraphs and metadata.
core::Document sample_document() {
    // Identifiers run from 0 to 48 without a gap, in document order and with nested nodes
    // included. A block put in the middle shifts those after it, along with the page assignments
    // and the golden file.
    core::Document document = core::new_document();
    // The quotes in the title need escaping inside a JSON string.
    document.metadata.title = "Quarterly \"Report\"";
    document.metadata.author = "Ann Example";
    document.metadata.creation_date = "2024-03-01T09:30:00Z";
    document.metadata.page_count = 3;
    document.metadata.properties.emplace("department", "R\u00e9search");
    // Added second but sorted before "department" in the output.
    document.metadata.properties.emplace("Category", "internal");

    // A cell takes its identifier, its paragraph's and the text inline's.
    auto cell = [](core::NodeId id, std::string text, std::optional<core::CellValue> value) {
        // Starts from a default cell, so fields not set here keep their defaults. A cell takes
        // three identifiers, hence 14 and 17 in the first row and 20 for the row after it.
        core::TableCell c;
        c.id = id;
        c.content.push_back(paragraph(id + 1, std::move(text)));
        c.value = std::move(value);
        return c;
    };
    // The formula's result is itself a cell value, held through a Box, so one typed value nests
    // inside another.
    core::FormulaCellValue formula{"SUM(B2:B3)", core::Box<core::CellValue>(core::CellValue{core::NumberCellValue{4.5}})};
    core::TableRow header{13, {cell(14, "Item", std::nullopt), cell(17, "Amount", std::nullopt)}, true};
    core::TableRow row{20,
                       {cell(21, "Paper", core::CellValue{core::TextCellValue{"Paper"}}),
                        cell(24, "2.25", core::CellValue{core::NumberCellValue{2.25}})},
                       false};
    // The typed value is independent of the visible text: "Total" carries a boolean. The formula
    // is moved into the last cell and must not be used afterwards.
    core::TableRow total{27,
                         {cell(28, "Total", core::CellValue{core::BooleanCellValue{true}}),
                          cell(31, "4.5", core::CellValue{std::move(formula)})},
                         false};

    // Reaches the document only as a child of the section below, so it gets no record and no page
    // entry of its own. An item takes three identifiers: 42 to 44, then 45 to 47.
    core::ListBlock list{41, {}, core::ListKind::Ordered, 3};
    list.items.push_back(core::ListItem{42, {paragraph(43, "first step")}});
    list.items.push_back(core::ListItem{45, {paragraph(46, "second step")}});

    core::Block heading_one{core::HeadingBlock{0, 1, {text_inline(1, "Overview")}}};
    // Mixes the inline kinds in one paragraph: plain and italic text, a soft break, a link with
    // text nested in it and a footnote reference.
    core::Block long_paragraph{core::ParagraphBlock{
        2,
        {text_inline(3, "Extraction turns each source into one content tree, so that every writer reads "),
         text_inline(4, "the same blocks", {.italic = true}), core::Inline{core::SoftBreak{5}},
         core::Inline{core::LinkInline{6, "https://example.com/a?b=1&c=2", {text_inline(7, "in the same order")}}},
         core::Inline{core::FootnoteRefInline{8, "1"}}}}};
    core::Block heading_two{core::HeadingBlock{10, 2, {text_inline(11, "Numbers")}}};
    core::Block table{core::TableBlock{12, core::new_table({header, row, total})}};
    // The line feed and the tab must both be escaped in JSON, which keeps the code block's record
    // on one line.
    core::Block code{core::CodeBlock{34, "total = sum(amounts)\n\tprint(total)", "python"}};
    core::Block image{core::ImageBlock{36, {0}, std::nullopt}};
    core::Block shape{core::ShapeBlock{37, core::ShapeKind::custom("callout"), {paragraph(38, "Note")}, "a note"}};
    core::SectionBlock section{40, core::SectionRole::named("appendix"), {}};
    section.children.push_back(core::Block{std::move(list)});

    // The order of these calls is the order of the records. Eleven top-level blocks are added,
    // counting the breaks, and the named ones are moved from and hollow afterwards.
    document.content.push_back(std::move(heading_one));
    document.content.push_back(std::move(long_paragraph));
    document.content.push_back(core::Block{core::PageBreakBlock{9}});
    document.content.push_back(std::move(heading_two));
    document.content.push_back(std::move(table));
    document.content.push_back(std::move(code));
    document.content.push_back(core::Block{core::PageBreakBlock{35}});
    document.content.push_back(std::move(image));
    document.content.push_back(std::move(shape));
    document.content.push_back(core::Block{std::move(section)});
    // Past the overlay's length, so it has no page.
    document.content.push_back(core::Block{core::ThematicBreakBlock{48}});

    auto& pages = core::presentation_mut(document).page_assignments;
    // Pages count from 0, so 0 to 2 match the page count of 3. The page breaks 9 and 35 are left
    // out on purpose of the list, which gives blocks without a page between blocks that have one.
    const std::pair<core::NodeId, std::uint64_t> assignments[] = {{0, 0},  {2, 0},  {10, 1}, {12, 1},
                                                                  {34, 1}, {36, 2}, {37, 2}, {40, 2}};
    for (const auto& [id, page] : assignments)
        EXPECT_TRUE(pages.set(id, page).ok());
    return document;
}

// The 2 is the warning count for the footer. Any change to the sample document or to the record
// format shows up as a difference from the stored text.
TEST(JsonlWriter, Golden) { testing::expect_golden("jsonl_document.jsonl", jsonl_output(sample_document(), 2)); }

}  // namespace jsonl_writer_test
}  // namespace zarn::app
