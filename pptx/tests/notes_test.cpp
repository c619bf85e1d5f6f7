/*
 * Feeds small notes slides to pptx_parse_notes and checks three things: which text bodies reach
 * the text-body parser, that well-formed notes raise no warnings, and which context an error
 * carries. The cases are XML strings run one by one through parse, which pairs the result with the
 * warnings collected. Where the parsed text itself can't show which code handled a body, the tests
 * plant malformed markup and read the error's context instead.
 */
#include "pptx/src/document.h"

#include "core/src/diagnostics.h"
#include "pptx/tests/pptx_slide_xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::pptx {
namespace notes_test {

using test::notes_xml;
using test::part_bytes;

struct Parsed {
    core::Result<std::vector<PptxParagraph>> paragraphs;
    std::vector<core::Warning> warnings;
};

// The collector is new on every call, so a warning from one case can't show up in the next. It is
// emptied only after pptx_parse_notes has returned.
Parsed parse(const std::string& xml) {
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    PptxSlideContext context;
    context.sink = collector;
    auto paragraphs = pptx_parse_notes(part_bytes(xml), context);
    return {std::move(paragraphs), collector->take_warnings()};
}

// A text body holding malformed markup tells which text bodies the notes
// walk hands to the text-body parser: one handed over fails with that
// parser's context, one walked through fails in the notes walk itself.
TEST(PptxNotes, OnlyTextBodiesAfterABodyPlaceholderAreRead) {
    // The unquoted attribute value is not well-formed XML, so whichever code reaches it fails and
    // reveals itself by its context.
    const std::string broken_body = "<p:txBody><a:p><bad x=1/></a:p></p:txBody>";
    const std::string body_ph = "<p:nvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr>";
    struct Case {
        const char* name;
        std::string shapes;
        bool read_as_text;
    };
    // The flag is set by a p:ph of type body and used up by the next p:txBody, even an empty one:
    // body_ph, then <p:txBody/>, then the broken body leaves the broken one to the walk. The start
    // or end of a p:sp also clears it, while a later placeholder of another type does not.
    const Case cases[] = {
        {"the body placeholder's text", "<p:sp>" + body_ph + broken_body + "</p:sp>", true},
        {"a text body without placeholder", "<p:sp>" + broken_body + "</p:sp>", false},
        {"the slide image placeholder",
         "<p:sp><p:nvSpPr><p:nvPr><p:ph type=\"sldImg\"/></p:nvPr></p:nvSpPr>" + broken_body + "</p:sp>", false},
        {"a placeholder without type", "<p:sp><p:nvSpPr><p:nvPr><p:ph idx=\"2\"/></p:nvPr></p:nvSpPr>" + broken_body +
                                           "</p:sp>",
         false},
        {"a body placeholder in the DrawingML namespace", "<p:sp><a:ph type=\"body\"/>" + broken_body + "</p:sp>",
         false},
        {"another placeholder after the body one keeps the flag",
         "<p:sp><p:ph type=\"body\"/><p:ph type=\"title\"/>" + broken_body + "</p:sp>", true},
        {"the flag ends with its shape", "<p:sp>" + body_ph + "</p:sp><p:sp>" + broken_body + "</p:sp>", false},
        {"a new shape clears the flag", "<p:sp>" + body_ph + "<p:sp>" + broken_body + "</p:sp></p:sp>", false},
        {"the flag serves one text body",
         "<p:sp>" + body_ph + "<p:txBody/>" + broken_body + "</p:sp>", false},
        {"a body placeholder anywhere before the text body",
         "<p:grpSp><p:sp><p:extLst><p:ph type=\"body\"/></p:extLst><p:extLst>" + broken_body +
             "</p:extLst></p:sp></p:grpSp>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(notes_xml(c.shapes));
        ASSERT_FALSE(parsed.paragraphs.ok());
        const auto& context = parsed.paragraphs.error().context();
        // One context means the walk adds none of its own to an error from the text-body parser.
        // Stopping here on a mismatch also keeps front() off an empty list.
        ASSERT_EQ(context.size(), 1u);
        if (c.read_as_text)
            EXPECT_NE(context.front(), "reading notes slide");
        else
            EXPECT_EQ(context.front(), "reading notes slide");
    }
}

TEST(PptxNotes, WellFormedNotesParseWithoutWarnings) {
    const std::string cases[] = {
        notes_xml(""),
        notes_xml("<p:sp><p:nvSpPr><p:nvPr><p:ph type=\"sldImg\"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>"),
        notes_xml("<p:sp><p:nvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr><p:txBody><a:bodyPr/>"
                  "</p:txBody></p:sp>"),
        test::part_xml("p:notes", ""),
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        Parsed parsed = parse(xml);
        ASSERT_TRUE(parsed.paragraphs.ok()) << parsed.paragraphs.error().text();
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(PptxNotes, ErrorContexts) {
    struct Case {
        const char* name;
        std::string xml;
        const char* context;
    };
    // The byte 0xFE never occurs in UTF-8, so the first case fails before the walk starts. The
    // other two hold the same broken tag, and its place alone changes the context: directly in the
    // shape, or inside the placeholder.
    const Case cases[] = {
        {"bytes that are not UTF-8", notes_xml("<p:sp name=\"\xfe\"/>"), "parsing notes slide XML"},
        {"markup in the walk", notes_xml("<p:sp><bad x=1/></p:sp>"), "reading notes slide"},
        {"markup inside a placeholder", notes_xml("<p:sp><p:ph type=\"body\"><bad x=1/></p:ph></p:sp>"),
         "skipping element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(c.xml);
        ASSERT_FALSE(parsed.paragraphs.ok());
        EXPECT_EQ(parsed.paragraphs.error().context(), std::vector<std::string>{c.context});
    }
}

}  // namespace notes_test
}  // namespace zarn::pptx
