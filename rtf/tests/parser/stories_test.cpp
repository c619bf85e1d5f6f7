// Headers, footers, notes and comments: their text is kept apart from the
// body, and a note or comment leaves a reference where it was anchored.
#include "rtf/src/limits.h"
#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::rtf {
namespace stories_test {

using testing::parse;
using testing::run_texts;

// Body paragraphs joined with "|", a note reference shown as "[N]" with the
// note's story index; tables after " + " as rows of cells.
std::string body_of(const RtfDocument& document) {
    auto runs_with_notes = [](const std::vector<RtfRun>& runs) {
        std::string text;
        // The test is whether a reference is present, not its value, so story 0 counts. A
        // reference run shows its index in place of its text.
        for (const RtfRun& run : runs)
            text += run.note ? "[" + std::to_string(*run.note) + "]" : run.text;
        return text;
    };
    std::string text;
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        if (i > 0)
            text += '|';
        text += runs_with_notes(document.paragraphs[i].runs);
    }
    // Tables come after the paragraphs wherever they stood in the document, and row ends are not
    // marked. A paragraph "after" and a row of A with note 0 and B give "after + A[0] B".
    for (const RtfTable& table : document.tables) {
        text += " +";
        for (const RtfRow& row : table.rows) {
            for (const RtfCell& cell : row.cells)
                text += " " + runs_with_notes(cell);
        }
    }
    return text;
}

// Each story as its kind's letter (H header, F footer, N footnote, E
// endnote, C comment, with its author in parentheses), ':' and its
// paragraphs joined with "/"; stories joined with "|".
std::string stories_of(const RtfDocument& document) {
    std::string text;
    for (std::size_t i = 0; i < document.stories.size(); ++i) {
        if (i > 0)
            text += '|';
        const RtfStory& story = document.stories[i];
        switch (story.kind) {
        case RtfStoryKind::Header: text += "H:"; break;
        case RtfStoryKind::Footer: text += "F:"; break;
        case RtfStoryKind::Footnote: text += "N:"; break;
        case RtfStoryKind::Endnote: text += "E:"; break;
        // A comment without an author gives "C:" with no parentheses, so a missing author can be
        // told from an empty one, "C():".
        case RtfStoryKind::Comment: text += "C" + (story.author ? "(" + *story.author + ")" : "") + ":"; break;
        }
        for (std::size_t p = 0; p < story.paragraphs.size(); ++p) {
            if (p > 0)
                text += '/';
            text += run_texts(story.paragraphs[p].runs);
        }
    }
    return text;
}

TEST(RtfStories, HeadersFootersAndNotesAreKept) {
    struct Case {
        std::string name;
        std::string input;
        std::string body;
        std::string stories;
    };
    // References index the one list of stories, so a footnote and a later comment show as [0] and
    // [1]. A story inside a story leaves neither text nor reference: the footnote b{\footnote c}d
    // gives "bd". Table cells inside a note become paragraphs of the note, as in "x/y/z". An
    // author waits for the next story, and a footnote in between uses it up, which is why the
    // later comment shows "C:x".
    const Case cases[] = {
        {"footnote inside a paragraph",
         "{\\rtf1 A{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn}Note.}B\\par}", "A[0]B", "N:Note."},
        {"endnote", "{\\rtf1 A{\\footnote\\ftnalt E}\\par}", "A[0]", "E:E"},
        {"ftnalt outside a note changes nothing", "{\\rtf1\\ftnalt A{\\footnote n}}", "A[0]", "N:n"},
        {"every header and footer word",
         "{\\rtf1{\\header h}{\\headerl hl}{\\headerr hr}{\\headerf hf}{\\footer f}{\\footerl fl}{\\footerr fr}"
         "{\\footerf ff}Body\\par}",
         "Body", "H:h|H:hl|H:hr|H:hf|F:f|F:fl|F:fr|F:ff"},
        {"paragraphs of a note", "{\\rtf1 x{\\footnote a\\par b\\par}}", "x[0]", "N:a/b"},
        {"groups, hex and unicode inside a story", "{\\rtf1{\\header caf\\'e9 {\\b bold} \\u8364?}}", "",
         "H:caf\u00E9 bold \u20AC"},
        {"numbered note marks", "{\\rtf1 a{\\footnote 1}b{\\footnote 2}c}", "a[0]b[1]c", "N:1|N:2"},
        {"note anchored in a table cell",
         "{\\rtf1\\trowd\\cellx100 A{\\footnote n}\\cell B\\cell\\row\\pard after\\par}", "after + A[0] B", "N:n"},
        {"table inside a note stays the note's",
         "{\\rtf1 a{\\footnote\\trowd\\cellx100\\intbl x\\cell y\\cell\\row\\pard z}b\\par}", "a[0]b", "N:x/y/z"},
        {"note inside a note is skipped", "{\\rtf1 a{\\footnote b{\\footnote c}d}e}", "a[0]e", "N:bd"},
        {"header inside a note is skipped", "{\\rtf1 a{\\footnote b{\\header c}d}}", "a[0]", "N:bd"},
        {"note outside the body is skipped", "{\\rtf1{\\info{\\title T{\\footnote x}}}a}", "a", ""},
        {"note left open at the end", "{\\rtf1 a{\\footnote n", "a[0]", "N:n"},
        {"hidden note keeps a hidden reference", "{\\rtf1 a{\\v{\\footnote n}}b}", "a[0]b", "N:n"},
        {"picture in a header is left out", "{\\rtf1{\\header{\\pict\\pngblip 89504e47}logo}x}", "x", "H:logo"},
        {"a comment as word processors write it",
         "{\\rtf1 A{\\*\\atnid AN}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atndate 123}\\pard Remark.}"
         "B\\par}",
         "A[0]B", "C(Ann):Remark."},
        {"a comment of two paragraphs without an author", "{\\rtf1 A{\\*\\annotation one\\par two}\\par}", "A[0]",
         "C:one/two"},
        {"an author is the next comment's only",
         "{\\rtf1{\\*\\atnauthor Ann}{\\footnote n}a{\\*\\annotation x}}", "[0]a[1]", "N:n|C:x"},
        {"a comment inside a note is skipped", "{\\rtf1 a{\\footnote b{\\*\\annotation c}d}}", "a[0]", "N:bd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtfDocument document = parse(c.input);
        EXPECT_EQ(body_of(document), c.body);
        EXPECT_EQ(stories_of(document), c.stories);
        // Holds for every case, but matters for the header with a \pict group: its picture must
        // not turn up among the document's pictures.
        EXPECT_TRUE(document.pictures.empty());
    }
}

TEST(RtfStories, CommentDetailsArePassedOverWithoutWarnings) {
    // These groups start with \*, and an unknown word after \* gives a warning. An empty warning
    // list therefore shows that the parser knows each of these words, and the story text shows
    // that their contents do not leak into the comment.
    RtfDocument document = parse(
        "{\\rtf1 A{\\*\\atnid AN}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atnref 0}{\\*\\atndate 1}"
        "{\\*\\atntime 2}{\\*\\atnicn 3}x}{\\*\\atrfstart 0}{\\*\\atrfend 0}\\par}");
    // front() runs only when the expectation fails, and then the list has at least one entry.
    EXPECT_TRUE(document.warnings.empty()) << document.warnings.front();
    EXPECT_EQ(stories_of(document), "C(Ann):x");
}

TEST(RtfStories, BodyParagraphPropertiesSurviveANote) {
    // The note sits in the middle of a paragraph and changes alignment and spacing for itself.
    // Body properties take effect when the paragraph ends, after the note, so they must be
    // restored when the note closes: \sa120 is 120 twentieths of a point, giving 6.0, and not the
    // note's 0.
    RtfDocument document = parse("{\\rtf1\\qc\\sa120 A{\\footnote\\pard\\ql\\sa0 n\\par}B\\par}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    EXPECT_EQ(document.paragraphs[0].alignment, RtfAlignment::Center);
    EXPECT_EQ(document.paragraphs[0].space_after, 6.0);
    ASSERT_EQ(document.stories.size(), 1u);
    ASSERT_EQ(document.stories[0].paragraphs.size(), 1u);
    // The opposite direction: the body's \qc must not reach the note's own paragraph.
    EXPECT_EQ(document.stories[0].paragraphs[0].alignment, RtfAlignment::Left);
}

TEST(RtfStories, HiddenReferenceRunStaysHidden) {
    RtfDocument document = parse("{\\rtf1 a{\\v{\\footnote n}}b}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const std::vector<RtfRun>& runs = document.paragraphs[0].runs;
    // The reference is a run of its own between "a" and "b". It takes the formatting in force at
    // the anchor, here \v, so code that leaves out hidden text can leave out the reference too.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[1].note);
    EXPECT_TRUE(runs[1].flags.hidden);
}

TEST(RtfStories, StoriesPastTheLimitAreSkippedWithOneWarning) {
    // Two headers more than the limit, so that the test can tell one warning for the whole
    // document from one for each skipped story.
    std::string input = "{\\rtf1 ";
    for (std::size_t i = 0; i < limits::max_stories + 2; ++i)
        input += "{\\header h}";
    input += "end}";
    RtfDocument document = parse(input);
    EXPECT_EQ(document.stories.size(), limits::max_stories);
    // The number in the message is written out, so changing limits::max_stories means changing
    // this text as well.
    EXPECT_EQ(document.warnings,
              std::vector<std::string>{"more than 100000 header, footer and note groups; later ones skipped"});
    // Body text after the skipped headers is still read, and none of their text falls into the
    // body.
    EXPECT_EQ(body_of(document), "end");
}

}  // namespace stories_test
}  // namespace zarn::rtf
