/*
 * Checks how a document is cut into chunks and written as JSON lines, one line per chunk with its
 * text, citation and metadata. Test documents are lists of Item values that make_document numbers
 * and assigns to pages; chunks_output then writes them into a string, which is compared as a
 * whole. Tables of cases cover the rules of the page, heading, section and size strategies, and
 * one larger sample is compared with stored output for each of them. The remaining tests cover the
 * source name, the text of inlines, escaping and a sink that fails.
 */
#include "app/src/output/chunk_writer.h"

#include "app/tests/output/failing_sink.h"
#include "app/tests/output/golden.h"
#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace chunk_writer_test {

// Inlines keep the identifier 0. Only top-level blocks are renumbered later, and the page entries
// hang on those.
core::Inline text_inline(std::string text) { return core::Inline{core::TextInline{0, std::move(text), {}}}; }

// One top-level block of a test document and the page it lies on, if any.
struct Item {
    core::Block block;
    // Empty means that no page entry is made at all, which is different from page 0.
    std::optional<std::uint64_t> page;
};

Item para(std::string text, std::optional<std::uint64_t> page = std::nullopt) {
    return {core::Block{core::ParagraphBlock{0, {text_inline(std::move(text))}}}, page};
}

// The level is passed on unchecked, so a case can also build a heading of level 0.
Item head(std::uint8_t level, std::string text, std::optional<std::uint64_t> page = std::nullopt) {
    return {core::Block{core::HeadingBlock{0, level, {text_inline(std::move(text))}}}, page};
}

Item page_break() { return {core::Block{core::PageBreakBlock{0}}, std::nullopt}; }

// Top-level blocks get the identifiers 0, 1, 2, ... in order; the document
// has a presentation layer exactly when some item names a page.
core::Document make_document(std::vector<Item> items) {
    core::Document document = core::new_document();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The identifier has to equal the index, because the page entry below is stored under i.
        // The visit sets it on whichever kind of block the item holds.
        std::visit([&](auto& block) { block.id = i; }, items[i].block.value);
        if (items[i].page) {
            // The first item with a page creates the layer. The check is an EXPECT because gtest's
            // ASSERT macros can only be used in functions returning void.
            EXPECT_TRUE(core::presentation_mut(document).page_assignments.set(i, *items[i].page).ok());
        }
        document.content.push_back(std::move(items[i].block));
    }
    return document;
}

// Collects everything written into one string. No source is passed, so a citation without a page
// or heading path comes out as {}.
std::string chunks_output(const core::Document& document, ChunkBy strategy, std::uint64_t size = 2000) {
    std::string out;
    StringSink sink(out);
    EXPECT_TRUE(write_chunks(document, strategy, size, sink).ok());
    return out;
}

struct Case {
    const char* name;
    std::vector<Item> items;
    ChunkBy strategy;
    // Only the size strategy depends on it: the page, heading and section cases pass 0 and still
    // get several blocks in one chunk.
    std::uint64_t size;
    // The complete output, including the newline after the last chunk, so a surplus chunk fails
    // the case as well.
    std::string expected;
};

void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // make_document takes its items by value and moves the blocks out of that copy, so the
        // case table itself stays intact.
        EXPECT_EQ(chunks_output(make_document(c.items), c.strategy, c.size), c.expected);
    }
}

// A chunk is written only if its text holds something other than white space. The blank heading
// shows that this also goes for the strategies that treat headings in a special way.
TEST(ChunkWriter, WritesNothingWithoutNonBlankText) {
    // Every Unicode White_Space form counts as blank, not just ASCII.
    const std::vector<Item> blank = {para(""), para(" \t\n"), para("\u00a0\u2003\u3000\u2028\u0085"), page_break(),
                                     head(1, " ")};
    for (ChunkBy strategy : {ChunkBy::Page, ChunkBy::Heading, ChunkBy::Section, ChunkBy::Size}) {
        SCOPED_TRACE(std::string(chunk_by_text(strategy)));
        EXPECT_EQ(chunks_output(make_document({}), strategy), "");
        EXPECT_EQ(chunks_output(make_document(blank), strategy), "");
    }
}

// The spaces around the word joiner appear in the output: text is tested for being blank but is
// not trimmed.
TEST(ChunkWriter, NonWhiteSpaceLookalikesAreText) {
    // U+200B (zero width space) and U+2060 are not White_Space.
    run_cases({
        {"zero width space", {para("\u200b")}, ChunkBy::Size, 10,
         "{\"text\":\"\u200b\",\"citation\":{},\"metadata\":{\"strategy\":\"size\",\"chunk_index\":0,"
         "\"oversize\":false}}\n"},
        {"word joiner", {para(" \u2060 ")}, ChunkBy::Size, 10,
         "{\"text\":\" \u2060 \",\"citation\":{},\"metadata\":{\"strategy\":\"size\",\"chunk_index\":0,"
         "\"oversize\":false}}\n"},
    });
}

// A chunk ends at a page break or when the page changes, but only if the text gathered so far is
// not blank.
TEST(ChunkWriter, PageStrategy) {
    // In the last case the blank text of page 0 is not written when page 1 begins. It stays in the
    // buffer, "a" is joined to it, and the chunk " \na" cites page 1. In the case before it, "a"
    // has no page, so page 2 is taken over as the first known page without ending the chunk, and
    // "c" stays with it. A blank block between two others adds an empty line: "a", "" and "b" give
    // a\n\nb.
    run_cases({
        {"without presentation: one chunk per run between breaks",
         {para("a"), para("b"), page_break(), para("c")},
         ChunkBy::Page,
         0,
         R"({"text":"a\nb","citation":{},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
{"text":"c","citation":{},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}}
)"},
        {"a page change ends a chunk",
         {para("a", 0), para("b", 0), para("c", 1)},
         ChunkBy::Page,
         0,
         R"({"text":"a\nb","citation":{"page":0},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
{"text":"c","citation":{"page":1},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}}
)"},
        {"a break on the same page also ends a chunk",
         {para("a", 0), page_break(), para("b", 0)},
         ChunkBy::Page,
         0,
         R"({"text":"a","citation":{"page":0},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
{"text":"b","citation":{"page":0},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}}
)"},
        {"a blank block is kept in the text",
         {para("a", 0), para("", 0), para("b", 0)},
         ChunkBy::Page,
         0,
         R"({"text":"a\n\nb","citation":{"page":0},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
)"},
        {"a block without a page keeps the current one",
         {para("a"), para("b", 2), para("c"), para("d", 3)},
         ChunkBy::Page,
         0,
         R"({"text":"a\nb\nc","citation":{"page":2},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
{"text":"d","citation":{"page":3},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}}
)"},
        {"a blank buffer is carried across a page change and a break",
         {para(" ", 0), para("a", 1), page_break(), para(" ", 1), page_break(), para("b", 1)},
         ChunkBy::Page,
         0,
         R"({"text":" \na","citation":{"page":1},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
{"text":" \nb","citation":{"page":1},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}}
)"},
    });
}

// Every citation names the input when the caller gives it, so that the
// chunks of a batch can be told apart; an empty citation gets it too.
TEST(ChunkWriter, SourceJoinsEveryCitation) {
    std::string out;
    StringSink sink(out);
    // Only "b" has a page entry, so the two chunks show a citation that holds nothing but the
    // source and one where it follows the page.
    ASSERT_TRUE(write_chunks(make_document({para("a"), page_break(), para("b", 1)}), ChunkBy::Page, 0, sink, "x.md")
                    .ok());
    EXPECT_EQ(out,
              R"({"text":"a","citation":{"source":"x.md"},"metadata":{"strategy":"page","chunk_index":0,"oversize":false}}
{"text":"b","citation":{"page":1,"source":"x.md"},"metadata":{"strategy":"page","chunk_index":1,"oversize":false}}
)");
}

// Headings are not part of the chunk text here but set the path for what follows. With the section
// strategy only the top level does so, and a level 2 heading is text like "B" in "B\nx".
TEST(ChunkWriter, HeadingAndSectionStrategies) {
    // In the first case "A" gives the path [A]. "C" at level 3 fills the missing level 2 with an
    // empty title, giving [A,"",C], and "B" at level 2 cuts back to [A] before adding itself:
    // [A,B]. In the page range case the pages 3, 5 and 2 give [2,5]; the 5 comes from a blank
    // block whose text is left out, and the headings' own pages 0 and 6 do not count. "z" has no
    // page, so its citation has no range.
    run_cases({
        {"missing levels get empty titles, a shallower heading truncates",
         {head(1, "A"), para("x"), head(3, "C"), para("y"), head(2, "B"), para("z")},
         ChunkBy::Heading,
         0,
         R"({"text":"x","citation":{"heading_path":["A"]},"metadata":{"strategy":"heading","chunk_index":0,"oversize":false}}
{"text":"y","citation":{"heading_path":["A","","C"]},"metadata":{"strategy":"heading","chunk_index":1,"oversize":false}}
{"text":"z","citation":{"heading_path":["A","B"]},"metadata":{"strategy":"heading","chunk_index":2,"oversize":false}}
)"},
        {"text before the first heading has an empty path; level 0 counts as 1",
         {para("pre"), head(2, "A"), head(0, "Z"), para("x")},
         ChunkBy::Heading,
         0,
         R"({"text":"pre","citation":{"heading_path":[]},"metadata":{"strategy":"heading","chunk_index":0,"oversize":false}}
{"text":"x","citation":{"heading_path":["Z"]},"metadata":{"strategy":"heading","chunk_index":1,"oversize":false}}
)"},
        {"section: lower headings are content and the path holds one title",
         {head(1, "A"), head(2, "B"), para("x"), head(1, "C"), para("y")},
         ChunkBy::Section,
         0,
         R"({"text":"B\nx","citation":{"heading_path":["A"]},"metadata":{"strategy":"section","chunk_index":0,"oversize":false}}
{"text":"y","citation":{"heading_path":["C"]},"metadata":{"strategy":"section","chunk_index":1,"oversize":false}}
)"},
        {"page range: content pages only, blank blocks widen it, cleared at each heading",
         {head(1, "A", 0), para("x", 3), para("", 5), para("y", 2), head(1, "B", 6), para("z")},
         ChunkBy::Heading,
         0,
         R"({"text":"x\ny","citation":{"heading_path":["A"],"page_range":[2,5]},"metadata":{"strategy":"heading","chunk_index":0,"oversize":false}}
{"text":"z","citation":{"heading_path":["B"]},"metadata":{"strategy":"heading","chunk_index":1,"oversize":false}}
)"},
        {"blank blocks are not joined into the text",
         {head(1, "A"), para("x"), para(" "), para("y")},
         ChunkBy::Heading,
         0,
         R"({"text":"x\ny","citation":{"heading_path":["A"]},"metadata":{"strategy":"heading","chunk_index":0,"oversize":false}}
)"},
    });
}

TEST(ChunkWriter, HeadingTitleSkipsBreaksAndReferences) {
    // The title is the text of the inlines put together with nothing between them. Both breaks and
    // the reference vanish without leaving a space, so the three pieces form one word.
    core::Block heading{core::HeadingBlock{
        0,
        1,
        {text_inline("Intro"), core::Inline{core::SoftBreak{0}}, text_inline("duc"),
         core::Inline{core::FootnoteRefInline{0, "1"}}, core::Inline{core::LineBreak{0}}, text_inline("tion")}}};
    // A paragraph has to follow, because a heading with no text after it produces no chunk and its
    // title would not be seen.
    core::Document document = make_document({{std::move(heading), std::nullopt}, para("x")});
    EXPECT_EQ(
        chunks_output(document, ChunkBy::Heading),
        R"({"text":"x","citation":{"heading_path":["Introduction"]},"metadata":{"strategy":"heading","chunk_index":0,"oversize":false}}
)");
}

// Blocks are gathered as long as the joined text stays within the target. No block is split: one
// that is longer than the target by itself gets its own chunk, marked oversize.
TEST(ChunkWriter, SizeStrategy) {
    const std::string fifteen(15, 'c');
    // With a target of 10, two blocks of 4 need 4 + 1 + 4 = 9 and share a chunk, while 4 + 1 + 6 =
    // 11 splits. The limit is inclusive: three letters plus newline plus one make exactly 5 and
    // fit a target of 5, although they take 9 bytes. An oversize block first forces out the
    // pending text, which keeps the order. Blank blocks do not widen the page range here, unlike
    // under headings, so pages 4, 9 and 2 give [2,4].
    run_cases({
        {"blocks that fit share a chunk",
         {para("aaaa"), para("bbbb")},
         ChunkBy::Size,
         10,
         R"({"text":"aaaa\nbbbb","citation":{},"metadata":{"strategy":"size","chunk_index":0,"oversize":false}}
)"},
        {"the separator counts towards the target",
         {para("aaaa"), para("bbbbbb")},
         ChunkBy::Size,
         10,
         R"({"text":"aaaa","citation":{},"metadata":{"strategy":"size","chunk_index":0,"oversize":false}}
{"text":"bbbbbb","citation":{},"metadata":{"strategy":"size","chunk_index":1,"oversize":false}}
)"},
        {"an oversize block stands alone after the pending text",
         {para("aa", 0), para(fifteen, 1), para("bb", 2)},
         ChunkBy::Size,
         10,
         R"({"text":"aa","citation":{"page_range":[0,0]},"metadata":{"strategy":"size","chunk_index":0,"oversize":false}}
{"text":"ccccccccccccccc","citation":{"page_range":[1,1]},"metadata":{"strategy":"size","chunk_index":1,"oversize":true}}
{"text":"bb","citation":{"page_range":[2,2]},"metadata":{"strategy":"size","chunk_index":2,"oversize":false}}
)"},
        {"target 0 acts as 1",
         {para("a"), para("bc")},
         ChunkBy::Size,
         0,
         R"({"text":"a","citation":{},"metadata":{"strategy":"size","chunk_index":0,"oversize":false}}
{"text":"bc","citation":{},"metadata":{"strategy":"size","chunk_index":1,"oversize":true}}
)"},
        {"characters, not bytes, are counted",
         {para("\u00e9\u00e9\u00e9"), para("\u00e9")},
         ChunkBy::Size,
         5,
         "{\"text\":\"\u00e9\u00e9\u00e9\\n\u00e9\",\"citation\":{},\"metadata\":{\"strategy\":\"size\","
         "\"chunk_index\":0,\"oversize\":false}}\n"},
        {"three two-byte letters fit a target of 3",
         {para("\u00e9\u00e9\u00e9")},
         ChunkBy::Size,
         3,
         "{\"text\":\"\u00e9\u00e9\u00e9\",\"citation\":{},\"metadata\":{\"strategy\":\"size\","
         "\"chunk_index\":0,\"oversize\":false}}\n"},
        {"blank blocks are skipped with their pages",
         {para("a", 4), para(" ", 9), para("b", 2)},
         ChunkBy::Size,
         10,
         R"({"text":"a\nb","citation":{"page_range":[2,4]},"metadata":{"strategy":"size","chunk_index":0,"oversize":false}}
)"},
    });
}

// The heading titles rely on the same distinctions: links contribute the text inside them, while
// breaks, references and images contribute none.
TEST(InlinePlainText, TextOfEachInlineKind) {
    struct InlineCase {
        const char* name;
        core::Inline node;
        // Empty means that this kind of inline has no text of its own. That differs from an empty
        // string, which a link without content gives.
        std::optional<std::string> text;
    };
    // A link inside a link: the outer one holds "a" and this one, so the result is "abc". The soft
    // break between "b" and "c" adds nothing, not even a space.
    core::LinkInline nested_link{0, "u", {text_inline("b"), core::Inline{core::SoftBreak{0}}, text_inline("c")}};
    const InlineCase cases[] = {
        {"text", text_inline("a b"), "a b"},
        {"code", core::Inline{core::CodeInline{0, "x()"}}, "x()"},
        {"link", core::Inline{core::LinkInline{0, "u", {text_inline("a"), core::Inline{nested_link}}}}, "abc"},
        {"empty link", core::Inline{core::LinkInline{0, "u", {}}}, ""},
        {"footnote reference", core::Inline{core::FootnoteRefInline{0, "1"}}, std::nullopt},
        {"image", core::Inline{core::InlineImage{0, {0}, "alt"}}, std::nullopt},
        {"soft break", core::Inline{core::SoftBreak{0}}, std::nullopt},
        {"line break", core::Inline{core::LineBreak{0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inline_plain_text(c.node), c.text);
    }
}

using testing::FailingSink;

TEST(ChunkWriter, SinkFailureIsReturned) {
    FailingSink sink(0);
    auto result = write_chunks(make_document({para("a")}), ChunkBy::Page, 0, sink);
    ASSERT_FALSE(result.ok());
    // The sink's own error has to reach the caller with its text unchanged.
    EXPECT_EQ(result.error().text(), "disk full");
    EXPECT_EQ(sink.accepted, "");
}

TEST(ChunkWriter, EscapesTextInTheLine) {
    EXPECT_EQ(chunks_output(make_document({para("say \"hi\"\t\\ \x01 /\u00e9")}), ChunkBy::Page),
              "{\"text\":\"say \\\"hi\\\"\\t\\\\ \\u0001 /\u00e9\",\"citation\":{},\"metadata\":{\"strategy\":"
              "\"page\",\"chunk_index\":0,\"oversize\":false}}\n");
}

// Three pages: headings of levels 1 and 2, a table, a list inside a section
// and long paragraphs, the tail page holding text without a page entry.
core::Document sample_document() {
    // Both long paragraphs exceed 100 characters, the target of the size run below, so each of
    // them ends up alone in an oversize chunk there.
    const std::string long_one =
        "Extraction turns each source into one content tree, so that every writer reads the same blocks in the "
        "same order whatever the input format was.";
    const std::string long_two =
        "Chunks never split a block: a table, a list or a paragraph always lands whole in one chunk, even when it "
        "is longer than the target size.";
    // Wraps a string in a paragraph, as a cell holds blocks and not plain text. Nested nodes like
    // these keep their default identifiers.
    auto cell = [](std::string text) {
        core::TableCell c;
        c.content.push_back(core::Block{core::ParagraphBlock{0, {text_inline(std::move(text))}}});
        return c;
    };
    core::TableRow header{0, {cell("Name"), cell("Value")}, true};
    core::TableRow row{0, {cell("pages"), cell("3")}, false};
    core::Block table{core::TableBlock{0, core::new_table({header, row})}};

    core::ListBlock list;
    list.items.push_back(core::ListItem{0, {core::Block{core::ParagraphBlock{0, {text_inline("first")}}}}});
    list.items.push_back(core::ListItem{0, {core::Block{core::ParagraphBlock{0, {text_inline("second")}}}}});
    core::SectionBlock section;
    // The list sits one level down, so its items only show up in a chunk if the text of a section
    // is gathered from its children.
    section.children.push_back(core::Block{std::move(list)});

    // The breaks agree with the page entries. The closing paragraph has no entry and follows
    // blocks of page 2, so it tests how each strategy treats a missing page in a document that has
    // a layer.
    return make_document({
        head(1, "Overview", 0),
        para(long_one, 0),
        para("Short \"quoted\" note.", 0),
        page_break(),
        head(2, "Numbers", 1),
        {std::move(table), 1},
        para(long_two, 1),
        page_break(),
        head(1, "Caf\u00e9 notes", 2),
        {core::Block{std::move(section)}, 2},
        head(2, "Tail", 2),
        para("Closing words without a page."),
    });
}

TEST(ChunkWriter, GoldenPerStrategy) {
    const core::Document document = sample_document();
    struct GoldenCase {
        ChunkBy strategy;
        std::uint64_t size;
        const char* golden;
    };
    // The size run uses 100 instead of 2000 so that the sample is actually cut into several
    // chunks. A change to the sample affects all four stored files.
    const GoldenCase cases[] = {
        {ChunkBy::Page, 2000, "chunks_page.jsonl"},
        {ChunkBy::Heading, 2000, "chunks_heading.jsonl"},
        {ChunkBy::Section, 2000, "chunks_section.jsonl"},
        {ChunkBy::Size, 100, "chunks_size.jsonl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        testing::expect_golden(c.golden, chunks_output(document, c.strategy, c.size));
    }
}

}  // namespace chunk_writer_test
}  // namespace zarn::app
