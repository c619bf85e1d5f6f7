/*
 * Checks how one office:annotation element is read into a comment, and how the budget passed along
 * with it limits the number of comments and their total text. Each test wraps a fragment in a
 * small text document, reads it through read_annotation and compares the comment and the warnings.
 * The limit tests pass one budget to successive reads, so the order of their calls matters.
 */
#include "odf/src/annotation.h"

#include "odf/src/limits.h"
#include "odf_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OdfComment and not move into annotation_test. It makes a failed comparison show the fields.
void PrintTo(const OdfComment& comment, std::ostream* out) {
    *out << "{author " << comment.author.value_or("<none>") << ", date " << comment.date.value_or("<none>")
         << ", text \"" << comment.text << "\"}";
}

namespace annotation_test {

using testing::odf_warning_texts;
using testing::odt_content_xml;
using testing::OdfWarningText;
using testing::OdfXmlCursor;

struct AnnotationRead {
    // Empty when the count limit skipped the annotation, and also after a failed read.
    std::optional<OdfComment> comment;
    std::vector<OdfWarningText> warnings;
};

// Reads `<office:annotation>children</office:annotation>` with `budget`;
// the reader must stop at the annotation's own end, so the marker after it
// is the next start tag.
AnnotationRead read_annotation(std::string_view children, OdfCommentBudget& budget) {
    OdfXmlCursor cursor(odt_content_xml("<text:p>a<office:annotation>" + std::string(children) +
                                        "</office:annotation><text:soft-page-break/></text:p>"));
    EXPECT_TRUE(cursor.enter("annotation"));
    // Held by its concrete type so the warnings can be read back after the parser has seen it only
    // as a sink.
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    const std::shared_ptr<core::DiagnosticsSink> sink = collector;
    AnnotationRead read;
    auto parsed = read_odf_annotation(cursor.reader(), budget, sink);
    if (!parsed.ok()) {
        // Records the failure without ending the test, so the caller goes on with an empty result.
        ADD_FAILURE() << parsed.error().text();
        return read;
    }
    EXPECT_EQ(cursor.next_start(), "soft-page-break");
    read.comment = std::move(parsed).value();
    read.warnings = odf_warning_texts(*collector);
    return read;
}

OdfComment comment_of(std::optional<std::string> author, std::optional<std::string> date, std::string text) {
    return OdfComment{std::move(author), std::move(date), std::move(text)};
}

TEST(OdfAnnotation, AuthorDateAndParagraphs) {
    struct Case {
        std::string_view name;
        std::string_view children;
        OdfComment comment;
    };
    // An empty creator element and a missing one must stay apart: the first expects "" as the
    // author, the second none.
    const Case cases[] = {
        {"as a word processor writes it",
         "<dc:creator>Reviewer</dc:creator><dc:date>2024-03-01T10:00:00</dc:date><text:p>Check this.</text:p>",
         comment_of("Reviewer", "2024-03-01T10:00:00", "Check this.")},
        {"paragraphs joined by a line feed, empty ones left out",
         "<dc:creator>Ann</dc:creator><text:p>one</text:p><text:p/><text:p>two</text:p>",
         comment_of("Ann", std::nullopt, "one\ntwo")},
        {"no creator and no date", "<text:p>bare</text:p>", comment_of(std::nullopt, std::nullopt, "bare")},
        {"an empty creator is an empty author", "<dc:creator/><text:p>x</text:p>", comment_of("", std::nullopt, "x")},
        {"spaces, tabs, breaks and spans inside its paragraphs",
         "<text:p>a<text:s text:c=\"2\"/>b<text:tab/>c<text:line-break/><text:span>d</text:span></text:p>",
         comment_of(std::nullopt, std::nullopt, "a  b\tc\nd")},
        {"paragraphs inside a list", "<text:list><text:list-item><text:p>item</text:p></text:list-item></text:list>",
         comment_of(std::nullopt, std::nullopt, "item")},
        {"blanks between its elements are not text", "\n  <dc:creator>Ann</dc:creator>\n  <text:p>x</text:p>\n",
         comment_of("Ann", std::nullopt, "x")},
        {"a creator field inside a paragraph is text, not the author",
         "<dc:creator>Ann</dc:creator><text:p>by <dc:creator>Bob</dc:creator></text:p>",
         comment_of("Ann", std::nullopt, "by Bob")},
        {"no paragraphs", "<dc:creator>Ann</dc:creator>", comment_of("Ann", std::nullopt, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh budget for each case, so the count checked below is exactly 1 however many
        // paragraphs the annotation has.
        OdfCommentBudget budget;
        const AnnotationRead read = read_annotation(c.children, budget);
        // Guards the dereference below; a failure here ends the whole test, so the remaining cases
        // do not run.
        ASSERT_TRUE(read.comment);
        EXPECT_EQ(*read.comment, c.comment);
        EXPECT_TRUE(read.warnings.empty());
        EXPECT_EQ(budget.comments, 1u);
    }
}

TEST(OdfAnnotation, PastTheCountLimitCommentsAreSkippedWithOneWarning) {
    OdfCommentBudget budget;
    // Leaves room for one comment: the first read takes it, the second is refused with the
    // warning, and the third is refused silently because the budget remembers that the warning was
    // given.
    budget.comments = limits::max_comments - 1;
    EXPECT_TRUE(read_annotation("<text:p>last kept</text:p>", budget).comment);

    const AnnotationRead skipped = read_annotation("<text:p>one too many</text:p>", budget);
    EXPECT_FALSE(skipped.comment);
    // The message spells out the limit, so changing max_comments means changing this text as well.
    EXPECT_EQ(skipped.warnings,
              (std::vector<OdfWarningText>{{"OdfCommentLimit", "stopped collecting comments at 50000 limit"}}));
    const AnnotationRead again = read_annotation("<text:p>and another</text:p>", budget);
    EXPECT_FALSE(again.comment);
    EXPECT_TRUE(again.warnings.empty());
}

TEST(OdfAnnotation, TextPastTheBudgetIsCutOnACharacterBoundary) {
    OdfCommentBudget budget;
    // Three bytes are left and "ab" takes two. The cut ends the text there: the "z" is dropped
    // although its single byte would still fit.
    budget.text_bytes = limits::max_comment_text_bytes - 3;
    // "ab" fits; of the two bytes of "é" only one would.
    const AnnotationRead read = read_annotation("<text:p>ab\xC3\xA9z</text:p>", budget);
    ASSERT_TRUE(read.comment);
    EXPECT_EQ(read.comment->text, "ab");
    EXPECT_EQ(read.warnings,
              (std::vector<OdfWarningText>{
                  {"OdfCommentTextLimit", "comment text limit (67108864 bytes) exceeded, truncating"}}));
    // The byte left over from the first read goes to the author, which draws on the same budget as
    // the text: "Ann" is cut to "A" and nothing remains for "more". The comment itself is still
    // kept, and the cut is not warned of again.
    const AnnotationRead later = read_annotation("<dc:creator>Ann</dc:creator><text:p>more</text:p>", budget);
    ASSERT_TRUE(later.comment);
    EXPECT_EQ(*later.comment, comment_of("A", std::nullopt, ""));
    EXPECT_TRUE(later.warnings.empty());
}

}  // namespace annotation_test
}  // namespace zarn::odf
