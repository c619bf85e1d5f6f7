/*
 * Turns annotations into text spans and paint paths and checks positions, warnings and limits.
 * Most tests write annotations as PDF text, let contributed() run them against an in-memory file,
 * and compare the reduced spans. The AppearanceCycleSet passed from one annotation to the next
 * carries state: the streams already met and the budgets of the page. Further down, the steps are
 * tested separately: a field's value, the placement matrix, the wrapped content, and the run of a
 * ready-made PdfAnnotation record.
 */
#include "pdf/src/convert/annotation_appearances.h"

#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/dictionary_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace annotation_appearances_test {

using testing::dictionary_from_text;
using testing::MiniPdf;
using testing::open_test_document;

// Object 1 the catalog, 2 the page tree, 3 the page, 4 Helvetica, then
// `objects` as 5, 6, ...
std::string annotated_file(const std::vector<std::string>& objects) {
    // Object numbers follow from the order of these calls. text_appearance names the font as 4 0 R
    // and the cases count their own objects from 5, so another fixed object here would shift those
    // references.
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

std::string stream(const std::string& data, const std::string& extra = "") {
    // /Length is computed from the data, so callers can pass any bytes; the line break before
    // endstream is not counted in it.
    return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

// An appearance writing `text` at (2, 5) of its own space in 10-point
// Helvetica, with `extra` in its dictionary.
std::string text_appearance(const std::string& text, const std::string& extra = "/BBox [0 0 150 20]") {
    // A caller's extra replaces the default /BBox instead of adding to it, so it has to bring a
    // box of its own if the test needs one.
    return stream("BT /F1 10 Tf 2 5 Td (" + text + ") Tj ET", "/Resources << /Font << /F1 4 0 R >> >> " + extra);
}

// Paints a rectangle and no text, which is what sends a widget back to its stored /V.
const std::string box_appearance = stream("0 0 1 rg 0 0 10 10 re f", "/BBox [0 0 10 10]");

// The part of a span that these tests compare. Equality is exact, which works because
// contributed() rounds the numbers first.
struct Placed {
    std::string text;
    double x = 0;
    double y = 0;
    double font_size = 0;
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Placed
// for failures to print readable positions.
void PrintTo(const Placed& p, std::ostream* out) {
    *out << "'" << p.text << "' at " << p.x << " " << p.y << " size " << p.font_size;
}

// Positions rounded to a thousandth, so that the float sums of a placed run
// compare exactly.
double rounded(double value) { return std::round(value * 1000) / 1000; }

struct Contributed {
    std::vector<Placed> spans;
    std::vector<std::string> warnings;
};

// What `annotations` (dictionaries in PDF syntax, referring to the file's
// objects) contribute, in order, through one cycle set.
Contributed contributed(const std::vector<std::string>& objects, const std::vector<std::string>& annotations) {
    auto [opened, sink] = open_test_document(annotated_file(objects));
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // hence an EXPECT followed by an explicit return before the failed result is used.
    if (!opened.ok())
        return {};
    auto page = pdf_page_handle(opened.value(), 0);
    EXPECT_TRUE(page.ok());
    if (!page.ok())
        return {};
    // Drops whatever opening the file reported, so that the records left come from the
    // annotations.
    sink->records.clear();
    // One set serves the whole list: a stream run for one annotation is refused for a later one.
    // Tests of repeated streams depend on this.
    AppearanceCycleSet seen;
    std::vector<PdfTextSpan> spans;
    for (const std::string& annotation : annotations)
        annotation_appearances(page.value(), dictionary_from_text(annotation), spans, seen);
    Contributed out;
    for (const PdfTextSpan& span : spans)
        out.spans.push_back({span.text, rounded(span.x), rounded(span.y), rounded(span.font_size)});
    // Font loading reports too; only the annotation warnings are looked at.
    for (const PdfWarning& record : sink->records) {
        if (!record.message.starts_with("annotations: "))
            continue;
        // Kind, page and level are the same for all annotation warnings, so they are checked here
        // and the tests compare the text alone.
        EXPECT_EQ(record.kind, PdfWarningKind::InvalidState);
        EXPECT_EQ(record.page_index, 0u);
        EXPECT_EQ(record.level, core::WarningLevel::Warning);
        out.warnings.push_back(record.message);
    }
    return out;
}

TEST(AnnotationAppearances, WhatEachKindOfAnnotationContributes) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;  // 5, 6, ...
        // /F is a set of bits: 2 hides, 4 allows printing, 32 keeps the annotation off the screen.
        // The value 6 is therefore hidden in spite of its print bit.
        std::string annotation;
        std::vector<Placed> spans;
    };
    // Notes and field values start at the left edge, one 12-point line below the top: 720 - 12 =
    // 708. For appearances, the 150 by 20 box fits its rectangle at scale 1, so text at (2, 5)
    // lands at 50 + 2 = 52 and 700 + 5 = 705. With the 75 by 10 box the scale is 2, giving 50 + 4
    // = 54, 700 + 10 = 710 and size 20.
    const std::vector<Case> cases = {
        {"a note gives its contents in one line hanging from its top edge, never its appearance",
         {text_appearance("Icon")},
         "<< /Subtype /Text /Contents (Note) /Rect [100 700 120 720] /AP << /N 5 0 R >> >>",
         {{"Note", 100, 708, 12}}},
        {"the anchor is taken from the ordered rectangle",
         {},
         "<< /Subtype /Text /Contents (Note) /Rect [120 720 100 700] >>",
         {{"Note", 100, 708, 12}}},
        {"a note's UTF-16 contents are decoded",
         {},
         "<< /Subtype /Text /Contents <FEFF00E9> /Rect [0 0 10 10] >>",
         {{"\xC3\xA9", 0, 0, 12}}},  // a box lower than the line: its bottom edge
        {"a note with empty contents", {}, "<< /Subtype /Text /Contents () /Rect [100 700 120 720] >>", {}},
        {"a note whose /Rect is an indirect array", {"[100 700 120 720]"},
         "<< /Subtype /Text /Contents (Note) /Rect 5 0 R >>", {}},
        {"a note whose anchor corner is not a number", {},
         "<< /Subtype /Text /Contents (Note) /Rect [100 700 120 /Top] >>", {}},
        {"a stamp gives its appearance's text placed on its rectangle",
         {text_appearance("Approved")},
         "<< /Subtype /Stamp /Rect [50 700 200 720] /AP << /N 5 0 R >> >>",
         {{"Approved", 52, 705, 10}}},
        {"an appearance box half the rectangle's size is scaled up",
         {text_appearance("Big", "/BBox [0 0 75 10]")},
         "<< /Subtype /FreeText /Rect [50 700 200 720] /AP << /N 5 0 R >> >>",
         {{"Big", 54, 710, 20}}},
        {"/AP through a reference", {text_appearance("Approved"), "<< /N 5 0 R >>"},
         "<< /Subtype /Stamp /Rect [50 700 200 720] /AP 6 0 R >>", {{"Approved", 52, 705, 10}}},
        {"the appearance state named by /AS",
         {text_appearance("Yes"), text_appearance("No")},
         "<< /Subtype /Widget /Rect [50 700 200 720] /AS /On /AP << /N << /On 5 0 R /Off 6 0 R >> >> >>",
         {{"Yes", 52, 705, 10}}},
        {"the Off state without /AS",
         {text_appearance("Yes"), text_appearance("No")},
         "<< /Subtype /Widget /Rect [50 700 200 720] /AP << /N << /On 5 0 R /Off 6 0 R >> >> >>",
         {{"No", 52, 705, 10}}},
        {"a widget whose appearance draws no text gives its value at the anchor",
         {box_appearance},
         "<< /Subtype /Widget /Rect [50 700 200 720] /V /Yes /AP << /N 5 0 R >> >>",
         {{"Yes", 50, 708, 12}}},
        {"a widget without an appearance gives its value", {},
         "<< /Subtype /Widget /Rect [50 700 200 720] /V (Filled in) >>", {{"Filled in", 50, 708, 12}}},
        {"a widget whose value is Off", {box_appearance},
         "<< /Subtype /Widget /Rect [50 700 200 720] /V /Off /AP << /N 5 0 R >> >>", {}},
        {"a widget's drawn value wins over /V", {text_appearance("Drawn")},
         "<< /Subtype /Widget /Rect [50 700 200 720] /V (Stored) /AP << /N 5 0 R >> >>",
         {{"Drawn", 52, 705, 10}}},
        {"a highlight with a text appearance", {text_appearance("Marked")},
         "<< /Subtype /Highlight /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {}},
        {"a square with a text appearance", {text_appearance("Boxed")},
         "<< /Subtype /Square /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {}},
        {"a squiggly underline with a text appearance", {text_appearance("Wavy")},
         "<< /Subtype /Squiggly /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {{"Wavy", 52, 705, 10}}},
        {"a kind without a name of its own runs its appearance", {text_appearance("Pinned")},
         "<< /Subtype /FileAttachment /Rect [50 700 200 720] /AP << /N 5 0 R >> >>",
         {{"Pinned", 52, 705, 10}}},
        {"a subtype that is not a name", {text_appearance("Approved")},
         "<< /Subtype (Stamp) /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {}},
        {"a stamp without a usable /Rect runs where it was written", {text_appearance("Approved")},
         "<< /Subtype /Stamp /Rect [50 700 200] /AP << /N 5 0 R >> >>", {{"Approved", 2, 5, 10}}},
        {"a field whose /Rect has no area runs where it was written", {text_appearance("Typed")},
         "<< /Subtype /Widget /Rect [0 0 0 0] /AP << /N 5 0 R >> >>", {{"Typed", 2, 5, 10}}},
        // 1.8e308 overflows a double: the rectangle's width is not finite.
        {"a stamp wider than a double can measure", {text_appearance("Approved")},
         "<< /Subtype /Stamp /Rect [-1" + std::string(308, '0') + ".0 700 1" + std::string(308, '0') +
             ".0 720] /AP << /N 5 0 R >> >>",
         {}},
        {"an appearance with no data", {stream("")},
         "<< /Subtype /Stamp /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {}},
        {"/N that resolves to no stream", {"<< /BBox [0 0 10 10] >>"},
         "<< /Subtype /Stamp /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {}},
        {"a hidden stamp", {text_appearance("Approved")},
         "<< /Subtype /Stamp /F 2 /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {}},
        {"a note not shown on screen", {}, "<< /Subtype /Text /F 32 /Contents (Note) /Rect [0 0 10 10] >>", {}},
        {"a hidden field's value", {}, "<< /Subtype /Widget /F 6 /Rect [50 700 200 720] /V (Secret) >>", {}},
        {"a printable stamp is shown", {text_appearance("Approved")},
         "<< /Subtype /Stamp /F 4 /Rect [50 700 200 720] /AP << /N 5 0 R >> >>", {{"Approved", 52, 705, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file and a cycle set of its own, so reusing 5 0 R from case to case
        // does not count as a repeat.
        Contributed got = contributed(c.objects, {c.annotation});
        EXPECT_EQ(got.spans, c.spans);
        // Malformed rectangles, missing streams and hidden annotations are passed over without an
        // annotation warning.
        EXPECT_EQ(got.warnings, std::vector<std::string>{});
    }
}

// Each appearance is a run of its own, but the runs of one page draw on one
// budget: a page of many annotations keeps no more text than one run may,
// and says so once.
TEST(AnnotationAppearances, TheRunsOfOnePageShareTheirBudgets) {
    auto [opened, sink] =
        open_test_document(annotated_file({text_appearance("First"), text_appearance("Second"),
                                           text_appearance("Third")}));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    AppearanceCycleSet seen;
    // Leaves room for exactly one more span on the page.
    seen.budgets.page.spans.used = seen.budgets.page.spans.limit - 1;
    std::vector<PdfTextSpan> spans;
    // The three stamps use different streams, 5 to 7, so the cycle check cannot be what drops the
    // later ones.
    for (int object = 5; object <= 7; ++object)
        annotation_appearances(page.value(),
                               dictionary_from_text("<< /Subtype /Stamp /Rect [0 0 150 20] /AP << /N " +
                                                    std::to_string(object) + " 0 R >> >>"),
                               spans, seen);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, "First");
    std::size_t limit_warnings = 0;
    for (const PdfWarning& record : sink->records)
        limit_warnings += record.message.starts_with("span count exceeded limit");
    // Second and Third both find the budget spent, yet the warning comes once, because the shared
    // budget also remembers that it was given.
    EXPECT_EQ(limit_warnings, 1u);

    // The operator budget carries over the same way, to the placed runs too.
    PdfAnnotation stamp;
    // A record filled by hand, without a box or matrix, skips the dictionary reading and goes
    // straight to the placed run.
    stamp.kind = AnnotationKind::Stamp;
    stamp.rect = {0, 0, 150, 20};
    stamp.appearance_content = "0 0 1 rg 0 0 10 10 re f";
    AppearanceBudgets budgets;
    // Starting with the operator count at its limit leaves nothing for this run, so the rectangle
    // is not painted.
    budgets.operators_run = limits::max_content_operators;
    EXPECT_TRUE(annotation_appearance_content(page.value(), stamp, budgets).paint_paths.empty());
    // The control: without a budget passed in, the same record paints its one rectangle, so the
    // empty result above is due to the budget.
    EXPECT_EQ(annotation_appearance_content(page.value(), stamp).paint_paths.size(), 1u);
}

TEST(AnnotationAppearances, AStreamIsRunOncePerCycleSet) {
    const std::string stamp = "<< /Subtype /Stamp /Rect [50 700 200 720] /AP << /N 5 0 R >> >>";
    // Refers to the same stream as the stamp. Once that stream is refused the widget has no drawn
    // text, so /V is used instead, at 620 - 12 = 608.
    const std::string yes = "<< /Subtype /Widget /Rect [50 600 200 620] /V /Yes /AP << /N 5 0 R >> >>";
    // The message appears when a stream is met again within one set; here two annotations merely
    // share it and nothing is nested.
    const std::string circular = "annotations: circular /AP reference detected for 5 0 R, skipping";
    struct Case {
        const char* name;
        std::vector<std::string> annotations;
        std::vector<Placed> spans;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"two stamps sharing a stream", {stamp, stamp}, {{"Shared", 52, 705, 10}}, {circular}},
        {"a widget after a stamp still gives its value",
         {stamp, yes},
         {{"Shared", 52, 705, 10}, {"Yes", 50, 608, 12}},
         {circular}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Contributed got = contributed({text_appearance("Shared")}, c.annotations);
        EXPECT_EQ(got.spans, c.spans);
        EXPECT_EQ(got.warnings, c.warnings);
    }
}

TEST(AnnotationAppearances, UnreadableStreamsWarnAndAreNotRetried) {
    const std::string stamp = "<< /Subtype /Stamp /Rect [50 700 200 720] /AP << /N 5 0 R >> >>";
    // The data is not a zlib stream, so FlateDecode fails. The stream stays in the cycle set
    // despite the failure, and the second stamp therefore gets the circular message instead of a
    // second decoding error.
    Contributed got = contributed({stream("not zlib", "/Filter /FlateDecode")}, {stamp, stamp});
    EXPECT_TRUE(got.spans.empty());
    ASSERT_EQ(got.warnings.size(), 2u);
    EXPECT_TRUE(got.warnings[0].starts_with("annotations: failed to decode appearance stream 5 0 R: ")) << got.warnings[0];
    // The context of the error follows on an indented line of its own; the decoder's wording in
    // between is left open.
    EXPECT_NE(got.warnings[0].find("\n  while decoding annotation appearance stream"), std::string::npos)
        << got.warnings[0];
    EXPECT_EQ(got.warnings[1], "annotations: circular /AP reference detected for 5 0 R, skipping");
}

TEST(AnnotationAppearances, EachFieldValueSitsOnItsOwnField) {
    // The same appearance-space position in both streams: unplaced, both
    // values would land at (2, 5) and read as one line.
    Contributed got = contributed({text_appearance("Alice"), text_appearance("Smith")},
                                  {"<< /Subtype /Widget /Rect [50 700 200 720] /AP << /N 5 0 R >> >>",
                                   "<< /Subtype /Widget /Rect [300 600 450 620] /AP << /N 6 0 R >> >>"});
    // Both boxes match their rectangles in size, so the placements are pure shifts: 50 + 2 and 700
    // + 5 for the first field, 300 + 2 and 600 + 5 for the second.
    EXPECT_EQ(got.spans, (std::vector<Placed>{{"Alice", 52, 705, 10}, {"Smith", 302, 605, 10}}));
}

TEST(AnnotationAppearances, WidgetFieldValue) {
    struct Case {
        const char* name;
        std::string annotation;
        std::optional<std::string> value;
    };
    // #E9 in a name stands for the byte E9, which is not valid UTF-8 on its own and becomes
    // U+FFFD. FEFF marks UTF-16, so 004A reads as J. A reference is followed to a string but not
    // accepted for a name, although a direct name is, and /Parent is not searched.
    const std::vector<Case> cases = {
        {"a name", "<< /V /Yes >>", "Yes"},
        {"a name with bytes that are not UTF-8", "<< /V /Caf#E9 >>", "Caf\xEF\xBF\xBD"},
        {"the name Off", "<< /V /Off >>", std::nullopt},
        {"an empty name", "<< /V / >>", std::nullopt},
        {"a string", "<< /V (Jane) >>", "Jane"},
        {"a UTF-16 string", "<< /V <FEFF004A> >>", "J"},
        {"an empty string", "<< /V () >>", std::nullopt},
        {"a reference to a string", "<< /V 5 0 R >>", "Referenced"},
        {"a reference to a name", "<< /V 6 0 R >>", std::nullopt},
        {"a reference to nothing", "<< /V 99 0 R >>", std::nullopt},
        {"a number", "<< /V 3 >>", std::nullopt},
        {"no value, even with a parent's", "<< /Parent << /V (Parent) >> >>", std::nullopt},
    };
    // The string becomes object 5 and the name object 6; 99 does not exist.
    auto [opened, sink] = open_test_document(annotated_file({"(Referenced)", "/Yes"}));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widget_field_value(*opened.value().resolver, dictionary_from_text(c.annotation)), c.value);
    }
}

TEST(AnnotationAppearances, TheAnnotationTextSpan) {
    // The y is kept as passed, 720 in and 720 out. The drop of one line seen in the notes'
    // positions is not made in this function.
    PdfTextSpan span = annotation_text_span("Note", 100, 720);
    PdfTextSpan expected;
    expected.text = "Note";
    expected.x = 100;
    expected.y = 720;
    expected.font_size = 12;
    // The casts limit the comparison to the PlacedTextRun base; the members that PdfTextSpan adds
    // are looked at one by one below.
    EXPECT_EQ(static_cast<const core::PlacedTextRun&>(span), static_cast<const core::PlacedTextRun&>(expected));
    EXPECT_TRUE(std::holds_alternative<core::ExactFont>(span.font_resolution->value));
    ASSERT_NE(span.font_name, nullptr);
    EXPECT_EQ(*span.font_name, "");
    EXPECT_EQ(span.font_id, nullptr);
    EXPECT_EQ(span.mcid, std::nullopt);
    EXPECT_FALSE(span.is_vertical);
}

// A record on the rectangle x 100..160, y 200..240.
PdfAnnotation record_on_rect(std::optional<std::array<double, 4>> bbox, std::optional<std::array<double, 6>> matrix) {
    PdfAnnotation annotation;
    // The rectangle is 60 wide and 40 high, the numbers from which the scales in the tests below
    // follow.
    annotation.rect = PageRect{100, 200, 160, 240};
    annotation.appearance_bbox = bbox;
    annotation.appearance_matrix = matrix;
    return annotation;
}

TEST(AnnotationAppearances, PlacementMapsTheTransformedBoxOntoTheRectangle) {
    struct Case {
        const char* name;
        std::optional<std::array<double, 4>> bbox;
        std::optional<std::array<double, 6>> matrix;
        core::Transform expected;
    };
    // The matrix is applied to the box first, then the result is scaled and shifted onto the
    // rectangle. The rotated case sends (x, y) to (-y, x), so the box becomes x -27..-7 and y
    // 5..35. The scales are 60 / 20 = 3 and 40 / 30 = 4/3, and the shifts 100 + 27 * 3 = 181 and
    // 200 - 5 * 4/3. A width of zero is raised to 1e-9 to avoid dividing by zero, which gives the
    // scale 60 / 1e-9.
    const std::vector<Case> cases = {
        {"no box, no matrix: the box is the rectangle's size", std::nullopt, std::nullopt, {1, 0, 0, 1, 100, 200}},
        {"a box half the size", std::array<double, 4>{0, 0, 30, 20}, std::nullopt, {2, 0, 0, 2, 100, 200}},
        {"a rotated box",
         std::array<double, 4>{5, 7, 35, 27},
         std::array<double, 6>{0, 1, -1, 0, 0, 0},
         {0, 4.0 / 3, -3, 0, 181, 200 - 20.0 / 3}},
        {"a box of no width", std::array<double, 4>{10, 0, 10, 40}, std::nullopt, {60 / 1e-9, 0, 0, 1, 100 - 10 * (60 / 1e-9), 200}},
        {"a translating matrix is undone", std::nullopt, std::array<double, 6>{1, 0, 0, 1, 7, 9}, {1, 0, 0, 1, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Transform got = appearance_placement(record_on_rect(c.bbox, c.matrix));
        // The box of no width yields a near 6e10 and e near -6e11, where neighbouring doubles lie
        // further apart than 1e-9. The tolerance for these two grows with the expected value and
        // stays 1e-9 for small ones.
        const double tolerance = 1e-9 * std::max(1.0, std::fabs(c.expected.a));
        EXPECT_NEAR(got.a, c.expected.a, tolerance);
        EXPECT_NEAR(got.b, c.expected.b, 1e-9);
        EXPECT_NEAR(got.c, c.expected.c, 1e-9);
        EXPECT_NEAR(got.d, c.expected.d, 1e-9);
        EXPECT_NEAR(got.e, c.expected.e, 1e-9 * std::max(1.0, std::fabs(c.expected.e)));
        EXPECT_NEAR(got.f, c.expected.f, 1e-9);
    }
}

TEST(AnnotationAppearances, PlacedContentWritesTheMatrixInPlainDecimals) {
    struct Case {
        core::Transform placement;
        std::string prefix;
    };
    const double negative_zero = -0.0;
    // PDF numbers have no exponent form, so 1e-7 and 1e21 must be written out in digits. The sign
    // of a negative zero is kept as -0, which is still a valid number.
    const std::vector<Case> cases = {
        {{1, 0, 0, 1, 100, 200}, "q\n1 0 0 1 100 200 cm\n"},
        {{2.5, negative_zero, 0, 0.5, 1e-7, 1e21}, "q\n2.5 -0 0 0.5 0.0000001 1000000000000000000000 cm\n"},
        {{0.1, 0, 0, -1, -3.25, 0}, "q\n0.1 0 0 -1 -3.25 0 cm\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // q and Q enclose the content so that the cm ends with it, and the line break before Q
        // keeps it apart from the content's last token.
        EXPECT_EQ(placed_appearance_content(c.placement, "0 g"), c.prefix + "0 g\nQ\n");
    }
}

TEST(AnnotationAppearances, ContentOfARecordIsRunPlacedWithItsPaint) {
    auto [opened, sink] = open_test_document(annotated_file({}));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    PdfAnnotation annotation = record_on_rect(std::array<double, 4>{0, 0, 30, 20}, std::nullopt);
    // The font reference is resolved in the page's document, where annotated_file puts Helvetica
    // at object 4 even without further objects.
    annotation.appearance_resources = dictionary_from_text("<< /Font << /F1 4 0 R >> >>");
    // The 30 by 20 box doubles onto the 60 by 40 rectangle: the text goes to 100 + 2 * 1 = 102 and
    // 200 + 2 * 2 = 204, and its size from 5 to 10.
    annotation.appearance_content = "0 0 1 rg 0 0 10 10 re f BT /F1 5 Tf 1 2 Td (Paid) Tj ET";
    AnnotationAppearance drawn = annotation_appearance_content(page.value(), annotation);
    ASSERT_EQ(drawn.spans.size(), 1u);
    EXPECT_EQ(drawn.spans[0].text, "Paid");
    EXPECT_NEAR(drawn.spans[0].x, 102, 1e-9);
    EXPECT_NEAR(drawn.spans[0].y, 204, 1e-9);
    EXPECT_NEAR(drawn.spans[0].font_size, 10, 1e-9);
    EXPECT_EQ(drawn.paint_paths.size(), 1u);
}

TEST(AnnotationAppearances, ContentOfARecordThatCannotBePlacedIsEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PdfAnnotation annotation;
        // True unless a case says otherwise; the first case turns it off to leave the record
        // without content.
        bool has_content = true;
    };
    // In the last case all inputs are finite but the result is not: the zero width gives a scale
    // of 60 / 1e-9 = 6e10, and multiplied by the matrix's shift of 1e300 that exceeds the largest
    // double, about 1.8e308.
    const std::vector<Case> cases = {
        {"no stored content", record_on_rect(std::nullopt, std::nullopt), false},
        {"a matrix with NaN", record_on_rect(std::nullopt, std::array<double, 6>{1, 0, 0, nan, 0, 0})},
        {"a box with infinity", record_on_rect(std::array<double, 4>{0, 0, inf, 10}, std::nullopt)},
        {"a placement that overflows", record_on_rect(std::array<double, 4>{0, 0, 0, 10}, std::array<double, 6>{1, 0, 0, 1, 1e300, 0})},
    };
    auto [opened, sink] = open_test_document(annotated_file({}));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    // Taken by value because the content is filled in below, while the table itself is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (c.has_content)
            c.annotation.appearance_content = "0 0 10 10 re f BT 10 0 0 10 0 0 Tm (X) Tj ET";
        AnnotationAppearance drawn = annotation_appearance_content(page.value(), c.annotation);
        EXPECT_TRUE(drawn.paint_paths.empty());
        EXPECT_TRUE(drawn.spans.empty());
    }
}

}  // namespace annotation_appearances_test
}  // namespace zarn::pdf
