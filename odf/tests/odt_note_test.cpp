/*
 * Checks how one note element of an ODT text is read into the footnote and endnote lists, both
 * directly and within a whole body. read_note wraps a note in a paragraph and calls parse_odt_note
 * with a context whose lists belong to the returned NoteRead; the tests then compare lists,
 * warnings and depth. The block limit counts footnotes and endnotes together and is applied
 * between notes, so one test hands in lists that are nearly full. Reader failures are tested
 * without read_note, which reports a failed parse as a test failure.
 */
#include "odf/src/odt/note.h"

#include "odf/src/limits.h"
#include "odf_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {
namespace odt_note_test {

using testing::odf_warning_texts;
using testing::odt_content_xml;
using testing::OdfWarningText;
using testing::OdfXmlCursor;

// Gives one string per paragraph with its runs joined, so run splits do not matter. A paragraph
// without text still adds an empty string, which makes one that should have been dropped visible.
std::vector<std::string> texts_of(const std::vector<OdtParagraph>& paragraphs) {
    std::vector<std::string> texts;
    for (const OdtParagraph& paragraph : paragraphs) {
        std::string text;
        for (const OdtRun& run : paragraph.runs)
            text += run.text;
        texts.push_back(text);
    }
    return texts;
}

// The parser's context refers to notes and image_refs in here, so the record has to exist before
// the context is built.
struct NoteRead {
    OdtNotes notes;
    std::vector<std::string> image_refs;
    std::vector<OdfWarningText> warnings;
    std::uint64_t depth = 0;  // the paragraph's counter after the note
};

// One `text:note` entered as a paragraph meets it (the counter at 2: the
// paragraph and the note), with `notes` already stored. The note must be
// consumed up to its end, so the marker after it is the next start tag.
NoteRead read_note(std::string_view note, std::string_view note_class, OdtNotes notes = {}) {
    OdfXmlCursor cursor(odt_content_xml("<text:p>" + std::string(note) + "<text:soft-page-break/></text:p>"));
    EXPECT_TRUE(cursor.enter("note"));
    // The collector is kept under its own type so its warnings can be read back; the context gets
    // the same object as a sink.
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    const std::shared_ptr<core::DiagnosticsSink> sink = collector;
    const OdfStyleMap styles;
    NoteRead read;
    read.notes = std::move(notes);
    OdtParagraphContext context{styles, sink, read.notes, read.image_refs};
    read.depth = 2;
    auto parsed = parse_odt_note(cursor.reader(), read.depth, note_class, context);
    if (!parsed.ok()) {
        ADD_FAILURE() << parsed.error().text();
        return read;
    }
    EXPECT_EQ(cursor.next_start(), "soft-page-break");
    read.warnings = odf_warning_texts(*collector);
    return read;
}

// Only the exact text endnote selects the endnotes; a capital letter, an empty class or an unknown
// word falls back to footnotes. The class comes in as an argument, as the XML carries none. The
// citation 1 must not turn up in the stored text.
TEST(OdtNote, ClassChoosesTheList) {
    const struct {
        std::string_view note_class;
        bool endnote;
    } cases[] = {{"endnote", true}, {"footnote", false}, {"Endnote", false}, {"", false}, {"other", false}};
    const std::string note = "<text:note><text:note-citation>1</text:note-citation><text:note-body>"
                             "<text:p>x</text:p></text:note-body></text:note>";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.note_class);
        const NoteRead read = read_note(note, test.note_class);
        EXPECT_EQ(texts_of(read.notes.endnotes), test.endnote ? std::vector<std::string>{"x"}
                                                              : std::vector<std::string>{});
        EXPECT_EQ(texts_of(read.notes.footnotes), test.endnote ? std::vector<std::string>{}
                                                               : std::vector<std::string>{"x"});
        EXPECT_EQ(read.depth, 1u);
    }
}

// Each body gets a citation before it and the word tail after it, and neither may reach the notes.
// Paragraphs inside lists and tables are taken in document order. The nested note is stored before
// the outer paragraph is finished, so inner precedes outer.
TEST(OdtNote, BodyParagraphs) {
    const struct {
        std::string_view name;
        std::string_view body;
        std::vector<std::string> texts;
    } cases[] = {
        {"empty paragraphs are dropped", "<text:p/><text:p>x</text:p>", {"x"}},
        {"an empty body", "", {}},
        {"lists and tables give their paragraphs",
         "<text:list><text:list-item><text:p>l1</text:p></text:list-item><text:list-item><text:p>l2</text:p>"
         "</text:list-item></text:list><table:table><table:table-row><table:table-cell><text:p>c1</text:p>"
         "</table:table-cell><table:table-cell><text:p>c2</text:p></table:table-cell></table:table-row>"
         "</table:table>",
         {"l1", "l2", "c1", "c2"}},
        {"text outside paragraphs is dropped", "loose<text:p>p</text:p>", {"p"}},
        {"a note in a note paragraph comes first",
         "<text:p>outer<text:note><text:note-body><text:p>inner</text:p></text:note-body></text:note></text:p>",
         {"inner", "outer"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const NoteRead read = read_note("<text:note><text:note-citation>*</text:note-citation><text:note-body>" +
                                            std::string(test.body) + "</text:note-body>tail</text:note>",
                                        "footnote");
        EXPECT_EQ(texts_of(read.notes.footnotes), test.texts);
        EXPECT_TRUE(read.warnings.empty());
        EXPECT_EQ(read.depth, 1u);
    }
}

// Headings keep a level from 1 to 6: 9 is lowered to 6, and both a missing level and 0 become 1.
// The plain paragraph has level 0, which tells it apart from a heading.
TEST(OdtNote, HeadingLevelsInTheBody) {
    const NoteRead read = read_note("<text:note><text:note-body><text:h text:outline-level=\"9\">a</text:h>"
                                    "<text:h>b</text:h><text:h text:outline-level=\"0\">c</text:h>"
                                    "<text:p text:style-name=\"P7\">d</text:p></text:note-body></text:note>",
                                    "footnote");
    ASSERT_EQ(read.notes.footnotes.size(), 4u);
    EXPECT_EQ(read.notes.footnotes[0].outline_level, 6);
    EXPECT_EQ(read.notes.footnotes[1].outline_level, 1);
    EXPECT_EQ(read.notes.footnotes[2].outline_level, 1);
    EXPECT_EQ(read.notes.footnotes[3].outline_level, 0);
    EXPECT_EQ(read.notes.footnotes[3].style_name, "P7");
}

TEST(OdtNote, ImagesInNoteParagraphsReachTheBody) {
    const NoteRead read = read_note("<text:note><text:note-body><text:p><draw:frame><draw:image "
                                    "xlink:href=\"Pictures/n.png\"/></draw:frame>x</text:p></text:note-body>"
                                    "</text:note>",
                                    "footnote");
    EXPECT_EQ(read.image_refs, std::vector<std::string>{"Pictures/n.png"});
}

TEST(OdtNote, TheNoteThatCrossesTheLimitIsKeptWhole) {
    const std::string three = "<text:note><text:note-body><text:p>a</text:p><text:p>b</text:p><text:p>c</text:p>"
                              "</text:note-body></text:note>";
    OdtNotes stored;
    // Together these make limit - 1 stored blocks, so one more note may start. Its three
    // paragraphs are all kept, which gives limit + 2, and no warning is due yet.
    stored.footnotes.resize(limits::odt_max_note_blocks - 10);
    stored.endnotes.resize(9);
    NoteRead read = read_note(three, "endnote", std::move(stored));
    EXPECT_EQ(read.notes.footnotes.size() + read.notes.endnotes.size(), limits::odt_max_note_blocks + 2);
    EXPECT_TRUE(read.warnings.empty());

    const OdfWarningText reached{"ResourceLimit", "stopped collecting notes at 50000 limit"};
    // Both classes are refused now, since the sum of the two lists counts and not the list the
    // note would join. A refused note is still read to its end: the depth drops to 1 and read_note
    // finds its marker.
    for (std::string_view note_class : {"endnote", "footnote"}) {
        SCOPED_TRACE(note_class);
        NoteRead later = read_note(three, note_class, read.notes);
        EXPECT_EQ(later.notes, read.notes);
        EXPECT_EQ(later.warnings, std::vector<OdfWarningText>{reached});
        EXPECT_EQ(later.depth, 1u);
    }
}

TEST(OdtNote, EveryNotePastTheLimitWarnsInABody) {
    std::string body = "<text:p>";
    // One block per note fills the footnotes to exactly the limit without a warning. The two notes
    // added below, one of each class, are then both refused.
    for (std::uint64_t i = 0; i < limits::odt_max_note_blocks; ++i)
        body += "<text:note><text:note-body><text:p>n</text:p></text:note-body></text:note>";
    body += "</text:p><text:p>x<text:note><text:note-body><text:p>late</text:p></text:note-body></text:note>"
            "y<text:note text:note-class=\"endnote\"><text:note-body><text:p>late</text:p></text:note-body>"
            "</text:note>z</text:p>";
    const std::string xml = odt_content_xml(body);
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    auto parsed = parse_odt_body({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, OdfStyleMap{},
                                 collector);
    ASSERT_TRUE(parsed.ok()) << parsed.error().text();
    EXPECT_EQ(parsed.value().notes.footnotes.size(), limits::odt_max_note_blocks);
    EXPECT_TRUE(parsed.value().notes.endnotes.empty());
    // The first paragraph held nothing but notes and leaves no block. In the second, the refused
    // notes do not split the text, so x, y and z join in one run.
    ASSERT_EQ(parsed.value().blocks.size(), 1u);
    EXPECT_EQ(std::get<OdtParagraph>(parsed.value().blocks[0]).runs.at(0).text, "xyz");
    EXPECT_EQ(odf_warning_texts(*collector),
              (std::vector<OdfWarningText>{
                  {"ResourceLimit", "stopped collecting notes at 50000 limit (repeated 2 times)"}}));
}

// Each input breaks off in a malformed tag at a different depth. The error must carry one context
// entry, that of the innermost walk, so the outer walks add none of their own. A note cut off
// inside its paragraph stores nothing.
TEST(OdtNote, ReaderFailuresCarryTheContextOfTheirWalk) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<text:note><x <", "parsing text:note"},
        {"<text:note><text:note-body><x <", "parsing text:note-body"},
        {"<text:note><text:note-body><text:p>a<x <", "parsing paragraph"},
    };
    for (const auto& [note, context] : cases) {
        SCOPED_TRACE(note);
        OdfXmlCursor cursor(odt_content_xml("<text:p>" + std::string(note) + "</text:p>"));
        ASSERT_TRUE(cursor.enter("note"));
        OdtNotes notes;
        std::vector<std::string> images;
        const std::shared_ptr<core::DiagnosticsSink> sink = std::make_shared<core::DiagnosticsCollector>();
        const OdfStyleMap styles;
        OdtParagraphContext paragraph_context{styles, sink, notes, images};
        std::uint64_t depth = 2;
        auto parsed = parse_odt_note(cursor.reader(), depth, "footnote", paragraph_context);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().context(), std::vector<std::string>{std::string(context)});
        EXPECT_TRUE(notes.footnotes.empty());
    }
}

}  // namespace odt_note_test
}  // namespace zarn::odf
