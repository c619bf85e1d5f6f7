// A DOCX written as text a stretch of body elements at a time must write the
// bytes of converting, normalising and writing the whole Document, however
// the stretches fall, with the warnings and failures of opening it whole.
#include "app/src/driver/docx_text.h"

#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/tests/source_files.h"
#include "docx/src/convert.h"
#include "docx/src/open.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {
namespace driver_docx_text_test {

using docx::testing::MiniDocx;

// What one way of writing a document gave.
struct Written {
    // Stays empty when opening fails, since nothing is written then.
    std::string text;
    // Compared as a whole vector, so the order of the warnings counts as well as their texts.
    std::vector<std::string> warnings;
    std::string error;  // empty on success
};

// Gives the reference result that the stretched way is compared with: open, convert, normalise and
// write the document in one go.
Written whole_text(const std::vector<std::uint8_t>& bytes) {
    Written written;
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = docx::docx_open(bytes, sink);
    if (opened.ok()) {
        auto converted = docx::docx_to_document(std::move(opened).value());
        EXPECT_TRUE(converted.ok());
        // Changes the converted document in place, so it has to come before the writing.
        normalize_text_fields(converted.value());
        StringSink out(written.text);
        EXPECT_TRUE(write_document_text(converted.value(), out).ok());
    } else {
        written.error = opened.error().text();
    }
    // Read last, so that warnings raised while converting are included along with those of
    // opening.
    written.warnings = docx::testing::warning_texts(*sink);
    return written;
}

// Takes the options by value because it replaces their diagnostics; the caller's copy keeps its
// own.
Written stretched_text(const std::vector<std::uint8_t>& bytes, core::OpenOptions options, std::size_t stretch) {
    Written written;
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    // Opening and writing both get these options, so the warnings of the two steps gather in one
    // collector in the order they are raised.
    options.diagnostics = sink;
    auto opened = open_docx_text(bytes, options, stretch);
    if (opened.ok()) {
        StringSink out(written.text);
        EXPECT_TRUE(write_docx_text(std::move(opened).value(), options, "in.docx", out, stretch).ok());
    } else {
        written.error = opened.error().text();
    }
    written.warnings = docx::testing::warning_texts(*sink);
    return written;
}

// An unreadable fixture marks the test as failed but does not stop it, as EXPECT is not fatal.
std::vector<std::uint8_t> fixture(const std::string& name) {
    std::vector<std::uint8_t> bytes = core::testing::read_source_bytes("docx/tests/data/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

std::vector<std::uint8_t> package(const MiniDocx& docx) {
    auto bytes = docx.bytes();
    return *bytes;
}

// The text goes into the XML unescaped, so it must not hold characters such as & or <. Without
// properties no w:pPr is written: "a" gives <w:p><w:r><w:t>a</w:t></w:r></w:p>.
std::string para(const std::string& text, const std::string& properties = "") {
    return "<w:p>" + (properties.empty() ? "" : "<w:pPr>" + properties + "</w:pPr>") + "<w:r><w:t>" + text +
           "</w:t></w:r></w:p>";
}

// Each item names list 1, so a package using it needs a numbering part that defines that list and
// the level passed.
std::string item(const std::string& text, int level) {
    return para(text, "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"1\"/></w:numPr>");
}

// Every section around the body, a numbered list with nested levels, a
// table, notes and comments named across stretch boundaries, and warnings
// both of reading the body (a link to nowhere) and of converting it (a
// picture of a header, one of a missing relationship), whose order the
// stretches must keep.
MiniDocx every_part() {
    const std::string wordml(docx::wordml_transitional_uri);
    // Declares the prefix a itself but not r, which the part that holds the picture must declare.
    const std::string picture = "<w:r><w:drawing><a:blip xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
                                "main\" r:embed=\"rIdGone\"/></w:drawing></w:r>";
    std::string body = para("Title", "<w:pStyle w:val=\"Heading1\"/>");
    // The levels alternate 0, 1, 0, 1, so nested items fall between those of the outer level.
    for (int i = 0; i < 4; ++i)
        body += item("item " + std::to_string(i), i % 2);
    // The note id 2 and the comment id 1 must match the entries in the footnotes and comments
    // parts added below.
    body += "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"mark\"/><w:r><w:t>noted</w:t></w:r>"
            "<w:r><w:footnoteReference w:id=\"2\"/></w:r><w:commentRangeStart w:id=\"1\"/>"
            "<w:bookmarkEnd w:id=\"0\"/></w:p>";
    // One paragraph raises both kinds of warning: the link when the body is read, the picture when
    // it is converted.
    body += "<w:p><w:hyperlink r:id=\"rIdNowhere\"><w:r><w:t>lost link</w:t></w:r></w:hyperlink>" + picture + "</w:p>";
    // Two rows of two cells, where "tall" spans both rows; the second row's merged cell holds only
    // an empty paragraph.
    body += "<w:tbl><w:tr><w:tc>" + para("a") + "</w:tc><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>" +
            para("tall") + "</w:tc></w:tr><w:tr><w:tc>" + para("b") +
            "</w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>";
    // Back to list 1 after other content. The body has 11 elements, so stretches of 5 put the
    // first four items in the first stretch and these two in the second, while stretches of 1 part
    // them all.
    body += item("after the table", 0) + item("again", 0) + para("end");
    MiniDocx docx = MiniDocx::with_document(docx::testing::document_xml(body));
    // Neither rIdNowhere nor rIdGone is listed here, and adding either would take away a warning
    // the tests expect.
    docx.main_relationships(docx::testing::office_relationship("rIdN", "numbering", "numbering.xml") +
                            docx::testing::office_relationship("rIdS", "styles", "styles.xml") +
                            docx::testing::office_relationship("rIdF", "footnotes", "footnotes.xml") +
                            docx::testing::office_relationship("rIdC", "comments", "comments.xml") +
                            docx::testing::office_relationship("rIdH", "header", "header1.xml") +
                            docx::testing::office_relationship("rIdFt", "footer", "footer1.xml"));
    // Level 0 counts in decimals from 1 and level 1 has bullets; these are the two levels the
    // items use.
    docx.add("word/numbering.xml",
             "<w:numbering xmlns:w=\"" + wordml +
                 "\"><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                 "<w:numFmt w:val=\"decimal\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
                 "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>");
    docx.add("word/styles.xml", "<w:styles xmlns:w=\"" + wordml +
                                    "\"><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name "
                                    "w:val=\"heading 1\"/></w:style></w:styles>");
    docx.add("word/footnotes.xml", "<w:footnotes xmlns:w=\"" + wordml + "\"><w:footnote w:id=\"2\">" + para("a note") +
                                       "</w:footnote></w:footnotes>");
    docx.add("word/comments.xml", "<w:comments xmlns:w=\"" + wordml + "\"><w:comment w:id=\"1\" w:author=\"Ann\">" +
                                      para("a comment") + "</w:comment></w:comments>");
    // Declares the prefix r because the picture's r:embed needs it; without it the header would
    // not be namespace-well-formed.
    docx.add("word/header1.xml", "<w:hdr xmlns:w=\"" + wordml +
                                     "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                     "relationships\"><w:p><w:r><w:t>Head</w:t></w:r>" +
                                     picture + "</w:p></w:hdr>");
    docx.add("word/footer1.xml", "<w:ftr xmlns:w=\"" + wordml + "\">" + para("Foot") + "</w:ftr>");
    return docx;
}

TEST(DocxText, StretchesWriteTheWholeDocumentsTextAndWarnings) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"every part", package(every_part())});
    // Real writers' files: notes, comments, tables, lists and links.
    for (const char* name : {"word_notes.docx", "comments.docx", "pandoc.docx", "python_docx.docx",
                             "libreoffice.docx", "grid_span.docx"})
        cases.push_back({name, fixture(name)});
    for (const Case& c : cases) {
        const Written whole = whole_text(c.bytes);
        // Stops the test if the reference itself failed, as comparing with its empty text would
        // show nothing.
        ASSERT_EQ(whole.error, "") << c.name;
        EXPECT_FALSE(whole.text.empty()) << c.name;
        // A stretch of 1 puts a boundary after every body element, and the last value is the
        // constant from the driver's header.
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(5), docx_text_stretch}) {
            SCOPED_TRACE(c.name + " by " + std::to_string(stretch));
            const Written stretched = stretched_text(c.bytes, core::default_open_options(), stretch);
            EXPECT_EQ(stretched.error, "");
            EXPECT_EQ(stretched.text, whole.text);
            EXPECT_EQ(stretched.warnings, whole.warnings);
        }
    }
    // The fixture shows what it is for: a warning of reading the body
    // before those of converting the header and then the body.
    const std::vector<std::string> warnings = whole_text(package(every_part())).warnings;
    // Fatal, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(warnings.empty());
    EXPECT_TRUE(warnings.front().starts_with("DocxUnresolvedHyperlink")) << warnings.front();
    EXPECT_TRUE(warnings.back().starts_with("DocxImageRelMissing")) << warnings.back();
}

TEST(DocxText, ABodyThatFailsToParseFailsBeforeAnythingIsWritten) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    // In the first case three good paragraphs precede the broken one, so with stretches of 1 the
    // fault lies several stretches in. In the last, the byte 0xff can never occur in UTF-8.
    const Case cases[] = {
        {"malformed after many paragraphs",
         package(MiniDocx::with_document(docx::testing::document_xml(para("a") + para("b") + para("c") +
                                                                     "<w:p><a b=></w:p>")))},
        {"nesting past the limit", fixture("nesting_257.docx")},
        {"a main part that is not UTF-8",
         package(MiniDocx::with_document(docx::testing::document_xml(para("a")) + "\xff"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written whole = whole_text(c.bytes);
        // The reference must fail too, or two empty errors would compare equal below.
        ASSERT_NE(whole.error, "");
        const Written stretched = stretched_text(c.bytes, core::default_open_options(), 1);
        // The error is filled only when open_docx_text fails, so a match shows that opening
        // already reports the fault, before the writer is called.
        EXPECT_EQ(stretched.error, whole.error);
        EXPECT_EQ(stretched.text, "");
        EXPECT_EQ(stretched.warnings, whole.warnings);
    }
}

TEST(DocxText, PageSelections) {
    struct Case {
        std::string name;
        std::vector<std::uint64_t> pages;
        bool writes;
    };
    // Pages count from 0 and the document acts as a single page, so a selection writes the text
    // only if it contains 0.
    const Case cases[] = {
        {"the one page", {0}, true},
        {"the one page among others", {0, 3}, true},
        {"only pages past it: metadata alone", {2}, false},
    };
    const std::vector<std::uint8_t> bytes = package(every_part());
    const Written whole = whole_text(bytes);
    // Without conversion there are only the warnings of opening, the body's
    // included.
    auto opening = std::make_shared<core::DiagnosticsCollector>();
    // The opened document is dropped unconverted, so the collector holds the unresolved link's
    // warning but not those of the pictures.
    ASSERT_TRUE(docx::docx_open(bytes, opening).ok());
    const std::vector<std::string> opening_warnings = docx::testing::warning_texts(*opening);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options = core::default_open_options();
        options.pages = c.pages;
        const Written stretched = stretched_text(bytes, options, 2);
        EXPECT_EQ(stretched.text, c.writes ? whole.text : "");
        // Skipping the page leaves out the converting but not the reading of the body, so the
        // warnings of opening must still come.
        EXPECT_EQ(stretched.warnings, c.writes ? whole.warnings : opening_warnings);
    }
}

}  // namespace driver_docx_text_test
}  // namespace zarn::app
