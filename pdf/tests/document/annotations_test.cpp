/*
 * Tests page_annotations on small PDF files built in memory. Most tests pass annotation text
 * through only_record or read_annotations, which wrap it into a two-page file, open that file,
 * read the second page and hand back records and warning texts. The tables cover each field of a
 * record in turn: which input is used, which is ignored without a word and which drops the
 * annotation. The limits on elements and on data per page are tested with repeated input.
 */
#include "pdf/src/document/annotations.h"

#include "pdf/src/limits.h"

#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace annotations_test {

using testing::MiniPdf;
using testing::open_test_document;

// Object 1 is the catalog, 2 the page tree, 3 a blank first page and 4 the
// second page with /Annots `annots` (omitted when empty); `objects` follow
// as 5, 6, ...
std::string annotated_file(const std::string& annots, const std::vector<std::string>& objects = {}) {
    // Object numbers come from the order of these calls, so the fixed references 2 0 R to 4 0 R
    // hold only while the order stays as it is. The extra objects must stay last to begin at 5.
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
               (annots.empty() ? std::string() : " /Annots " + annots) + " >>");
    for (const std::string& body : objects)
        pdf.object(body);
    // Comes after the last object, because the table has to list the position of each one.
    pdf.xref_table();
    return pdf.bytes();
}

// Records and messages of one read, kept together so that a test can check that nothing was
// reported as well as what was found.
struct AnnotationsRead {
    std::vector<PdfAnnotation> annotations;
    std::vector<std::string> warnings;
};

// The annotations of the second page, and the messages of what reading them
// reported; every report must be an InvalidState warning on that page.
AnnotationsRead read_annotations(const std::string& annots, const std::vector<std::string>& objects = {}) {
    auto [opened, sink] = open_test_document(annotated_file(annots, objects));
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to
    // return. The streamed error text is evaluated only on failure, so asking a good result for
    // its error does not happen.
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (!opened.ok())
        return {};
    // Page indexes count from 0, so 1 is the page that carries /Annots.
    auto page = pdf_page_handle(opened.value(), 1);
    EXPECT_TRUE(page.ok()) << page.error().text();
    if (!page.ok())
        return {};
    // Must stand between opening and reading: it drops whatever opening the file reported, so the
    // checks below see the messages of page_annotations alone.
    sink->records.clear();
    AnnotationsRead read{page_annotations(page.value()), {}};
    for (const PdfWarning& record : sink->records) {
        EXPECT_EQ(record.kind, PdfWarningKind::InvalidState);
        EXPECT_EQ(record.level, core::WarningLevel::Warning);
        EXPECT_EQ(record.offset, std::nullopt);
        EXPECT_EQ(record.page_index, std::optional<std::uint64_t>(1));
        read.warnings.push_back(record.message);
    }
    return read;
}

// The one record that a single annotation dictionary gives, with no warning.
std::optional<PdfAnnotation> only_record(const std::string& annotation, const std::vector<std::string>& objects = {}) {
    // The text goes into a direct one-element array. References inside it can point at `objects`,
    // the first of which is object 5.
    AnnotationsRead read = read_annotations("[" + annotation + "]", objects);
    EXPECT_EQ(read.warnings, std::vector<std::string>{});
    // No record is a valid outcome, returned as nullopt, and the tables use it for annotations
    // that must be dropped. More than one would mean that a single dictionary was read twice.
    EXPECT_LE(read.annotations.size(), 1u);
    if (read.annotations.size() != 1)
        return std::nullopt;
    return read.annotations[0];
}

// A direct annotation with a usable rectangle and `entries`.
std::string annotation(const std::string& subtype, const std::string& entries = "") {
    // The rectangle is there because an annotation without a usable one gives no record at all,
    // which would hide the field under test.
    return "<< /Type /Annot /Subtype /" + subtype + " /Rect [0 0 10 10] " + entries + " >>";
}

// `count` copies of `element`, separated by spaces.
std::string repeated(const std::string& element, int count) {
    // The space after each copy keeps references apart: two copies of "5 0 R" give "5 0 R 5 0 R ",
    // which still parses as two elements.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += element + " ";
    return out;
}

// Reduces the records to their kinds, enough to tell which annotations survived and in what order.
std::vector<AnnotationKind> kinds_of(const std::vector<PdfAnnotation>& annotations) {
    std::vector<AnnotationKind> kinds;
    for (const PdfAnnotation& a : annotations)
        kinds.push_back(a.kind);
    return kinds;
}

TEST(PageAnnotations, UnusableListsAndElementsAreSkippedSilently) {
    struct Case {
        const char* name;
        std::string annots;
        std::vector<std::string> objects;
        std::size_t records;
    };
    // A list that cannot be used is the same as no list, even when its reference does not resolve.
    // An unresolvable reference inside a list is treated differently and does warn, as a later
    // test shows. The stream in the last case counts because its dictionary has the needed
    // entries.
    const std::vector<Case> cases = {
        {"no /Annots", "", {}, 0},
        {"/Annots a name", "/Annots", {}, 0},
        {"/Annots a reference to a dictionary", "5 0 R", {"<< /Subtype /Text /Rect [0 0 1 1] >>"}, 0},
        {"/Annots a reference that does not resolve", "9 0 R", {}, 0},
        {"elements that are not dictionaries", "[null 3 (x) /Text [0 0 1 1]]", {}, 0},
        {"a referenced stream serves through its dictionary",
         "[5 0 R]",
         {"<< /Length 0 /Subtype /Text /Rect [0 0 1 1] >>\nstream\n\nendstream"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationsRead read = read_annotations(c.annots, c.objects);
        EXPECT_EQ(read.annotations.size(), c.records);
        EXPECT_EQ(read.warnings, std::vector<std::string>{});
    }
}

// Records follow the order of the array, not that of the object numbers or of direct before
// referenced elements. Object 5 is the list itself and object 6 the stamp.
TEST(PageAnnotations, ListThroughAReferenceInOrder) {
    AnnotationsRead read = read_annotations(
        "5 0 R", {"[6 0 R " + annotation("Ink") + "]", "<< /Subtype /Stamp /Rect [0 0 1 1] >>"});
    EXPECT_EQ(kinds_of(read.annotations), (std::vector<AnnotationKind>{AnnotationKind::Stamp, AnnotationKind::Ink}));
    EXPECT_EQ(read.warnings, std::vector<std::string>{});
}

TEST(PageAnnotations, AtMostFiveHundredElementsAreExamined) {
    // Exactly at the limit nothing is skipped, so there must be no warning; one element more,
    // below, brings it.
    AnnotationsRead exactly = read_annotations("[" + repeated(annotation("Text"), 500) + "]");
    EXPECT_EQ(exactly.annotations.size(), 500u);
    EXPECT_EQ(exactly.warnings, std::vector<std::string>{});

    AnnotationsRead over = read_annotations("[" + repeated(annotation("Text"), 501) + "]");
    EXPECT_EQ(over.annotations.size(), 500u);
    EXPECT_EQ(over.warnings,
              std::vector<std::string>{"annotations: annotation limit (500) reached, skipping remaining"});

    // Skipped elements count: 499 popups leave room for one more record.
    AnnotationsRead skipped =
        read_annotations("[" + repeated(annotation("Popup"), 499) + annotation("Text") + annotation("Ink") + "]");
    // Text is element 500 and gets the last place, with kind Other. Ink is element 501 and is left
    // out although just one record was made, because the limit counts elements looked at and not
    // records.
    EXPECT_EQ(kinds_of(skipped.annotations), std::vector<AnnotationKind>{AnnotationKind::Other});
    EXPECT_EQ(skipped.warnings.size(), 1u);
}

TEST(PageAnnotations, UnresolvableElementWarnsAndTheRestAreRead) {
    // Two ways to fail ahead of a good element: object 9 does not exist, and object 5 is the
    // number 42, not a dictionary. Neither may end the loop over the list.
    AnnotationsRead read = read_annotations("[9 0 R 5 0 R " + annotation("Highlight") + "]", {"42"});
    EXPECT_EQ(kinds_of(read.annotations), std::vector<AnnotationKind>{AnnotationKind::Highlight});
    ASSERT_EQ(read.warnings.size(), 2u);
    EXPECT_EQ(read.warnings[0],
              "annotations: failed to resolve annotation 9 0 R: invalid structure: object 9 not found in xref table");
    // rfind with start position 0 tests for a prefix. The wording after it is left open here,
    // while the message for the absent object is compared in full.
    EXPECT_EQ(read.warnings[1].rfind("annotations: failed to resolve annotation 5 0 R: ", 0), 0u) << read.warnings[1];
}

// Names are compared with their case, so /highlight is not a Highlight but still gives a record of
// kind Other. Six named subtypes give no record at all, and neither does a /Subtype that is
// missing, a string or a reference.
TEST(PageAnnotations, KindsFromTheSubtypeByteForByte) {
    struct Case {
        std::string subtype;                 // the /Subtype entry, if any
        std::optional<AnnotationKind> kind;  // none: no record
    };
    const std::vector<Case> cases = {
        {"/Subtype /Highlight", AnnotationKind::Highlight},
        {"/Subtype /Underline", AnnotationKind::Underline},
        {"/Subtype /StrikeOut", AnnotationKind::StrikeOut},
        {"/Subtype /Squiggly", AnnotationKind::Squiggly},
        {"/Subtype /Stamp", AnnotationKind::Stamp},
        {"/Subtype /Watermark", AnnotationKind::Watermark},
        {"/Subtype /Link", AnnotationKind::Link},
        {"/Subtype /FreeText", AnnotationKind::FreeText},
        {"/Subtype /Ink", AnnotationKind::Ink},
        {"/Subtype /Text", AnnotationKind::Other},
        {"/Subtype /Widget", AnnotationKind::Other},
        {"/Subtype /highlight", AnnotationKind::Other},
        {"/Subtype /Popup", std::nullopt},
        {"/Subtype /Movie", std::nullopt},
        {"/Subtype /Sound", std::nullopt},
        {"/Subtype /Screen", std::nullopt},
        {"/Subtype /TrapNet", std::nullopt},
        {"/Subtype /PrinterMark", std::nullopt},
        {"/Subtype (Highlight)", std::nullopt},
        {"/Subtype 5 0 R", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        // Object 5 is the name /Text. Were the reference in /Subtype 5 0 R followed, that case
        // would give a record of kind Other instead of none.
        std::optional<PdfAnnotation> record = only_record("<< " + c.subtype + " /Rect [0 0 1 1] >>", {"/Text"});
        EXPECT_EQ(record ? std::optional<AnnotationKind>(record->kind) : std::nullopt, c.kind);
    }
}

TEST(PageAnnotations, PopupBetweenHighlightsGivesNoRecord) {
    // The popup must vanish without ending the loop or leaving a gap between its neighbours.
    AnnotationsRead read = read_annotations("[" + annotation("Highlight") + annotation("Popup") +
                                            annotation("Highlight") + "]");
    EXPECT_EQ(kinds_of(read.annotations),
              (std::vector<AnnotationKind>{AnnotationKind::Highlight, AnnotationKind::Highlight}));
}

TEST(PageAnnotations, RectangleOrderedOrTheAnnotationDropped) {
    struct Case {
        const char* rect;
        std::optional<PageRect> expected;
    };
    // Two opposite corners may come in either order: [100 200 50 20] becomes 50, 20, 100, 200,
    // with the smaller x and y first. Elements after the fourth are ignored, but a missing or
    // non-numeric one among the first four costs the whole annotation.
    const std::vector<Case> cases = {
        {"[100 200 50 20]", PageRect{50, 20, 100, 200}},
        {"[1.5 2 3 4 99 (x)]", PageRect{1.5, 2, 3, 4}},
        {"[0 0 10]", std::nullopt},
        {"[0 0 10 /Ten]", std::nullopt},
        {"5 0 R", std::nullopt},
        {"<< /x 1 >>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        std::optional<PdfAnnotation> record =
            only_record(std::string("<< /Subtype /Square /Rect ") + c.rect + " >>", {"[0 0 10 10]"});
        EXPECT_EQ(record ? std::optional<PageRect>(record->rect) : std::nullopt, c.expected);
    }
}

TEST(PageAnnotations, ColourFromGrayRgbOrCmyk) {
    struct Case {
        const char* c;
        std::optional<AnnotationColor> expected;
    };
    // The number of components picks the colour model: 1 gray, 3 RGB, 4 CMYK. Values are clamped
    // to 0..1, scaled by 255 and rounded: 0.498 * 255 = 126.99 gives 127, where cutting off would
    // give 126. CMYK multiplies the complements, so [0.5 0 0 0.5] has red (1 - 0.5) * (1 - 0.5) =
    // 0.25, that is 63.75 and thus 64, and green 1 * 0.5, which gives 128.
    const std::vector<Case> cases = {
        {"[1 0 0]", AnnotationColor{255, 0, 0}},
        {"[0.5]", AnnotationColor{128, 128, 128}},
        {"[0 0 0 1]", AnnotationColor{0, 0, 0}},
        {"[0 1 0.5 0]", AnnotationColor{255, 0, 128}},
        {"[0.5 0 0 0.5]", AnnotationColor{64, 128, 128}},
        {"[2 -1 0.25]", AnnotationColor{255, 0, 64}},
        {"[0.498]", AnnotationColor{127, 127, 127}},
        {"[1 0]", std::nullopt},
        {"[]", std::nullopt},
        {"[1 0 0 0 0]", std::nullopt},
        {"[1 /Red 0]", std::nullopt},
        {"5 0 R", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        std::optional<PdfAnnotation> record = only_record(annotation("Square", std::string("/C ") + c.c), {"[1 0 0]"});
        // A colour that cannot be used leaves the field empty but keeps the annotation, unlike a
        // bad /Rect.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->color, c.expected);
    }
}

TEST(PageAnnotations, BorderWidthFromBsThenBorderThenTheKind) {
    struct Case {
        const char* name;
        std::string subtype;
        std::string entries;
        double width;
    };
    // The sources are tried in turn: a numeric /W in /BS, then the third element of /Border, then
    // the default, which is 0 for a link and 1 for the other kinds listed. A source without a
    // usable number passes on to the next, so /W /Thick still lets /Border supply 4.
    const std::vector<Case> cases = {
        {"Line defaults to 1", "Line", "", 1},
        {"Link defaults to 0", "Link", "", 0},
        {"/BS /W on a link", "Link", "/BS << /W 2.5 >>", 2.5},
        {"/Border on a link", "Link", "/Border [0 0 3]", 3},
        {"/BS wins over /Border", "Square", "/BS << /W 3 >> /Border [0 0 2]", 3},
        {"/Border alone", "Square", "/Border [0 0 2]", 2},
        {"/Border too short", "Square", "/Border [0 0]", 1},
        {"/Border element 2 not a number", "Link", "/Border [0 0 /W]", 0},
        {"/BS without a number gives way to /Border", "Square", "/BS << /W /Thick >> /Border [0 0 4]", 4},
        {"/BS behind a reference is not followed", "Square", "/BS 5 0 R", 1},
        {"/Border behind a reference is not followed", "Square", "/Border 6 0 R", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects 5 and 6 both hold the width 7, a value that no case expects, so following either
        // reference would show at once.
        std::optional<PdfAnnotation> record = only_record(annotation(c.subtype, c.entries), {"<< /W 7 >>", "[0 0 7]"});
        ASSERT_TRUE(record);
        EXPECT_EQ(record->border_width, c.width);
    }
}

TEST(PageAnnotations, FlagsOnlyFromAnInteger) {
    struct Case {
        const char* f;
        std::uint32_t flags;
    };
    // 4294967298 is 2^32 + 2, and the low 32 bits are kept, which gives 2. A real number or a
    // reference counts as no flags, even though object 5 holds the integer 4.
    const std::vector<Case> cases = {{"/F 34", 34}, {"/F 4.0", 0}, {"/F 4294967298", 2}, {"/F 5 0 R", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        std::optional<PdfAnnotation> record = only_record(annotation("Text", c.f), {"4"});
        ASSERT_TRUE(record);
        EXPECT_EQ(record->flags, c.flags);
    }
}

TEST(PageAnnotations, QuadPointsInkListAndContents) {
    // Malformed parts are skipped one by one. /A falls out of /QuadPoints and leaves three
    // numbers, with no demand for groups of eight. In /InkList the odd 5 has no partner and is
    // dropped, /X is no array and disappears, but the empty array stays as an empty stroke.
    std::optional<PdfAnnotation> record = only_record(
        annotation("Ink", "/QuadPoints [1 /A 2.5 3] /InkList [[1 2 3 4 5] /X []] /Contents <FEFF00480069>"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->quad_points, (std::vector<double>{1, 2.5, 3}));
    EXPECT_EQ(record->ink_list,
              (std::vector<std::vector<core::Point>>{{core::Point{1, 2}, core::Point{3, 4}}, {}}));
    // The bytes FE FF mark UTF-16BE text, so 0048 0069 decodes to "Hi".
    EXPECT_EQ(record->contents, std::optional<std::string>("Hi"));

    // Both targets exist and would be usable, a string and eight numbers, so the empty fields show
    // that these references are not followed.
    std::optional<PdfAnnotation> bare = only_record(annotation("Ink", "/Contents 5 0 R /QuadPoints 6 0 R"),
                                                    {"(behind a reference)", "[0 0 1 0 1 1 0 1]"});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->contents, std::nullopt);
    EXPECT_EQ(bare->quad_points, std::vector<double>{});
    EXPECT_EQ(bare->ink_list, std::vector<std::vector<core::Point>>{});

    std::optional<PdfAnnotation> empty = only_record(annotation("Text", "/Contents ()"));
    ASSERT_TRUE(empty);
    // An empty string is kept apart from a missing /Contents, which gives nullopt.
    EXPECT_EQ(empty->contents, std::optional<std::string>(""));
}

// Object 5 is a resources dictionary for the appearance streams.
const std::string appearance_resources = "<< /Font << >> >>";

std::string appearance_stream(const std::string& data, const std::string& extra) {
    // /Length counts the data alone, without the line break before endstream: "0 g" gives 3.
    // `extra` adds further entries to the stream dictionary, such as /BBox or /Filter.
    return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

TEST(PageAnnotations, NormalAppearanceByStateAndReference) {
    // The two streams differ in their content, "0 g" and "1 g", so the content in a record tells
    // which of them was picked.
    const std::vector<std::string> objects = {
        appearance_resources,                                                // 5
        appearance_stream("0 g", "/BBox [0 0 20 10] /Resources 5 0 R"),     // 6
        appearance_stream("1 g", "/BBox [0 0 20 10]"),                       // 7
        "<< /N 6 0 R >>",                                                    // 8
        "<< /BBox [0 0 1 1] >>",                                             // 9: not a stream
    };
    struct Case {
        const char* name;
        std::string entries;
        std::optional<std::string> content;
    };
    // If /N is a dictionary of states, /AS names the entry to use, and without a name there /Off
    // is used. A file with just /On therefore has no appearance until /AS selects it. References
    // are followed at /AP, /N and the state entries, but the target has to be a stream.
    const std::vector<Case> cases = {
        {"/N a reference", "/AP << /N 6 0 R >>", "0 g"},
        {"/AP behind a reference", "/AP 8 0 R", "0 g"},
        {"states without /AS look up /Off", "/AP << /N << /On 7 0 R >> >>", std::nullopt},
        {"states with /AS /On", "/AS /On /AP << /N << /On 7 0 R /Off 6 0 R >> >>", "1 g"},
        {"/Off found without /AS", "/AP << /N << /On 7 0 R /Off 6 0 R >> >>", "0 g"},
        {"/AS not a name counts as absent", "/AS (On) /AP << /N << /On 7 0 R /Off 6 0 R >> >>", "0 g"},
        {"state entry a direct dictionary", "/AS /On /AP << /N << /On << /BBox [0 0 1 1] >> >> >>", std::nullopt},
        {"/N not a stream", "/AP << /N 9 0 R >>", std::nullopt},
        {"/N does not resolve", "/AP << /N 30 0 R >>", std::nullopt},
        {"/AP does not resolve", "/AP 30 0 R", std::nullopt},
        {"/AP a name", "/AP /N", std::nullopt},
        {"only /D", "/AP << /D 6 0 R >>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // only_record also demands that there are no warnings, so an appearance that is absent,
        // not a stream or behind a dead reference is passed over silently and the record itself
        // remains.
        std::optional<PdfAnnotation> record = only_record(annotation("Widget", c.entries), objects);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->appearance_content, c.content);
        // Both streams have a /BBox, so box and content must be present or absent together.
        EXPECT_EQ(record->appearance_bbox.has_value(), c.content.has_value());
    }

    // The /Resources of object 6 is a reference to object 5. It is followed, unlike those in /Rect
    // or /C, and finding /Font proves that the right dictionary arrived. The stream has no
    // /Matrix, so that field stays empty and is not filled with an identity matrix.
    std::optional<PdfAnnotation> full = only_record(annotation("Stamp", "/AP << /N 6 0 R >>"), objects);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->appearance_bbox, (std::array<double, 4>{0, 0, 20, 10}));
    EXPECT_EQ(full->appearance_matrix, std::nullopt);
    ASSERT_TRUE(full->appearance_resources);
    EXPECT_NE(full->appearance_resources->find("Font"), nullptr);
}

TEST(PageAnnotations, AppearanceBoxAndMatrixNeedTheirLeadingNumbers) {
    struct Case {
        const char* extra;
        std::optional<std::array<double, 4>> bbox;
        std::optional<std::array<double, 6>> matrix;
    };
    // Four leading numbers are needed for /BBox and six for /Matrix; what follows them is ignored.
    // The box is taken as written: [10 20 0 0] keeps its order, whereas /Rect would be sorted.
    const std::vector<Case> cases = {
        {"/BBox [10 20 0 0 /x] /Matrix [1 0 0 1 5 6 7]", std::array<double, 4>{10, 20, 0, 0},
         std::array<double, 6>{1, 0, 0, 1, 5, 6}},
        {"/BBox [0 0 1] /Matrix [1 0 0 1 5]", std::nullopt, std::nullopt},
        {"/BBox [0 0 1 (1)] /Matrix [1 0 0 1 5 /six]", std::nullopt, std::nullopt},
        {"/BBox 5 0 R /Matrix 5 0 R", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        // Object 5 is an array of four numbers, so a followed reference would have given a box in
        // the last case.
        std::optional<PdfAnnotation> record =
            only_record(annotation("Stamp", "/AP << /N 6 0 R >>"), {"[0 0 1 1]", appearance_stream("", c.extra)});
        ASSERT_TRUE(record);
        EXPECT_EQ(record->appearance_bbox, c.bbox);
        EXPECT_EQ(record->appearance_matrix, c.matrix);
        // A stream of length 0 is still an appearance: its content is the empty string and not
        // nullopt.
        EXPECT_EQ(record->appearance_content, std::optional<std::string>(""));
        EXPECT_EQ(record->appearance_resources, std::nullopt);
    }
}

TEST(PageAnnotations, AppearanceThatFailsToDecodeKeepsItsOtherFields) {
    // The filter name is unknown, so decoding must fail, yet the other entries of the stream
    // dictionary can still be read without its data.
    AnnotationsRead read = read_annotations(
        "[" + annotation("FreeText", "/AP << /N 6 0 R >>") + "]",
        {appearance_resources,
         appearance_stream("data", "/Filter /NoSuchDecode /BBox [0 0 5 5] /Matrix [2 0 0 2 0 0] "
                                               "/Resources 5 0 R")});
    ASSERT_EQ(read.annotations.size(), 1u);
    const PdfAnnotation& record = read.annotations[0];
    EXPECT_EQ(record.appearance_content, std::nullopt);
    EXPECT_EQ(record.appearance_bbox, (std::array<double, 4>{0, 0, 5, 5}));
    EXPECT_EQ(record.appearance_matrix, (std::array<double, 6>{2, 0, 0, 2, 0, 0}));
    EXPECT_TRUE(record.appearance_resources);
    // The whole chain is compared: first the cause, then the context lines from the inside
    // outwards, each indented on its own line.
    EXPECT_EQ(read.warnings,
              std::vector<std::string>{"annotations: failed to decode appearance stream 6 0 R: invalid structure: "
                                       "unsupported stream filter: NoSuchDecode\n"
                                       "  while applying filter /NoSuchDecode\n"
                                       "  while decoding stream data through filter chain"});
}

// One annotation dictionary listed many times, with a large /QuadPoints and
// an appearance: the page's records hold its geometry and data only up to
// the page's limit, then drop them with one warning, and every record is
// still there.
TEST(PageAnnotations, SharedLargeDataStopsAtThePageLimit) {
    // The input has to be large per record and yet below the limit of 500 elements, so that the
    // data limit is the one reached.
    const int numbers = 30'000;  // 240,000 bytes a record
    const std::string marked = "<< /Type /Annot /Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [" +
                               repeated("1", numbers) + "] /AP << /N 6 0 R >> >>";
    const std::string appearance = "<< /Length 3 >>\nstream\n0 g\nendstream";
    // All 400 elements name the same object 5, so the file stays small while each record holds
    // numbers of its own.
    AnnotationsRead read = read_annotations("[" + repeated("5 0 R", 400) + "]", {marked, appearance});
    ASSERT_EQ(read.annotations.size(), 400u);
    const std::uint64_t per_record = numbers * sizeof(double) + 3;
    // A record counts 30,000 * 8 + 3 = 240,003 bytes. 67,108,864 divided by that is 279.6, so the
    // first 279 records keep their data and the other 121 go without.
    const std::size_t kept = std::size_t(limits::max_annotation_bytes_per_page / per_record);
    for (std::size_t i = 0; i < read.annotations.size(); ++i) {
        SCOPED_TRACE(i);
        const PdfAnnotation& record = read.annotations[i];
        EXPECT_EQ(record.quad_points.size(), i < kept ? std::size_t(numbers) : 0u);
        // After 279 records 148,027 bytes are still free, enough for the 3 bytes of the next
        // appearance. It must be missing all the same: once one item does not fit, later data is
        // dropped too, however small.
        EXPECT_EQ(record.appearance_content.has_value(), i < kept);
        EXPECT_EQ(record.kind, AnnotationKind::Highlight);
    }
    // One message for the page, not one for each of the 121 records that lost their data.
    EXPECT_EQ(read.warnings, std::vector<std::string>{"annotations: data limit (67108864 bytes) reached, dropping "
                                                      "remaining appearances and markup geometry"});
}

}  // namespace annotations_test
}  // namespace zarn::pdf
