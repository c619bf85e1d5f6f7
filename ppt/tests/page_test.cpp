/*
 * Checks how a slide's text blocks become plain text, styled spans and lines. Splitting a text by
 * its character runs comes first, since the span tests rest on it: a block's runs decide where its
 * text is cut and which pieces are bold or italic. The slide tests then put blocks and notes
 * together and check the positions, which are counts of what came before and not measured
 * coordinates. Slides are made with the builder's helpers, and a shared one with empty blocks
 * serves both the span and the line test.
 */
#include "ppt/src/page.h"

#include "ppt/tests/slide_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::ppt {
namespace page_test {

using test::block;
using test::notes;
using test::run;
using test::slide;

// Runs made this way carry a length but no bold or italic flag, which is different from a flag set
// to false: an absent one can leave the text type to decide.
std::vector<PptCharRun> runs_of(std::initializer_list<std::uint32_t> counts) {
    std::vector<PptCharRun> runs;
    for (std::uint32_t count : counts)
        runs.push_back(run(count));
    return runs;
}

TEST(PptSplitRuns, PiecesCountUtf16Units) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::uint32_t> counts;
        std::vector<std::string> pieces;
        std::string remaining;
    };
    // A run takes whole characters until its count is reached or passed, and at least one. An
    // emoji is two UTF-16 units, so a run of one still takes all of it, and the extra unit is not
    // charged to the next run, which gets "a". Broken UTF-8 is kept in its pieces and not dropped.
    // Some literals are split in two because a hex escape runs on over hex digits: "\x80" followed
    // directly by "ab" would be read as one escape.
    const Case cases[] = {
        {"runs shorter than the text", "Hello World", {5, 3}, {"Hello", " Wo"}, "rld"},
        {"exact cover", "abcd", {1, 3}, {"a", "bcd"}, ""},
        {"last run longer than the text", "abc", {2, 10}, {"ab", "c"}, ""},
        {"runs after the text's end yield nothing", "ab", {2, 1, 1}, {"ab"}, ""},
        {"zero-length runs take one character", "abc", {0, 0}, {"a", "b"}, "c"},
        {"two-byte characters count one unit", "\xC3\xA9t\xC3\xA9!", {1, 2}, {"\xC3\xA9", "t\xC3\xA9"}, "!"},
        {"three-byte characters count one unit", "\xE2\x82\xAC" "5", {1}, {"\xE2\x82\xAC"}, "5"},
        {"a surrogate pair passes a run of one", "\xF0\x9F\x98\x80" "ab", {1, 1}, {"\xF0\x9F\x98\x80", "a"}, "b"},
        {"a surrogate pair fills a run of two", "\xF0\x9F\x98\x80" "ab", {2, 1}, {"\xF0\x9F\x98\x80", "a"}, "b"},
        {"a surrogate pair is not split", "a\xF0\x9F\x98\x80" "b", {2, 1}, {"a\xF0\x9F\x98\x80", "b"}, ""},
        {"empty text", "", {3}, {}, ""},
        {"no runs", "abc", {}, {}, "abc"},
        {"a cut sequence stays whole", "\xE2\x82" "a", {1}, {"\xE2\x82"}, "a"},
        {"stray continuation bytes are one character", "\x80\x80" "a", {1}, {"\x80\x80"}, "a"},
        {"a lead byte at the very end", "a\xF0", {1, 5}, {"a", "\xF0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PptCharRun> runs;
        for (std::uint32_t count : c.counts)
            runs.push_back(run(count));
        // The pieces point back into the run list, so the list must be complete before the split
        // and outlive it.
        const PptSplitText split = ppt_split_runs(c.text, runs);
        std::vector<std::string> pieces;
        for (std::size_t i = 0; i < split.pieces.size(); ++i) {
            pieces.emplace_back(split.pieces[i].text);
            // Piece and run share an index because just the runs past the text's end yield
            // nothing, and those are the last ones.
            EXPECT_EQ(split.pieces[i].run, &runs[i]);  // each piece keeps its own run
        }
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(std::string(split.remaining), c.remaining);
    }
}

// A span as the operations make it: only text, y, bold and italic vary.
core::TextSpan span(std::string text, double y, bool bold, bool italic) {
    // Fields not set here keep their defaults, so an expected span also stands for an operation
    // that leaves them alone.
    core::TextSpan out;
    out.text = std::move(text);
    out.y = y;
    out.is_bold = bold;
    out.is_italic = italic;
    return out;
}

TEST(PptBlockSpans, BoldAndItalicFromTypeAndRuns) {
    struct Case {
        const char* name;
        PptTextBlock block;
        std::vector<core::TextSpan> spans;
    };
    // The number of runs picks the rule. With none, Title, CenterTitle and CenterBody are bold by
    // type. With one, the run covers the whole text, and its bold flag, if present, wins over the
    // type. With two or more, the text is split, the type no longer counts, and text after the
    // last run is plain: "Hello World" with runs of 5 and 3 gives "Hello", " Wo" and "rld". All
    // spans of a block get the y passed in, here 2.
    const Case cases[] = {
        {"title without runs is bold", block("T", PptTextType::Title), {span("T", 2, true, false)}},
        {"centre title without runs is bold", block("T", PptTextType::CenterTitle), {span("T", 2, true, false)}},
        {"centre body without runs is bold", block("T", PptTextType::CenterBody), {span("T", 2, true, false)}},
        {"title with an empty run list is bold", block("T", PptTextType::Title, std::vector<PptCharRun>{}),
         {span("T", 2, true, false)}},
        {"body without runs is plain", block("B"), {span("B", 2, false, false)}},
        {"half body without runs is plain", block("B", PptTextType::HalfBody), {span("B", 2, false, false)}},
        {"one run without flags keeps the title's bold", block("Title", PptTextType::Title, runs_of({5})),
         {span("Title", 2, true, false)}},
        {"one run not bold overrides the title", block("Title", PptTextType::Title, {{run(5, false)}}),
         {span("Title", 2, false, false)}},
        {"one run's flags on body text", block("Body", PptTextType::Body, {{run(2, true, true)}}),
         {span("Body", 2, true, true)}},
        {"one run covers the whole text whatever its count", block("Body", PptTextType::Body, {{run(1, true)}}),
         {span("Body", 2, true, false)}},
        {"two runs split, the rest plain",
         block("Hello World", PptTextType::Body, {{run(5, true), run(3, std::nullopt, true)}}),
         {span("Hello", 2, true, false), span(" Wo", 2, false, true), span("rld", 2, false, false)}},
        {"two runs on a title: absent bold is not bold",
         block("Title", PptTextType::Title, runs_of({2, 3})),
         {span("Ti", 2, false, false), span("tle", 2, false, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ppt_block_spans(c.block, 2), c.spans);
    }
}

TEST(PptSlideText, BlocksThenNotesBehindAMarker) {
    struct Case {
        const char* name;
        PptSlide slide;
        std::string text;
    };
    // The results fit a join by single line feeds in which the marker is a part of its own that
    // begins with a line feed. That gives the blank line after "B", and the leading line feed when
    // there are only notes. Empty notes bring no marker, and a text's own final line feed stays.
    const Case cases[] = {
        {"blocks and notes", slide({block("A"), block("B")}, {notes("N")}), "A\nB\n\n[Notes]\nN"},
        {"blocks only", slide({block("A"), block("B")}), "A\nB"},
        {"notes only", slide({}, {notes("N")}), "\n[Notes]\nN"},
        {"two notes blocks", slide({block("A")}, {notes("N1"), notes("N2")}), "A\n\n[Notes]\nN1\nN2"},
        {"empty blocks and notes are skipped", slide({block(""), block("A"), block("")}, {notes("")}), "A"},
        {"empty slide", slide({}), ""},
        {"text with its own line feeds", slide({block("a\nb")}, {notes("c\n")}), "a\nb\n\n[Notes]\nc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ppt_slide_text(c.slide), c.text);
    }
}

// Two blocks of 3 and 1 spans around an empty one, then notes: spans count
// y by spans before them, lines by lines before them.
PptSlide two_blocks_and_notes() {
    return slide({block("Hello World", PptTextType::Title, {{run(5, true), run(3, false, true)}}), block(""),
                  block("Plain")},
                 {notes(""), notes("Said")});
}

TEST(PptSlideSpans, YIsTheNumberOfSpansBefore) {
    // "Plain" is at 3 because the title block made three spans, and "Said" at 4. The empty block
    // and the empty notes add nothing to the count.
    const std::vector<core::TextSpan> expected = {span("Hello", 0, true, false), span(" Wo", 0, false, true),
                                                  span("rld", 0, false, false), span("Plain", 3, false, false),
                                                  span("Said", 4, false, false)};
    EXPECT_EQ(ppt_slide_spans(two_blocks_and_notes()), expected);
    EXPECT_TRUE(ppt_slide_spans(slide({block("")}, {notes("")})).empty());
}

TEST(PptSlideLines, OneLinePerNonEmptyBlockAndNotes) {
    const std::vector<core::TextLine> lines = ppt_slide_lines(two_blocks_and_notes());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].spans, (std::vector<core::TextSpan>{span("Hello", 0, true, false), span(" Wo", 0, false, true),
                                                           span("rld", 0, false, false)}));
    EXPECT_EQ(lines[1].spans, std::vector<core::TextSpan>{span("Plain", 1, false, false)});
    EXPECT_EQ(lines[2].spans, std::vector<core::TextSpan>{span("Said", 2, false, false)});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The baseline is the line's index among the lines kept, equal to the y of its spans.
        // Notes get no special mark and are not set apart.
        EXPECT_EQ(lines[i].baseline, double(i));
        EXPECT_FALSE(lines[i].set_apart);
    }
    EXPECT_TRUE(ppt_slide_lines(slide({})).empty());
}

TEST(PptSlideLines, NotesAreOnePlainSpanWhateverTheirRuns) {
    // On a body block these two runs would give two bold spans, "Note" and " text".
    PptTextBlock styled_notes = block("Note text", PptTextType::Notes, {{run(4, true), run(5, true)}});
    const std::vector<core::TextLine> lines = ppt_slide_lines(slide({}, {styled_notes}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].spans, std::vector<core::TextSpan>{span("Note text", 0, false, false)});
}

TEST(PptMetadata, CopiesTheDocumentsMetadata) {
    PptDocument document;
    // The second slide has no text and still counts as a page, so the page count set below is 2.
    document.slides = {slide({block("T", PptTextType::Title)}), slide({})};
    document.metadata = core::metadata_with_page_count(2);
    document.metadata.title = "T";
    EXPECT_EQ(ppt_metadata(document), document.metadata);
}

}  // namespace page_test
}  // namespace zarn::ppt
