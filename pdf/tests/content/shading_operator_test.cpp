/*
 * Tests in two layers how a PDF shading becomes a paint record. The SetupShading and ReadExtend
 * tests call the reading functions directly on objects of a small in-memory file, while the
 * ShOperator tests interpret a content string and inspect the paint_shadings the run collected.
 * Objects in the list given to ObjectRun are numbered from 2, so a reference inside one of the
 * strings depends on the order of that list. Resource tables, collect flags and budget limits have
 * to be set on the run before interpret is called. Warnings are compared as whole lists, so an
 * extra report fails a test just as a missing one does.
 */
#include "pdf/src/content/interpreter/shading_operator.h"

#include "pdf/src/content/shading/shading_setup.h"
#include "pdf/tests/content/shading_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace zarn::pdf {
namespace shading_operator_test {

using testing::ObjectRun;
using testing::run_warning_record;
using testing::RunRecord;
using testing::stream_object;

// Spliced as text into a shading dictionary. The two ends differ, so a test can tell the first
// sample from the last.
const std::string red_to_blue = "/Function << /FunctionType 2 /C0 [1 0 0] /C1 [0 0 1] >>";

// Holds what outlives the file: read_shading destroys its ObjectRun on return, so the reports have
// to be carried out by value beside the kind.
struct ShadingRead {
    core::ShadingKind kind;
    std::vector<RunRecord> records;
};

// setup_shading of object 2 of a file of `objects`.
ShadingRead read_shading(const std::vector<std::string>& objects) {
    ObjectRun file(objects);
    // Object 2 is the first string of `objects`; the later strings exist only to be referred to
    // from it.
    const PdfObject shading = file.object(2);
    core::ShadingKind kind = setup_shading(shading, file.resolver, *file.sink);
    // The records are read after setup_shading has run, so they include what it reported.
    return {std::move(kind), file.records()};
}

// The samples of an axial or radial shading. Any other kind gives an empty vector, so callers
// check the size, or use at(), before touching an element.
std::vector<core::Color> samples_of(const core::ShadingKind& kind) {
    if (const auto* axial = std::get_if<core::AxialShading>(&kind.value))
        return axial->samples;
    if (const auto* radial = std::get_if<core::RadialShading>(&kind.value))
        return radial->samples;
    return {};
}

TEST(SetupShading, AxialAndRadialGeometry) {
    // Two lengths are off on purpose: the fifth coordinate, 99, is ignored because four are
    // enough, and an /Extend of one element leaves the end flag false.
    ShadingRead axial = read_shading({"<< /ShadingType 2 /Coords [0 1 2 3 99] /Extend [true] " + red_to_blue + " >>"});
    const auto* a = std::get_if<core::AxialShading>(&axial.kind.value);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((std::vector<double>{a->p0x, a->p0y, a->p1x, a->p1y}), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_TRUE(a->extend_start);
    EXPECT_FALSE(a->extend_end);
    ASSERT_EQ(a->samples.size(), 256u);
    // Both ends of the function's range are sampled exactly: sample 0 is /C0 and sample 255 is
    // /C1.
    EXPECT_EQ(a->samples.front(), (core::Color{255, 0, 0}));
    EXPECT_EQ(a->samples.back(), (core::Color{0, 0, 255}));
    EXPECT_EQ(axial.records, std::vector<RunRecord>{});

    // A negative radius is 0; the shading may be a stream and its entries
    // references.
    ShadingRead radial = read_shading({stream_object("", "/ShadingType 3 /Coords 3 0 R /Extend [false true] " + red_to_blue),
                           "[0 0 -5 10 10 20]"});
    const auto* r = std::get_if<core::RadialShading>(&radial.kind.value);
    ASSERT_NE(r, nullptr);
    // The order is x0 y0 r0 x1 y1 r1, so only the third number, -5, is raised to 0; the rest pass
    // through unchanged.
    EXPECT_EQ((std::vector<double>{r->c0x, r->c0y, r->r0, r->c1x, r->c1y, r->r1}),
              (std::vector<double>{0, 0, 0, 10, 10, 20}));
    // The flags are the reverse of the axial case, so code that swaps start and end, or copies one
    // to the other, fails here.
    EXPECT_FALSE(r->extend_start);
    EXPECT_TRUE(r->extend_end);
    EXPECT_EQ(radial.records, std::vector<RunRecord>{});
}

TEST(SetupShading, DomainAndColourSpaceShapeTheSamples) {
    // Each component runs differently, so the result shows how many were used: RGB takes all three
    // and starts at (0, 128, 255), as 0.5 * 255 = 127.5 rounds up, while a one-component space
    // takes only the first, 0 to 1, which is black to white in gray.
    const std::string gray_ramp = "/Function << /FunctionType 2 /C0 [0 0.5 1] /C1 [1 0.5 0] >>";
    struct Case {
        const char* name;
        std::string entries;
        core::Color first;
        core::Color last;
    };
    // Only the end samples are compared. In the separation case tint 0 gives the transform's /C0,
    // white, and tint 1 its /C1, red. In the domain case the first sample is taken at 0.5, where
    // the ramp's first component is 0.5, hence 128.
    const Case cases[] = {
        {"rgb by default", gray_ramp, {0, 128, 255}, {255, 128, 0}},
        {"gray takes one component", "/ColorSpace /DeviceGray " + gray_ramp, {0, 0, 0}, {255, 255, 255}},
        {"a gray family", "/ColorSpace [/CalGray << >>] " + gray_ramp, {0, 0, 0}, {255, 255, 255}},
        // An indexed space takes one component, the index into its table.
        {"indexed", "/ColorSpace [/Indexed /DeviceRGB 1 <00000000FFFF>] " + gray_ramp, {0, 0, 0}, {0, 255, 255}},
        // A spot space runs the sample through its tint transform.
        {"separation",
         "/ColorSpace [/Separation /Spot /DeviceRGB << /FunctionType 2 /C0 [1 1 1] /C1 [1 0 0] >>] " + gray_ramp,
         {255, 255, 255}, {255, 0, 0}},
        // A space given by reference is the space it names.
        {"a reference to a gray space", "/ColorSpace 3 0 R " + gray_ramp, {0, 0, 0}, {255, 255, 255}},
        {"a gray ICC profile", "/ColorSpace [/ICCBased 4 0 R] " + gray_ramp, {0, 0, 0}, {255, 255, 255}},
        // Domain [0.5 1] starts halfway.
        {"domain", "/Domain [0.5 1] /ColorSpace /G " + gray_ramp, {128, 128, 128}, {255, 255, 255}},
        {"a short domain is the unit range", "/Domain [0.5] /ColorSpace /G " + gray_ramp, {0, 0, 0},
         {255, 255, 255}},
        {"cmyk", "/ColorSpace /DeviceCMYK /Function << /FunctionType 2 /C0 [0 0 0 0] /C1 [0 0 0 1] >>",
         {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 3 is the gray space and object 4 the ICC profile stream with one component. Every
        // case gets both, so the references in the table stay valid whichever case runs.
        ShadingRead shading = read_shading({"<< /ShadingType 2 /Coords [0 0 1 0] " + c.entries + " >>", "/DeviceGray",
                                            stream_object("profile", "/N 1")});
        std::vector<core::Color> samples = samples_of(shading.kind);
        // An assertion that stops the test, because front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ(samples.size(), 256u);
        EXPECT_EQ(samples.front(), c.first);
        EXPECT_EQ(samples.back(), c.last);
    }
}

TEST(SetupShading, UnreadableShadingsAreUnsupported) {
    struct Case {
        std::string shading;
        // The type kept in the result: the dictionary's own number from 1 to 4 in these cases, but
        // 0 when the object is no dictionary or its /ShadingType is refused, so 8 is reported as 8
        // yet stored as 0.
        std::uint32_t type;
        // The complete list of reports; an empty one means the shading is turned down silently at
        // this stage.
        std::vector<RunRecord> records;
    };
    // The coordinate cases carry a good function and the function cases good coordinates, so each
    // report has one cause. A real 2.0 is not taken as an integer type and reads as -1. One
    // element that is not a number makes the whole /Coords count as missing, rather than as too
    // short. Without a /ColorSpace the space is RGB, hence 3 components against 1 function.
    const Case cases[] = {
        {"[/ShadingType 2]", 0, {run_warning_record("sh: shading resource is not a dict/stream, skipping")}},
        {"9 0 R", 0, {run_warning_record("sh: shading resource is not a dict/stream, skipping")}},
        {"<< /Coords [0 0 1 1] >>", 0, {run_warning_record("sh: invalid /ShadingType -1")}},
        {"<< /ShadingType 2.0 >>", 0, {run_warning_record("sh: invalid /ShadingType -1")}},
        {"<< /ShadingType 8 >>", 0, {run_warning_record("sh: invalid /ShadingType 8")}},
        {"<< /ShadingType 1 >>",
         1,
         {run_warning_record("sh: unsupported /ShadingType 1, falling through to base fill",
                             PdfWarningKind::UnsupportedShadingType)}},
        // Meshes are read apart, which reports one that gives no triangles.
        {"<< /ShadingType 4 >>", 4, {}},
        {"<< /ShadingType 2 " + red_to_blue + " >>", 2, {run_warning_record("sh: Type 2 shading missing /Coords array")}},
        {"<< /ShadingType 2 /Coords [0 0 (a) 1] " + red_to_blue + " >>",
         2,
         {run_warning_record("sh: Type 2 shading missing /Coords array")}},
        {"<< /ShadingType 2 /Coords [0 0 1] " + red_to_blue + " >>",
         2,
         {run_warning_record("sh: Type 2 /Coords has 3 elements, expected 4 [x0 y0 x1 y1]")}},
        {"<< /ShadingType 3 /Coords [0 0 1 2 2] " + red_to_blue + " >>",
         3,
         {run_warning_record("sh: Type 3 /Coords has 5 elements, expected 6 [x0 y0 r0 x1 y1 r1]")}},
        {"<< /ShadingType 3 /Coords 9 0 R " + red_to_blue + " >>",
         3,
         {run_warning_record("sh: Type 3 shading missing /Coords array")}},
        // The function's own reports are the only ones.
        {"<< /ShadingType 2 /Coords [0 0 1 1] /Function << /FunctionType 0 >> >>",
         2,
         {run_warning_record("sh: /Function FunctionType 0 not supported, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
        {"<< /ShadingType 2 /Coords [0 0 1 1] >>", 2, {}},
        {"<< /ShadingType 3 /Coords [0 0 1 1 1 2] /Function [<< /FunctionType 2 >>] >>",
         3,
         {run_warning_record("sh: /Function array has 1 functions for 3 colour components, skipping shading")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shading);
        ShadingRead shading = read_shading({c.shading});
        EXPECT_EQ(shading.kind, (core::ShadingKind{core::UnsupportedShading{c.type}}));
        EXPECT_EQ(shading.records, c.records);
    }
}

TEST(ReadExtend, OnlyTheBooleanTrueSetsAFlag) {
    struct Case {
        std::string extend;
        // The start flag, then the end flag.
        ShadingExtend flags;
    };
    // A reference to the whole array is followed, unlike one to an element. The integer 1 is not
    // the boolean true, and a bare true outside an array sets nothing.
    const Case cases[] = {
        {"[true]", {true, false}},     {"[false true]", {false, true}}, {"[1 1]", {false, false}},
        {"3 0 R", {true, true}},       {"[]", {false, false}},          {"true", {false, false}},
        {"[3 0 R 3 0 R]", {false, false}},  // elements are not resolved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extend);
        // The value under test is object 2, and object 3 is the array that the cases with a
        // reference point to.
        ObjectRun file({c.extend, "[true true]"});
        const PdfObject extend = file.object(2);
        EXPECT_EQ(read_extend(&extend, file.resolver), c.flags);
    }
}

// A page whose /Shading names Sh0 (axial, red to blue) and Bad (type 4).
struct ShadingPage {
    // Initialised before the constructor body runs, which then fills the resource table of this
    // same run.
    ObjectRun file{{"<< /ShadingType 2 /Coords [0 0 1 0] " + red_to_blue + " >>"}};

    ShadingPage() {
        // One entry is a reference and the other a dictionary held directly, so sh is exercised
        // with both forms.
        file.run.resources.shading_resources["Sh0"] = PdfObject{ObjRef{2, 0}};
        PdfDictionary type4;
        type4.insert("ShadingType", PdfInteger{4});
        file.run.resources.shading_resources["Bad"] = PdfObject{std::move(type4)};
    }
};

TEST(ShOperator, RecordsTheShadingWithTheStateAtSh) {
    ShadingPage page;
    // The path is begun before the first sh and stroked after the second. The cm sits between q
    // and Q, so it reaches Sh0 but not Bad.
    page.file.interpret("0 0 m 5 5 l q 2 0 0 2 10 20 cm /Sh0 sh Q /Bad sh S");
    const std::vector<core::PaintShading>& shadings = page.file.run.output.paint_shadings;
    ASSERT_EQ(shadings.size(), 2u);
    // Still the matrix from inside q and Q, although Q has restored the state by the time the
    // record is read.
    EXPECT_EQ(shadings[0].ctm, (core::Transform{2, 0, 0, 2, 10, 20}));
    ASSERT_TRUE(std::holds_alternative<core::AxialShading>(shadings[0].kind.value));
    EXPECT_EQ(shadings[0].alpha, 255);
    // Paint records share one count in paint order: the two shadings take 1 and 2, and the path
    // gets 3 because it is numbered when S paints it, not when it is begun.
    EXPECT_EQ(shadings[0].z_index, 1u);
    EXPECT_EQ(shadings[0].page_index, 0u);
    // Recorded whatever the shading gave, after its report.
    EXPECT_EQ(shadings[1].kind, (core::ShadingKind{core::UnsupportedShading{4}}));
    EXPECT_EQ(shadings[1].ctm, core::identity_transform);
    EXPECT_EQ(shadings[1].z_index, 2u);
    // A mesh without data draws nothing, and says so.
    EXPECT_TRUE(shadings[1].triangles.empty());
    EXPECT_EQ(page.file.messages(),
              (std::vector<std::string>{"sh: /ShadingType 4 mesh gives no triangles, nothing drawn"}));
    // The path around the sh is painted whole, after both.
    ASSERT_EQ(page.file.run.output.paint_paths.size(), 1u);
    EXPECT_EQ(page.file.run.output.paint_paths[0].segments.size(), 2u);
    EXPECT_EQ(page.file.run.output.paint_paths[0].z_index, 3u);
}

// Shadings whose colour function is sampled (type 0) or a program (type
// 4) are drawn like the others: an axial one from its samples, a
// function-based one (type 1) from the triangles of its grid.
TEST(ShOperator, SampledFunctionsAndFunctionBasedShadings) {
    // These are objects 2 to 5: the two shadings, then the function of each. The sample data is
    // built with an explicit length of 6 because it contains zero bytes, at which a plain string
    // literal would end. Two samples of three 8-bit outputs make the 6 bytes.
    ObjectRun file({"<< /ShadingType 2 /Coords [0 0 1 0] /Function 4 0 R >>",
                    "<< /ShadingType 1 /Domain [0 1 0 1] /Function 5 0 R >>",
                    stream_object(std::string("\xff\x00\x00\x00\x00\xff", 6),
                                  "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /BitsPerSample 8 /Size [2]"),
                    stream_object("{ 0 exch }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]")});
    file.run.resources.shading_resources["Axial"] = PdfObject{ObjRef{2, 0}};
    file.run.resources.shading_resources["Grid"] = PdfObject{ObjRef{3, 0}};
    // The cm comes after the first sh, so it scales only the grid.
    file.interpret("/Axial sh 2 0 0 2 0 0 cm /Grid sh");
    const std::vector<core::PaintShading>& shadings = file.run.output.paint_shadings;
    ASSERT_EQ(shadings.size(), 2u);
    const std::vector<core::Color> samples = samples_of(shadings[0].kind);
    ASSERT_EQ(samples.size(), 256u);
    EXPECT_EQ(samples.front(), (core::Color{255, 0, 0}));
    EXPECT_EQ(samples.back(), (core::Color{0, 0, 255}));
    // The kind stays unsupported although the shading is drawn, so whoever uses the record has to
    // look at the triangles too and not at the kind alone.
    EXPECT_EQ(shadings[1].kind, (core::ShadingKind{core::UnsupportedShading{1}}));
    EXPECT_EQ(shadings[1].ctm, (core::Transform{2, 0, 0, 2, 0, 0}));
    // 64 by 64 cells of two triangles each, 8192 in all.
    ASSERT_EQ(shadings[1].triangles.size(), 2u * 64 * 64);
    // The program turns x y into x 0 y, so at (1, 1) the colour is (1, 0, 1), magenta. The corner
    // is the domain's own (1, 1) and not (2, 2): the scaling is left to the record's ctm.
    EXPECT_EQ(shadings[1].triangles.back().corners[1], (core::ShadedVertex{1, 1, {255, 0, 255}}));
    EXPECT_EQ(file.messages(), std::vector<std::string>{});
}

TEST(ShOperator, FillOpacityBecomesTheAlpha) {
    ShadingPage page;
    // 0.5 * 255 = 127.5, which rounds up to 128.
    page.file.run.graphics.state.fill_alpha = 0.5;
    page.file.interpret("/Sh0 sh");
    ASSERT_EQ(page.file.run.output.paint_shadings.size(), 1u);
    EXPECT_EQ(page.file.run.output.paint_shadings[0].alpha, 128);
}

TEST(ShOperator, NamesNotFoundAndRunsWithoutPaint) {
    struct Case {
        const char* content;
        bool paint;
        std::vector<std::string> messages;
        // The number of shadings recorded, not of warnings.
        std::size_t records;
    };
    // A missing name does not stop the run: the /Sh0 after it is still recorded. An operand that
    // is a string or a number, or no operand at all, is passed over without a report.
    const Case cases[] = {
        // Reported at every sh.
        {"/Missing sh /Missing sh /Sh0 sh", true,
         {"sh: /Shading /Missing not found in /Resources", "sh: /Shading /Missing not found in /Resources"}, 1},
        {"(Sh0) sh 5 sh sh", true, {}, 0},
        // Without paint sh neither looks the name up nor reports.
        {"/Missing sh /Sh0 sh /Bad sh", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ShadingPage page;
        // ObjectRun switches paint on, so the case has to override it before interpreting.
        page.file.run.collect.paint = c.paint;
        page.file.interpret(c.content);
        EXPECT_EQ(page.file.messages(), c.messages);
        EXPECT_EQ(page.file.run.output.paint_shadings.size(), c.records);
    }
}

// A form with resources of its own names its shadings there (TikZ paints
// each shading from a form of its own); a form without them uses the
// caller's, and the caller's table is back after the form.
TEST(ShOperator, FormsSwapTheShadingTable) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 10 10] ";
    // Both ends are the same green, so the first sample alone tells this Sh0 from the page's,
    // which starts red.
    const std::string green = "<< /ShadingType 2 /Coords [0 0 1 0] /Function << /FunctionType 2 /C0 [0 1 0] "
                              "/C1 [0 1 0] >> >>";
    // Object 2 is the page's shading, 3 the form with its own table, 4 the form without resources,
    // and 5 the form whose resources hold no /Shading.
    ObjectRun file({"<< /ShadingType 2 /Coords [0 0 1 0] " + red_to_blue + " >>",
                    stream_object("/Sh0 sh", form + "/Resources << /Shading << /Sh0 " + green + " >> >>"),
                    stream_object("/Sh0 sh", form), stream_object("/Sh0 sh", form + "/Resources << /Font << >> >>")});
    file.run.resources.shading_resources["Sh0"] = PdfObject{ObjRef{2, 0}};
    file.xobject("Own", 3).xobject("None", 4).xobject("Other", 5);
    file.interpret("/Own Do /None Do /Other Do /Sh0 sh");

    std::vector<core::Color> firsts;
    for (const core::PaintShading& shading : file.run.output.paint_shadings)
        firsts.push_back(samples_of(shading.kind).at(0));
    // Four sh give three records: green from Own, red from None through the caller's table,
    // nothing from Other, and red again on the page. Resources without a /Shading replace the
    // caller's table all the same, so Other does not fall back to it and is the source of the one
    // message.
    EXPECT_EQ(firsts, (std::vector<core::Color>{{0, 255, 0}, {255, 0, 0}, {255, 0, 0}}));
    EXPECT_EQ(file.messages(), std::vector<std::string>{"sh: /Shading /Sh0 not found in /Resources"});
}

// A shading paints only inside the clip in force: the record keeps its own
// copy of the clip, whose points count toward the page's paint budget.
TEST(ShOperator, KeepsTheClipInForce) {
    ShadingPage page;
    // Three sh of the same shading: before the clip, under it, and after Q has removed it.
    page.file.interpret("/Sh0 sh q 0 0 m 10 0 l 10 10 l h W n /Sh0 sh Q /Sh0 sh");
    const std::vector<core::PaintShading>& shadings = page.file.run.output.paint_shadings;
    ASSERT_EQ(shadings.size(), 3u);
    EXPECT_TRUE(shadings[0].active_clips.empty());
    ASSERT_EQ(shadings[1].active_clips.size(), 1u);
    EXPECT_EQ(shadings[1].active_clips[0].subpaths,
              (std::vector<core::Subpath>{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}));
    EXPECT_TRUE(shadings[2].active_clips.empty());

    // 257 for the first shading, 257 + 4 for the clipped one.
    for (const auto& [limit, kept] : {std::pair{517u, 1u}, std::pair{518u, 2u}}) {
        SCOPED_TRACE(limit);
        ShadingPage budgeted;
        budgeted.file.run.guards.page.paint_elements.limit = limit;
        budgeted.file.interpret("/Sh0 sh 0 0 m 10 0 l 10 10 l h W n /Sh0 sh");
        EXPECT_EQ(budgeted.file.run.output.paint_shadings.size(), kept);
    }
}

TEST(ShOperator, PastThePaintBudgetNothingIsSampled) {
    ShadingPage page;
    // Two shadings take 514 of the 600 and the third would bring it to 771, so it is dropped.
    page.file.run.guards.page.paint_elements.limit = 600;
    page.file.interpret("/Sh0 sh /Sh0 sh /Sh0 sh /Bad sh");
    // Each shading counts itself and its 256 samples.
    EXPECT_EQ(page.file.run.output.paint_shadings.size(), 2u);
    // One report covers both dropped shadings. Bad comes after the limit was passed and is dropped
    // as well, before its mesh is read, or its message about missing triangles would be listed
    // here.
    EXPECT_EQ(page.file.records(),
              (std::vector<RunRecord>{run_warning_record(
                  "paint elements exceeded page limit (600), dropping further paint records",
                  PdfWarningKind::ResourceLimit)}));
}

}  // namespace shading_operator_test
}  // namespace zarn::pdf
