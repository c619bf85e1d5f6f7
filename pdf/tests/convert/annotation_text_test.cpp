// The annotation text page extraction adds to a page's spans.
#include "pdf/src/convert/page_extraction.h"

#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace annotation_text_test {

using testing::MiniPdf;
using testing::open_test_document;

// `extra` goes into the dictionary verbatim, so it must hold well-formed entries such as "/Filter
// /FlateDecode". /Length counts the bytes of `data` alone, without the newline added before
// endstream: stream("") gives /Length 0.
std::string stream(const std::string& data, const std::string& extra = "") {
    return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

// Object 1 the catalog, 2 the page tree, 3 the page with `page_entries`, 4
// Helvetica, then `objects` as 5, 6, ...
std::string page_file(const std::string& page_entries, const std::vector<std::string>& objects = {}) {
    MiniPdf pdf;
    // The references here (2 0 R, 3 0 R, 4 0 R) are written by hand against the order of these
    // calls, so a new object belongs in `objects`, after the first four.
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> " +
               page_entries + " >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const std::string& body : objects)
        pdf.object(body);
    // A cross-reference table lists byte offsets, so it is written after the last object.
    pdf.xref_table();
    return pdf.bytes();
}

// `text` lands unescaped in a PDF literal string: a lone parenthesis or a backslash in it would
// change what the parser reads.
std::string note(const std::string& text) { return "<< /Subtype /Text /Contents (" + text + ") /Rect [0 0 10 10] >>"; }

// The space after each item keeps the tokens apart and lets a caller append directly:
// repeated("null", 2) + note("N") reads as two nulls and a dictionary.
std::string repeated(const std::string& item, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += item + " ";
    return out;
}

// The texts keep the order in which the spans came back, which the tests compare as well.
struct PageSpans {
    std::vector<std::string> texts;
    std::vector<std::string> warnings;  // "annotations: " ones
};

// ASSERT macros cannot be used in a function that returns a value, so each failed step is recorded
// with EXPECT and ends in an empty result. A test that expects no texts and no warnings still
// fails then, through the recorded EXPECT.
PageSpans page_spans(const std::string& file) {
    auto [opened, sink] = open_test_document(file);
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (!opened.ok())
        return {};
    auto page = pdf_page_handle(opened.value(), 0);
    EXPECT_TRUE(page.ok());
    if (!page.ok())
        return {};
    // Drops what opening the file and finding the page recorded, so the warnings below come from
    // the span extraction alone.
    sink->records.clear();
    auto spans = pdf_page_spans(page.value());
    EXPECT_TRUE(spans.ok()) << spans.error().text();
    if (!spans.ok())
        return {};
    PageSpans out;
    for (const PdfTextSpan& span : spans.value())
        out.texts.push_back(span.text);
    for (const PdfWarning& record : sink->records)
        if (record.message.starts_with("annotations: ")) {
            // Checked here so that each test going through this helper also covers the fields: the
            // warning names page 0 and carries no byte offset.
            EXPECT_EQ(record.kind, PdfWarningKind::InvalidState);
            EXPECT_EQ(record.page_index, 0u);
            EXPECT_EQ(record.offset, std::nullopt);
            out.warnings.push_back(record.message);
        }
    return out;
}

TEST(AnnotationText, AnnotsIsWalkedWithItsWarnings) {
    const std::string limit = "annotations: annotation limit (500) reached, skipping remaining";
    struct Case {
        const char* name;
        std::string page_entries;
        std::vector<std::string> objects;  // 5, 6, ...
        std::vector<std::string> texts;
        std::vector<std::string> warnings;
    };
    // The limit counts entries, not texts. With 501 notes the first 500 give their text and one
    // warning stands for the rest; with exactly 500 there is none. 500 nulls use the limit up as
    // well, so the note at entry 501 is lost. A direct null, number or string is passed over
    // silently, while a reference that leads to the integer 12 warns, and the note after it is
    // still read.
    const std::vector<Case> cases = {
        {"a direct array", "/Annots [" + note("A") + " 5 0 R]", {note("B")}, {"A", "B"}, {}},
        {"an annotation written as a stream", "/Annots [5 0 R]",
         {stream("", "/Subtype /Text /Contents (S) /Rect [0 0 1 1]")}, {"S"}, {}},
        {"a reference to an array", "/Annots 5 0 R", {"[" + note("A") + "]"}, {"A"}, {}},
        {"a reference to a dictionary", "/Annots 5 0 R", {note("A")}, {}, {"annotations: page /Annots is not an array"}},
        {"neither array nor reference", "/Annots " + note("A"), {}, {},
         {"annotations: page /Annots is not an array or reference"}},
        {"entries that are no dictionaries are passed over", "/Annots [null 7 (x) " + note("A") + "]", {}, {"A"}, {}},
        {"an entry that is no dictionary", "/Annots [5 0 R " + note("A") + "]", {"12"}, {"A"},
         {"annotations: failed to resolve annotation 5 0 R: invalid structure: expected dictionary, got integer\n"
          "  while resolving 5 0 R as dictionary"}},
        {"500 entries", "/Annots [" + repeated(note("N"), 500) + "]", {}, std::vector<std::string>(500, "N"), {}},
        {"501 entries", "/Annots [" + repeated(note("N"), 501) + "]", {}, std::vector<std::string>(500, "N"), {limit}},
        {"ignored entries count toward the limit", "/Annots [" + repeated("null", 500) + note("N") + "]", {}, {}, {limit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageSpans got = page_spans(page_file(c.page_entries, c.objects));
        EXPECT_EQ(got.texts, c.texts);
        EXPECT_EQ(got.warnings, c.warnings);
    }
}

TEST(AnnotationText, AnUnresolvableAnnotsWarnsAndKeepsThePageText) {
    // Object 5 is listed in the table but its bytes are not an object.
    std::string file = page_file("/Contents 6 0 R /Annots 5 0 R", {"[]", stream("BT /F1 12 Tf 72 700 Td (Body) Tj ET")});
    // Both strings have ten characters, so the offsets in the table stay right for the other
    // objects and object 5 alone is damaged. If the header were not found, replace would throw on
    // npos rather than leave the file intact.
    const std::string object_five = "5 0 obj\n[]";
    file.replace(file.find(object_five), object_five.size(), "5 0 xxx\n[]");
    PageSpans got = page_spans(file);
    EXPECT_EQ(got.texts, std::vector<std::string>{"Body"});
    // Stops the test before got.warnings[0] is read from an empty vector.
    ASSERT_EQ(got.warnings.size(), 1u);
    EXPECT_TRUE(got.warnings[0].starts_with("annotations: failed to resolve /Annots: ")) << got.warnings[0];
}

TEST(AnnotationText, FollowsThePageTextAndIsNotCutByThePageBox) {
    // The second Td moves x from 72 to 972, beyond the 612 wide page, so "Off" is cut. The far
    // note lies outside the same box at 900 900 and must still come through, after the page text
    // and in /Annots order.
    const std::string content = stream("BT /F1 12 Tf 72 700 Td (Body) Tj 900 0 Td (Off) Tj ET");
    const std::string far_note = "<< /Subtype /Text /Contents (Far) /Rect [900 900 910 910] >>";
    PageSpans got = page_spans(page_file("/Contents 5 0 R /Annots [" + note("Near") + " " + far_note + "]", {content}));
    EXPECT_EQ(got.texts, (std::vector<std::string>{"Body", "Near", "Far"}));
}

TEST(AnnotationText, APageWithoutReadableContentStillHasItsAnnotationText) {
    struct Case {
        const char* name;
        std::string page_entries;
        std::vector<std::string> objects;
    };
    // In each case the page itself yields nothing, so the one expected span can come only from the
    // note. The last case also shows that a stream which fails to inflate does not make the whole
    // extraction fail.
    const std::vector<Case> cases = {
        {"no /Contents", "/Annots [" + note("Note") + "]", {}},
        {"empty content", "/Contents 5 0 R /Annots [" + note("Note") + "]", {stream("")}},
        {"content that does not decode", "/Contents 5 0 R /Annots [" + note("Note") + "]",
         {stream("not zlib", "/Filter /FlateDecode")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened here instead of through page_spans, because the images and path items of the
        // result are checked too.
        auto [opened, sink] = open_test_document(page_file(c.page_entries, c.objects));
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        auto page = pdf_page_handle(opened.value(), 0);
        ASSERT_TRUE(page.ok());
        auto content = extract_page_content(page.value(), true, true);
        ASSERT_TRUE(content.ok()) << content.error().text();
        ASSERT_EQ(content.value().spans.size(), 1u);
        EXPECT_EQ(content.value().spans[0].text, "Note");
        EXPECT_TRUE(content.value().images.empty());
        EXPECT_TRUE(content.value().path_items.empty());
    }
}

// A page painting one box, with two stamps sharing one appearance that
// paints a box and writes Stamp: a run of the appearances warns about the
// second stamp.
std::string stamped_file() {
    // Both stamps name 6 0 R, the second stream passed to page_file below (5 is the page content).
    // Giving each its own appearance would remove the repeat that the warning depends on.
    const std::string stamp = "<< /Subtype /Stamp /Rect [100 100 200 150] /AP << /N 6 0 R >> >>";
    return page_file("/Contents 5 0 R /Annots [" + stamp + " " + stamp + "]",
                     {stream("BT /F1 12 Tf 72 700 Td (Body) Tj ET 0 0 10 10 re f"),
                      stream("0 0 5 5 re f BT /F1 10 Tf 1 1 Td (Stamp) Tj ET",
                             "/BBox [0 0 100 50] /Resources << /Font << /F1 4 0 R >> >>")});
}

// The warning about the second stamp serves as a probe. A run that reads the appearances warns
// once, and one that leaves them out warns not at all. If the set of appearances already seen
// outlived its run, the next run would warn for the first stamp too and lose its text.
TEST(AnnotationText, EveryRunButThePaintRunHasItAndEachRunHasItsOwnCycleSet) {
    auto [opened, sink] = open_test_document(stamped_file());
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    const std::string circular = "annotations: circular /AP reference detected for 6 0 R, skipping";
    // Counts and clears in one step, so each call reports what was recorded since the one before.
    // It has to follow each operation directly, or two runs would be added together.
    auto circular_warnings = [&] {
        std::size_t count = 0;
        for (const PdfWarning& record : sink->records)
            count += record.message == circular;
        sink->records.clear();
        return count;
    };
    sink->records.clear();

    auto graphics = pdf_page_graphics(page.value());
    ASSERT_TRUE(graphics.ok());
    // The one path is the page's own box; the box painted by the appearance is not among the paint
    // records.
    EXPECT_EQ(graphics.value().paint_paths.size(), 1u);
    EXPECT_EQ(circular_warnings(), 0u);

    // The same page handle is used twice, so state left behind by the first run would show in the
    // second as a different text or count.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto text = pdf_page_text(page.value());
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text.value(), "Body\nStamp");
        EXPECT_EQ(circular_warnings(), 1u);
    }

    auto full = extract_page_full(page.value());
    ASSERT_TRUE(full.ok());
    // "Body" and a single "Stamp": the second stamp adds a warning but no span.
    ASSERT_EQ(full.value().spans.size(), 2u);
    EXPECT_EQ(full.value().spans[1].text, "Stamp");
    EXPECT_EQ(circular_warnings(), 1u);

    auto tables = pdf_page_tables(page.value());
    ASSERT_TRUE(tables.ok());
    EXPECT_EQ(circular_warnings(), 1u);
}

}  // namespace annotation_text_test
}  // namespace zarn::pdf
