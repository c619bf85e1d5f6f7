/*
 * Checks the parsing of footnotes, endnotes, comments, headers and footers, first on single parts
 * and then through whole packages. The small builders at the top wrap text into paragraphs, notes
 * and parts, and matching helpers flatten the parsed result into one string, so that a case is an
 * XML text beside the string it should give. The part parsers return plain vectors and no error:
 * damage ends the list early, and a limit is reported through the sink. The package tests add what
 * a single part can't show, namely how relationships lead to the parts and what happens when one
 * is absent.
 */
#include "docx/src/comments.h"
#include "docx/src/notes.h"
#include "docx/src/package.h"

#include "docx/src/limits.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::docx {
namespace notes_headers_test {

using testing::MiniDocx;
using testing::office_relationship;
using testing::warning_texts;

const std::string wordml_namespaces = "xmlns:w=\"" + std::string(wordml_transitional_uri) +
                                      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Forms the root by adding "s" to the element name, so "footnote" gives w:footnotes. The
// namespaces are bound on this root, and the notes inside rely on it for their prefixes.
std::string notes_xml(const std::string& element, const std::string& notes) {
    return "<w:" + element + "s " + wordml_namespaces + ">" + notes + "</w:" + element + "s>";
}

std::string note(const std::string& attributes, const std::string& content) {
    return "<w:footnote " + attributes + ">" + content + "</w:footnote>";
}

std::string paragraph_text(const DocxParagraph& paragraph) {
    std::string text;
    for (const auto& run : paragraph.runs)
        text += run.text;
    return text;
}

// "id:text/text" for each note, "|" between notes.
std::string notes_text(const std::vector<DocxNote>& notes) {
    std::string out;
    for (const auto& n : notes) {
        // The separator depends on out being empty, which works because each note adds at least
        // its colon, even with an empty id and no text.
        out += (out.empty() ? "" : "|") + n.id + ":";
        for (std::size_t i = 0; i < n.paragraphs.size(); ++i)
            out += (i ? "/" : "") + paragraph_text(n.paragraphs[i]);
    }
    return out;
}

// Parses one part on its own, with no relationships: the hyperlink table is empty. The sink stays
// with the caller, who can check its warnings after the call.
std::vector<DocxNote> parse_notes(const std::string& xml, core::DiagnosticsSink& sink) {
    DocxHyperlinkTargets hyperlinks;
    DocxParseContext context{hyperlinks, sink};
    const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
    return parse_docx_notes(bytes, "footnote", context);
}

TEST(DocxNotes, SeparatorNotesGoByTypeNotId) {
    struct Case {
        const char* name;
        std::string notes;
        const char* text;
    };
    // Notes are left out by w:type, whatever their id. In the second case the separators hold ids
    // 0 and 1 and the first real note is 2, while in the first case id 1 is a real note; a rule
    // based on ids would fail one of them. A missing w:id becomes "0", but an empty one stays
    // empty. Paragraphs in table cells join the note's own in document order, giving "a/b/c", and
    // a note need not be a direct child of the root.
    const Case cases[] = {
        {"Word's separators and its notes numbered from 1",
         note("w:type=\"separator\" w:id=\"-1\"", para("---")) +
             note("w:type=\"continuationSeparator\" w:id=\"0\"", para("===")) +
             note("w:id=\"1\"", para("First")) + note("w:id=\"2\"", para("Second")),
         "1:First|2:Second"},
        {"LibreOffice's separators at ids 0 and 1", note("w:type=\"separator\" w:id=\"0\"", "<w:p/>") +
                                                        note("w:type=\"continuationSeparator\" w:id=\"1\"", "<w:p/>") +
                                                        note("w:id=\"2\"", para("Note")),
         "2:Note"},
        {"a continuation notice", note("w:type=\"continuationNotice\" w:id=\"5\"", para("cont")), ""},
        {"a note without an id", note("", para("x")), "0:x"},
        {"an empty id", note("w:id=\"\"", para("y")), ":y"},
        {"a table in a note gives its paragraphs",
         note("w:id=\"3\"", para("a") + "<w:tbl><w:tr><w:tc>" + para("b") + "</w:tc><w:tc>" + para("c") +
                                "</w:tc></w:tr></w:tbl>"),
         "3:a/b/c"},
        {"notes at any depth", "<w:wrap>" + note("w:id=\"4\"", para("deep")) + "</w:wrap>", "4:deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        EXPECT_EQ(notes_text(parse_notes(notes_xml("footnote", c.notes), sink)), c.text);
        // Leaving out separators and notices is normal and must stay silent.
        EXPECT_TRUE(sink.take_warnings().empty());
    }
}

TEST(DocxNotes, DamagedPartsKeepWhatCameBefore) {
    core::DiagnosticsCollector sink;
    // Bytes that are not UTF-8 stop the parser before it reads a single element, so the list is
    // empty.
    EXPECT_TRUE(parse_notes("\xff\xfe<w:footnotes/>", sink).empty());
    // The broken tag comes after a complete note. The note already stored is returned, and the
    // unfinished one with id 3 is not.
    EXPECT_EQ(notes_text(parse_notes(notes_xml("footnote", note("w:id=\"2\"", para("kept"))) + "<w:footnote w:id=\"3\"><a b=>",
                                     sink)),
              "2:kept");
    EXPECT_TRUE(sink.take_warnings().empty());
}

// The warning comes as soon as the list is full, even if no note follows: one below the limit is
// silent, while exactly the limit and three more both give one warning. This differs from the
// image limit, which warns only when another relationship follows.
TEST(DocxNotes, LimitWarnsWhenTheLastNoteIsStored) {
    for (std::size_t count : {limits::max_notes - 1, limits::max_notes, limits::max_notes + 3}) {
        SCOPED_TRACE(count);
        std::string notes;
        // The same id is used throughout, so the count also shows that notes with equal ids are
        // not merged.
        for (std::size_t i = 0; i < count; ++i)
            notes += "<w:footnote w:id=\"9\"/>";
        core::DiagnosticsCollector sink;
        EXPECT_EQ(parse_notes(notes_xml("footnote", notes), sink).size(), std::min(count, limits::max_notes));
        const std::vector<std::string> expected =
            count < limits::max_notes ? std::vector<std::string>{}
                                      : std::vector<std::string>{"DocxNoteLimitReached: stopped parsing footnotes at 50000 limit"};
        EXPECT_EQ(warning_texts(sink), expected);
    }
}

std::string comments_xml(const std::string& comments) {
    return "<w:comments " + wordml_namespaces + ">" + comments + "</w:comments>";
}

// The counterpart of parse_notes for comments: no hyperlink targets, and a sink that belongs to
// the caller.
std::vector<DocxComment> parse_comments(const std::string& xml, core::DiagnosticsSink& sink) {
    DocxHyperlinkTargets hyperlinks;
    DocxParseContext context{hyperlinks, sink};
    const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
    return parse_docx_comments(bytes, context);
}

// "id author date: text" for each comment, "|" between them; an absent
// author or date shows as "-".
std::string comments_text(const std::vector<DocxComment>& comments) {
    std::string out;
    for (const DocxComment& comment : comments)
        out += (out.empty() ? "" : "|") + comment.id + " " + comment.author.value_or("-") + " " +
               comment.date.value_or("-") + ": " + docx_comment_text(comment);
    return out;
}

TEST(DocxComments, AuthorDateAndParagraphs) {
    struct Case {
        const char* name;
        std::string comments;
        const char* text;
    };
    // In the second case four paragraphs come in: one with just the reference mark, "one", an
    // empty one and "two". The text joins the two that have content with a line break, "one\ntwo",
    // with no blank lines for the others. Without w:id a comment gets "0", as a note does.
    // Comments keep the order of the part and are not sorted, so 5 stands before 4. A comment
    // without paragraphs is kept with empty text.
    const Case cases[] = {
        {"as LibreOffice writes them",
         "<w:comment w:id=\"0\" w:author=\"Reviewer\" w:date=\"2024-03-01T10:00:00Z\" w:initials=\"\">" +
             para("Check this.") + "</w:comment>",
         "0 Reviewer 2024-03-01T10:00:00Z: Check this."},
        {"paragraphs joined, empty ones and the reference mark left out",
         "<w:comment w:id=\"1\" w:author=\"Ed\"><w:p><w:r><w:annotationRef/></w:r></w:p>" + para("one") +
             "<w:p/>" + para("two") + "</w:comment>",
         "1 Ed -: one\ntwo"},
        {"no author, no date, no id", "<w:comment>" + para("bare") + "</w:comment>", "0 - -: bare"},
        {"two comments in order",
         "<w:comment w:id=\"5\">" + para("a") + "</w:comment><w:comment w:id=\"4\">" + para("b") + "</w:comment>",
         "5 - -: a|4 - -: b"},
        {"a comment without paragraphs", "<w:comment w:id=\"2\" w:author=\"A\"/>", "2 A -: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        EXPECT_EQ(comments_text(parse_comments(comments_xml(c.comments), sink)), c.text);
        EXPECT_TRUE(sink.take_warnings().empty());
    }
}

TEST(DocxComments, DamagedPartsKeepWhatCameBeforeAndTheLimitWarns) {
    core::DiagnosticsCollector sink;
    EXPECT_TRUE(parse_comments("\xff\xfe<w:comments/>", sink).empty());
    // The finished comment survives the malformed tag that follows the root, and the failure
    // leaves no trace in the sink.
    EXPECT_EQ(comments_text(parse_comments(
                  comments_xml("<w:comment w:id=\"2\">" + para("kept") + "</w:comment>") + "<w:comment><a b=>", sink)),
              "2 - -: kept");
    // Must be checked before the limit is tried below, because the same collector is used again
    // there.
    EXPECT_TRUE(sink.take_warnings().empty());

    std::string many;
    // Two comments more than the limit still give one warning, so parsing stops at the limit and
    // does not report each surplus comment.
    for (std::size_t i = 0; i < limits::max_comments + 2; ++i)
        many += "<w:comment w:id=\"9\"/>";
    EXPECT_EQ(parse_comments(comments_xml(many), sink).size(), limits::max_comments);
    EXPECT_EQ(warning_texts(sink),
              std::vector<std::string>{"DocxCommentLimitReached: stopped parsing comments at 50000 limit"});
}

// The comments part is found through the relationship of the main part, whose target is relative
// to the folder word. When the relationship is there but the part is not, the document still
// parses: the comments are empty and one warning names the cause.
TEST(DocxPackageParts, CommentsComeFromTheMainPartsRelationship) {
    const std::string commented = "<w:p><w:r><w:t>Body</w:t></w:r><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>";
    MiniDocx docx = MiniDocx::with_document(testing::document_xml(commented));
    docx.main_relationships(office_relationship("rC", "comments", "comments.xml"))
        .add("word/comments.xml", comments_xml("<w:comment w:id=\"0\" w:author=\"Ann\">" + para("Remark") +
                                               "</w:comment>"));
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = parse_docx_package(docx.bytes(), sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(comments_text(document.value().comments), "0 Ann -: Remark");
    EXPECT_TRUE(warning_texts(*sink).empty());

    MiniDocx missing = MiniDocx::with_document(testing::document_xml(commented));
    missing.main_relationships(office_relationship("rC", "comments", "comments.xml"));
    auto missing_sink = std::make_shared<core::DiagnosticsCollector>();
    auto without = parse_docx_package(missing.bytes(), missing_sink);
    // The comment reference in the body points to nothing here, and that must not fail the parse
    // either.
    ASSERT_TRUE(without.ok()) << without.error().text();
    EXPECT_TRUE(without.value().comments.empty());
    const auto warnings = warning_texts(*missing_sink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("DocxMissingComments: could not read comments: ")) << warnings[0];
}

TEST(DocxPackageParts, HeadersFootersAndNotesComeFromTheMainPartsRelationships) {
    const std::string link = "<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>";
    MiniDocx docx = MiniDocx::with_document(testing::document_xml(para("Body")));
    // Three headers are related and the second has no part. Two footnotes relationships compete,
    // and word/other.xml holds a valid note, so that reading it by mistake would show in the
    // result.
    docx.main_relationships(office_relationship("rH1", "header", "header1.xml") +
                            office_relationship("rH2", "header", "missing.xml") +
                            office_relationship("rH3", "header", "header2.xml") +
                            office_relationship("rF1", "footer", "footer1.xml") +
                            office_relationship("rN1", "footnotes", "footnotes.xml") +
                            office_relationship("rN2", "footnotes", "other.xml") +
                            office_relationship("rE1", "endnotes", "endnotes.xml"))
        .add("word/header1.xml", "<w:hdr " + wordml_namespaces + ">" + para("Head one") + "</w:hdr>")
        .add("word/header2.xml", "<w:hdr " + wordml_namespaces + ">" + para("Head two") + "</w:hdr>")
        .add("word/footer1.xml", "<w:ftr " + wordml_namespaces + ">" + para("Foot") + "</w:ftr>")
        .add("word/footnotes.xml", notes_xml("footnote", note("w:type=\"separator\" w:id=\"-1\"", "<w:p/>") +
                                                             note("w:id=\"1\"", link)))
        .add("word/_rels/footnotes.xml.rels",
             testing::relationships(office_relationship("rIdL", "hyperlink", "https://example.org/")))
        .add("word/other.xml", notes_xml("footnote", note("w:id=\"7\"", para("not read"))))
        .add("word/endnotes.xml",
             "<w:endnotes " + wordml_namespaces + "><w:endnote w:id=\"1\">" + para("End") + "</w:endnote></w:endnotes>");
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = parse_docx_package(docx.bytes(), sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    const DocxDocument& d = document.value();
    // The size is asserted before the elements are used. The missing header leaves no empty entry:
    // "Head two" moves up to index 1.
    ASSERT_EQ(d.headers.size(), 2u);
    EXPECT_EQ(paragraph_text(d.headers[0].at(0)), "Head one");
    EXPECT_EQ(paragraph_text(d.headers[1].at(0)), "Head two");
    ASSERT_EQ(d.footers.size(), 1u);
    EXPECT_EQ(paragraph_text(d.footers[0].at(0)), "Foot");
    // The separator is dropped, and the note of the second footnotes part does not appear, so the
    // first relationship is the one that counts.
    EXPECT_EQ(notes_text(d.footnotes), "1:site");
    // The link id is defined in the relationships of footnotes.xml alone and not in those of the
    // main part, so a note's links must be resolved against the part that holds them.
    EXPECT_EQ(d.footnotes.at(0).paragraphs.at(0).runs.at(0).extras->hyperlink, "https://example.org/");
    EXPECT_EQ(notes_text(d.endnotes), "1:End");
    const auto warnings = warning_texts(*sink);
    // The one warning belongs to the missing header; the second footnotes part is passed over
    // silently.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("DocxMissingHeader: could not read header missing.xml: ")) << warnings[0];
}

}  // namespace notes_headers_test
}  // namespace zarn::docx
