/*
 * Feeds hook answers, written as JSON text, to small hand-built documents and checks what they
 * become: content blocks, raw spans, page and box entries, properties and lines on stderr. A
 * typical test builds a document, sends an answer through one of the two apply helpers, and
 * compares the short drawing that picture gives of the content with an expected string. Other
 * tests call the span, lookup, rewrite and overlay functions directly. New nodes take their
 * identifiers from the document's counter, which stands at 5000 here unless a test sets it, so
 * exact identifiers also show the order in which nodes were made.
 */
#include "app/src/hooks/response.h"

#include "app/tests/hooks/hook_documents.h"
#include "core/src/document/builders.h"
#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app {
namespace response_test {

using testing::add_pages;
using testing::document_of;
using testing::json;
using testing::page_break;
using testing::para;
using testing::picture;
using testing::section;

// Serves both as a page height and as a number planted straight into a bbox array.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Applies the answer to page `page`, returning what was printed.
std::string apply(core::Document& document, std::string_view answer, std::uint64_t page) {
    ::testing::internal::CaptureStderr();
    // The answer is parsed while the capture is open, so anything printed during parsing would
    // count as output too.
    apply_hook_response(document, json(answer), page);
    return ::testing::internal::GetCapturedStderr();
}

// Counterpart of apply for answers that cover the whole document. It takes no page, because each
// entry of the answer names its own in page_index.
std::string apply_document(core::Document& document, std::string_view answer) {
    ::testing::internal::CaptureStderr();
    apply_document_response(document, json(answer));
    return ::testing::internal::GetCapturedStderr();
}

// Joins the corners with the stream's default formatting, so 700.0 prints as 700 and 1e300 as
// 1e+300. Expected strings have to use those forms.
std::string box_text(const core::BoundingBox& box) {
    std::ostringstream out;
    out << box.x_min << ',' << box.y_min << ',' << box.x_max << ',' << box.y_max;
    return out.str();
}

TEST(HookResponse, OcrSpansBecomeRawSpansAndParagraphs) {
    // Page 0 is empty, since the document starts with a break. That is what lets the span become a
    // paragraph instead of staying a raw span only.
    core::Document document = document_of({page_break(1), para(2, "next page")});
    add_pages(document, {792});
    const std::string printed =
        apply(document, R"({"spans":[{"text":"Hello","bbox":[72,80,140,92],"is_bold":true}]})", 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(picture(document.content), "P(Hello) PB P(next page)");

    const core::Presentation& presentation = *document.presentation;
    ASSERT_EQ(presentation.raw_spans.size(), 1u);
    const core::RawSpan& span = presentation.raw_spans[0];
    EXPECT_EQ(span.text, "Hello");
    // The answer measures y from the top and the stored box from the bottom: with a height of 792,
    // 80 and 92 become 792 - 92 = 700 and 792 - 80 = 712. The x values stay as they are.
    EXPECT_EQ(box_text(span.bbox), "72,700,140,712");
    EXPECT_EQ(span.page_index, 0u);
    EXPECT_EQ(span.advance_scale, 1.0);

    // The inline's identifier is taken first, then the paragraph's.
    const auto& paragraph = std::get<core::ParagraphBlock>(document.content[0].value);
    const auto& text = std::get<core::TextInline>(paragraph.content[0].value);
    EXPECT_EQ(text.id, 5000u);
    EXPECT_EQ(paragraph.id, 5001u);
    EXPECT_TRUE(text.style.bold);
    EXPECT_FALSE(text.style.italic);
    // Both new nodes get a page entry, but only the inline gets a box. Code that needs the
    // paragraph's position has to go through its inline.
    EXPECT_EQ(*presentation.page_assignments.get(5000), 0u);
    EXPECT_EQ(*presentation.page_assignments.get(5001), 0u);
    EXPECT_EQ(box_text(*presentation.geometry.get(5000)), "72,700,140,712");
    EXPECT_EQ(presentation.geometry.get(5001), nullptr);
}

// The page already holds text, so the answer may not add a second copy of it. The layer is created
// to hold the raw span, and the counter still at 5000 shows that no node was made, not even one
// thrown away later.
TEST(HookResponse, SpansOnAPageWithContentStayRawSpans) {
    core::Document document = document_of({para(1, "already")});
    apply(document, R"({"spans":[{"text":"Hello"}]})", 0);
    EXPECT_EQ(picture(document.content), "P(already)");
    ASSERT_TRUE(document.presentation);
    EXPECT_EQ(document.presentation->raw_spans.size(), 1u);
    EXPECT_EQ(document.next_node_id, 5000u);
}

// A scanned page holds only its image: the OCR text becomes its content,
// after the image and before the page's break.
TEST(HookResponse, SpansOnAPageWithoutTextBecomeItsParagraphs) {
    core::Document document = document_of({core::Block{core::ImageBlock{1, {}, std::nullopt}}, page_break(2)});
    apply(document, R"({"spans":[{"text":"Hello"},{"text":"world"}]})", 0);
    // How picture draws an image is left open here; the search only requires both paragraphs, in
    // the order of the answer, directly before the break.
    const std::string drawn = picture(document.content);
    EXPECT_NE(drawn.find("P(Hello) P(world) PB"), std::string::npos) << drawn;
}

// OCR text for an empty first page goes before the first block, with the
// page breaks its document never held, so every page keeps its place.
TEST(HookResponse, TextOfALeadingEmptyPageComesFirst) {
    // No break stands before "second", so only the page entry set below places it on page 1.
    // Without that entry it would count as text of page 0, and the first answer would add no
    // paragraph.
    core::Document document = document_of({para(1, "second"), page_break(2)});
    add_pages(document, {792, 792, 792});
    ASSERT_TRUE(core::presentation_mut(document).page_assignments.set(1, 1).ok());
    apply(document, R"({"spans":[{"text":"first"}]})", 0);
    EXPECT_EQ(picture(document.content), "P(first) PB P(second) PB");
    // Page 2 begins after the last break, so its text goes at the very end and needs no further
    // break.
    apply(document, R"({"spans":[{"text":"third"}]})", 2);
    EXPECT_EQ(picture(document.content), "P(first) PB P(second) PB P(third)");
}

// Calls the span reader directly. An entry is either read in full or refused as a whole: without
// usable text, or with a bbox that is present but malformed, there is no span, while a missing
// bbox is allowed.
TEST(HookResponse, SpanEntries) {
    struct Case {
        const char* name;
        const char* entry;
        // When false, the height of 792 is still passed but must have no effect on the box.
        bool height_known;
        const char* box;  // nullptr: no span
    };
    // A missing bbox gives the zero box even when the height is known; it is not flipped to 792.
    // Corners are ordered in each direction separately, so [140,712,72,700] becomes
    // 72,700,140,712. Only the first four entries have to be numbers, which is why a trailing "x"
    // does no harm.
    const Case cases[] = {
        {"no bbox", R"({"text":"a"})", true, "0,0,0,0"},
        {"flipped with the page height", R"({"text":"a","bbox":[72,80,140,92]})", true, "72,700,140,712"},
        {"as given without it", R"({"text":"a","bbox":[72,80,140,92]})", false, "72,80,140,92"},
        {"corners in either order", R"({"text":"a","bbox":[140,712,72,700]})", false, "72,700,140,712"},
        {"extra entries ignored", R"({"text":"a","bbox":[1,2,3,4,"x"]})", false, "1,2,3,4"},
        {"negative and huge numbers", R"({"text":"a","bbox":[-5,-1e300,1e300,2]})", false, "-5,-1e+300,1e+300,2"},
        {"three numbers", R"({"text":"a","bbox":[1,2,3]})", true, nullptr},
        {"a string among the first four", R"({"text":"a","bbox":[1,"2",3,4]})", true, nullptr},
        {"null for a lost number", R"({"text":"a","bbox":[1,null,3,4]})", true, nullptr},
        {"bbox not an array", R"({"text":"a","bbox":{"x":1}})", true, nullptr},
        {"no text", R"({"bbox":[1,2,3,4]})", true, nullptr},
        {"text not a string", R"({"text":5})", true, nullptr},
        {"not an object", R"(["text","a"])", true, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<core::RawSpan> span = span_from_hook_json(3, c.height_known, 792, json(c.entry));
        if (!c.box) {
            EXPECT_FALSE(span) << c.name;
            continue;
        }
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(box_text(span->bbox), c.box) << c.name;
        EXPECT_EQ(span->page_index, 3u) << c.name;
    }
}

// Unlike text and bbox, the style fields are optional: a value of the wrong type is dropped and
// the span survives.
TEST(HookResponse, SpanFieldsOfTheWrongTypeAreLeftOut) {
    std::optional<core::RawSpan> typed = span_from_hook_json(
        0, false, 0, json(R"({"text":"a","font_name":"Arial","font_size":9,"is_bold":true,"is_italic":true})"));
    std::optional<core::RawSpan> lying = span_from_hook_json(
        0, false, 0, json(R"({"text":"a","font_name":7,"font_size":"9","is_bold":1,"is_italic":"true"})"));
    ASSERT_TRUE(typed && lying);
    EXPECT_EQ(*typed->font_name, std::optional<std::string>("Arial"));
    EXPECT_EQ(typed->font_size, std::optional<double>(9));
    EXPECT_TRUE(typed->is_bold && typed->is_italic);
    // The name is an optional behind another pointer-like holder. The holder has to be set even
    // when no name was accepted, since it is dereferenced here without a check.
    EXPECT_FALSE(lying->font_name->has_value());
    EXPECT_FALSE(lying->font_size.has_value());
    // Neither the number 1 nor the string "true" counts as true; only a JSON boolean does.
    EXPECT_FALSE(lying->is_bold || lying->is_italic);
}

TEST(HookResponse, ANumberThatIsNotANumberGivesWayToItsPair) {
    // JSON text cannot carry NaN, but a page height can be one.
    JsonArray bbox{JsonValue(std::uint64_t{5}), JsonValue(std::uint64_t{1}), JsonValue(std::uint64_t{9}),
                   JsonValue(std::uint64_t{2})};
    JsonObject entry;
    entry.set("text", JsonValue("a"));
    entry.set("bbox", JsonValue(bbox));
    // Flipping subtracts from the height, so a NaN height turns both y values into NaN. The x
    // values do not depend on it and remain 5 and 9, and the span is still made.
    std::optional<core::RawSpan> span = span_from_hook_json(0, true, nan, JsonValue(entry));
    ASSERT_TRUE(span);
    EXPECT_EQ(span->bbox.x_min, 5);
    EXPECT_TRUE(std::isnan(span->bbox.y_min) && std::isnan(span->bbox.y_max));

    // With one NaN in the x pair, ordering the corners yields the other number for both ends: NaN
    // and 9 give 9 and 9. The box loses its width, but no NaN reaches it.
    bbox[0].value = nan;
    entry.set("bbox", JsonValue(bbox));
    span = span_from_hook_json(0, false, 0, JsonValue(entry));
    ASSERT_TRUE(span);
    EXPECT_EQ(box_text(span->bbox), "9,1,9,2");
}

// Each kind of list has its own cut at 10000 entries. The entries before the cut are applied as
// usual and a single line is printed, naming the page by its index from zero.
TEST(HookResponse, LongListsAreCut) {
    struct Case {
        const char* key;
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {"spans", R"({"text":"s"})", "hook: page 1: 20000 spans exceeds limit of 10000, truncating\n"},
        {"regions", R"({"label":"text","text":"r"})", "hook: page 1: 20000 regions exceeds limit of 10000, truncating\n"},
        {"blocks", R"({"type":"paragraph","text":"b"})", "hook: page 1: 20000 blocks exceeds limit of 10000, truncating\n"},
    };
    for (const Case& c : cases) {
        // Builds {"spans":[entry,entry,...]} with 20000 equal entries, twice the limit.
        std::string answer = std::string("{\"") + c.key + "\":[";
        for (int i = 0; i < 20'000; ++i)
            answer += (i ? "," : "") + std::string(c.entry);
        answer += "]}";
        core::Document document = document_of({para(1, "page 0"), page_break(2)});
        // The spans case has to create the layer on its own. For regions and blocks it is made
        // here, because the page entries counted below live in it.
        if (std::string_view(c.key) != "spans")
            core::presentation_mut(document);
        EXPECT_EQ(apply(document, answer, 1), c.message) << c.key;
        // Two blocks were there before and 10000 are added. Page 1 starts out empty after the
        // break, so the spans turn into paragraphs as well.
        EXPECT_EQ(document.content.size(), 10'002u) << c.key;
        // A paragraph made from a span records a page for its inline and for itself, giving 2 x
        // 10000 entries. A region or a new block records one entry only.
        EXPECT_EQ(document.presentation->page_assignments.count(), std::string_view(c.key) == "spans" ? 20'000u : 10'000u)
            << c.key;
        if (std::string_view(c.key) == "spans") {
            EXPECT_EQ(document.presentation->raw_spans.size(), 10'000u);
        }
    }
}

// Regions become blocks according to their label. Unlike spans, they are added even when the page
// already has text, after that text and before the page's break.
TEST(HookResponse, Regions) {
    struct Case {
        const char* name;
        const char* regions;
        const char* content;
    };
    // T3x2h1 reads as three columns, two rows and one header row, with | between cells and ;
    // between rows. The three columns come from the single cell with col_span 3. Cells given as
    // plain strings produce empty paragraphs, since cell text is read from objects only. A region
    // without a string label is skipped, and so is a table whose rows cannot be read, while the
    // regions after it still apply.
    const Case cases[] = {
        {"image without text", R"([{"label":"image"}])", "P(x) P([figure on page 4]) PB"},
        {"figure with text", R"([{"label":"figure","text":"Fig. 1"}])", "P(x) P(Fig. 1) PB"},
        {"heading", R"([{"label":"heading","text":"Intro"}])", "P(x) H1(Intro) PB"},
        {"any other label", R"([{"label":"caption","text":"c"},{"label":"text","text":7}])", "P(x) P(c) P() PB"},
        {"no label", R"([{"text":"a"},{"label":3,"text":"b"},"region"])", "P(x) PB"},
        {"table of string rows", R"([{"label":"table","table":{"rows":[["a","b"],["c"]]}}])",
         "P(x) T2x2h0[P()|P();P()] PB"},
        {"table with object cells and a header row",
         R"([{"label":"table","table":{"header_rows":1,"rows":[[{"text":"h","col_span":3}],[{"text":"v","row_span":0}]]}}])",
         "P(x) T3x2h1[P(h);P(v)] PB"},
        {"a row that is not an array drops the table",
         R"([{"label":"table","table":{"rows":[["a"],"row"]}},{"label":"text","text":"after"}])", "P(x) P(after) PB"},
        {"table without rows", R"([{"label":"table","table":{"rows":{}}},{"label":"table","rows":[]}])", "P(x) PB"},
        {"header rows of the wrong type", R"([{"label":"table","table":{"header_rows":"1","rows":[[{"text":"a"}]]}}])",
         "P(x) T1x1h0[P(a)] PB"},
    };
    for (const Case& c : cases) {
        // Four breaks put "x" on page 4, the page each answer is for. The fifth break closes that
        // page and shows that new blocks land in front of it.
        core::Document document = document_of({page_break(1), page_break(2), page_break(3), page_break(4),
                                               para(5, "x"), page_break(6)});
        apply(document, std::string(R"({"regions":)") + c.regions + "}", 4);
        // Drops the four leading breaks to keep the expected strings short. A block placed on an
        // earlier page would shift the rest and still show up as a mismatch.
        document.content.erase(document.content.begin(), document.content.begin() + 4);
        EXPECT_EQ(picture(document.content), c.content) << c.name;
    }
}

TEST(HookResponse, RegionTablesTakeIdentifiersCellByCell) {
    core::Document document = document_of({});
    core::presentation_mut(document);
    apply(document, R"({"regions":[{"label":"table","bbox":[9,8,1,2],"table":{"rows":[["a","b"]]}}]})", 0);
    const auto& table = std::get<core::TableBlock>(document.content.at(0).value);
    const core::TableRow& row = table.table.rows.at(0);
    // Cell, paragraph, inline per cell; then the row; then the table.
    EXPECT_EQ(row.cells[0].id, 5000u);
    // The first cell used 5000 for itself, 5001 for its paragraph and 5002 for the inline. The
    // second uses 5003 to 5005, which leaves 5006 for the row.
    EXPECT_EQ(row.cells[1].id, 5003u);
    EXPECT_EQ(row.id, 5006u);
    EXPECT_EQ(table.id, 5007u);
    const core::Presentation& presentation = *document.presentation;
    // Only the table itself is entered for the page; its rows, cells and their contents are not.
    EXPECT_EQ(presentation.page_assignments.count(), 1u);
    EXPECT_EQ(*presentation.page_assignments.get(5007), 0u);
    // The region's box is kept as given, only ordered.
    EXPECT_EQ(box_text(*presentation.geometry.get(5007)), "1,2,9,8");
}

TEST(HookResponse, NewBlocks) {
    struct Case {
        const char* name;
        const char* blocks;
        const char* content;
    };
    // A level is used only if it is an unsigned integer: 9 is lowered to 6 and 0 raised to 1,
    // while "3", -2 and 2.0 all fall back to 1. A missing text gives an empty block, but a missing
    // type gives none. The last case names 5000, which the entry before it has just used, so
    // entries must be applied one after the other and not looked up in advance.
    const Case cases[] = {
        {"heading levels held to 1..6",
         R"([{"type":"heading","level":9,"text":"a"},{"type":"heading","level":0,"text":"b"},)"
         R"({"type":"heading","level":"3","text":"c"},{"type":"heading","level":-2,"text":"d"},)"
         R"({"type":"heading","level":2.0,"text":"e"},{"type":"heading","level":4,"text":"f"}])",
         "P(x) H6(a) H1(b) H1(c) H1(d) H1(e) H4(f) PB"},
        {"code block", R"([{"type":"code_block","text":"x=1","language":"py"},{"type":"code_block","language":5}])",
         "P(x) C(x=1,py) C() PB"},
        {"other types are paragraphs", R"([{"type":"list","text":"l"},{"type":"paragraph"}])", "P(x) P(l) P() PB"},
        {"no type", R"([{"text":"a"},{"type":1,"text":"b"},null,[1]])", "P(x) PB"},
        {"a rewrite of a block made by the same answer",
         R"([{"type":"paragraph","text":"new"},{"type":"heading","id":5000,"level":2,"text":"re"}])",
         "P(x) H2(re) PB"},
    };
    for (const Case& c : cases) {
        core::Document document = document_of({para(5, "x"), page_break(6)});
        apply(document, std::string(R"({"blocks":)") + c.blocks + "}", 0);
        EXPECT_EQ(picture(document.content), c.content) << c.name;
    }
}

// An entry with an unsigned integer id rewrites that node wherever it sits, in a section or a
// table cell, and adds no block. The result replaces the node in place.
TEST(HookResponse, RewritesByIdentifier) {
    // Uses 20 for the cell, 21 for its paragraph, 22 for the row and 23 for the table, so a case
    // can aim at the inner paragraph or at the whole table.
    auto table_with_cell = [] {
        core::TableCell cell{20, {para(21, "in cell")}, 1, 1, std::nullopt};
        core::TableRow row{22, {cell}, false};
        return core::Block{core::TableBlock{23, core::new_table({row})}};
    };
    struct Case {
        const char* name;
        const char* blocks;
        const char* content;
        std::uint64_t next_id;  // the counter afterwards
    };
    // The counter tells the paths apart. A rewrite takes one identifier, for the new text, because
    // the block keeps its own: 5001. A known id with the type "list" takes it too, although
    // nothing changes. An unknown id takes none, and a new block takes two: 5002. Where the level
    // is missing, the heading gets level 1.
    const Case cases[] = {
        {"paragraph to heading", R"([{"type":"heading","id":1,"level":3,"text":"T"}])",
         "H3(T) S{P(deep)} T1x1h0[P(in cell)]", 5001},
        {"inside a table cell", R"([{"type":"heading","id":21,"text":"T"}])", "P(top) S{P(deep)} T1x1h0[H1(T)]", 5001},
        {"inside a section", R"([{"type":"paragraph","id":11,"text":"T"}])", "P(top) S{P(T)} T1x1h0[P(in cell)]",
         5001},
        {"a whole table to a paragraph", R"([{"type":"paragraph","id":23,"text":"flat"}])", "P(top) S{P(deep)} P(flat)",
         5001},
        {"another type changes nothing", R"([{"type":"list","id":1,"text":"T"}])",
         "P(top) S{P(deep)} T1x1h0[P(in cell)]", 5001},
        {"an unknown identifier uses none", R"([{"type":"heading","id":4999,"text":"T"}])",
         "P(top) S{P(deep)} T1x1h0[P(in cell)]", 5000},
        {"an identifier of the wrong type makes a new block", R"([{"type":"heading","id":"1","text":"T"}])",
         "P(top) S{P(deep)} T1x1h0[P(in cell)] H1(T)", 5002},
    };
    for (const Case& c : cases) {
        core::Document document = document_of({para(1, "top"), section(10, {para(11, "deep")}), table_with_cell()});
        apply(document, std::string(R"({"blocks":)") + c.blocks + "}", 0);
        EXPECT_EQ(picture(document.content), c.content) << c.name;
        EXPECT_EQ(document.next_node_id, c.next_id) << c.name;
    }
}

TEST(HookResponse, RewriteKeepsTheIdentifier) {
    core::Document document = document_of({para(1, "top")});
    apply(document, R"({"blocks":[{"type":"heading","id":1,"text":"T"}]})", 0);
    const auto& heading = std::get<core::HeadingBlock>(document.content[0].value);
    // Page and box entries are keyed by identifier, so keeping 1 leaves such entries attached to
    // the rewritten block. Its text is a new node with the next free identifier.
    EXPECT_EQ(heading.id, 1u);
    EXPECT_EQ(std::get<core::TextInline>(heading.content[0].value).id, 5000u);
}

TEST(HookResponse, FindWalksDownToTheNestingLimit) {
    // Section i holds section i + 1; the innermost, id 300, sits at depth 300.
    core::Block nested = section(300, {});
    // The condition compares first and decrements afterwards, so the body runs with 299 first and
    // 0 last. Section 0 ends up outermost, which makes each section's identifier equal to its
    // depth.
    for (core::NodeId id = 300; id-- > 0;)
        nested = section(id, {std::move(nested)});
    std::vector<core::Block> blocks{std::move(nested)};
    // Depth 256 is the last level the search enters; 257 exists in the tree but is reported as not
    // found.
    EXPECT_TRUE(find_node_by_id(blocks, 256));
    EXPECT_FALSE(find_node_by_id(blocks, 257));
    const std::vector<core::Block> before = blocks;
    // The rewrite has to stop at the same depth as the search and leave the whole tree unchanged,
    // which the comparison with the copy proves.
    rewrite_block_by_id(blocks, 257, "paragraph", 1, 900, "too deep");
    EXPECT_EQ(blocks, before);
    rewrite_block_by_id(blocks, 256, "paragraph", 1, 901, "at the limit");
    EXPECT_NE(blocks, before);
}

TEST(HookResponse, OneAnswerKeepsItsOrder) {
    core::Document document = document_of({page_break(1), page_break(2), page_break(3)});
    add_pages(document, {792});
    // The keys stand in the reverse of the order in which they are applied: spans, regions,
    // blocks. Spans have to go first, because once a region has put text on the page they would
    // stay raw spans and "span" would be missing from the content.
    const std::string answer = R"({"blocks":[{"type":"paragraph","text":"block"}],)"
                               R"("regions":[{"label":"text","text":"region"}],)"
                               R"("spans":[{"text":"span"}],"tables":[1]})";
    apply(document, answer, 0);
    // Three breaks make pages 0 to 3, so page 9 lies past the end. Its blocks are appended after
    // the last break, and no breaks are added to fill the gap.
    apply(document, answer, 9);
    EXPECT_EQ(picture(document.content),
              "P(span) P(region) P(block) PB PB PB P(span) P(region) P(block)");
}

TEST(HookResponse, AnswersOfTheWrongShapeChangeNothing) {
    // A list under a known key that is empty or not an array is ignored without a message. The
    // last answer has the shape of a document-level one, and its pages key means nothing when a
    // single page is answered.
    const char* answers[] = {
        "[]", R"("spans")", "null", "{}", R"({"spans":[]})", R"({"spans":{"text":"a"}})",
        R"({"regions":"heading"})", R"({"blocks":3})", R"({"overlays":[1],"labels":"a","entities":{}})",
        R"({"pages":[{"page_index":0,"spans":[{"text":"a"}]}]})",
    };
    for (const char* answer : answers) {
        core::Document document = document_of({para(1, "x")});
        EXPECT_EQ(apply(document, answer, 0), "") << answer;
        EXPECT_EQ(picture(document.content), "P(x)") << answer;
        // An answer with nothing to apply must not create the layer either, since its mere
        // presence is visible to later code.
        EXPECT_FALSE(document.presentation) << answer;
        EXPECT_TRUE(document.metadata.properties.empty()) << answer;
    }
}

// The layer is made as soon as the list has an entry, before it is known whether any entry can be
// read. An empty list, by contrast, leaves the document without one.
TEST(HookResponse, SpansThatAllFailStillMakeTheLayer) {
    core::Document document = document_of({});
    apply(document, R"({"spans":[{"bbox":[1,2,3,4]}]})", 0);
    ASSERT_TRUE(document.presentation);
    EXPECT_TRUE(document.presentation->raw_spans.empty());
    EXPECT_TRUE(document.content.empty());
}

TEST(HookResponse, PropertyKeysAreStoredForTheAnsweredPage) {
    core::Document document = document_of({});
    apply(document, R"({"entities":[{"t":"ORG"}],"labels":{"lang":"de"},"overlays":{"ner":{"n":2}}})", 7);
    // Entities are kept as JSON text under a key that ends in the page. The label and overlay keys
    // below carry no page; a string value is stored without its quotes and a number as its digits.
    EXPECT_EQ(document.metadata.properties["hook.entities.page.7"], R"([{"t":"ORG"}])");
    EXPECT_EQ(document.metadata.properties["hook.label.lang"], "de");
    EXPECT_EQ(document.metadata.properties["hook.overlay.ner.n"], "2");
}

TEST(HookResponse, IdentifiersRunningOut) {
    // One identifier left: enough for no paragraph and no region.
    core::Document document = document_of({}, core::limits::max_node_id);
    core::presentation_mut(document);
    apply(document, R"({"spans":[{"text":"a"},{"text":"b"}],"regions":[{"label":"text"}],)"
                    R"("blocks":[{"type":"code_block"}]})",
          0);
    // Raw spans carry no identifier, so both are kept when the counter runs out. Content and page
    // entries must stay empty together, so that no page entry points to a block that was never
    // added.
    EXPECT_EQ(document.presentation->raw_spans.size(), 2u);
    EXPECT_TRUE(document.content.empty());
    EXPECT_EQ(document.presentation->page_assignments.count(), 0u);
}

TEST(HookResponse, OverlayEntriesPastTheLimitAreRefused) {
    core::DenseOverlay<std::uint64_t> pages;
    core::DenseOverlay<core::BoundingBox> boxes;
    overlay_set_page(pages, core::limits::max_node_id + 1, 3);
    overlay_set_bbox(boxes, core::limits::max_node_id + 1, {1, 2, 3, 4});
    // Counts slots, not entries: a refused identifier must not even make the storage grow.
    EXPECT_EQ(pages.slot_count(), 0u);
    EXPECT_EQ(boxes.slot_count(), 0u);
    overlay_set_page(pages, 4, 3);
    overlay_set_page(pages, 4, 5);
    // Setting the same identifier again replaces its value, so there is still one entry and it
    // holds the later page.
    EXPECT_EQ(pages.count(), 1u);
    EXPECT_EQ(*pages.get(4), 5u);
}

// Each entry of pages is handled separately: a bad one prints its own line and is skipped, and the
// others still apply.
TEST(HookResponse, DocumentAnswers) {
    struct Case {
        const char* name;
        const char* answer;
        const char* content;
        std::string printed;
    };
    // Only an unsigned integer is accepted as page_index, so 1.0, -1 and "1" are reported as
    // missing, just like an entry that is not an object. An answer in the single-page form, with
    // spans at the top level, is refused with one message.
    const Case cases[] = {
        {"entries good, missing and out of bounds",
         R"({"pages":[{"page_index":0,"blocks":[{"type":"paragraph","text":"a"}]},{"blocks":[]},)"
         R"({"page_index":5,"blocks":[{"type":"paragraph","text":"b"}]}]})",
         "P(x) P(a) PB PB",
         "hook: document-level response page entry missing 'page_index', skipping\n"
         "hook: document-level response page_index 5 out of bounds (doc has 3 pages), skipping\n"},
        {"indexes that are not unsigned integers", R"({"pages":[{"page_index":1.0},{"page_index":-1},)"
                                                   R"({"page_index":"1"},3]})",
         "P(x) PB PB",
         "hook: document-level response page entry missing 'page_index', skipping\n"
             "hook: document-level response page entry missing 'page_index', skipping\n"
             "hook: document-level response page entry missing 'page_index', skipping\n"
             "hook: document-level response page entry missing 'page_index', skipping\n"},
        {"the last page", R"({"pages":[{"page_index":2,"regions":[{"label":"heading","text":"h"}]}]})",
         "P(x) PB PB H1(h)", ""},
        {"empty pages", R"({"pages":[]})", "P(x) PB PB", ""},
        {"no pages", R"({"spans":[{"text":"a"}]})", "P(x) PB PB",
         "hook: document-level response missing 'pages' array, ignoring\n"},
        {"not an object", R"([{"page_index":0}])", "P(x) PB PB",
         "hook: document-level response missing 'pages' array, ignoring\n"},
    };
    for (const Case& c : cases) {
        // Two breaks and no layer make three pages, the count the message reports. Index 2 is thus
        // the last valid one, and its blocks go after the final break.
        core::Document document = document_of({para(1, "x"), page_break(2), page_break(3)});
        EXPECT_EQ(apply_document(document, c.answer), c.printed) << c.name;
        EXPECT_EQ(picture(document.content), c.content) << c.name;
    }
}

}  // namespace response_test
}  // namespace zarn::app
