/*
 * Checks the walk over a document body: which paragraphs and tables it keeps and in what order,
 * the bookmarks it gathers, its element limit and its errors. Two ways of reading are covered,
 * parse_docx_body in one go and DocxBodyReader, whose next() appends a bounded stretch per call.
 * The tests of the first run through BodyFixture, which also renders the body as a short text to
 * compare. The equivalence test then takes the one-go result as the reference and requires the
 * stretched reading to give the same body, bookmarks, warnings and error.
 */
#include "docx/src/body.h"

#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::docx {
namespace body_test {

using testing::document_xml;
using testing::warning_texts;

// Holds what one walk reads from and writes to. Tests that go through a table make a new one for
// each case, so no elements, bookmarks or warnings carry over from the case before.
struct BodyFixture {
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    // Built from the two members above it. Members are initialized in the order of their
    // declaration, so hyperlinks and sink have to stay before context.
    DocxParseContext context{hyperlinks, sink};
    DocxBody body;
    std::vector<std::string> bookmarks;

    // The limit defaults to limits::max_body_elements, so a test names a limit only when it is
    // about the limit.
    core::Result<void> parse(std::string_view xml, std::size_t max_elements = limits::max_body_elements) {
        auto reader = containers::xml_reader_new(xml);
        EXPECT_TRUE(reader.ok());
        return parse_docx_body(reader.value(), context, body, bookmarks, max_elements);
    }

    // The text of each body paragraph, "|" between paragraphs.
    std::string texts() const {
        std::string out;
        for (std::size_t i = 0; i < body.size(); ++i) {
            // The separator depends on the index and not on the text so far, so an empty first
            // paragraph still shows: "<w:p/>" followed by "b" gives "|b".
            if (i > 0)
                out += '|';
            // A table shows its row count only, so the text of its cells is not compared here: one
            // row gives "[table 1]".
            if (const auto* table = std::get_if<DocxTable>(&body[i].value)) {
                out += "[table " + std::to_string(table->rows.size()) + "]";
                continue;
            }
            for (const DocxRun& run : std::get<DocxParagraph>(body[i].value).runs)
                out += run.text;
        }
        return out;
    }
};

// The text goes into the XML unescaped, so a caller must not pass characters such as "<" or "&"
// that are meant as text.
std::string para(std::string_view text) {
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

TEST(DocxBodyWalk, ParagraphsInDocumentOrder) {
    struct Case {
        const char* name;
        std::string xml;
        const char* texts;
    };
    // Expected texts show the structure too: a wrapper adds no element of its own, so "a|b|c" also
    // proves that content controls and custom XML are passed through. Text that must not be read
    // has a distinct word, such as "bg" or "choice", which would appear in the result if it were
    // kept.
    const Case cases[] = {
        {"plain paragraphs", document_xml(para("a") + para("b")), "a|b"},
        {"a self-closing paragraph is an element", document_xml("<w:p/>" + para("b")), "|b"},
        {"content controls and custom XML",
         document_xml("<w:sdt><w:sdtPr/><w:sdtContent>" + para("a") + "</w:sdtContent></w:sdt><w:customXml>" +
                      para("b") + "</w:customXml>" + para("c")),
         "a|b|c"},
        {"tracked-change wrappers", document_xml("<w:ins>" + para("a") + "</w:ins>"), "a"},
        {"nothing before the body counts",
         "<w:document xmlns:w=\"" + std::string(wordml_transitional_uri) + "\"><w:background>" + para("bg") +
             "</w:background><w:body>" + para("a") + "</w:body>" + para("after") + "</w:document>",
         "a"},
        {"alternate content keeps the fallback",
         document_xml("<mc:AlternateContent><mc:Choice Requires=\"w14\">" + para("choice") +
                      "</mc:Choice><mc:Fallback>" + para("fallback") + "</mc:Fallback></mc:AlternateContent>" +
                      para("after")),
         "fallback|after"},
        {"alternate content with only a choice",
         document_xml("<mc:AlternateContent><mc:Choice>" + para("choice") + "</mc:Choice></mc:AlternateContent>" +
                      para("after")),
         "after"},
        {"a choice outside alternate content is a plain container",
         document_xml("<mc:Choice>" + para("a") + "</mc:Choice>"), "a"},
        {"section properties leave nothing", document_xml(para("a") + "<w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr>"),
         "a"},
        {"a table is one element",
         document_xml(para("a") + "<w:tbl><w:tr><w:tc>" + para("cell") + "</w:tc></w:tr></w:tbl>" + para("b")),
         "a|[table 1]|b"},
        {"strict namespace", document_xml(para("s"), wordml_strict_uri), "s"},
        {"elements by namespace, not prefix",
         "<d:document xmlns:d=\"" + std::string(wordml_transitional_uri) + "\" xmlns:w=\"urn:not-word\"><d:body>" +
             para("other") + "<d:p><d:r><d:t>d</d:t></d:r></d:p></d:body></d:document>",
         "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BodyFixture fixture;
        auto walked = fixture.parse(c.xml);
        ASSERT_TRUE(walked.ok()) << walked.error().text();
        EXPECT_EQ(fixture.texts(), c.texts);
        // None of these shapes may warn, not even those whose content is dropped, such as a choice
        // or the section properties.
        EXPECT_TRUE(fixture.sink.take_warnings().empty());
    }
}

TEST(DocxBodyWalk, BookmarksOfTheWholeBody) {
    BodyFixture fixture;
    // One bookmark lies in a paragraph directly in the body and the other inside a content
    // control; both are expected in one list, in document order.
    std::string body = "<w:p><w:bookmarkStart w:name=\"one\"/></w:p><w:sdt><w:sdtContent><w:p><w:bookmarkStart "
                       "w:name=\"two\"/></w:p></w:sdtContent></w:sdt>";
    ASSERT_TRUE(fixture.parse(document_xml(body)).ok());
    EXPECT_EQ(fixture.bookmarks, (std::vector<std::string>{"one", "two"}));
}

// With a limit of 2, "a" and "b" are kept. "c", the table and the "d" inside the content control
// are refused, which makes the 3 in the warning: a wrapper does not hide its paragraphs from the
// count, and the wrapper itself is not counted.
TEST(DocxBodyWalk, LimitSkipsEachFurtherParagraphAndTableWithOneWarning) {
    BodyFixture fixture;
    auto walked = fixture.parse(document_xml(para("a") + para("b") + para("c") + "<w:tbl><w:tr/></w:tbl>" +
                                             "<w:sdt><w:sdtContent>" + para("d") + "</w:sdtContent></w:sdt>"),
                                2);
    // Going over the limit is not a failure: the walk succeeds and returns the elements it kept.
    ASSERT_TRUE(walked.ok()) << walked.error().text();
    EXPECT_EQ(fixture.texts(), "a|b");
    // One warning at the end counting the refused elements, of the kind
    // that is shown without -v.
    EXPECT_EQ(warning_texts(fixture.sink),
              (std::vector<std::string>{"ResourceLimit: body element limit (2) exceeded, truncating: 3 more "
                                        "paragraphs and tables left out"}));
}

TEST(DocxBodyWalk, FaultsAreErrorsWithTheirContext) {
    struct Case {
        const char* name;
        std::string xml;
        const char* context;
    };
    // 260 nested start tags with no end tags, deep enough to pass the nesting limit of the XML
    // reader.
    std::string deep;
    for (int i = 0; i < 260; ++i)
        deep += "<w:sdt>";
    // The context names the element being read when the fault appears: a paragraph, a table, or
    // document.xml when the fault lies between them.
    const Case cases[] = {
        {"malformed between paragraphs", document_xml("<w:p/><a b=>"), "parsing document.xml: XML error"},
        {"malformed in a paragraph", document_xml("<w:p><a b=></w:p>"), "parsing w:p: XML error"},
        {"malformed in a table", document_xml("<w:tbl><a b=></w:tbl>"), "parsing w:tbl: XML error"},
        {"nesting beyond the reader's limit", document_xml(deep), "parsing document.xml: XML error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BodyFixture fixture;
        auto walked = fixture.parse(c.xml);
        ASSERT_FALSE(walked.ok());
        // Only the start of the message is compared, so the detail that the XML reader adds behind
        // it may change freely.
        EXPECT_TRUE(walked.error().text().starts_with(c.context)) << walked.error().text();
    }
}

// What a stretched reading gathers, and how it ended.
struct StretchedRead {
    DocxBody body;
    std::vector<std::string> bookmarks;
    std::vector<std::string> warnings;
    std::string error;  // empty when the part was read to its end
};

// Reads a part to its end by repeated calls of next(), each allowed at most `stretch` new
// elements, and collects everything in one record. On an error the loop stops, but what earlier
// calls appended is kept, so that it can be compared with what the one-go walk had gathered when
// it failed.
StretchedRead read_in_stretches(const std::string& xml, std::size_t stretch, std::size_t max_elements) {
    StretchedRead read;
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    // The reader takes the part as shared bytes, so the text is copied into a vector first.
    auto reader = DocxBodyReader::open(std::make_shared<const std::vector<std::uint8_t>>(xml.begin(), xml.end()),
                                       max_elements);
    EXPECT_TRUE(reader.ok());
    for (bool more = true; reader.ok() && more;) {
        // next() appends to the same body on each call, so the size before the call is needed to
        // measure one stretch.
        const std::size_t before = read.body.size();
        auto next = reader.value().next(context, read.body, read.bookmarks, stretch);
        if (!next.ok()) {
            read.error = next.error().text();
            break;
        }
        // True means that there is more to read; false ends the loop.
        more = next.value();
        EXPECT_LE(read.body.size() - before, stretch);
    }
    read.warnings = warning_texts(sink);
    return read;
}

TEST(DocxBodyReader, StretchesReadWhatTheWholeWalkReads) {
    // Wrappers and alternate content around stretch boundaries, bookmarks,
    // a table, and the element limit with its warning at the end.
    const std::string body =
        para("a") + "<w:sdt><w:sdtContent>" + para("b") + "<w:p><w:bookmarkStart w:name=\"one\"/></w:p>" +
        "</w:sdtContent></w:sdt>" + "<w:tbl><w:tr><w:tc>" + para("cell") + "</w:tc></w:tr></w:tbl>" +
        "<mc:AlternateContent><mc:Choice>" + para("choice") + "</mc:Choice><mc:Fallback>" + para("c") + para("d") +
        "</mc:Fallback></mc:AlternateContent>" + "<w:p><w:bookmarkStart w:name=\"two\"/><w:r><w:t>e</w:t></w:r></w:p>";
    struct Case {
        const char* name;
        std::string xml;
        std::size_t max_elements;
    };
    // The body holds seven elements: "a", "b", the paragraph of bookmark "one", the table, "c",
    // "d" and "e". With "f" and "g" there are nine, so a limit of 5 keeps those up to "c" and
    // refuses four, and the refusals have to be counted across calls to give the same single
    // warning.
    const Case cases[] = {
        {"the whole body", document_xml(body), limits::max_body_elements},
        {"past the element limit", document_xml(body + para("f") + para("g")), 5},
        {"malformed at the end", document_xml(body + "<w:p><a b=></w:p>"), limits::max_body_elements},
    };
    for (const Case& c : cases) {
        BodyFixture whole;
        auto walked = whole.parse(c.xml, c.max_elements);
        // An empty text stands for success here as in StretchedRead::error, so one comparison
        // covers both outcomes.
        const std::string whole_error = walked.ok() ? std::string() : walked.error().text();
        const std::vector<std::string> whole_warnings = warning_texts(whole.sink);
        // A stretch of 1 stops after each element, also inside the content control and the
        // fallback. 2 and 3 move the stops to other places, and 100 is more than the body holds.
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(100)}) {
            SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(stretch));
            StretchedRead read = read_in_stretches(c.xml, stretch, c.max_elements);
            EXPECT_EQ(read.error, whole_error);
            EXPECT_EQ(read.warnings, whole_warnings);
            EXPECT_EQ(read.bookmarks, whole.bookmarks);
            EXPECT_TRUE(read.body == whole.body);
        }
    }
}

// The first call takes both paragraphs and reports the end. The reader from again() starts over:
// with a stretch of 1 it gives "a" and reports that more follows. Both write to the same body,
// hence "a|b|a".
TEST(DocxBodyReader, ReadsAgainFromTheStart) {
    const std::string xml = document_xml(para("a") + para("b"));
    auto reader = DocxBodyReader::open(std::make_shared<const std::vector<std::uint8_t>>(xml.begin(), xml.end()));
    ASSERT_TRUE(reader.ok());
    BodyFixture fixture;
    auto first = reader.value().next(fixture.context, fixture.body, fixture.bookmarks, 100);
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first.value());
    auto again = reader.value().again();
    ASSERT_TRUE(again.ok());
    auto second = again.value().next(fixture.context, fixture.body, fixture.bookmarks, 1);
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second.value());
    EXPECT_EQ(fixture.texts(), "a|b|a");
}

TEST(DocxBodyReader, RefusesAPartThatIsNotUtf8) {
    // The byte 0xFF never occurs in UTF-8. It stands behind the end of the document, so open() has
    // to check the whole part and fail before any element is read.
    const std::string xml = document_xml(para("a")) + "\xff";
    auto reader = DocxBodyReader::open(std::make_shared<const std::vector<std::uint8_t>>(xml.begin(), xml.end()));
    ASSERT_FALSE(reader.ok());
    EXPECT_TRUE(reader.error().text().starts_with("initializing XML parser for document.xml")) << reader.error().text();
}

}  // namespace body_test
}  // namespace zarn::docx
