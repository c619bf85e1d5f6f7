#include "pdf/src/content/interpreter/form_xobject.h"
#include "pdf/src/limits.h"

#include "pdf/src/content/content_streams.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/document/page.h"
#include "pdf/src/document/pdf_document.h"
#include "pdf/tests/content/content_test_support.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/page_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace form_xobject_test {

using testing::ContentRun;
using testing::MiniPdf;
using testing::run_warning_record;
using testing::RunRecord;

const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
const std::string courier = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>";

std::string ref_text(std::uint32_t number) { return std::to_string(number) + " 0 R"; }

// The dictionary entries of a Form XObject after /Length, with `extra`
// (such as "/Resources << ... >>" or "/Matrix [...]").
std::string form_dict(const std::string& extra = "") {
    return "/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + extra;
}

// Form resources naming XObjects: {{"B", 7}} gives "/XObject << /B 7 0 R >>".
std::string xobject_resources(const std::vector<std::pair<std::string, std::uint32_t>>& names) {
    std::string out = "/Resources << /XObject <<";
    for (const auto& [name, number] : names)
        out += " /" + name + " " + ref_text(number);
    return out + " >> >>";
}

// The run's records but the font loader's "loaded font" infos.
std::vector<RunRecord> warnings(const ContentRun& content) {
    std::vector<RunRecord> out;
    for (const RunRecord& record : content.records())
        if (record.kind != PdfWarningKind::FontLoaded)
            out.push_back(record);
    return out;
}

std::vector<std::string> messages(const ContentRun& content) {
    content.messages();  // each record's page and offset
    std::vector<std::string> out;
    for (const RunRecord& record : warnings(content))
        out.push_back(record.message);
    return out;
}

std::vector<std::string> span_texts(const ContentInterpreter& run) {
    std::vector<std::string> out;
    for (const PdfTextSpan& span : run.output.spans)
        out.push_back(span.text);
    return out;
}

// One MiniPdf whose object 1 is Helvetica; the tests add their forms and
// then call finish() before running content over it.
struct FormFile {
    MiniPdf pdf;
    std::uint32_t font = pdf.object(helvetica);

    std::uint32_t form(std::string_view content, const std::string& extra = "") {
        return pdf.stream(content, form_dict(extra));
    }
    const std::string& finish() {
        pdf.xref_table();
        return pdf.bytes();
    }
};

// A run over the file whose page resources hold F1 (Helvetica) and the
// given XObject names.
void name_xobjects(ContentRun& content, const FormFile& file,
                   const std::vector<std::pair<std::string, std::uint32_t>>& names) {
    content.font("F1", file.font);
    for (const auto& [name, number] : names)
        content.xobject(name, number);
}

TEST(NumbersFromArray, KeepsNumbersInOrderAndSkipsTheRest) {
    struct Case {
        std::vector<PdfObject> elements;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {{PdfInteger{1}, PdfInteger{0}, PdfInteger{0}, PdfName{"X"}, PdfInteger{1}, PdfInteger{0}, PdfInteger{0}},
         {1, 0, 0, 1, 0, 0}},
        {{PdfReal{1.5}, PdfString{"s"}, PdfInteger{-2}, PdfBoolean{true}, PdfNull{}, ObjRef{3, 0}, PdfReal{0.25}},
         {1.5, -2, 0.25}},
        {{PdfArray{{PdfInteger{1}}}, PdfDictionary{}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers_from_array(c.elements), c.numbers);
}

// /Matrix [2 0 0 2 10 10] under the CTM [1 0 0 1 100 100]: inside the form
// the CTM is [2 0 0 2 110 110], so text at (5, 6) lands at (120, 122) at
// twice its size; afterwards the caller's CTM is back.
TEST(FormXObject, TextUnderTheFormMatrixLandsOnThePage) {
    FormFile file;
    std::uint32_t form = file.form("BT /F1 10 Tf 5 6 Td (Hi) Tj ET", "/Matrix [2 0 0 2 10 10]");
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"X", form}});
    content.interpret("1 0 0 1 100 100 cm /X Do");

    ASSERT_EQ(content.run.output.spans.size(), 1u);
    const PdfTextSpan& span = content.run.output.spans[0];
    EXPECT_DOUBLE_EQ(span.x, 120);
    EXPECT_DOUBLE_EQ(span.y, 122);
    EXPECT_DOUBLE_EQ(span.font_size, 20);
    // H 722 and i 222 thousandths of 10 points, doubled.
    EXPECT_NEAR(span.width, 18.88, 1e-9);
    EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{1, 0, 0, 1, 100, 100}));
    EXPECT_TRUE(content.run.graphics.saved_states.empty());
    EXPECT_EQ(content.run.guards.form_depth, 0u);
    EXPECT_TRUE(content.run.guards.forms_in_progress.empty());
    EXPECT_TRUE(warnings(content).empty());
}

// Where text at the origin of the form lands tells the CTM inside it.
TEST(FormXObject, MatrixIsReadFromItsNumbers) {
    struct Case {
        std::string matrix;
        double x;
        double y;
        double size;
        std::vector<RunRecord> records;
    };
    const Case cases[] = {
        {"/Matrix [2 0 0 /X 2 5 5]", 5, 5, 20, {}},
        {"/Matrix [1 0 0 1 7 8.5]", 7, 8.5, 10, {}},
        {"/Matrix [1 0 0 1 7]", 0, 0, 10, {}},
        {"/Matrix [1 0 0 1 7 /X]", 0, 0, 10, {}},
        {"/Matrix (1 0 0 1 7 8)", 0, 0, 10, {}},
        {"/Matrix 99 0 R", 0, 0, 10, {}},
        {"", 0, 0, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matrix);
        FormFile file;
        std::uint32_t form = file.form("BT (a) Tj ET", c.matrix);
        ContentRun content(file.finish());
        name_xobjects(content, file, {{"X", form}});
        content.interpret("/F1 10 Tf /X Do");
        ASSERT_EQ(content.run.output.spans.size(), 1u);
        EXPECT_DOUBLE_EQ(content.run.output.spans[0].x, c.x);
        EXPECT_DOUBLE_EQ(content.run.output.spans[0].y, c.y);
        EXPECT_DOUBLE_EQ(content.run.output.spans[0].font_size, c.size);
        EXPECT_EQ(warnings(content), c.records);
    }
}

// No file spells NaN or infinity, so the form's dictionary is edited after
// it was resolved.
TEST(FormXObject, NonFiniteMatrixIsIgnoredWithAWarning) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double value : values) {
        FormFile file;
        std::uint32_t form = file.form("BT (a) Tj ET", "/Matrix [2 0 0 2 5 5]");
        ContentRun content(file.finish());
        name_xobjects(content, file, {});
        content.interpret("1 0 0 1 30 40 cm /F1 10 Tf");
        auto resolved = resolve_object(content.resolver, ObjRef{form, 0});
        ASSERT_TRUE(resolved.ok());
        PdfStream stream = *std::get_if<PdfStream>(&resolved.value().value);
        stream.dict.insert("Matrix", PdfArray{{PdfInteger{2}, PdfInteger{0}, PdfInteger{0}, PdfReal{value},
                                               PdfInteger{5}, PdfInteger{5}}});
        paint_form_xobject(content.run, "X", ObjRef{form, 0}, stream);
        ASSERT_EQ(content.run.output.spans.size(), 1u);
        EXPECT_DOUBLE_EQ(content.run.output.spans[0].x, 30);
        EXPECT_DOUBLE_EQ(content.run.output.spans[0].y, 40);
        EXPECT_EQ(messages(content),
                  (std::vector<std::string>{"Do: Form XObject /X has invalid /Matrix (NaN/Inf), ignoring"}));
    }
}

// A form without /Resources finds the caller's fonts; one with its own uses
// those, and the caller's come back after it.
TEST(FormXObject, ResourcesOfTheFormOrOfTheCaller) {
    struct Case {
        std::string resources;
        std::string inside_font;
        std::string warning;  // how the one warning starts, if there is one
    };
    FormFile file;
    std::uint32_t own_font = file.pdf.object(courier);
    std::uint32_t resources = file.pdf.object("<< /Font << /F1 " + ref_text(own_font) + " >> >>");
    std::uint32_t not_a_dictionary = file.pdf.object("[1 2]");
    const Case cases[] = {
        {"", "Helvetica", ""},
        {"/Resources << /Font << /F1 " + ref_text(own_font) + " >> >>", "Courier", ""},
        {"/Resources " + ref_text(resources), "Courier", ""},
        {"/Resources 99 0 R", "Helvetica",
         "Do: failed to resolve Form XObject /Resources: invalid structure: object 99 not found in xref table"},
        {"/Resources " + ref_text(not_a_dictionary), "Helvetica", "Do: failed to resolve Form XObject /Resources: "},
        {"/Resources /Named", "Helvetica", ""},
    };
    std::vector<std::uint32_t> forms;
    for (const auto& c : cases)
        forms.push_back(file.form("BT /F1 10 Tf (a) Tj ET", c.resources));
    const std::string& bytes = file.finish();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.resources);
        ContentRun content(bytes);
        name_xobjects(content, file, {{"X", forms[i]}});
        content.interpret("/X Do BT /F1 10 Tf (b) Tj ET");
        ASSERT_EQ(content.run.output.spans.size(), 2u);
        EXPECT_EQ(*content.run.output.spans[0].font_name, c.inside_font);
        EXPECT_EQ(*content.run.output.spans[1].font_name, "Helvetica");
        std::vector<RunRecord> records = warnings(content);
        if (c.warning.empty()) {
            EXPECT_TRUE(records.empty());
        } else {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_TRUE(records[0].message.starts_with(c.warning)) << records[0].message;
        }
        EXPECT_EQ(content.run.resources.named.fonts.size(), 1u);
    }
}

// A font that gs selects by reference gets a name of its own among the font
// resources; inside a form that name goes with the form's tables.
TEST(FormXObject, FontNamesRegisteredInsideAFormGoWithIt) {
    for (bool own_resources : {false, true}) {
        SCOPED_TRACE(own_resources);
        FormFile file;
        std::uint32_t own_font = file.pdf.object(courier);
        std::uint32_t state = file.pdf.object("<< /Type /ExtGState /Font [" + ref_text(own_font) + " 12] >>");
        std::string resources = "/Resources << /ExtGState << /GS1 " + ref_text(state) + " >> >>";
        std::uint32_t form = file.form("/GS1 gs BT (a) Tj ET", own_resources ? resources : "");
        ContentRun content(file.finish());
        name_xobjects(content, file, {{"X", form}});
        content.run.resources.named.ext_gstates["GS1"] = ObjRef{state, 0};
        content.interpret("/X Do");
        ASSERT_EQ(content.run.output.spans.size(), 1u);
        EXPECT_EQ(*content.run.output.spans[0].font_name, "Courier");
        EXPECT_EQ(content.run.resources.named.fonts, (ResourceRefs{{"F1", ObjRef{file.font, 0}}}));
    }
}

// The caller's text object, text matrices and marked content are set aside
// while the form runs and come back after it, whatever the form leaves open.
TEST(FormXObject, TextObjectAndMarkedContentStartAfresh) {
    FormFile file;
    std::uint32_t form = file.form("(a) Tj 1 0 0 1 300 300 Tm /Q << /MCID 9 >> BDC BT");
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"X", form}});
    content.interpret("BT /F1 10 Tf 1 0 0 1 50 60 Tm /P << /MCID 3 >> BDC /X Do");
    EXPECT_TRUE(content.run.text.in_text_object);
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 50, 60}));
    EXPECT_EQ(content.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 50, 60}));
    EXPECT_EQ(content.run.marked.depth, 1u);
    content.interpret("(b) Tj EMC ET /X Do");
    EXPECT_FALSE(content.run.text.in_text_object);

    ASSERT_EQ(content.run.output.spans.size(), 3u);
    EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"a", "b", "a"}));
    // Inside the form: identity text matrices and no marked content.
    EXPECT_DOUBLE_EQ(content.run.output.spans[0].x, 0);
    EXPECT_DOUBLE_EQ(content.run.output.spans[0].y, 0);
    EXPECT_EQ(content.run.output.spans[0].mcid, std::nullopt);
    EXPECT_DOUBLE_EQ(content.run.output.spans[1].x, 50);
    EXPECT_DOUBLE_EQ(content.run.output.spans[1].y, 60);
    EXPECT_EQ(content.run.output.spans[1].mcid, 3);
    EXPECT_EQ(content.run.marked.depth, 0u);
    EXPECT_TRUE(warnings(content).empty());
}

// The form runs on its caller's save stack: the pop after it takes whatever
// state is on top, so an extra Q inside shifts it back one further save and
// an extra q leaves the form's own state in force.
TEST(FormXObject, UnbalancedSavesInsideAFormShiftTheRestoredState) {
    struct Case {
        std::string content;
        core::Transform ctm_after;
        std::size_t saved_after;
    };
    const Case cases[] = {
        {"", {2, 0, 0, 2, 5, 5}, 1},
        {"Q", {1, 0, 0, 1, 5, 5}, 0},
        {"q 3 0 0 3 0 0 cm", {4, 0, 0, 4, 5, 5}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        FormFile file;
        std::uint32_t form = file.form(c.content, "/Matrix [2 0 0 2 0 0]");
        ContentRun content(file.finish());
        name_xobjects(content, file, {{"X", form}});
        content.interpret("1 0 0 1 5 5 cm q 2 0 0 2 0 0 cm /X Do");
        EXPECT_EQ(content.run.graphics.state.ctm, c.ctm_after);
        EXPECT_EQ(content.run.graphics.saved_states.size(), c.saved_after);
        EXPECT_TRUE(warnings(content).empty());
    }
}

TEST(FormXObject, SelfAndCyclicReferencesRunOnce) {
    FormFile file;
    std::uint32_t self = file.pdf.next_number();
    file.form("BT (s) Tj ET /S Do", xobject_resources({{"S", self}}));
    std::uint32_t a = file.pdf.next_number();
    std::uint32_t b = a + 1;
    file.form("BT (a) Tj ET /B Do", xobject_resources({{"B", b}}));
    file.form("BT (b) Tj ET /A Do", xobject_resources({{"A", a}}));
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"S", self}, {"A", a}});
    content.interpret("/F1 10 Tf /S Do /A Do");
    EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"s", "a", "b"}));
    EXPECT_EQ(messages(content),
              (std::vector<std::string>{
                  "Do: circular XObject reference detected for /S (" + ref_text(self) + "), skipping",
                  "Do: circular XObject reference detected for /A (" + ref_text(a) + "), skipping"}));
}

// Forms N1 ... N11, each showing its number and drawing the next: the tenth
// runs, its Do of the eleventh is refused.
TEST(FormXObject, ElevenNestedFormsGiveOneDepthWarning) {
    FormFile file;
    std::uint32_t first = file.pdf.next_number();
    for (std::uint32_t level = 1; level <= 11; ++level)
        file.form("BT (" + std::to_string(level) + ") Tj ET /N Do", xobject_resources({{"N", first + level}}));
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"N", first}});
    content.interpret("/F1 10 Tf /N Do");
    EXPECT_EQ(span_texts(content.run),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(messages(content),
              (std::vector<std::string>{"Do: XObject recursion depth limit (10) exceeded for /N, skipping"}));
    EXPECT_EQ(content.run.guards.form_depth, 0u);
    EXPECT_TRUE(content.run.guards.forms_in_progress.empty());
}

TEST(FormXObject, SavedStateLimitRefusesTheFormWithoutHidingIt) {
    FormFile file;
    std::uint32_t form = file.form("BT (a) Tj ET");
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"X", form}});
    std::string saves;
    for (std::size_t i = 0; i < limits::max_saved_states; ++i)
        saves += "q ";
    content.interpret("/F1 10 Tf " + saves + "/X Do");
    EXPECT_TRUE(content.run.output.spans.empty());
    EXPECT_EQ(content.run.graphics.saved_states.size(), limits::max_saved_states);
    EXPECT_EQ(messages(content),
              (std::vector<std::string>{"Do: graphics state stack overflow, skipping Form XObject"}));
    // Once there is room the same form draws.
    content.interpret("Q /X Do");
    EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"a"}));
}

TEST(FormXObject, UndecodableFormRestoresTheStateAndIsRecorded) {
    FormFile file;
    std::uint32_t form = file.form("not deflated", "/Filter /FlateDecode /Matrix [2 0 0 2 0 0]");
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"X", form}});
    content.interpret("q 1 0 0 1 5 5 cm /X Do /X Do");
    EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{1, 0, 0, 1, 5, 5}));
    EXPECT_EQ(content.run.graphics.saved_states.size(), 1u);
    EXPECT_EQ(content.run.guards.form_depth, 0u);
    EXPECT_TRUE(content.run.guards.forms_in_progress.empty());
    // The second Do finds it among the empty forms.
    std::vector<RunRecord> records = warnings(content);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, PdfWarningKind::DecodeError);
    EXPECT_EQ(records[0].level, core::WarningLevel::Warning);
    EXPECT_TRUE(records[0].message.starts_with("Do: failed to decode Form XObject /X: ")) << records[0].message;
    EXPECT_NE(records[0].message.find("while decoding Form XObject /X stream"), std::string::npos)
        << records[0].message;
    messages(content);  // page and offset
}

// A form that draws is drawn at every use.
TEST(EmptyForms, FormsThatDrawRunAtEveryUse) {
    FormFile file;
    std::uint32_t form = file.form("BT (a) Tj ET");
    ContentRun content(file.finish());
    name_xobjects(content, file, {{"X", form}});
    content.interpret("/F1 10 Tf /X Do /X Do 1 0 0 1 0 20 cm /X Do");
    EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_DOUBLE_EQ(content.run.output.spans[2].y, 20);
}

// A form that draws nothing, noticed by the warning its run gives: it runs
// once per run, once per document for runs that collect the same, and again
// for a run that collects something else.
TEST(EmptyForms, ARecordedFormIsSkippedByRunsThatCollectTheSame) {
    FormFile file;
    std::uint32_t form = file.form("/Missing Do", "/Resources << >>");
    const std::string& bytes = file.finish();
    auto document_set = std::make_shared<EmptyFormXObjects>();
    struct Case {
        bool collect_paths;
        bool collect_paint;
        bool collect_images;
        std::size_t warnings;
    };
    const Case cases[] = {
        {false, false, true, 1},  // runs once for the two Do
        {false, false, true, 0},  // the document knows it
        {true, false, true, 1},   // collects paths: runs once more
        {true, false, true, 0},
        {true, true, true, 1},
        {false, false, false, 1},
        {false, false, true, 0},
    };
    for (const auto& c : cases) {
        ContentRun content(bytes);
        name_xobjects(content, file, {{"X", form}});
        content.run.forms.shared_empty_forms = document_set;
        content.run.collect.paths = c.collect_paths;
        content.run.collect.paint = c.collect_paint;
        content.run.collect.images = c.collect_images;
        content.interpret("/X Do /X Do");
        EXPECT_EQ(messages(content),
                  std::vector<std::string>(c.warnings, "Do: XObject /Missing not found in page /Resources"));
    }
    EXPECT_EQ(document_set->value.size(), 4u);
}

// A form whose output depends on where it is used draws wherever it can,
// even after a use where it drew nothing.
TEST(EmptyForms, AVerdictTiedToItsUseIsNotKept) {
    FormFile file;
    // Shows text in the caller's font.
    std::uint32_t callers_font = file.form("BT (a) Tj ET", "/Resources << >>");
    // Selects F1 from the caller's resources.
    std::uint32_t callers_resources = file.form("BT /F1 10 Tf (b) Tj ET");
    // A cycle: C draws through D, whose Do of C is refused inside C.
    std::uint32_t c_form = file.pdf.next_number();
    std::uint32_t d_form = c_form + 1;
    file.form("/D Do BT /F1 10 Tf (c) Tj ET",
              "/Resources << /Font << /F1 " + ref_text(file.font) + " >> /XObject << /D " + ref_text(d_form) +
                  " >> >>");
    file.form("/C Do", xobject_resources({{"C", c_form}}));
    const std::string& bytes = file.finish();
    auto document_set = std::make_shared<EmptyFormXObjects>();

    {
        ContentRun content(bytes);
        content.run.forms.shared_empty_forms = document_set;
        content.xobject("A", callers_font).xobject("B", callers_resources).xobject("C", c_form);
        content.xobject("D", d_form);
        // No font yet, and no F1 among the resources.
        content.interpret("/A Do /B Do /C Do");
        EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"c"}));
        content.run.resources.named.fonts["F1"] = ObjRef{file.font, 0};
        content.interpret("/F1 10 Tf /A Do /B Do /D Do");
        EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"c", "a", "b", "c"}));
    }
    {
        // Another run sharing the document's set.
        ContentRun content(bytes);
        content.run.forms.shared_empty_forms = document_set;
        name_xobjects(content, file, {{"A", callers_font}, {"B", callers_resources}, {"D", d_form}});
        content.interpret("/F1 10 Tf /A Do /B Do /D Do");
        EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"a", "b", "c"}));
    }
}

// The tenth of eleven nested forms draws nothing where its Do of the
// eleventh is refused, and the eleventh's text where it is drawn directly.
TEST(EmptyForms, AFormCutShortByTheDepthLimitIsNotKept) {
    FormFile file;
    std::uint32_t first = file.pdf.next_number();
    for (std::uint32_t level = 1; level <= 10; ++level)
        file.form("/N Do", xobject_resources({{"N", first + level}}));
    file.form("BT /F1 10 Tf (deep) Tj ET", "/Resources << /Font << /F1 " + ref_text(file.font) + " >> >>");
    auto document_set = std::make_shared<EmptyFormXObjects>();
    ContentRun content(file.finish());
    content.run.forms.shared_empty_forms = document_set;
    name_xobjects(content, file, {{"N", first}, {"Tenth", first + 9}});
    content.interpret("/N Do /Tenth Do");
    EXPECT_EQ(span_texts(content.run), (std::vector<std::string>{"deep"}));
    EXPECT_EQ(messages(content),
              (std::vector<std::string>{"Do: XObject recursion depth limit (10) exceeded for /N, skipping"}));
    EXPECT_TRUE(document_set->value.empty());
}

// A form that strokes a rule and shows no text draws nothing for a run that
// reads text, and its rule for a run that collects paths after it.
TEST(EmptyForms, ARuleFormStillDrawsForARunCollectingPaths) {
    FormFile file;
    std::uint32_t rule = file.form("0 0 m 100 0 l S", "/Resources << >>");
    const std::string& bytes = file.finish();
    auto document_set = std::make_shared<EmptyFormXObjects>();
    {
        ContentRun text_only(bytes);
        text_only.run.forms.shared_empty_forms = document_set;
        name_xobjects(text_only, file, {{"Rule", rule}});
        text_only.interpret("/Rule Do /Rule Do");
        EXPECT_TRUE(text_only.run.output.path_items.empty());
        EXPECT_EQ(document_set->value.size(), 1u);
    }
    for (bool collect_paint : {false, true}) {
        SCOPED_TRACE(collect_paint);
        ContentRun paths(bytes);
        paths.run.forms.shared_empty_forms = document_set;
        paths.run.collect.paths = true;
        paths.run.collect.paint = collect_paint;
        name_xobjects(paths, file, {{"Rule", rule}});
        paths.interpret("/Rule Do 1 0 0 1 0 50 cm /Rule Do");
        EXPECT_EQ(paths.run.output.path_items.size(), 2u);
        EXPECT_EQ(paths.run.output.paint_paths.size(), collect_paint ? 2u : 0u);
    }
    EXPECT_EQ(document_set->value.size(), 1u);
}

// A run whose path items are at their limit adds none, which says nothing
// about the rule form: another run sharing the set still draws it.
TEST(EmptyForms, AFormHeldBackByALimitIsNotKept) {
    FormFile file;
    std::uint32_t rule = file.form("0 0 m 100 0 l S", "/Resources << >>");
    const std::string& bytes = file.finish();
    auto document_set = std::make_shared<EmptyFormXObjects>();
    for (std::size_t items_before : {limits::max_path_items, std::size_t(0)}) {
        SCOPED_TRACE(items_before);
        ContentRun content(bytes);
        content.run.forms.shared_empty_forms = document_set;
        content.run.collect.paths = true;
        content.run.output.path_items.resize(items_before);
        content.run.output.path_items_made = items_before;
        name_xobjects(content, file, {{"Rule", rule}});
        content.interpret("/Rule Do");
        EXPECT_EQ(content.run.output.path_items.size(), items_before == 0 ? 1u : limits::max_path_items);
        EXPECT_TRUE(document_set->value.empty());
    }
}

// Page runs of a document share its set: a logo form drawn on two pages is
// found on both, whether it shows text or strokes a rule that a text-only
// run of the first page passed over.
TEST(EmptyForms, ALogoOnTwoPagesIsFoundOnBoth) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    const std::string resources = "/Resources << /Font << /F1 5 0 R >> /XObject << /Logo 6 0 R /Rule 7 0 R >> >>";
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + resources + " /Contents 8 0 R >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + resources + " /Contents 9 0 R >>");
    pdf.object(helvetica);
    pdf.stream("BT /F1 10 Tf (Logo) Tj ET", form_dict("/Resources << /Font << /F1 5 0 R >> >>"));
    pdf.stream("0 0 m 100 0 l S", form_dict("/Resources << >>"));
    pdf.stream("/Rule Do /Logo Do");
    pdf.stream("1 0 0 1 0 50 cm /Logo Do /Rule Do");
    pdf.xref_table();
    auto opened = testing::open_test_document(pdf.bytes());
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    PdfDocument& document = opened.document.value();

    for (std::uint64_t index : {0u, 1u}) {
        auto spans = testing::run_page_spans(document, index);
        ASSERT_TRUE(spans.ok()) << spans.error().text();
        ASSERT_EQ(spans.value().size(), 1u);
        EXPECT_EQ(spans.value()[0].text, "Logo");
        EXPECT_DOUBLE_EQ(spans.value()[0].y, index == 0 ? 0 : 50);
    }
    // The text-only runs recorded the rule as drawing nothing.
    EXPECT_EQ(document.empty_form_xobjects->value.size(), 1u);

    // A run of the second page that collects paths still gets the rule.
    auto page = pdf_page_handle(document, 1);
    ASSERT_TRUE(page.ok());
    auto page_resources = inherited_resources(*page.value().resolver, page.value());
    ASSERT_TRUE(page_resources.ok());
    auto page_content = load_page_contents(*page.value().resolver, page.value().dict, 1);
    ASSERT_TRUE(page_content.ok());
    ContentInterpreter run =
        new_content_interpreter(page_resources.value(), *page.value().resolver, document.diagnostics, 1,
                                SharedRunMaps{page.value().loaded_font_cache, page.value().font_name_cache,
                                              page.value().empty_form_xobjects});
    run.collect.paths = true;
    interpret_content(run, page_content.value().parts);
    EXPECT_EQ(run.output.spans.size(), 1u);
    EXPECT_EQ(run.output.path_items.size(), 1u);
}

// `levels` forms, each drawing the one below ten times, over a leaf form
// (with F1 among its resources): 10^levels runs of the leaf if nothing
// bounded them. Nine levels nest the leaf tenth, which runs; under ten it
// is refused. The forms are numbered upwards from the leaf.
struct FanOut {
    std::string bytes;
    std::uint32_t font = 0;
    std::uint32_t leaf = 0;
    std::uint32_t top = 0;
};

FanOut fan_out_file(int levels, std::string_view leaf_content) {
    MiniPdf pdf;
    FanOut file;
    file.font = pdf.object(helvetica);
    file.leaf = pdf.stream(leaf_content, form_dict("/Resources << /Font << /F1 " + ref_text(file.font) + " >> >>"));
    file.top = file.leaf;
    for (int level = 0; level < levels; ++level)
        file.top = pdf.stream("/N Do /N Do /N Do /N Do /N Do /N Do /N Do /N Do /N Do /N Do",
                              form_dict(xobject_resources({{"N", file.top}})));
    pdf.xref_table();
    file.bytes = pdf.bytes();
    return file;
}

TEST(OperatorBudget, NestedFormsThatDrawStopAtTheBudget) {
    const FanOut file = fan_out_file(9, "BT /F1 10 Tf (leaf) Tj ET");
    ContentRun content(file.bytes);
    content.font("F1", file.font).xobject("Top", file.top);
    content.run.guards.operator_budget = 20'000;
    content.interpret("/Top Do BT /F1 10 Tf (after) Tj ET");

    const std::vector<RunRecord> expected{
        {core::WarningLevel::Warning, PdfWarningKind::ResourceLimit,
         "content operator count exceeded limit (20000), stopping page"}};
    EXPECT_EQ(warnings(content), expected);
    messages(content);  // page and offset
    EXPECT_TRUE(content.run.guards.operator_budget_spent);
    EXPECT_LE(content.run.guards.operators_run, 20'000u);
    // Every leaf run drew: one for each 50 operators or so (the Do, the
    // leaf's run and four keywords, and its share of the forms above).
    std::size_t leaves = content.run.output.spans.size();
    EXPECT_GT(leaves, 20'000u / 50);
    for (const std::string& text : span_texts(content.run))
        ASSERT_EQ(text, "leaf");
    // The enclosing runs stopped too, and put everything back.
    EXPECT_EQ(content.run.guards.form_depth, 0u);
    EXPECT_TRUE(content.run.guards.forms_in_progress.empty());
    EXPECT_TRUE(content.run.graphics.saved_states.empty());
    EXPECT_EQ(content.run.graphics.state.ctm, core::identity_transform);
    // Nothing was recorded as empty while the budget cut runs short.
    EXPECT_TRUE(content.run.forms.empty_forms.empty());

    // The run stays stopped without saying so again.
    content.interpret("BT /F1 10 Tf (later) Tj ET");
    EXPECT_EQ(content.run.output.spans.size(), leaves);
    EXPECT_EQ(warnings(content), expected);
}

// The same nesting around a leaf that draws nothing costs some hundred
// operators: each form is run through once, then skipped.
TEST(OperatorBudget, NestedFormsThatDrawNothingRunOnce) {
    const FanOut file = fan_out_file(9, "q Q");
    ContentRun content(file.bytes);
    content.xobject("Top", file.top);
    content.interpret("/Top Do /Top Do");
    EXPECT_TRUE(warnings(content).empty());
    EXPECT_LT(content.run.guards.operators_run, 1000u);
    EXPECT_EQ(content.run.forms.empty_forms.size(), 10u);
}

// Under ten levels the leaf is refused at every use: each form is run
// through once where the refusals make it draw nothing, and run again where
// they would not, so the leaf still draws there.
TEST(OperatorBudget, NestedFormsCutByTheDepthLimitRunOnce) {
    const FanOut file = fan_out_file(10, "BT /F1 10 Tf (leaf) Tj ET");
    ContentRun content(file.bytes);
    content.xobject("Top", file.top).xobject("Lowest", file.leaf + 1);
    content.interpret("/Top Do /Top Do");
    EXPECT_TRUE(content.run.output.spans.empty());
    EXPECT_EQ(messages(content),
              std::vector<std::string>(10, "Do: XObject recursion depth limit (10) exceeded for /N, skipping"));
    EXPECT_LT(content.run.guards.operators_run, 1000u);
    EXPECT_TRUE(content.run.forms.empty_forms.empty());

    content.interpret("/Lowest Do");
    EXPECT_EQ(span_texts(content.run), std::vector<std::string>(10, "leaf"));
}

// The budget counts operator keywords, and each run of a form by a fixed
// cost and its content's size, so that forms padded with operands or run
// over and over are bounded too.
TEST(OperatorBudget, CountsKeywordsAndFormContent) {
    struct Case {
        std::uint64_t budget;
        std::string content;
        std::uint64_t spent;
        bool stopped;
    };
    FormFile file;
    // 320 bytes with four keywords: a run costs the Do, 32 and 320 / 8,
    // and the four.
    std::string padded = "BT /F1 10 Tf (a) Tj ET";
    padded.resize(320, ' ');
    std::uint32_t form = file.form(padded);
    const std::string& bytes = file.finish();
    ASSERT_EQ(form_run_cost(320), 72u);
    const Case cases[] = {
        {4, "1 w 2 w 3 4 5 w 6 w", 4, false},
        {3, "1 w 2 w 3 4 5 w 6 w", 3, true},
        {77, "/X Do", 77, false},
        {154, "/X Do /X Do", 154, false},
        // The second run stops at its last keyword, ET.
        {153, "/X Do /X Do", 153, true},
        // The second run costs more than the budget has left.
        {130, "/X Do /X Do", 78, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content + " within " + std::to_string(c.budget));
        ContentRun content(bytes);
        name_xobjects(content, file, {{"X", form}});
        content.run.guards.operator_budget = c.budget;
        content.interpret(c.content);
        EXPECT_EQ(content.run.guards.operators_run, c.spent);
        EXPECT_EQ(content.run.guards.operator_budget_spent, c.stopped);
        EXPECT_EQ(warnings(content).size(), c.stopped ? 1u : 0u);
        EXPECT_TRUE(content.run.graphics.saved_states.empty());
    }
}

}  // namespace form_xobject_test
}  // namespace zarn::pdf
