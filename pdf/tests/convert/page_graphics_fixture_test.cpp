// The shadings and pattern fills of real files (pdf/tests/data/shading,
// written by make_shading_fixtures.py and, from tikz.tex through pdflatex,
// make_tikz_fixtures.py), against the samples the scripts evaluated from
// the functions in the files.
#include "pdf/src/convert/page_extraction.h"

#include "pdf/tests/content/color_printing.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pdf {
namespace page_graphics_fixture_test {

using testing::fixture_path;
using testing::open_test_document;
using testing::read_file;

// The messages belong to the graphics run alone, so a test can require an exact list.
struct Graphics {
    PageGraphics graphics;
    std::vector<std::string> messages;
};

// `name` is relative to the shading fixtures, and the first page is used. A failed step is
// recorded with EXPECT and gives an empty result, so callers assert the sizes of the lists before
// they index them.
Graphics page_graphics(const std::string& name) {
    auto [opened, sink] = open_test_document(read_file(fixture_path("shading/" + name)));
    EXPECT_TRUE(opened.ok());
    if (!opened.ok())
        return {};
    auto page = pdf_page_handle(opened.value(), 0);
    EXPECT_TRUE(page.ok());
    if (!page.ok())
        return {};
    // Leaves out whatever opening the document recorded.
    sink->records.clear();
    auto graphics = pdf_page_graphics(page.value());
    EXPECT_TRUE(graphics.ok());
    if (!graphics.ok())
        return {};
    // The value is moved out of the result, so `graphics` must not be read after this.
    Graphics out{std::move(graphics).value(), {}};
    for (const PdfWarning& record : sink->records)
        out.messages.push_back(record.message);
    return out;
}

// A samples file: per line a name and 256 R G B triples.
std::vector<std::pair<std::string, std::vector<core::Color>>> expected_samples(const std::string& name) {
    std::vector<std::pair<std::string, std::vector<core::Color>>> out;
    std::istringstream lines(read_file(fixture_path("shading/" + name)));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        std::vector<core::Color> colors;
        // Read as int because extracting into a std::uint8_t would take a single character: "102"
        // would become '1'.
        int r = 0, g = 0, b = 0;
        // Stops at the end of the line or at the first field that is not a number, and an
        // incomplete last triple is dropped. Nothing is reported here; a short list shows up when
        // a test compares it with the samples.
        while (fields >> r >> g >> b)
            colors.push_back(core::Color{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
        out.emplace_back(name, std::move(colors));
    }
    return out;
}

// A shading of another kind gives an empty list, which then fails against the expected samples
// instead of being skipped.
std::vector<core::Color> samples_of(const core::ShadingKind& kind) {
    if (const auto* axial = std::get_if<core::AxialShading>(&kind.value))
        return axial->samples;
    if (const auto* radial = std::get_if<core::RadialShading>(&kind.value))
        return radial->samples;
    return {};
}

TEST(PageGraphicsFixture, ShadingSamplesMatchTheFunctionsEvaluatedApart) {
    Graphics page = page_graphics("shadings.pdf");
    EXPECT_EQ(page.messages, std::vector<std::string>{});
    const auto expected = expected_samples("shadings.samples");
    const std::vector<core::PaintShading>& shadings = page.graphics.paint_shadings;
    // Both sizes are asserted first, because the loop and the checks after it index the two lists
    // by the same position.
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(shadings.size(), expected.size());
    for (std::size_t i = 0; i < shadings.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(samples_of(shadings[i].kind), expected[i].second);
        // The first shading has z_index 1 and the third has 3, so list order is also paint order.
        EXPECT_EQ(shadings[i].z_index, i + 1);
    }

    const auto* axial = std::get_if<core::AxialShading>(&shadings[0].kind.value);
    ASSERT_NE(axial, nullptr);
    // The end points stay in the shading's own space and the placement is kept apart in the ctm:
    // {1, 0, 0, 1, 50, 500} would take the end (200, 0) to (250, 500).
    EXPECT_EQ((std::array<double, 4>{axial->p0x, axial->p0y, axial->p1x, axial->p1y}),
              (std::array<double, 4>{0, 0, 200, 0}));
    EXPECT_TRUE(axial->extend_start);
    EXPECT_FALSE(axial->extend_end);
    EXPECT_EQ(shadings[0].ctm, (core::Transform{1, 0, 0, 1, 50, 500}));

    const auto* radial = std::get_if<core::RadialShading>(&shadings[1].kind.value);
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ((std::array<double, 6>{radial->c0x, radial->c0y, radial->r0, radial->c1x, radial->c1y, radial->r1}),
              (std::array<double, 6>{100, 100, 0, 100, 100, 80}));
    EXPECT_TRUE(radial->extend_start && radial->extend_end);
    // Scaled by half and moved by 300, the centre (100, 100) lands at (350, 350) and the radius 80
    // becomes 40. The record keeps the unscaled numbers, so whoever draws it has to apply the ctm.
    EXPECT_EQ(shadings[1].ctm, (core::Transform{0.5, 0, 0, 0.5, 300, 300}));
    EXPECT_EQ(shadings[2].ctm, core::identity_transform);
}

// pgf paints each shading from a form of its own whose /Resources name it
// Sh, and the page has no /Shading: the stitched functions over Domain
// [0 100.00128] (axial) or [0 50.00064] (radial), against the samples the
// script evaluated from them.
TEST(PageGraphicsFixture, TikzShadingsSampleAsTheirFunctions) {
    Graphics page = page_graphics("tikz_shadings.pdf");
    EXPECT_EQ(page.messages, std::vector<std::string>{});
    const auto expected = expected_samples("tikz_shadings.samples");
    const std::vector<core::PaintShading>& shadings = page.graphics.paint_shadings;
    struct Shape {
        std::string name;
        bool radial;
        std::vector<double> coords;
        bool extend_start;
    };
    // Listed in the order the shadings are painted, which the samples file must follow too. The
    // first three coordinates of a radial shape are the starting circle: in Fm4 its centre differs
    // from that of the outer circle, in Fm3 the two agree.
    const Shape shapes[] = {
        {"Fm1/Sh", false, {0, 0, 0, 100.00128}, false},
        {"Fm2/Sh", false, {0, 0, 0, 100.00128}, false},
        {"Fm3/Sh", true, {50.00064, 50.00064, 0, 50.00064, 50.00064, 50.00064}, true},
        {"Fm4/Sh", true, {40.00052, 60.00076, 0, 50.00064, 50.00064, 50.00064}, true},
    };
    ASSERT_EQ(expected.size(), std::size(shapes));
    ASSERT_EQ(shadings.size(), expected.size());
    for (std::size_t i = 0; i < shadings.size(); ++i) {
        const Shape& shape = shapes[i];
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(expected[i].first, shape.name);
        EXPECT_EQ(expected[i].second.size(), 256u);
        EXPECT_EQ(samples_of(shadings[i].kind), expected[i].second);
        // Four numbers for an axial shading, six for a radial one, so one comparison serves both.
        // If the record held neither kind, the list would stay empty and fail that comparison.
        std::vector<double> coords;
        bool extend_start = false, extend_end = false;
        if (const auto* axial = std::get_if<core::AxialShading>(&shadings[i].kind.value)) {
            EXPECT_FALSE(shape.radial);
            coords = {axial->p0x, axial->p0y, axial->p1x, axial->p1y};
            extend_start = axial->extend_start;
            extend_end = axial->extend_end;
        } else if (const auto* radial = std::get_if<core::RadialShading>(&shadings[i].kind.value)) {
            EXPECT_TRUE(shape.radial);
            coords = {radial->c0x, radial->c0y, radial->r0, radial->c1x, radial->c1y, radial->r1};
            extend_start = radial->extend_start;
            extend_end = radial->extend_end;
        }
        EXPECT_EQ(coords, shape.coords);
        EXPECT_EQ(extend_start, shape.extend_start);
        // Fm3 and Fm4 extend at the start, but none of the four extends past its end.
        EXPECT_FALSE(extend_end);
    }
}

// The rectangle filled with the pattern declared in tikz.tex, a tile in
// its own compressed stream.
TEST(PageGraphicsFixture, TikzTilingPatternFill) {
    Graphics page = page_graphics("tikz_shadings.pdf");
    const std::vector<core::PaintPattern>& patterns = page.graphics.paint_patterns;
    ASSERT_EQ(patterns.size(), 1u);
    const core::PaintPattern& pattern = patterns[0];
    EXPECT_EQ(pattern.resource_name, "pgfpat21");
    // Compared after decompression and byte for byte, down to the space that ends the stream.
    EXPECT_EQ(std::string(pattern.content_stream.begin(), pattern.content_stream.end()),
              "q 1 0.5 0 rg 0.0 0.0 3.9851 3.9851 re f 0.4 0.4 1 rg 3.9851 3.9851 3.9851 3.9851 re f Q ");
    EXPECT_EQ(pattern.bbox, (std::array<double, 4>{0, 0, 7.97021, 7.97021}));
    // The steps equal the width and height of the box, so neighbouring tiles meet without a gap or
    // an overlap.
    EXPECT_EQ(pattern.xstep, 7.97021);
    EXPECT_EQ(pattern.ystep, 7.97021);
    EXPECT_EQ(pattern.matrix, core::identity_transform);
    // The place of the fill is kept here and not multiplied into `matrix`, which stays the
    // identity.
    EXPECT_EQ(pattern.ctm_at_paint, (core::Transform{1, 0, 0, 1, 148.712, 610.505}));
    EXPECT_EQ(pattern.fill_rule, core::FillRule::NonZeroWinding);
    // The last fill colour the tile sets is 0.4 0.4 1 rg (the light blue).
    EXPECT_EQ(pattern.fallback_color, (core::Color{102, 102, 255}));
    // pgf's path: a lone moveto, the closed rectangle, and a moveto after
    // the close; only the rectangle (four corners and the closing point)
    // is an area.
    ASSERT_EQ(pattern.fill_subpaths.size(), 1u);
    EXPECT_EQ(pattern.fill_subpaths[0].size(), 5u);
    // A fill that made a pattern record paints no flat path as well.
    EXPECT_EQ(page.graphics.paint_paths.size(), 0u);
}

TEST(PageGraphicsFixture, PatternFillsAndTheirFallbacks) {
    Graphics page = page_graphics("patterns.pdf");
    const std::vector<core::PaintPattern>& patterns = page.graphics.paint_patterns;
    ASSERT_EQ(patterns.size(), 4u);
    // The first tile ends on 0 0 1 rg and the form's tile on 0 1 0 rg. Those last colours are the
    // fallbacks expected below, {0, 0, 255} and {0, 255, 0}.
    const std::string tile = "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f";
    const std::string form_tile = "0 1 0 rg 0 0 4 4 re f";
    struct Expected {
        std::string content;
        std::array<double, 4> bbox;
        core::Transform matrix;
        core::Transform ctm;
        core::FillRule rule;
        core::Color fallback;
        std::size_t points;
    };
    // In the order the fills were recorded. A rectangle counts five points: its four corners and
    // the closing one.
    const Expected expected[] = {
        {tile, {0, 0, 10, 10}, {1, 0, 0, 1, 5, 5}, {}, core::FillRule::NonZeroWinding, {0, 0, 255}, 5},
        // The curve's eight points and the closing point.
        {tile, {0, 0, 10, 10}, {1, 0, 0, 1, 5, 5}, {}, core::FillRule::EvenOdd, {0, 0, 255}, 10},
        // The form names its own tile P1, placed from the form's space.
        {form_tile, {0, 0, 4, 4}, {2, 0, 0, 2, 400, 100}, {1, 0, 0, 1, 400, 100}, core::FillRule::NonZeroWinding,
         {0, 255, 0}, 5},
        {tile, {0, 0, 10, 10}, {1, 0, 0, 1, 5, 5}, {}, core::FillRule::NonZeroWinding, {0, 0, 255}, 5},
    };
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        SCOPED_TRACE(i);
        const core::PaintPattern& pattern = patterns[i];
        // All four are called P1, the form's tile too, so the name does not identify a tile. The
        // content shows which one was resolved.
        EXPECT_EQ(pattern.resource_name, "P1");
        EXPECT_EQ(std::string(pattern.content_stream.begin(), pattern.content_stream.end()), expected[i].content);
        EXPECT_EQ(pattern.bbox, expected[i].bbox);
        // Works because each box starts at 0 0, so its right and top edges are also its width and
        // height; the steps equal them.
        EXPECT_EQ(pattern.xstep, expected[i].bbox[2]);
        EXPECT_EQ(pattern.ystep, expected[i].bbox[3]);
        EXPECT_EQ(pattern.matrix, expected[i].matrix);
        EXPECT_EQ(pattern.ctm_at_paint, expected[i].ctm);
        EXPECT_EQ(pattern.fill_rule, expected[i].rule);
        EXPECT_EQ(pattern.fallback_color, expected[i].fallback);
        ASSERT_EQ(pattern.fill_subpaths.size(), 1u);
        EXPECT_EQ(pattern.fill_subpaths[0].size(), expected[i].points);
    }
    // The shading pattern paints its shading, in page space, inside the
    // filled rectangle.
    const std::vector<core::PaintShading>& shadings = page.graphics.paint_shadings;
    ASSERT_EQ(shadings.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<core::AxialShading>(shadings[0].kind.value));
    EXPECT_EQ(shadings[0].ctm, core::identity_transform);
    // The three kinds of record share one sequence: the shading is 3, the flat path 4, the third
    // pattern 5. Records from separate lists can therefore be merged back into paint order.
    EXPECT_EQ(shadings[0].z_index, 3u);
    ASSERT_EQ(shadings[0].active_clips.size(), 1u);
    // The filled rectangle becomes a clip on the shading, closed by repeating its first point.
    // Without it the gradient would not be held to the 50 x 50 area.
    EXPECT_EQ(shadings[0].active_clips[0].subpaths,
              (std::vector<core::Subpath>{{{100, 300}, {150, 300}, {150, 350}, {100, 350}, {100, 300}}}));
    // The missing one fills flat, in black.
    const std::vector<core::PaintPath>& paths = page.graphics.paint_paths;
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].fill_color, (core::Color{0, 0, 0}));
    EXPECT_EQ(paths[0].z_index, 4u);
    EXPECT_EQ(patterns[2].z_index, 5u);
    // The whole list is compared, so the tiles and the shading pattern must add no message of
    // their own.
    EXPECT_EQ(page.messages,
              (std::vector<std::string>{
                  "scn: Pattern /P3 not found in /Resources /Pattern, falling through to base fill"}));
}

}  // namespace page_graphics_fixture_test
}  // namespace zarn::pdf
