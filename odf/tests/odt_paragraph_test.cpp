/*
 * Checks how the content of an ODT paragraph becomes runs, and how notes, pictures and comments
 * are led away from them. read_paragraph wraps a piece of XML in a paragraph, parses it with a
 * context whose notes and image list belong to the returned record, and adds the warnings; RunOf
 * spells out the expected runs. Spans are also read directly through parse_odt_span, where the
 * caller's depth counter can be checked. Failures are provoked without the helper, which expects
 * success.
 */
#include "odf/src/odt/paragraph.h"

#include "odf/src/limits.h"
#include "odf_xml.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {

// Runs print as their fields, so a failed comparison shows which differs.
void PrintTo(const OdtRun& run, std::ostream* out) {
    // An unset flag prints as - and stays distinct from a false one, which prints as 0. A bold run
    // B of style T1 reads {"B" style T1 link - b1 i- u- s-}. Text over 40 bytes is shortened, as
    // the limit tests build runs of ten million bytes. The function has to stand in the namespace
    // of OdtRun, where the test library finds it by argument type.
    auto flag = [](const std::optional<bool>& value) { return value ? (*value ? "1" : "0") : "-"; };
    *out << "{\"" << (run.text.size() > 40 ? run.text.substr(0, 40) + "..." : run.text) << "\" style "
         << run.style_name.value_or("-") << " link " << run.link.value_or("-") << " b" << flag(run.bold) << " i"
         << flag(run.italic) << " u" << flag(run.underline) << " s" << flag(run.strikethrough) << "}";
}

namespace odt_paragraph_test {

using testing::odf_warning_texts;
using testing::odt_content_xml;
using testing::OdfWarningText;
using testing::OdfXmlCursor;

// A run record built field by field, for expectations.
struct RunOf {
    explicit RunOf(std::string text) { run.text = std::move(text); }
    // Each setter returns the record itself, so calls chain, as in
    // RunOf("L").style("T1").link("u").bold(). What is not named stays unset, and an unset link
    // differs from an empty one.
    RunOf& style(std::string name) {
        run.style_name = std::move(name);
        return *this;
    }
    RunOf& link(std::string target) {
        run.link = std::move(target);
        return *this;
    }
    RunOf& bold() {
        run.bold = true;
        return *this;
    }
    // The implicit conversion lets RunOf stand in lists of OdtRun. It returns a copy, so the
    // temporary may end with the expression.
    operator OdtRun() const { return run; }
    OdtRun run;
};

// notes and image_refs are filled through references while the parse runs; paragraph and warnings
// are set afterwards and stay empty if it fails.
struct ParagraphRead {
    OdtParagraph paragraph;
    OdtNotes notes;
    std::vector<std::string> image_refs;
    std::vector<OdfWarningText> warnings;
};

// The paragraph `<text:p>content</text:p>`; the parser must stop at the
// paragraph's own end, so the marker after it is the next start tag.
ParagraphRead read_paragraph(std::string_view content, const OdfStyleMap& styles = {}) {
    OdfXmlCursor cursor(odt_content_xml("<text:p>" + std::string(content) + "</text:p><text:soft-page-break/>"));
    EXPECT_TRUE(cursor.enter("p"));
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    const std::shared_ptr<core::DiagnosticsSink> sink = collector;
    ParagraphRead read;
    OdtParagraphContext context{styles, sink, read.notes, read.image_refs};
    auto parsed = parse_odt_paragraph(cursor.reader(), std::string("P1"), 0, context);
    if (!parsed.ok()) {
        ADD_FAILURE() << parsed.error().text();
        return read;
    }
    EXPECT_EQ(cursor.next_start(), "soft-page-break");
    read.paragraph = std::move(parsed).value();
    read.warnings = odf_warning_texts(*collector);
    return read;
}

// A map with a single known style. Spans that name T2 or T3 elsewhere have no entry to look up, so
// their runs keep the name without flags.
OdfStyleMap bold_t1() {
    OdfStyleMap styles;
    styles["T1"].bold = true;
    return styles;
}

struct RunsCase {
    std::string_view name;
    std::string_view content;
    std::vector<OdtRun> runs;
};


// The space count is capped at 100 and 0 is honoured, but a negative or unreadable count falls
// back to one space. Added spaces, tabs and breaks join the text around them, so each case ends as
// a single run. Whitespace in the source is kept as it stands, line ends included.
TEST(OdtParagraph, SpacesTabsAndBreaks) {
    const RunsCase cases[] = {
        {"three spaces", "a<text:s text:c=\"3\"/>b", {RunOf("a   b")}},
        {"no count is one space", "a<text:s/>b", {RunOf("a b")}},
        {"a count of 0 is none", "a<text:s text:c=\"0\"/>b", {RunOf("ab")}},
        {"at most 100", "a<text:s text:c=\"250\"/>b", {RunOf("a" + std::string(100, ' ') + "b")}},
        {"a negative count is one", "a<text:s text:c=\"-2\"/>b", {RunOf("a b")}},
        {"a word is one", "a<text:s text:c=\"x\"/>b", {RunOf("a b")}},
        {"tab and line break", "a<text:tab/>b<text:line-break/>c", {RunOf("a\tb\nc")}},
        {"whitespace between inline elements is kept", "<text:bookmark text:name=\"m\"/> \n <text:tab/>",
         {RunOf(" \n \t")}},
        {"fields and unknown inline elements add their text",
         "Page <text:page-number>3</text:page-number> of <text:x>4</text:x>", {RunOf("Page 3 of 4")}},
        {"an annotation is no paragraph text",
         "a<office:annotation><text:p>note</text:p></office:annotation>b", {RunOf("ab")}},
    };
    for (const RunsCase& test : cases) {
        SCOPED_TRACE(test.name);
        const ParagraphRead read = read_paragraph(test.content);
        EXPECT_EQ(read.paragraph.runs, test.runs);
        EXPECT_TRUE(read.warnings.empty());
    }
}

// A link or span edge ends the current run even when the formatting stays the same, as x, y and z
// show for a link without href. A nested span does not inherit: inside T2, the span T3 gives b
// only T3, the unnamed one gives c no style, and d has T2 again. A link inside a span does keep
// the span's style.
TEST(OdtParagraph, LinksAndSpansSplitRuns) {
    // Spans inside links come out in two ways. In a link directly in the paragraph the span gets
    // its own run, s with T2 and u. In a link inside a span the content is flattened, so T3 is
    // lost, and x, y and two spaces become one run.
    const RunsCase cases[] = {
        {"a link between texts", "x<text:a xlink:href=\"u\">y</text:a>z",
         {RunOf("x"), RunOf("y").link("u"), RunOf("z")}},
        {"a link without href still splits", "x<text:a>y</text:a>z", {RunOf("x"), RunOf("y"), RunOf("z")}},
        {"an empty href is an empty link", "<text:a xlink:href=\"\">y</text:a>", {RunOf("y").link("")}},
        {"a space after a link", "<text:a xlink:href=\"u\">link</text:a><text:s/>B",
         {RunOf("link").link("u"), RunOf(" B")}},
        {"a span without a known style", "A<text:span text:style-name=\"T2\">B</text:span>C",
         {RunOf("A"), RunOf("B").style("T2"), RunOf("C")}},
        {"a span without a style name", "A<text:span>B</text:span>C", {RunOf("A"), RunOf("B"), RunOf("C")}},
        {"an inner span has only its own style",
         "<text:span text:style-name=\"T2\">a<text:span text:style-name=\"T3\">b</text:span>"
         "<text:span>c</text:span>d</text:span>",
         {RunOf("a").style("T2"), RunOf("b").style("T3"), RunOf("c"), RunOf("d").style("T2")}},
        {"a link inside a span",
         "<text:span text:style-name=\"T2\">s<text:a xlink:href=\"u\">L</text:a>t</text:span>",
         {RunOf("s").style("T2"), RunOf("L").style("T2").link("u"), RunOf("t").style("T2")}},
        {"nested spans in a link in a span are flattened",
         "<text:span><text:a xlink:href=\"u\">x<text:span text:style-name=\"T3\">y</text:span>"
         "<text:s text:c=\"2\"/></text:a>z</text:span>",
         {RunOf("xy  ").link("u"), RunOf("z")}},
        {"a span inside a link carries the link",
         "<text:a xlink:href=\"u\"><text:span text:style-name=\"T2\">s</text:span>t</text:a>",
         {RunOf("s").style("T2").link("u"), RunOf("t").link("u")}},
        {"spaces, tabs and breaks in a span", "<text:span>a<text:s text:c=\"2\"/>b<text:tab/>c<text:line-break/>"
                                              "</text:span>",
         {RunOf("a  b\tc\n")}},
        {"whitespace-only spans are runs", "<text:span>a</text:span> <text:span>b</text:span>",
         {RunOf("a"), RunOf(" "), RunOf("b")}},
        {"a text box in a span is span text without separators",
         "<text:span>x<draw:frame><draw:text-box><text:p>P</text:p><text:p>Q</text:p></draw:text-box>"
         "</draw:frame>y</text:span>",
         {RunOf("xPQy")}},
    };
    for (const RunsCase& test : cases) {
        SCOPED_TRACE(test.name);
        const ParagraphRead read = read_paragraph(test.content);
        EXPECT_EQ(read.paragraph.runs, test.runs);
        EXPECT_TRUE(read.notes.footnotes.empty());
    }
}

// The span's flags come from the style map; these hold once style
// resolution is in place.
TEST(OdtParagraph, SpanFlagsComeFromTheStyleMap) {
    // T1 is bold in the map. A link inside the span takes over style and flag, while an unnamed
    // inner span starts without either: a is bold and b is not.
    const RunsCase cases[] = {
        {"a bold span between plain text", "A<text:span text:style-name=\"T1\">B</text:span>C",
         {RunOf("A"), RunOf("B").style("T1").bold(), RunOf("C")}},
        {"a link in a bold span", "<text:span text:style-name=\"T1\"><text:a xlink:href=\"u\">L</text:a></text:span>",
         {RunOf("L").style("T1").link("u").bold()}},
        {"an inner span without a style has no flags",
         "<text:span text:style-name=\"T1\">a<text:span>b</text:span></text:span>",
         {RunOf("a").style("T1").bold(), RunOf("b")}},
    };
    for (const RunsCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(read_paragraph(test.content, bold_t1()).paragraph.runs, test.runs);
    }
}

// read_paragraph hands in P1 and level 0, as the start tag has no attributes; the parser must
// carry both over unchanged.
TEST(OdtParagraph, KeepsItsStyleNameAndLevel) {
    const ParagraphRead read = read_paragraph("a");
    EXPECT_EQ(read.paragraph.style_name, "P1");
    EXPECT_EQ(read.paragraph.outline_level, 0);
}

// A note leaves nothing in the paragraph, also inside a span, where word
// processors put the citation: its paragraphs go to the notes.
TEST(OdtParagraph, NoteLeavesTheRunWhole) {
    const std::string note = "<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
                             "<text:note-body><text:p>n</text:p></text:note-body></text:note>";
    struct Case {
        const char* name;
        std::string content;
        std::vector<OdtRun> runs;
    };
    // In the third case the inner span holds nothing but the note and gives no run, yet its edges
    // still split the outer text, so a and b are two runs of the same style T2.
    const Case cases[] = {
        {"in the paragraph", "a" + note + "b", {RunOf("ab")}},
        {"in a span", "<text:span>a" + note + "b</text:span>", {RunOf("ab")}},
        {"in a span in a span", "<text:span text:style-name=\"T2\">a<text:span>" + note + "</text:span>b</text:span>",
         {RunOf("a").style("T2"), RunOf("b").style("T2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParagraphRead read = read_paragraph(c.content);
        EXPECT_EQ(read.paragraph.runs, c.runs);
        ASSERT_EQ(read.notes.footnotes.size(), 1u);
        EXPECT_EQ(read.notes.footnotes[0].runs, std::vector<OdtRun>{RunOf("n")});
    }
}

// A frame's text boxes give their paragraphs' text, joined by spaces and set
// apart from the words around the frame, in the same run.
TEST(OdtParagraph, FramesAddTextBoxesAndImages) {
    // The first case builds up as x, space, P, space, Q, space, y, all in one run. A space is
    // added only where text meets text without a blank between them, so a frame at the start or
    // end of the paragraph adds none on its outer side. Loose text and titles in a frame are
    // dropped, and an empty href is no picture.
    const struct {
        std::string_view name;
        std::string_view content;
        std::string text;
        std::vector<std::string> images;
    } cases[] = {
        {"two text-box paragraphs joined by a space",
         "x<draw:frame><draw:text-box><text:p>P</text:p><text:p>Q</text:p></draw:text-box>"
         "<draw:image xlink:href=\"Pictures/i.png\"/></draw:frame>y",
         "x P Q y",
         {"Pictures/i.png"}},
        {"an empty text-box paragraph adds no space",
         "x<draw:frame><draw:text-box><text:p>P</text:p><text:p/><text:h>Q</text:h></draw:text-box>"
         "</draw:frame>y",
         "x P Q y",
         {}},
        {"text directly in the frame is ignored",
         "x<draw:frame>loose<svg:title xmlns:svg=\"urn:svg\">t</svg:title><draw:image xlink:href=\"\"/>"
         "</draw:frame>y",
         "xy",
         {}},
        {"a custom shape holds its paragraphs directly",
         "Text box<draw:custom-shape><text:p>words</text:p><draw:enhanced-geometry/></draw:custom-shape>After",
         "Text box words After", {}},
        {"a group's frames and pictures",
         "x<draw:g><draw:frame><draw:text-box><text:p>P</text:p></draw:text-box></draw:frame>"
         "<draw:frame><draw:image xlink:href=\"Pictures/g.png\"/></draw:frame></draw:g>",
         "x P", {"Pictures/g.png"}},
        {"blanks around the frame are kept, not doubled",
         "x <draw:frame><draw:text-box><text:p>P</text:p></draw:text-box></draw:frame> y", "x P y", {}},
        {"a text-box paragraph keeps its own spans and links, flattened",
         "<draw:frame><draw:text-box><text:p>a<text:span>b</text:span><text:a xlink:href=\"u\">c</text:a>"
         "</text:p></draw:text-box></draw:frame>",
         "abc",
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ParagraphRead read = read_paragraph(test.content);
        EXPECT_EQ(read.paragraph.runs, std::vector<OdtRun>{RunOf(test.text)});
        EXPECT_EQ(read.image_refs, test.images);
    }
}

// Frames in spans are span text, but their pictures are still collected,
// also in a nested span and in a link.
TEST(OdtParagraph, PicturesOfFramesInSpansAreCollected) {
    // The list follows document order and skips the image with an empty href. The inner span holds
    // only a picture, so it leaves no run between x and y.
    const ParagraphRead read = read_paragraph(
        "<text:span>x<draw:frame><draw:image xlink:href=\"Pictures/s.png\"/></draw:frame><text:span>"
        "<draw:frame><draw:image xlink:href=\"Pictures/n.png\"/></draw:frame></text:span></text:span>"
        "<text:span><text:a xlink:href=\"u\"><draw:frame><draw:image xlink:href=\"Pictures/l.png\"/>"
        "<draw:image xlink:href=\"\"/></draw:frame>y</text:a></text:span>");
    EXPECT_EQ(read.paragraph.runs, (std::vector<OdtRun>{RunOf("x"), RunOf("y").link("u")}));
    EXPECT_EQ(read.image_refs, (std::vector<std::string>{"Pictures/s.png", "Pictures/n.png", "Pictures/l.png"}));
}

// The runs' texts with each placed picture's href in brackets.
std::string placed_text(const OdtParagraph& paragraph) {
    std::string text;
    std::size_t next = 0;
    // The loop goes one step past the last run, so a picture whose run_index equals the number of
    // runs is still shown after the text. Walking with next relies on the images being ordered by
    // run_index. For a[p.png]b the runs are a and b and the index is 1: step 0 adds a, step 1 adds
    // the picture and then b.
    for (std::size_t run = 0; run <= paragraph.runs.size(); ++run) {
        for (; next < paragraph.images.size() && paragraph.images[next].run_index <= run; ++next)
            text += "[" + paragraph.images[next].href + "]";
        if (run < paragraph.runs.size())
            text += paragraph.runs[run].text;
    }
    return text;
}

// A frame with pictures alone ends the current run, so its picture falls between two runs. Once
// the frame adds text, that text joins the surrounding run and the picture can only stand after
// it: x P y, then i.png. A span's picture likewise waits until after xy.
TEST(OdtParagraph, PicturesStandWhereTheirFrameIs) {
    const struct {
        std::string_view name;
        std::string_view content;
        std::string placed;
    } cases[] = {
        {"a picture frame between words", "a<draw:frame><draw:image xlink:href=\"p.png\"/></draw:frame>b",
         "a[p.png]b"},
        {"a paragraph of one picture", "<draw:frame><draw:image xlink:href=\"p.png\"/></draw:frame>", "[p.png]"},
        {"two pictures of one frame, in order",
         "<draw:frame><draw:image xlink:href=\"1.png\"/><draw:image xlink:href=\"2.png\"/></draw:frame>x",
         "[1.png][2.png]x"},
        {"a frame with text follows the run its text joins",
         "x<draw:frame><draw:text-box><text:p>P</text:p></draw:text-box>"
         "<draw:image xlink:href=\"i.png\"/></draw:frame>y",
         "x P y[i.png]"},
        {"a picture in a text box's paragraph stands where the frame does",
         "x<draw:frame><draw:text-box><text:p>P<draw:frame><draw:image xlink:href=\"t.png\"/></draw:frame>"
         "</text:p></draw:text-box></draw:frame>y",
         "x P y[t.png]"},
        {"a picture in a span follows the span's text",
         "<text:span>x<draw:frame><draw:image xlink:href=\"s.png\"/></draw:frame>y</text:span>z", "xy[s.png]z"},
        {"a picture without an href is not placed", "a<draw:frame><draw:image/></draw:frame>b", "ab"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(placed_text(read_paragraph(test.content).paragraph), test.placed);
    }
}

// The note sits in a paragraph of the text box, yet it ends up in the endnotes of the same
// context, and only P is left as text.
TEST(OdtParagraph, NotesInTextBoxesReachTheBody) {
    const ParagraphRead read = read_paragraph(
        "<draw:frame><draw:text-box><text:p>P<text:note text:note-class=\"endnote\"><text:note-body>"
        "<text:p>e</text:p></text:note-body></text:note></text:p></draw:text-box></draw:frame>");
    EXPECT_EQ(read.paragraph.runs, std::vector<OdtRun>{RunOf("P")});
    ASSERT_EQ(read.notes.endnotes.size(), 1u);
    EXPECT_EQ(read.notes.endnotes[0].runs, std::vector<OdtRun>{RunOf("e")});
}

// Expected when a paragraph's own text is cut. The limit is 10 * 1024 * 1024 bytes; cuts inside a
// span give no warning.
const OdfWarningText truncated{"ResourceLimit", "paragraph text length limit (10485760) exceeded, truncating"};

TEST(OdtParagraph, LongTextIsCutOnceWithAWarning) {
    const std::uint64_t limit = limits::odt_max_text_bytes;
    const std::string long_text(limit + 1024 * 1024, 'a');
    {
        SCOPED_TRACE("a paragraph");
        const ParagraphRead read = read_paragraph(long_text);
        // The count is asserted first, since the next line indexes the list. Comparing sizes
        // instead of texts keeps a failure from printing millions of characters.
        ASSERT_EQ(read.paragraph.runs.size(), 1u);
        EXPECT_EQ(read.paragraph.runs[0].text.size(), limit);
        EXPECT_EQ(read.warnings, std::vector<OdfWarningText>{truncated});
    }
    {
        SCOPED_TRACE("a span, silently");
        const ParagraphRead read = read_paragraph("<text:span>" + long_text + "</text:span>");
        ASSERT_EQ(read.paragraph.runs.size(), 1u);
        EXPECT_EQ(read.paragraph.runs[0].text.size(), limit);
        EXPECT_TRUE(read.warnings.empty());
    }
    {
        SCOPED_TRACE("a link in a span, silently");
        const ParagraphRead read = read_paragraph("<text:span><text:a>" + long_text + "</text:a></text:span>");
        ASSERT_EQ(read.paragraph.runs.size(), 1u);
        EXPECT_EQ(read.paragraph.runs[0].text.size(), limit);
        EXPECT_TRUE(read.warnings.empty());
    }
    {
        SCOPED_TRACE("after a run ends, a long chunk is kept whole without a second warning");
        const ParagraphRead read = read_paragraph(long_text + "<text:a>b</text:a>" + long_text);
        ASSERT_EQ(read.paragraph.runs.size(), 3u);
        EXPECT_EQ(read.paragraph.runs[0].text.size(), limit);
        EXPECT_EQ(read.paragraph.runs[1].text, "b");
        EXPECT_EQ(read.paragraph.runs[2].text.size(), long_text.size());
        EXPECT_EQ(read.warnings, std::vector<OdfWarningText>{truncated});
    }
}

TEST(OdtParagraph, CutsFallOnCharacterBoundaries) {
    const std::uint64_t limit = limits::odt_max_text_bytes;
    // "é" is two bytes: the limit falls between them.
    const std::string text = std::string(limit - 1, 'a') + "\xC3\xA9";
    // With limit - 1 letters before it, the character would end at limit + 1. The tab or line
    // break that follows would fit the one byte left, so the cases prove that a run takes no more
    // text once it has been cut.
    const struct {
        std::string_view name;
        std::string content;
        bool warns;
    } cases[] = {
        {"paragraph", text + "<text:tab/>z<text:s/>", true},
        {"span", "<text:span>" + text + "<text:tab/>z</text:span>", false},
        {"link in a span", "<text:span><text:a>" + text + "<text:line-break/>z</text:a></text:span>", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ParagraphRead read = read_paragraph(test.content);
        ASSERT_EQ(read.paragraph.runs.size(), 1u);
        // Cut before the character, and nothing fills the bytes left.
        EXPECT_EQ(read.paragraph.runs[0].text, std::string(limit - 1, 'a'));
        EXPECT_EQ(read.warnings.size(), test.warns ? 1u : 0u);
    }
}

TEST(OdtParagraph, SpacesStopAtTheLimit) {
    const std::uint64_t limit = limits::odt_max_text_bytes;
    // After limit - 2 letters there is room for two spaces: a count of 5 gives two and a warning,
    // a count of 2 gives two and none. After limit - 1 letters the first tab fills the run, and
    // the second is dropped without a warning. Each run thus ends at exactly limit bytes.
    const struct {
        std::string_view name;
        std::string content;
        std::string tail;
        std::vector<OdfWarningText> warnings;
    } cases[] = {
        {"fewer spaces fit than asked", std::string(limit - 2, 'a') + "<text:s text:c=\"5\"/>", "  ", {truncated}},
        {"the spaces fit exactly", std::string(limit - 2, 'a') + "<text:s text:c=\"2\"/>", "  ", {}},
        {"a tab fits only below the limit", std::string(limit - 1, 'a') + "<text:tab/><text:tab/>", "\t", {}},
        {"a span's spaces stop silently",
         "<text:span>" + std::string(limit - 2, 'a') + "<text:s text:c=\"5\"/></text:span>", "  ", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ParagraphRead read = read_paragraph(test.content);
        ASSERT_EQ(read.paragraph.runs.size(), 1u);
        const std::string& run = read.paragraph.runs[0].text;
        EXPECT_EQ(run.size(), limit);
        EXPECT_EQ(run.substr(run.size() - test.tail.size()), test.tail);
        EXPECT_EQ(read.warnings, test.warnings);
    }
}

TEST(OdtSpan, StopsAtItsOwnEndAndKeepsTheDepth) {
    OdfXmlCursor cursor(odt_content_xml("<text:p><text:span>a<text:span>b</text:span></text:span>"
                                        "<text:soft-page-break/></text:p>"));
    ASSERT_TRUE(cursor.enter("span"));
    std::uint64_t depth = 2;  // the paragraph and the span
    // The link u is carried into the inner span but the style T2 is not, so b has the link alone.
    // The depth falls from 2 to 1 when the outer span's end tag is read, while the inner span's
    // tags cancel out. The caller's own walk goes on with this counter, so it has to match the
    // tags still open.
    auto runs = parse_odt_span(cursor.reader(), depth, std::string("T2"), OdfEmphasis{}, std::string("u"), {});
    ASSERT_TRUE(runs.ok()) << runs.error().text();
    EXPECT_EQ(runs.value(), (std::vector<OdtRun>{RunOf("a").style("T2").link("u"), RunOf("b").link("u")}));
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(cursor.next_start(), "soft-page-break");
}

TEST(OdtParagraph, ReaderFailuresCarryTheContextOfTheirWalk) {
    // Each input ends in a broken tag, and the error must hold just one context entry, from the
    // innermost walk. A paragraph in a text box gives parsing paragraph, not collecting text-box,
    // and a link in a span gives collecting text, not collecting span content. A frame reports
    // collecting text-box even before a text box has opened. An annotation gives the same entry
    // inside and outside a span.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a<x <", "parsing paragraph"},
        {"<draw:frame><x <", "collecting text-box"},
        {"<draw:frame><draw:text-box><text:p>a<x <", "parsing paragraph"},
        {"<text:span>a<x <", "collecting span content"},
        {"<text:span><text:a>a<x <", "collecting text"},
        {"a<office:annotation><x <", "parsing office:annotation"},
        {"<text:span><office:annotation><x <", "parsing office:annotation"},
    };
    for (const auto& [content, context] : cases) {
        SCOPED_TRACE(content);
        OdfXmlCursor cursor(odt_content_xml("<text:p>" + std::string(content) + "</text:p>"));
        ASSERT_TRUE(cursor.enter("p"));
        OdtNotes notes;
        std::vector<std::string> images;
        const std::shared_ptr<core::DiagnosticsSink> sink = std::make_shared<core::DiagnosticsCollector>();
        const OdfStyleMap styles;
        OdtParagraphContext paragraph_context{styles, sink, notes, images};
        auto parsed = parse_odt_paragraph(cursor.reader(), std::nullopt, 0, paragraph_context);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().context(), std::vector<std::string>{std::string(context)});
    }
}

// A comment's creator, date and paragraphs stay out of the runs wherever
// it stands; the comment is kept with the paragraph.
TEST(OdtParagraph, CommentsAreKeptApartFromTheRuns) {
    const std::string comment =
        "<office:annotation><dc:creator>Ann</dc:creator><dc:date>2024-01-02</dc:date><text:p>remark</text:p>"
        "</office:annotation>";
    struct Case {
        std::string_view name;
        std::string content;
        std::vector<OdtRun> runs;
    };
    // The same comment is put into different surroundings, and it must not end a run: ab stays
    // whole around it. In the range case the covered words remain text and the end marker adds
    // nothing. A comment in a text box is kept with the outer paragraph, and one that stands alone
    // leaves a paragraph without runs.
    const Case cases[] = {
        {"at the paragraph's end", "Text." + comment, {RunOf("Text.")}},
        {"over a range", "Before " + comment + "covered<office:annotation-end/> after.",
         {RunOf("Before covered after.")}},
        {"inside a span", "<text:span text:style-name=\"T2\">a" + comment + "b</text:span>",
         {RunOf("ab").style("T2")}},
        {"inside a link inside a span",
         "<text:span><text:a xlink:href=\"u\">a" + comment + "b</text:a></text:span>", {RunOf("ab").link("u")}},
        {"inside a link", "<text:a xlink:href=\"u\">a" + comment + "b</text:a>", {RunOf("ab").link("u")}},
        {"inside a text box",
         "x<draw:frame><draw:text-box><text:p>boxed" + comment + "</text:p></draw:text-box></draw:frame>",
         {RunOf("x boxed")}},
        {"alone in the paragraph", comment, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParagraphRead read = read_paragraph(c.content);
        EXPECT_EQ(read.paragraph.runs, c.runs);
        EXPECT_EQ(read.paragraph.comments, (std::vector<OdfComment>{{"Ann", "2024-01-02", "remark"}}));
        EXPECT_TRUE(read.warnings.empty());
    }
}

TEST(OdtParagraph, CommentsKeepTheirOrderAndTheirNotesGoToTheNotes) {
    // The paragraph lists its comments in document order, first and then second. The comment
    // inside the note belongs to the note's own paragraph, so it must not appear between the two.
    // None of them names a creator or a date, which gives nullopt and not an empty string.
    const ParagraphRead read = read_paragraph(
        "a<office:annotation><text:p>first</text:p></office:annotation>b"
        "<text:note><text:note-body><text:p>note<office:annotation><text:p>in note</text:p></office:annotation>"
        "</text:p></text:note-body></text:note>"
        "<office:annotation><text:p>second</text:p></office:annotation>");
    EXPECT_EQ(read.paragraph.runs, std::vector<OdtRun>{RunOf("ab")});
    EXPECT_EQ(read.paragraph.comments, (std::vector<OdfComment>{{std::nullopt, std::nullopt, "first"},
                                                                 {std::nullopt, std::nullopt, "second"}}));
    ASSERT_EQ(read.notes.footnotes.size(), 1u);
    EXPECT_EQ(read.notes.footnotes[0].runs, std::vector<OdtRun>{RunOf("note")});
    EXPECT_EQ(read.notes.footnotes[0].comments, (std::vector<OdfComment>{{std::nullopt, std::nullopt, "in note"}}));
}

// parse_odt_span returns only runs, so the comment's text has no place in the result. Its element
// is still read through to the end: the run goes on with b, the depth returns to 1 and the marker
// is the next start tag.
TEST(OdtSpan, ReadAloneItSkipsItsComments) {
    OdfXmlCursor cursor(odt_content_xml(
        "<text:p><text:span>a<office:annotation><text:p>x</text:p></office:annotation>b</text:span>"
        "<text:soft-page-break/></text:p>"));
    ASSERT_TRUE(cursor.enter("span"));
    std::uint64_t depth = 2;
    auto runs = parse_odt_span(cursor.reader(), depth, std::nullopt, OdfEmphasis{}, std::nullopt, {});
    ASSERT_TRUE(runs.ok());
    EXPECT_EQ(runs.value(), std::vector<OdtRun>{RunOf("ab")});
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(cursor.next_start(), "soft-page-break");
}

// Numbers above 6 are lowered to 6, as 200 shows, but 256 gives 1 like text that is no number, so
// the lowering does not reach every large value. A plus sign is accepted, while -1 falls back to
// 1.
TEST(OdtHeadingLevel, FromTheOutlineLevelAttribute) {
    const std::pair<std::string_view, unsigned> cases[] = {
        {"", 1}, {"0", 1}, {"abc", 1}, {"-1", 1}, {"+3", 3}, {"5", 5}, {"6", 6}, {"200", 6}, {"256", 1},
    };
    for (const auto& [value, level] : cases) {
        SCOPED_TRACE(value);
        OdfXmlCursor cursor(odt_content_xml("<text:h text:outline-level=\"" + std::string(value) + "\"/>"));
        ASSERT_TRUE(cursor.enter("h"));
        EXPECT_EQ(odt_heading_level(cursor.attributes()), level);
    }
    // A heading without the attribute gets the same level as one with an unusable value.
    OdfXmlCursor cursor(odt_content_xml("<text:h/>"));
    ASSERT_TRUE(cursor.enter("h"));
    EXPECT_EQ(odt_heading_level(cursor.attributes()), 1);
}

}  // namespace odt_paragraph_test
}  // namespace zarn::odf
