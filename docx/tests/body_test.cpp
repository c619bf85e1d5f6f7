#include "docx/src/body.h"

#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::docx {
namespace {

using testing::document_xml;
using testing::warning_texts;

struct BodyFixture {
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    DocxBody body;
    std::vector<std::string> bookmarks;

    core::Result<void> parse(std::string_view xml, std::size_t max_elements = limits::max_body_elements) {
        auto reader = containers::xml_reader_new(xml);
        EXPECT_TRUE(reader.ok());
        return parse_docx_body(reader.value(), context, body, bookmarks, max_elements);
    }

    // The text of each body paragraph, "|" between paragraphs.
    std::string texts() const {
        std::string out;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (i > 0)
                out += '|';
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

std::string para(std::string_view text) {
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

TEST(DocxBodyWalk, ParagraphsInDocumentOrder) {
    struct Case {
        const char* name;
        std::string xml;
        const char* texts;
    };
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
        EXPECT_TRUE(fixture.sink.take_warnings().empty());
    }
}

TEST(DocxBodyWalk, BookmarksOfTheWholeBody) {
    BodyFixture fixture;
    std::string body = "<w:p><w:bookmarkStart w:name=\"one\"/></w:p><w:sdt><w:sdtContent><w:p><w:bookmarkStart "
                       "w:name=\"two\"/></w:p></w:sdtContent></w:sdt>";
    ASSERT_TRUE(fixture.parse(document_xml(body)).ok());
    EXPECT_EQ(fixture.bookmarks, (std::vector<std::string>{"one", "two"}));
}

TEST(DocxBodyWalk, LimitSkipsEachFurtherParagraphAndTableWithOneWarning) {
    BodyFixture fixture;
    auto walked = fixture.parse(document_xml(para("a") + para("b") + para("c") + "<w:tbl><w:tr/></w:tbl>" +
                                             "<w:sdt><w:sdtContent>" + para("d") + "</w:sdtContent></w:sdt>"),
                                2);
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
    std::string deep;
    for (int i = 0; i < 260; ++i)
        deep += "<w:sdt>";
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
        EXPECT_TRUE(walked.error().text().starts_with(c.context)) << walked.error().text();
    }
}

}  // namespace
}  // namespace zarn::docx
