/*
 * Builds small presentations in memory, runs them through ppt_to_document and compares the
 * resulting blocks, pages and metadata with hand-written ones. presentation() wraps slides in a
 * PptDocument, and convert() adds the call and demands success without warnings; tests that need a
 * selection, a slide size or their own metadata call the converter themselves. The block builders
 * take node ids as arguments, so the expected values also pin the numbering: a block takes its id
 * before its inlines, a notes section after its children.
 */
#include "ppt/src/convert.h"

#include "core/src/document/block_text.h"
#include "ppt/tests/slide_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::ppt {
namespace convert_test {

using test::block;
using test::notes;
using test::run;
using test::slide;

// The page count is taken before the slides are moved away, and it covers all of them, whatever a
// page limit later leaves out.
PptDocument presentation(std::vector<PptSlide> slides) {
    PptDocument document;
    document.metadata = core::metadata_with_page_count(slides.size());
    document.slides = std::move(slides);
    return document;
}

// Uses EXPECT because a fatal ASSERT can only return from a void function. A warning fails the
// calling test, so the slides passed in must convert without one.
core::Document convert(std::vector<PptSlide> slides, std::uint64_t max_pages = 100'000) {
    test::RecordingSink sink;
    auto converted = ppt_to_document(presentation(std::move(slides)), sink, max_pages);
    EXPECT_TRUE(converted.ok());
    EXPECT_TRUE(sink.warnings.empty());
    return std::move(converted).value();
}

// Just bold and italic are set on the style; a font size is expected in the presentation layer
// instead, under the inline's id.
core::Inline text(core::NodeId id, std::string value, bool bold = false, bool italic = false) {
    core::TextStyle style;
    style.bold = bold;
    style.italic = italic;
    return core::Inline{core::TextInline{id, std::move(value), style}};
}

core::Block heading(core::NodeId id, std::uint8_t level, std::vector<core::Inline> inlines) {
    return core::Block{core::HeadingBlock{id, level, std::move(inlines)}};
}

core::Block paragraph(core::NodeId id, std::vector<core::Inline> inlines) {
    return core::Block{core::ParagraphBlock{id, std::move(inlines)}};
}

core::Block page_break(core::NodeId id) { return core::Block{core::PageBreakBlock{id}}; }

core::Block notes_section(core::NodeId id, std::vector<core::Block> children) {
    return core::Block{core::SectionBlock{id, core::SectionRole{core::SectionRoleKind::Notes, ""}, std::move(children)}};
}

// The blocks are built without a run list, so the text type alone decides: both title types give
// level 1, the centre body level 2, the rest paragraphs. The three heading types also expect bold
// text by default.
TEST(PptToDocument, TextTypesMakeHeadingsOrParagraphs) {
    struct Case {
        const char* name;
        PptTextType type;
        core::Block block;
    };
    const Case cases[] = {
        {"title", PptTextType::Title, heading(0, 1, {text(1, "x", true)})},
        {"centre title", PptTextType::CenterTitle, heading(0, 1, {text(1, "x", true)})},
        {"centre body", PptTextType::CenterBody, heading(0, 2, {text(1, "x", true)})},
        {"body", PptTextType::Body, paragraph(0, {text(1, "x")})},
        {"notes type on the slide", PptTextType::Notes, paragraph(0, {text(1, "x")})},
        {"other", PptTextType::Other, paragraph(0, {text(1, "x")})},
        {"half body", PptTextType::HalfBody, paragraph(0, {text(1, "x")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Document document = convert({slide({block("x", c.type)})});
        EXPECT_EQ(document.content, std::vector<core::Block>{c.block});
        // An unsized run leaves the layer its page alone.
        ASSERT_TRUE(document.presentation.has_value());
        EXPECT_TRUE(document.presentation->text_styling.empty());
        EXPECT_EQ(document.presentation->pages, std::vector<core::PageDef>{core::PageDef{}});
    }
}

// A lone run is expected to style the whole text: run(2) applies to all nine characters of "Body
// text". Two runs split the text by their counts, so 5 and 3 over the eleven characters of "Hello
// World" leave "rld" plain. Counts are UTF-16 units, and the emoji takes two, so the first run of
// 2 ends right before "ab".
TEST(PptToDocument, RunsGiveStylesAndSizes) {
    struct Case {
        const char* name;
        PptTextBlock block;
        std::vector<core::Inline> inlines;
        std::vector<std::pair<core::NodeId, double>> sizes;  // text_styling font sizes by inline
    };
    const Case cases[] = {
        {"an empty run list keeps the title's bold", block("T", PptTextType::Title, std::vector<PptCharRun>{}),
         {text(1, "T", true)}, {}},
        {"one run without bold: the title's default does not apply", block("Title", PptTextType::Title, {{run(5)}}),
         {text(1, "Title")}, {}},
        {"one run's flags and size on the whole text",
         block("Body text", PptTextType::Body, {{run(2, true, true, 18.0)}}), {text(1, "Body text", true, true)},
         {{1, 18.0}}},
        {"split runs, sized where the run says, the rest plain",
         block("Hello World", PptTextType::Body, {{run(5, true, std::nullopt, 24.0), run(3, std::nullopt, true)}}),
         {text(1, "Hello", true), text(2, " Wo", false, true), text(3, "rld")}, {{1, 24.0}}},
        {"split runs covering all of a surrogate pair",
         block("\xF0\x9F\x98\x80" "ab", PptTextType::Body, {{run(2, true), run(2, false, false, 9.5)}}),
         {text(1, "\xF0\x9F\x98\x80", true), text(2, "ab")}, {{2, 9.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Document document = convert({slide({c.block})});
        ASSERT_EQ(document.content.size(), 1u);
        const core::Block& converted = document.content[0];
        // Title blocks become headings and body blocks paragraphs, so the inlines are looked for
        // in both. For another kind of block this stays null and the test stops.
        const std::vector<core::Inline>* inlines = nullptr;
        if (const auto* h = std::get_if<core::HeadingBlock>(&converted.value))
            inlines = &h->content;
        if (const auto* p = std::get_if<core::ParagraphBlock>(&converted.value))
            inlines = &p->content;
        ASSERT_NE(inlines, nullptr);
        EXPECT_EQ(core::block_id(converted), 0u);
        EXPECT_EQ(*inlines, c.inlines);
        ASSERT_TRUE(document.presentation.has_value());  // the slide's page at the least
        // The number of entries is compared first, so styling on an inline that the case does not
        // list fails too; the loop looks up only the listed ones.
        EXPECT_EQ(document.presentation->text_styling.size(), c.sizes.size());
        for (const auto& [id, size] : c.sizes) {
            const core::TextStyling* styling = document.presentation->text_styling.get(id);
            ASSERT_NE(styling, nullptr);
            // Just the font size is set, so other styling on the inline would break the equality.
            core::TextStyling expected;
            expected.font_size = size;
            EXPECT_EQ(*styling, expected);
        }
    }
}

// Follows the numbering across slides: Title takes 0 and 1, Body 2 and 3, the notes 4 to 7, their
// section 8, the break 9, and Next 10 and 11. The empty note leaves neither a paragraph nor a gap
// in the ids.
TEST(PptToDocument, NotesFollowTheSlideInOneSection) {
    const core::Document document =
        convert({slide({block("Title", PptTextType::Title), block("Body")}, {notes("First"), notes(""), notes("Second")}),
                 slide({block("Next")})});
    std::vector<core::Block> notes_paragraphs = {paragraph(4, {text(5, "First")}), paragraph(6, {text(7, "Second")})};
    const std::vector<core::Block> expected = {
        heading(0, 1, {text(1, "Title", true)}),
        paragraph(2, {text(3, "Body")}),
        notes_section(8, std::move(notes_paragraphs)),
        page_break(9),
        paragraph(10, {text(11, "Next")}),
    };
    EXPECT_EQ(document.content, expected);
}

// Once there is content, a following slide brings a break even if a slide between is empty: A,
// nothing, C gives breaks 2 and 3 side by side. Empty slides before the first content give none,
// and a block with empty text does not count as content.
TEST(PptToDocument, PageBreaksOnlyAfterContent) {
    struct Case {
        const char* name;
        std::vector<PptSlide> slides;
        std::vector<core::Block> content;
    };
    std::vector<Case> cases;
    cases.push_back({"an empty first slide gives no leading break",
                     {slide({block("")}), slide({block("B")})},
                     {paragraph(0, {text(1, "B")})}});
    cases.push_back({"an empty slide between two gives two breaks in a row",
                     {slide({block("A")}), slide({}), slide({block("C")})},
                     {paragraph(0, {text(1, "A")}), page_break(2), page_break(3), paragraph(4, {text(5, "C")})}});
    std::vector<core::Block> only_notes;
    only_notes.push_back(paragraph(0, {text(1, "N")}));
    cases.push_back({"a slide with only notes is content",
                     {slide({}, {notes("N")}), slide({block("B")})},
                     {notes_section(2, std::move(only_notes)), page_break(3), paragraph(4, {text(5, "B")})}});
    cases.push_back({"empty slides only", {slide({}), slide({block("")}, {notes("")})}, {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(std::move(c.slides)).content, c.content);
    }
}

// Pages keep their zero-based index in the whole deck: first and last gives 0 and 2, not 0 and 1.
// The page limit works on that index too, not on the number selected, so selecting 1 and 2 with a
// limit of 2 leaves just slide 1. An index past the end selects nothing and is no error.
TEST(PptToDocument, SelectedSlidesArePages) {
    using Selection = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        const char* name;
        Selection selection;
        std::uint64_t max_pages;
        std::vector<std::string> texts;  // of the top-level blocks, page breaks as "|"
        // A break belongs to the slide it introduces, so the first "|" is on page 1.
        std::vector<std::uint64_t> pages;  // of the same blocks
        std::vector<std::uint64_t> defs;
    };
    const Case cases[] = {
        {"every slide", std::nullopt, 100, {"one", "|", "two", "said", "|", "three"}, {0, 1, 1, 1, 2, 2}, {0, 1, 2}},
        {"the second alone, notes and all", Selection{{1}}, 100, {"two", "said"}, {1, 1}, {1}},
        {"first and last", Selection{{0, 2}}, 100, {"one", "|", "three"}, {0, 2, 2}, {0, 2}},
        {"past the last", Selection{{3}}, 100, {}, {}, {}},
        {"max pages cuts the selection", Selection{{1, 2}}, 2, {"two", "said"}, {1, 1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PptDocument document = presentation(
            {slide({block("one")}), slide({block("two")}, {notes("said")}), slide({block("three")})});
        test::RecordingSink sink;
        auto converted = ppt_to_document(std::move(document), sink, c.max_pages, core::PageFilter::of(c.selection));
        ASSERT_TRUE(converted.ok());
        const core::Document& out = converted.value();
        std::vector<std::string> texts;
        std::vector<std::uint64_t> pages;
        for (const core::Block& converted_block : out.content) {
            const bool is_break = std::holds_alternative<core::PageBreakBlock>(converted_block.value);
            // block_text gets a span, so the single block is wrapped in one of length 1; for the
            // notes section the expected text is that of its paragraph, "said".
            texts.push_back(is_break ? "|" : core::block_text(std::span<const core::Block>(&converted_block, 1)));
            ASSERT_TRUE(out.presentation.has_value());
            const std::uint64_t* page = out.presentation->page_assignments.get(core::block_id(converted_block));
            ASSERT_NE(page, nullptr) << texts.back();
            pages.push_back(*page);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(pages, c.pages);
        std::vector<std::uint64_t> defs;
        // The case past the last slide expects no pages, so the layer may be absent there; the
        // check inside the loop above does not run when there are no blocks.
        if (out.presentation)
            for (const core::PageDef& page : out.presentation->pages)
                defs.push_back(page.index);
        EXPECT_EQ(defs, c.defs);
    }
}

// Runs once without a size, expecting 0 by 0, and once with 720 by 540. Both slides must carry the
// same size, each under its own index.
TEST(PptToDocument, SlidesCarryTheSizeTheFileGives) {
    for (const std::optional<PptSlideSize>& size : {std::optional<PptSlideSize>{}, std::optional(PptSlideSize{720, 540})}) {
        PptDocument document = presentation({slide({block("one")}), slide({block("two")})});
        document.slide_size = size;
        test::RecordingSink sink;
        auto converted = ppt_to_document(std::move(document), sink, 100);
        ASSERT_TRUE(converted.ok());
        ASSERT_TRUE(converted.value().presentation.has_value());
        const std::vector<core::PageDef> expected = {
            core::PageDef{0, size ? 720.0 : 0.0, size ? 540.0 : 0.0, 0, 0, 0},
            core::PageDef{1, size ? 720.0 : 0.0, size ? 540.0 : 0.0, 0, 0, 0}};
        EXPECT_EQ(converted.value().presentation->pages, expected);
    }
}

// The limit cuts content, not metadata: with a limit of 0 or 1 the page count is still 2. A limit
// of 0 succeeds and gives no blocks, and 5 gives the same as 2 for a deck of two slides.
TEST(PptToDocument, PageLimitKeepsTheWholeMetadata) {
    struct Case {
        std::uint64_t max_pages;
        std::vector<std::string> texts;
    };
    const Case cases[] = {{0, {}}, {1, {"one"}}, {2, {"one", "two"}}, {5, {"one", "two"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_pages);
        PptDocument document = presentation({slide({block("one")}), slide({block("two")})});
        document.metadata.title = "Deck";
        // Copied here because the document is moved into the converter below.
        core::DocumentMetadata metadata = document.metadata;
        test::RecordingSink sink;
        auto converted = ppt_to_document(std::move(document), sink, c.max_pages);
        ASSERT_TRUE(converted.ok());
        EXPECT_EQ(converted.value().metadata, metadata);
        EXPECT_EQ(converted.value().metadata.page_count, 2u);
        std::vector<std::string> texts;
        for (const core::Block& converted_block : converted.value().content) {
            if (std::holds_alternative<core::PageBreakBlock>(converted_block.value))
                continue;
            const auto* p = std::get_if<core::ParagraphBlock>(&converted_block.value);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->content.size(), 1u);
            const auto* inline_text = std::get_if<core::TextInline>(&p->content[0].value);
            ASSERT_NE(inline_text, nullptr);
            texts.push_back(inline_text->text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

}  // namespace convert_test
}  // namespace zarn::ppt
