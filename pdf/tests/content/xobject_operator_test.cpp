/*
 * Drives the Do operator through one-line content streams and checks the records it leaves.
 * XObjectFile builds a small PDF whose objects differ in what Do looks at, and a ContentRun binds
 * one of them to the resource name X before interpreting. The outcomes follow the order of Do's
 * own checks: operand, name lookup, cycle and depth, resolving, then /Subtype. The last test sets
 * the run's guards by hand instead of nesting real forms.
 */
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace xobject_operator_test {

using testing::ContentRun;
using testing::MiniPdf;
using testing::run_info_record;
using testing::run_warning_record;
using testing::RunRecord;

// A file with one XObject of each shape Do must tell apart; the objects'
// numbers are the fields.
struct XObjectFile {
    // Members are initialized in declaration order and the fields below call into pdf, so it has
    // to stay first.
    MiniPdf pdf;
    std::uint32_t image = pdf.stream("\xFF\x00", "/Type /XObject /Subtype /Image /Width 1 /Height 1");
    std::uint32_t form = pdf.stream("", "/Type /XObject /Subtype /Form /BBox [0 0 1 1]");
    std::uint32_t postscript = pdf.stream("", "/Type /XObject /Subtype /PS");
    std::uint32_t no_subtype = pdf.stream("", "/Type /XObject");
    std::uint32_t subtype_not_name = pdf.stream("", "/Subtype (Image)");
    std::uint32_t not_a_stream = pdf.object("<< /Subtype /Form >>");
    std::uint32_t damaged = pdf.object("<< /Subtype");
    // No object gets this number, which makes it the reference that the xref table cannot find.
    std::uint32_t missing = 90;

    // The constructor body runs after the field initializers, so the table is written once all
    // objects above have been added.
    XObjectFile() { pdf.xref_table(); }
};

TEST(DoOperator, ReportsByOutcome) {
    XObjectFile file;
    struct Case {
        std::uint32_t object;
        std::vector<RunRecord> records;
    };
    // not_a_stream stays silent although its /Subtype says /Form, while a stream with a missing or
    // non-name /Subtype is reported at info level.
    const Case cases[] = {
        {file.image, {run_info_record("Do: Image XObject /X missing /BitsPerComponent, defaulting to 8")}},
        {file.form, {}},
        {file.not_a_stream, {}},
        {file.postscript, {run_warning_record("Do: XObject /X has unrecognized /Subtype /PS, skipping")}},
        {file.no_subtype, {run_info_record("Do: XObject /X has no /Subtype, skipping")}},
        {file.subtype_not_name, {run_info_record("Do: XObject /X has no /Subtype, skipping")}},
        {file.missing,
         {run_warning_record("Do: failed to resolve XObject /X: invalid structure: object 90 not found in xref table")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        ContentRun content(file.pdf.bytes());
        content.xobject("X", c.object);
        content.interpret("/X Do");
        EXPECT_EQ(content.records(), c.records);
        content.messages();  // page and offset of each record
    }
}

TEST(DoOperator, ResolutionErrorsAreShownWithTheirContext) {
    XObjectFile file;
    ContentRun content(file.pdf.bytes());
    content.xobject("X", file.damaged);
    content.interpret("/X Do");
    // Just the prefix is compared, which leaves the wording of the underlying parse error free to
    // change.
    ASSERT_EQ(content.records().size(), 1u);
    EXPECT_TRUE(content.records()[0].message.starts_with("Do: failed to resolve XObject /X: "))
        << content.records()[0].message;
}

TEST(DoOperator, NameMustBeAmongTheResources) {
    XObjectFile file;
    ContentRun content(file.pdf.bytes());
    content.xobject("X", file.image);
    // Names match byte for byte: x is not X, and #20 decodes to a space, so the third lookup is
    // for "X " and its message shows two spaces.
    content.interpret("/Y Do /x Do /X#20 Do");
    EXPECT_EQ(content.messages(), (std::vector<std::string>{"Do: XObject /Y not found in page /Resources",
                                                            "Do: XObject /x not found in page /Resources",
                                                            "Do: XObject /X  not found in page /Resources"}));
}

TEST(DoOperator, OperandMustBeAName) {
    XObjectFile file;
    ContentRun content(file.pdf.bytes());
    content.xobject("X", file.postscript);
    // A string, no operand, an array, and a number on top of a name. X is bound to the /PS object,
    // which would warn if any of these reached it.
    content.interpret("(X) Do Do [/X] Do /X 1 Do");
    EXPECT_TRUE(content.records().empty());
}

TEST(DoOperator, CyclesAndDepthAreRefusedBeforeResolving) {
    // The reference does not resolve, so only the checks can speak.
    ContentRun content;
    content.xobject("X", 9);
    // The key is object and generation, so the cycle is recognized by what X refers to and not by
    // its name.
    content.run.guards.forms_in_progress.insert(ObjRef{9, 0});
    content.interpret("/X Do");
    content.run.guards.forms_in_progress.clear();
    content.run.guards.form_depth = limits::max_form_depth;
    content.interpret("/X Do");
    // The limit is 10: depth 10 was refused above, depth 9 passes the check and gets as far as the
    // failing lookup.
    content.run.guards.form_depth = limits::max_form_depth - 1;
    content.interpret("/X Do");
    EXPECT_EQ(content.messages(),
              (std::vector<std::string>{"Do: circular XObject reference detected for /X (9 0 R), skipping",
                                        "Do: XObject recursion depth limit (10) exceeded for /X, skipping",
                                        "Do: failed to resolve XObject /X: invalid structure: object 9 not found in xref table"}));
}

}  // namespace xobject_operator_test
}  // namespace zarn::pdf
