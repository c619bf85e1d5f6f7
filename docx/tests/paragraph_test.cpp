/*
 * Checks how the XML of one w:p becomes a DocxParagraph, and how the paragraphs of a header or
 * footer part are read as a list. For most tests ParagraphFixture wraps a fragment in a paragraph,
 * moves a reader past the opening tag and calls parse_docx_paragraph with a context and a bookmark
 * list, then checks where the reader stopped. Warnings and bookmarks pile up in the fixture, so
 * table-driven tests make a new one for each case. Tests of cut-off or malformed XML drive the
 * reader themselves, because the fixture expects success.
 */
#include "docx/src/paragraph.h"

#include "docx/src/limits.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::docx {
namespace paragraph_test {

using testing::paragraph_xml;
using testing::reader_after_first_tag;
using testing::warning_texts;

// Bundles what a paragraph parse needs besides the XML. The context refers to hyperlinks and sink
// rather than copying them: targets added after construction are seen by the parse, and its
// warnings can be read from sink. Members are initialised in declaration order, so these two must
// stay above context.
struct ParagraphFixture {
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    // Kept apart from the paragraph because the list, and the limit on it, run on from one
    // paragraph to the next; a test can fill it beforehand.
    std::vector<std::string> bookmarks;

    // Parses content as the inside of one paragraph. This function returns a value, so it can use
    // only EXPECT checks, as gtest's ASSERT macros need a void function; on failure it reports and
    // returns an empty paragraph, and the caller carries on.
    DocxParagraph parse(std::string_view content) {
        // The text is a named local so that it lives as long as the reader working on it. The
        // extra element is the marker for the position check below.
        std::string xml = paragraph_xml(content) + "<after/>";
        auto reader = reader_after_first_tag(xml);
        auto paragraph = parse_docx_paragraph(reader, context, bookmarks);
        EXPECT_TRUE(paragraph.ok()) << paragraph.error().text();
        // The paragraph's end tag is consumed and nothing after it.
        auto after = containers::next_element(reader);
        // start is null both when reading failed and when something other than a start tag came
        // next, so the one check below covers both.
        const auto* start = after.ok() ? std::get_if<containers::XmlStartElement>(&after.value().value) : nullptr;
        EXPECT_TRUE(start && start->name == "after");
        return paragraph.ok() ? std::move(paragraph).value() : DocxParagraph{};
    }
};

// The texts of the paragraph's runs, "|" between them.
std::string run_texts(const DocxParagraph& paragraph) {
    // The bar depends on whether any text has been gathered yet, not on the run's position: "a"
    // and "" give "a|", but "" and "b" give just "b". A test about a run without text therefore
    // has to look at the runs themselves.
    std::string texts;
    for (const DocxRun& run : paragraph.runs)
        texts += (texts.empty() ? "" : "|") + run.text;
    return texts;
}

TEST(DocxParagraphRuns, WhichRunsAreKept) {
    struct Case {
        const char* name;
        const char* content;
        const char* runs;
    };
    // For the nested deletions the parser has to count depth: the inner w:del goes from 1 to 2 and
    // back to 1, so "old" is still deleted, and only the outer end brings back 0 and lets "b"
    // through. A plain flag would be cleared too early. The complex field needs no rule of its own
    // here: the runs with its marks and its instruction have no text and are dropped like other
    // empty runs, leaving the 7.
    const Case cases[] = {
        {"empty paragraph", "", ""},
        {"runs in order", "<w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>", "a|b"},
        {"an empty run is dropped", "<w:r><w:rPr><w:b/></w:rPr></w:r><w:r><w:t>b</w:t></w:r>", "b"},
        {"blank text without preserve is dropped", "<w:r><w:t> </w:t></w:r>", ""},
        {"blank text with preserve is kept", "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>", " "},
        {"hidden runs are kept", "<w:r><w:rPr><w:vanish/></w:rPr><w:t>h</w:t></w:r>", "h"},
        {"runs of insertions are kept", "<w:ins><w:r><w:t>new</w:t></w:r></w:ins>", "new"},
        {"runs of deletions are dropped", "<w:del><w:r><w:t>old</w:t></w:r></w:del><w:r><w:t>b</w:t></w:r>", "b"},
        {"nested deletions end with the outer one",
         "<w:del><w:del/><w:r><w:t>old</w:t></w:r></w:del><w:r><w:t>b</w:t></w:r>", "b"},
        {"runs of fields, content controls and smart tags",
         "<w:fldSimple><w:r><w:t>1</w:t></w:r></w:fldSimple><w:sdt><w:sdtContent><w:r><w:t>2</w:t></w:r>"
         "</w:sdtContent></w:sdt><w:smartTag><w:r><w:t>3</w:t></w:r></w:smartTag>",
         "1|2|3"},
        {"a run in paragraph properties is no content", "<w:pPr><w:r><w:t>mark</w:t></w:r></w:pPr>", ""},
        {"alternate content keeps the fallback",
         "<mc:AlternateContent><mc:Choice><w:r><w:t>choice</w:t></w:r></mc:Choice>"
         "<mc:Fallback><w:r><w:t>fallback</w:t></w:r></mc:Fallback></mc:AlternateContent><w:r><w:t>z</w:t></w:r>",
         "fallback|z"},
        {"runs by namespace, not prefix", "<x:r><x:t>x</x:t></x:r><o:r xmlns:o=\"urn:o\"><w:t>o</w:t></o:r>", "x"},
        {"a complex field gives its result",
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphFixture fixture;
        EXPECT_EQ(run_texts(fixture.parse(c.content)), c.runs);
    }
}

// A run that sets no w:vanish takes it from its character style, else from
// its paragraph's style, along the based-on chains; its own setting wins.
TEST(DocxParagraphRuns, StylesHideTheRunsTheyMark) {
    // The hidden setting has three states. Secret sets it, SecretChild leaves it unset and so
    // takes it from Secret, and Plain sets it to false, which ends the search. If false were
    // treated like unset, the run in style Plain would go on to its paragraph's style Secret and
    // be hidden.
    DocxStyleMap styles;
    styles["Secret"].hidden = true;
    styles["SecretChild"].based_on = "Secret";
    styles["Plain"].hidden = false;
    struct Case {
        const char* name;
        std::string content;
        // One entry for each kept run, in order; hidden runs stay in the paragraph and are only
        // marked.
        std::vector<bool> hidden;
    };
    const Case cases[] = {
        {"character style", "<w:r><w:rPr><w:rStyle w:val=\"Secret\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>",
         {true, false}},
        {"inherited character style", "<w:r><w:rPr><w:rStyle w:val=\"SecretChild\"/></w:rPr><w:t>a</w:t></w:r>",
         {true}},
        {"paragraph style", "<w:pPr><w:pStyle w:val=\"Secret\"/></w:pPr><w:r><w:t>a</w:t></w:r>", {true}},
        {"the character style over the paragraph's",
         "<w:pPr><w:pStyle w:val=\"Secret\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Plain\"/></w:rPr><w:t>a</w:t>"
         "</w:r>",
         {false}},
        {"the run's own setting over both",
         "<w:pPr><w:pStyle w:val=\"Secret\"/></w:pPr><w:r><w:rPr><w:vanish w:val=\"0\"/></w:rPr><w:t>a</w:t></w:r>",
         {false}},
        {"a missing style hides nothing", "<w:r><w:rPr><w:rStyle w:val=\"Nowhere\"/></w:rPr><w:t>a</w:t></w:r>",
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphFixture fixture;
        // Must be set before parsing, since the hidden state is settled while the runs are read.
        // It is a plain pointer to the map, which is declared outside the loop and so outlives
        // every fixture.
        fixture.context.styles = &styles;
        const DocxParagraph paragraph = fixture.parse(c.content);
        std::vector<bool> hidden;
        for (const DocxRun& run : paragraph.runs)
            hidden.push_back(run.hidden);
        EXPECT_EQ(hidden, c.hidden);
    }
}

// A run without text is normally dropped, but a note reference must survive even when it is alone
// in its run. The reference is stored as "fn:" plus the id, here "fn:3".
TEST(DocxParagraphRuns, ReferenceOnlyRunIsKept) {
    ParagraphFixture fixture;
    DocxParagraph paragraph = fixture.parse("<w:r><w:footnoteReference w:id=\"3\"/></w:r>");
    ASSERT_EQ(paragraph.runs.size(), 1u);
    EXPECT_EQ(paragraph.runs[0].text, "");
    EXPECT_EQ(paragraph.runs[0].extras->note_ref, "fn:3");
}

// The comments a paragraph names, by the start of their range or by their
// reference mark, in order, a range and its mark once; a run that holds only
// the mark is no run of the text.
TEST(DocxParagraphComments, IdsFromRangeStartsAndReferences) {
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::string> ids;
        const char* runs;
    };
    // A range start and its mark with the same id directly after it give one entry, as with 1. In
    // the case of two comments the ids come as 5, 4, 5, and with 4 in between the second 5 is
    // listed again.
    const Case cases[] = {
        {"a point comment",
         "<w:r><w:t>a</w:t></w:r><w:r><w:commentReference w:id=\"0\"/></w:r>", {"0"}, "a"},
        {"a range and its reference",
         "<w:r><w:t>a </w:t></w:r><w:commentRangeStart w:id=\"1\"/><w:r><w:t>b</w:t></w:r>"
         "<w:commentRangeEnd w:id=\"1\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr>"
         "<w:commentReference w:id=\"1\"/></w:r>",
         {"1"}, "a|b"},
        {"a reference in a run with text", "<w:r><w:t>a</w:t><w:commentReference w:id=\"2\"/></w:r>", {"2"}, "a"},
        {"two comments in order",
         "<w:commentRangeStart w:id=\"5\"/><w:r><w:t>a</w:t></w:r><w:r><w:commentReference w:id=\"4\"/></w:r>"
         "<w:r><w:commentReference w:id=\"5\"/></w:r>",
         {"5", "4", "5"}, "a"},
        {"a range start without an id names nothing", "<w:commentRangeStart/><w:r><w:t>a</w:t></w:r>", {}, "a"},
        {"a range start in paragraph properties is none", "<w:pPr><w:commentRangeStart w:id=\"7\"/></w:pPr>", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphFixture fixture;
        const DocxParagraph paragraph = fixture.parse(c.content);
        // The list can be dereferenced even when the paragraph names no comment; it is then empty.
        EXPECT_EQ(*paragraph.comment_ids, c.ids);
        EXPECT_EQ(run_texts(paragraph), c.runs);
        // The ids belong to the paragraph, so a run that is kept for its text, as in the case with
        // id 2, must no longer carry its reference.
        for (const DocxRun& run : paragraph.runs)
            EXPECT_FALSE(run.extras->comment_ref);
    }
}

TEST(DocxParagraphComments, IdListStopsAtTheLimit) {
    std::vector<std::string> ids;
    // Offers two ids more than fit, all different so that none is left out as a repeat. The last
    // one kept is the limit minus 1, which shows that late ids are refused and early ones are not
    // pushed out.
    for (std::size_t i = 0; i < limits::max_comments + 2; ++i)
        docx_add_comment_id(ids, std::to_string(i));
    EXPECT_EQ(ids.size(), limits::max_comments);
    EXPECT_EQ(ids.back(), std::to_string(limits::max_comments - 1));
}

TEST(DocxParagraphProperties, ReadFromParagraphProperties) {
    struct Case {
        const char* name;
        const char* properties;
        DocxParagraph expected;
    };
    // Starts from a default paragraph and changes only what the case names. The comparison is of
    // whole paragraphs, so a case also fails when the parser sets a field it should have left
    // alone.
    auto paragraph = [](auto&& set) {
        DocxParagraph p;
        set(p);
        return p;
    };
    // Spacing and indents are given in twentieths of a point and stored in points: 240 / 20 = 12
    // and 1440 / 20 = 72. List id and level may come in either order, so the parser cannot rely on
    // having one when it meets the other. A list id of 0 cancels the numbering even though level 2
    // was read first, and a level that is out of range leaves the default 0. For the changed
    // properties the value read last wins.
    const Case cases[] = {
        {"style and alignment", "<w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/>",
         paragraph([](DocxParagraph& p) {
             p.style_id = "Heading1";
             p.alignment = "center";
         })},
        {"spacing before only", "<w:spacing w:before=\"240\"/>",
         paragraph([](DocxParagraph& p) { p.spacing.edit().before = 12.0; })},
        {"spacing with a bad value", "<w:spacing w:before=\"x\" w:after=\"120\"/>",
         paragraph([](DocxParagraph& p) { p.spacing.edit().after = 6.0; })},
        {"indent from start and end", "<w:ind w:start=\"720\" w:end=\"360\"/>", paragraph([](DocxParagraph& p) {
             // 720 / 20 = 36 and 360 / 20 = 18; start and end are stored as left and right.
             p.spacing.edit().indent_left = 36.0;
             p.spacing.edit().indent_right = 18.0;
         })},
        {"left wins over start", "<w:ind w:left=\"1440\" w:start=\"720\"/>",
         paragraph([](DocxParagraph& p) { p.spacing.edit().indent_left = 72.0; })},
        {"a bad left does not fall back on start", "<w:ind w:left=\"bad\" w:start=\"720\"/>",
         paragraph([](DocxParagraph&) {})},
        {"level then list", "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr>",
         paragraph([](DocxParagraph& p) { p.numbering = DocxNumberingRef{"5", 2}; })},
        {"list then level", "<w:numPr><w:numId w:val=\"5\"/><w:ilvl w:val=\"1\"/></w:numPr>",
         paragraph([](DocxParagraph& p) { p.numbering = DocxNumberingRef{"5", 1}; })},
        {"list id 0 removes numbering", "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"0\"/></w:numPr>",
         paragraph([](DocxParagraph&) {})},
        {"level alone", "<w:numPr><w:ilvl w:val=\"3\"/></w:numPr>",
         paragraph([](DocxParagraph& p) { p.numbering = DocxNumberingRef{"", 3}; })},
        {"list alone", "<w:numPr><w:numId w:val=\"4\"/></w:numPr>",
         paragraph([](DocxParagraph& p) { p.numbering = DocxNumberingRef{"4", 0}; })},
        {"a level out of range is not read", "<w:numPr><w:numId w:val=\"4\"/><w:ilvl w:val=\"300\"/></w:numPr>",
         paragraph([](DocxParagraph& p) { p.numbering = DocxNumberingRef{"4", 0}; })},
        {"outline level", "<w:outlineLvl w:val=\"9\"/>", paragraph([](DocxParagraph& p) { p.outline_level = 9; })},
        {"outline level 255 is not clamped", "<w:outlineLvl w:val=\"255\"/>",
         paragraph([](DocxParagraph& p) { p.outline_level = 255; })},
        {"the changed properties are read too",
         "<w:jc w:val=\"left\"/><w:pPrChange><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:pPrChange>",
         paragraph([](DocxParagraph& p) { p.alignment = "right"; })},
        {"the inner w:pPr end ends property reading", "<w:pPrChange><w:pPr/></w:pPrChange><w:jc w:val=\"right\"/>",
         paragraph([](DocxParagraph&) {})},
        {"strict namespace",
         "<s:pStyle xmlns:s=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" s:val=\"Title\"/>",
         paragraph([](DocxParagraph& p) { p.style_id = "Title"; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphFixture fixture;
        EXPECT_EQ(fixture.parse("<w:pPr>" + std::string(c.properties) + "</w:pPr>"), c.expected);
    }
}

// The element names alone are not enough: w:pStyle counts only while the reader is inside w:pPr.
TEST(DocxParagraphProperties, PropertiesOutsideParagraphPropertiesAreNotRead) {
    ParagraphFixture fixture;
    DocxParagraph paragraph = fixture.parse("<w:pStyle w:val=\"Title\"/><w:r><w:t>x</w:t></w:r>");
    EXPECT_EQ(paragraph.style_id, std::nullopt);
}

TEST(DocxParagraphHyperlinks, TargetsByRelationshipIdOrAnchor) {
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::optional<std::string>> links;  // per run
        std::vector<std::string> warnings;
    };
    // The one warning for a link without a target. Its run keeps its text and simply has no link.
    const std::string unresolved = "DocxUnresolvedHyperlink: w:hyperlink has neither r:id nor w:anchor, skipping";
    // Only rId4 has a target. An unknown id with an anchor gives "#" plus the anchor and no
    // warning, and an empty anchor still counts as one, giving "#". The attribute is found by its
    // written name r:id, so the same namespace under the prefix rel does not match, unlike
    // elements, which are matched by namespace. The deleted hyperlink has neither id nor anchor,
    // so the absence of a warning shows that it was skipped.
    const Case cases[] = {
        {"relationship id", "<w:hyperlink r:id=\"rId4\"><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:hyperlink>",
         {"https://example.test/", "https://example.test/"}, {}},
        {"unknown id falls back on the anchor",
         "<w:hyperlink r:id=\"rId9\" w:anchor=\"Intro\"><w:r><w:t>a</w:t></w:r></w:hyperlink>", {"#Intro"}, {}},
        {"empty anchor", "<w:hyperlink w:anchor=\"\"><w:r><w:t>a</w:t></w:r></w:hyperlink>", {"#"}, {}},
        {"neither id nor anchor", "<w:hyperlink><w:r><w:t>a</w:t></w:r></w:hyperlink>", {std::nullopt}, {unresolved}},
        {"an id under another prefix is not found",
         "<w:hyperlink xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "rel:id=\"rId4\"><w:r><w:t>a</w:t></w:r></w:hyperlink>",
         {std::nullopt}, {unresolved}},
        {"the link ends with its element",
         "<w:hyperlink r:id=\"rId4\"><w:r><w:t>a</w:t></w:r></w:hyperlink><w:r><w:t>b</w:t></w:r>",
         {"https://example.test/", std::nullopt}, {}},
        {"a deleted hyperlink is not read", "<w:del><w:hyperlink/></w:del><w:r><w:t>b</w:t></w:r>", {std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphFixture fixture;
        // Added before the parse, because targets are looked up as the links are read and stored
        // in the runs as finished text.
        fixture.hyperlinks.emplace("rId4", "https://example.test/");
        DocxParagraph paragraph = fixture.parse(c.content);
        std::vector<std::optional<std::string>> links;
        for (const DocxRun& run : paragraph.runs)
            links.push_back(run.extras->hyperlink);
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(warning_texts(fixture.sink), c.warnings);
    }
}

TEST(DocxParagraphBookmarks, NamesCollected) {
    struct Case {
        const char* name;
        const char* content;
        std::vector<std::string> bookmarks;
    };
    // A deletion hides runs and hyperlinks but not bookmarks, so the name "d" is still collected.
    // Inside paragraph properties nothing is.
    const Case cases[] = {
        {"names in order", "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/><w:bookmarkEnd w:id=\"0\"/>"
                           "<w:bookmarkStart w:id=\"1\" w:name=\"_Toc1\"/>",
         {"a", "_Toc1"}},
        {"the editor's last position is not a bookmark", "<w:bookmarkStart w:name=\"_GoBack\"/>", {}},
        {"empty and missing names", "<w:bookmarkStart w:name=\"\"/><w:bookmarkStart w:id=\"2\"/>", {}},
        {"inside a deletion too", "<w:del><w:bookmarkStart w:name=\"d\"/></w:del>", {"d"}},
        {"not in paragraph properties", "<w:pPr><w:bookmarkStart w:name=\"p\"/></w:pPr>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphFixture fixture;
        fixture.parse(c.content);
        EXPECT_EQ(fixture.bookmarks, c.bookmarks);
    }
}

TEST(DocxParagraphBookmarks, LimitWarnsOnceWhenTheListFills) {
    ParagraphFixture fixture;
    // Leaves exactly one free place. _GoBack must not take it, "last" does, and the two names
    // after that are dropped with a single warning between them.
    fixture.bookmarks.assign(limits::max_bookmarks - 1, "earlier");
    fixture.parse("<w:bookmarkStart w:name=\"_GoBack\"/><w:bookmarkStart w:name=\"last\"/>"
                  "<w:bookmarkStart w:name=\"dropped\"/><w:bookmarkStart w:name=\"dropped too\"/>");
    ASSERT_EQ(fixture.bookmarks.size(), limits::max_bookmarks);
    EXPECT_EQ(fixture.bookmarks.back(), "last");
    // The number in the text is written out, so a change to limits::max_bookmarks needs a change
    // here as well.
    EXPECT_EQ(warning_texts(fixture.sink),
              (std::vector<std::string>{"DocxMaxBookmarks: bookmark limit (10000) reached, skipping remaining"}));
}

TEST(DocxParagraphRuns, RunLimitSkipsEachFurtherRunWithOneWarning) {
    std::string content;
    // Fills the paragraph exactly to its limit. The deleted run comes after that point and would
    // raise the count of skipped runs to 3 if it were counted; the warning must say 2.
    for (std::size_t i = 0; i < limits::max_paragraph_runs; ++i)
        content += "<w:r><w:t>a</w:t></w:r>";
    content += "<w:del><w:r><w:t>deleted</w:t></w:r></w:del>";  // does not count
    content += "<w:r><w:t>over</w:t></w:r><w:r><w:t>over</w:t></w:r>";
    ParagraphFixture fixture;
    DocxParagraph paragraph = fixture.parse(content);
    EXPECT_EQ(paragraph.runs.size(), limits::max_paragraph_runs);
    // The runs kept are the first ones, so none of the "over" runs may appear at the end.
    EXPECT_EQ(paragraph.runs.back().text, "a");
    // One warning at the paragraph's end counting the skipped runs, of the
    // kind that is shown without -v.
    EXPECT_EQ(warning_texts(fixture.sink),
              (std::vector<std::string>{"ResourceLimit: run limit (100000) exceeded in paragraph, truncating: 2 more "
                                        "runs left out"}));
}

TEST(DocxParagraphEnd, InputEndingInsideARunGivesWhatWasRead) {
    // Cuts off the 6 characters of the closing </w:p>, so that the content added next lies inside
    // a paragraph that is never closed. The last run and its text element are left open too.
    std::string xml = paragraph_xml("").substr(0, paragraph_xml("").size() - 6) +
                      "<w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>a</w:t></w:r><w:r><w:t>cut";
    ParagraphFixture fixture;
    auto reader = reader_after_first_tag(xml);
    auto paragraph = parse_docx_paragraph(reader, fixture.context, fixture.bookmarks);
    ASSERT_TRUE(paragraph.ok()) << paragraph.error().text();
    // The end of input closes whatever is open: the unfinished run is kept with the text read so
    // far, and the properties read earlier survive.
    EXPECT_EQ(run_texts(paragraph.value()), "a|cut");
    EXPECT_EQ(paragraph.value().alignment, "both");
}

TEST(DocxParagraphEnd, MalformedXmlIsAnError) {
    struct Case {
        const char* content;
        const char* context;
    };
    // The same fault, an attribute without a value, is reported under the element whose reader met
    // it: w:p for paragraph properties, w:r for anything inside a run.
    const Case cases[] = {
        {"<w:pPr a=></w:pPr>", "parsing w:p: XML error"},
        {"<w:r><w:t a=>x</w:t></w:r>", "parsing w:r: XML error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        std::string xml = paragraph_xml(c.content);
        ParagraphFixture fixture;
        auto reader = reader_after_first_tag(xml);
        auto paragraph = parse_docx_paragraph(reader, fixture.context, fixture.bookmarks);
        ASSERT_FALSE(paragraph.ok());
        EXPECT_TRUE(paragraph.error().text().starts_with(c.context)) << paragraph.error().text();
    }
}

TEST(DocxAncillaryParagraphs, EveryParagraphOfThePart) {
    // The second paragraph sits in a table cell, and the third holds only a bookmark.
    std::string part = "<w:hdr xmlns:w=\"" + std::string(wordml_transitional_uri) +
                       "\"><w:p><w:r><w:t>one</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r>"
                       "</w:p></w:tc></w:tr></w:tbl><w:p><w:bookmarkStart w:name=\"b\"/></w:p></w:hdr>";
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    auto paragraphs = parse_docx_ancillary_paragraphs(containers::testing::to_bytes(part), context);
    ASSERT_TRUE(paragraphs.ok()) << paragraphs.error().text();
    // Paragraphs come in document order whatever they are nested in, so the one from the table
    // cell stands between the other two, and no table is kept around it.
    ASSERT_EQ(paragraphs.value().size(), 3u);
    EXPECT_EQ(run_texts(paragraphs.value()[0]), "one");
    EXPECT_EQ(run_texts(paragraphs.value()[1]), "cell");
    // A paragraph without runs keeps its place in the list.
    EXPECT_TRUE(paragraphs.value()[2].runs.empty());
}

TEST(DocxAncillaryParagraphs, LimitStopsThePart) {
    std::string part = "<w:ftr xmlns:w=\"" + std::string(wordml_transitional_uri) + "\">";
    // Because of the <= this makes one paragraph more than the limit, and the line after the loop
    // adds another. Two are then too many, yet the result stops at the limit with a single
    // warning.
    for (std::size_t i = 0; i <= limits::max_ancillary_paragraphs; ++i)
        part += "<w:p/>";
    part += "<w:p/></w:ftr>";
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    auto paragraphs = parse_docx_ancillary_paragraphs(containers::testing::to_bytes(part), context);
    ASSERT_TRUE(paragraphs.ok()) << paragraphs.error().text();
    EXPECT_EQ(paragraphs.value().size(), limits::max_ancillary_paragraphs);
    EXPECT_EQ(warning_texts(sink), (std::vector<std::string>{"DocxMaxAncillaryParagraphs: ancillary part paragraph "
                                                             "limit (10000) exceeded, truncating"}));
}

TEST(DocxAncillaryParagraphs, FaultsAreErrorsWithTheirContext) {
    struct Case {
        const char* name;
        std::string part;
        const char* context;
    };
    const std::string w = std::string(wordml_transitional_uri);
    // The prefixes show which stage failed: setting up the reader, reading between paragraphs, or
    // reading inside one. An error from inside a paragraph keeps its own context at the front and
    // is not wrapped in that of the part.
    const Case cases[] = {
        {"not UTF-8", "<w:hdr>\xFF</w:hdr>", "initializing XML parser: XML error"},
        {"malformed between paragraphs", "<w:hdr xmlns:w=\"" + w + "\"><w:p/><a b=></w:hdr>",
         "parsing XML part: XML error"},
        {"malformed inside a paragraph", "<w:hdr xmlns:w=\"" + w + "\"><w:p><a b=></w:p></w:hdr>",
         "parsing w:p: XML error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocxHyperlinkTargets hyperlinks;
        core::DiagnosticsCollector sink;
        DocxParseContext context{hyperlinks, sink};
        auto paragraphs = parse_docx_ancillary_paragraphs(containers::testing::to_bytes(c.part), context);
        ASSERT_FALSE(paragraphs.ok());
        EXPECT_TRUE(paragraphs.error().text().starts_with(c.context)) << paragraphs.error().text();
    }
}

}  // namespace paragraph_test
}  // namespace zarn::docx
