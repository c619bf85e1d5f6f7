/*
 * Builds small documents in memory, draws them with render_page and checks the page's size, exact
 * pixels, warnings or error text. Most tests go through the helper render, which supplies a new
 * font cache; those that need a paint budget, a prepared cache or the thread's snap setting call
 * render_page themselves. Documents are laid out in page points with y growing upwards, while
 * pixels are read with row 0 at the top, so on a page H pixels tall at 72 dpi the point row y is
 * pixel row H - 1 - y. The snap tests expect the setting to be off when they start, so a test that
 * turns it on has to restore it.
 */
#include "render/src/lib.h"

#include "render/src/snap_setting.h"
#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarn::render {
namespace lib_test {

using fixtures::black;
using fixtures::green;
using fixtures::one_page_document;
using fixtures::pixel;
using fixtures::red;
using fixtures::white;

// x and y give the lower-left corner in page points. The shape's page index keeps its default,
// which matches the page one_page_document makes; a test that gives the page another index must
// set it on the shape too.
core::PositionedShape filled_rect(double x, double y, double width, double height, core::Color color,
                                  std::uint32_t z_index = 0) {
    core::PositionedShape shape;
    shape.kind.value = core::RectShape{x, y, width, height};
    shape.filled = true;
    shape.fill_color = color;
    shape.z_index = z_index;
    return shape;
}

// Each call has its own font cache, so nothing cached by one render reaches the next. At the
// default 72 dpi one point is one pixel, which lets the tests use point distances as pixel
// distances.
core::Result<RenderedPage> render(const core::Document& document, std::uint64_t page_index = 0,
                                  std::uint32_t dpi = 72) {
    FontCache fonts;
    return render_page(document, page_index, dpi, fonts, false);
}

// The cases with two faults fix the order of the checks: presentation first, then page index, then
// zero size, then the upper limit. The texts are compared whole, so rewording a message breaks
// this test.
TEST(RenderPage, RefusesPagesItCannotDraw) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool presentation;
        double width;
        double height;
        std::uint64_t page_index;
        std::uint32_t dpi;
        const char* message;
    };
    // Sizes are rounded before they are compared: 0.4 becomes 0 and is refused as zero, 8500.5
    // becomes 8501 and is over the limit. Negative and not-a-number sizes count as zero, while
    // infinity stops at 4294967295, the largest 32-bit value, and so fails the limit instead.
    const Case cases[] = {
        {"no presentation, index also out of range", false, 10, 10, 5, 72,
         "document has no presentation data for rendering"},
        {"index past the pages", true, 10, 10, 1, 72, "page index 1 out of range"},
        {"0.4 points wide rounds to 0", true, 0.4, 10, 0, 72, "page has zero dimensions"},
        {"dpi 0", true, 612, 792, 0, 0, "page has zero dimensions"},
        {"negative height", true, 10, -10, 0, 72, "page has zero dimensions"},
        {"width not a number", true, nan, 10, 0, 72, "page has zero dimensions"},
        {"zero checked before the limit", true, 0, 9000, 0, 72, "page has zero dimensions"},
        {"8500.5 pixels round to 8501", true, 612, 8500.5, 0, 72, "page dimensions 612x8501 exceed limit 8500"},
        {"too wide", true, 8501, 10, 0, 72, "page dimensions 8501x10 exceed limit 8500"},
        {"infinite width saturates", true, INFINITY, 10, 0, 72, "page dimensions 4294967295x10 exceed limit 8500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document has no presentation data, which is what the first case needs; its width
        // and height then go unused.
        core::Document document = c.presentation ? one_page_document(c.width, c.height) : core::new_document();
        auto page = render(document, c.page_index, c.dpi);
        ASSERT_FALSE(page.ok());
        EXPECT_EQ(page.error().text(), c.message);
    }
}

TEST(RenderPage, SizesThePageByItsPointsAndDpi) {
    struct Case {
        double width;
        double height;
        std::uint32_t dpi;
        std::uint32_t pixel_width;
        std::uint32_t pixel_height;
    };
    // Pixels are points × dpi / 72, rounded to nearest: 612 × 300 / 72 = 2550, 0.5 becomes 1, 10.5
    // becomes 11 and 20.49 becomes 20. A height of 8500.4 rounds to 8500, which is still accepted,
    // so the limit itself is allowed.
    const Case cases[] = {
        {612, 792, 72, 612, 792},   {612, 792, 300, 2550, 3300}, {0.5, 10, 72, 1, 10},
        {612, 8500.4, 72, 612, 8500}, {10.5, 20.49, 72, 11, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>{c.width, c.height, double(c.dpi)}));
        auto page = render(one_page_document(c.width, c.height), 0, c.dpi);
        ASSERT_TRUE(page.ok()) << page.error().text();
        EXPECT_EQ(page.value().width, c.pixel_width);
        EXPECT_EQ(page.value().height, c.pixel_height);
        // Three bytes per pixel with no padding between rows; code that indexes the buffer by y ×
        // width + x relies on this.
        EXPECT_EQ(page.value().pixels.size(), std::size_t(c.pixel_width) * c.pixel_height * 3);
    }
}

TEST(RenderPage, PicksThePageByPositionNotByItsIndexField) {
    core::Document document = one_page_document(10, 10);
    core::PageDef second;
    second.index = 0;
    second.width = 20;
    second.height = 30;
    // The index fields are crossed on purpose: the first page says 1 and the second says 0.
    // Looking up page 1 by its field would return the 10 × 10 page instead of the 20 × 30 one.
    core::presentation_mut(document).pages.front().index = 1;
    core::presentation_mut(document).pages.push_back(second);
    auto page = render(document, 1);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().width, 20u);
    EXPECT_EQ(page.value().height, 30u);
}

// With a page selection the list holds only the chosen pages, while every
// record keeps the index of its page in the source: a document opened for
// its third page alone must still draw that page's records.
TEST(RenderPage, DrawsTheRecordsOfThePagesSourceIndex) {
    core::Document document = one_page_document(30, 20);
    core::Presentation& presentation = core::presentation_mut(document);
    presentation.pages.front().index = 2;
    presentation.shapes.push_back(filled_rect(0, 0, 10, 20, red));
    presentation.shapes.back().page_index = 2;
    presentation.shapes.push_back(filled_rect(20, 0, 10, 20, green));
    presentation.shapes.back().page_index = 0;  // the first page's, not drawn
    // The page is asked for by its position, 0, but its records are matched by its index, 2.
    // Matching records by position would draw the green shape and lose the red one, and the two
    // pixels below would both fail.
    auto page = render(document, 0);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(pixel(page.value(), 5, 10), red);
    EXPECT_EQ(pixel(page.value(), 25, 10), white);
}

TEST(RenderPage, APageWithoutRecordsIsWhite) {
    core::Document document = one_page_document(30, 20);
    // The rectangle covers the whole page, so drawing it by mistake would change every pixel, and
    // the whole buffer is compared.
    core::presentation_mut(document).shapes.push_back(filled_rect(0, 0, 30, 20, red));
    core::presentation_mut(document).shapes.back().page_index = 1;  // another page's
    auto page = render(document);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().pixels, std::vector<std::uint8_t>(30 * 20 * 3, 255));
}

TEST(RenderPage, MapsPagePointsFromTheTopLeftOfThePageBox) {
    // A 1-point square at the page's lower-left corner, on a page whose box
    // starts at (100, 200).
    core::Document document = one_page_document(20, 10);
    core::presentation_mut(document).pages.front().origin_x = 100;
    core::presentation_mut(document).pages.front().origin_y = 200;
    core::presentation_mut(document).shapes.push_back(filled_rect(100, 200, 1, 1, red));
    // The box spans y 200 to 210, so the square at y 200 to 201 lies 9 to 10 points below the top:
    // row 9, column 0. Its neighbours above and to the right must stay white.
    auto at_72 = render(document, 0, 72);
    ASSERT_TRUE(at_72.ok());
    EXPECT_EQ(pixel(at_72.value(), 0, 9), red);
    EXPECT_EQ(pixel(at_72.value(), 0, 8), white);
    EXPECT_EQ(pixel(at_72.value(), 1, 9), white);
    // At two pixels per point the same square covers columns 0 to 1 and rows 18 to 19, so column 2
    // is the first one outside it.
    auto at_144 = render(document, 0, 144);
    ASSERT_TRUE(at_144.ok());
    EXPECT_EQ(pixel(at_144.value(), 1, 19), red);
    EXPECT_EQ(pixel(at_144.value(), 0, 18), red);
    EXPECT_EQ(pixel(at_144.value(), 2, 19), white);
}

TEST(RenderPage, TurnsTheImageByQuarterTurnsOnly) {
    struct Case {
        std::uint16_t rotation;
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t red_x, red_y;      // where the source's top-left pixel lands
        std::uint32_t green_x, green_y;  // where its right neighbour lands
    };
    // A turn is clockwise: at 90 the source pixel (x, y) lands at (99 - y, x), so (0, 0) goes to
    // (99, 0) and (1, 0) to (99, 1). Checking two neighbouring pixels tells a turn from a mirror
    // image, which one corner could not. 360 and 45 leave the image as it is.
    const Case cases[] = {
        {0, 200, 100, 0, 0, 1, 0},      {90, 100, 200, 99, 0, 99, 1},  {180, 200, 100, 199, 99, 198, 99},
        {270, 100, 200, 0, 199, 0, 198}, {360, 200, 100, 0, 0, 1, 0}, {45, 200, 100, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        core::Document document = one_page_document(200, 100, c.rotation);
        // On a page 100 points tall, y 99 to 100 is the top pixel row, so these two squares fill
        // the source pixels (0, 0) and (1, 0).
        core::presentation_mut(document).shapes.push_back(filled_rect(0, 99, 1, 1, red));
        core::presentation_mut(document).shapes.push_back(filled_rect(1, 99, 1, 1, green));
        auto page = render(document);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page.value().width, c.width);
        EXPECT_EQ(page.value().height, c.height);
        EXPECT_EQ(pixel(page.value(), c.red_x, c.red_y), red);
        EXPECT_EQ(pixel(page.value(), c.green_x, c.green_y), green);
    }
}

TEST(RenderPage, LaterItemsPaintOverEarlierOnes) {
    // A black raw image and a red rectangle over the same 10 × 10 points.
    struct Case {
        const char* name;
        std::uint32_t image_z;
        std::uint32_t shape_z;
        core::Color centre;
    };
    // The higher z is painted last and wins. On equal z the kind of item decides, so the red shape
    // covers the image.
    const Case cases[] = {
        {"equal z: image first, then shape", 3, 3, red},
        {"image above", 4, 3, black},
        {"shape above", 3, 4, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = one_page_document(20, 20);
        core::ImageAsset asset;
        asset.filter = core::ImageFormat::Raw;
        asset.data = {0};
        document.images.push_back(asset);
        core::ImagePlacement placement;
        placement.bbox = {5, 5, 15, 15};
        placement.width = 1;
        placement.height = 1;
        placement.color_space = "DeviceGray";
        placement.z_index = c.image_z;
        core::Presentation& presentation = core::presentation_mut(document);
        // Shapes and images sit in separate lists, so the order of these two calls has no
        // influence on which is painted first.
        presentation.shapes.push_back(filled_rect(5, 5, 10, 10, red, c.shape_z));
        presentation.image_placements.push_back(placement);
        auto page = render(document);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(pixel(page.value(), 10, 10), c.centre);
    }
}

TEST(RenderPage, DrawsShadingsThenPatternsOverShapesOfEqualZ) {
    // At z 1: a red shape clipped to x < 5, a half-transparent blue shading
    // over the whole page, and a green pattern over the top half.
    core::Document document = one_page_document(20, 20);
    core::Presentation& presentation = core::presentation_mut(document);
    core::PositionedShape shape = filled_rect(0, 0, 20, 20, red, 1);
    // The clip keeps red out of column 12, so one render shows the shading both over red and over
    // bare white.
    shape.active_clips = {core::ClipPath{{{{0, 0}, {5, 0}, {5, 20}, {0, 20}}}, core::ClipFillRule::NonZero}};
    presentation.shapes.push_back(shape);
    core::PaintShading shading;
    // With a single colour the shading is the same blue at every point, so the expected values
    // depend on alpha alone: 255 × 127 / 255 = 127 of what lies below, plus 128 of blue.
    shading.kind.value = core::AxialShading{0, 0, 0, 20, {fixtures::blue}, true, true};
    shading.alpha = 128;
    shading.z_index = 1;
    presentation.shadings.push_back(shading);
    // Only an area and a fallback colour are set, and the area comes out in that colour. Pure
    // green in row 5 shows that the pattern is painted after the shading; otherwise blue would be
    // mixed in.
    core::PaintPattern pattern;
    pattern.fill_subpaths = {{{0, 10}, {20, 10}, {20, 20}, {0, 20}}};
    pattern.fallback_color = green;
    pattern.z_index = 1;
    presentation.patterns.push_back(pattern);
    auto page = render(document);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(pixel(page.value(), 2, 15), (core::Color{127, 0, 128}));     // blue over red
    EXPECT_EQ(pixel(page.value(), 12, 15), (core::Color{127, 127, 255}));  // blue over white
    EXPECT_EQ(pixel(page.value(), 2, 5), green);
    EXPECT_EQ(pixel(page.value(), 12, 5), green);
}

TEST(RenderPage, DrawsPaintPathsThroughTheirMatrix) {
    // A 5-point square moved by its matrix to (7, 8)–(12, 13) on the page,
    // drawn at 144 dpi over a red rectangle painted before it.
    core::Document document = one_page_document(20, 20);
    core::Presentation& presentation = core::presentation_mut(document);
    presentation.shapes.push_back(filled_rect(0, 0, 20, 20, red, 1));
    core::PaintPath path;
    path.segments = {{core::MoveTo{5, 5}}, {core::LineTo{10, 5}}, {core::LineTo{10, 10}}, {core::LineTo{5, 10}},
                     {core::ClosePath{}}};
    path.fill = core::FillRule::NonZeroWinding;
    path.fill_color = green;
    // The shift of (2, 3) is in points and is applied before the scaling to 144 dpi. Applied in
    // pixels, the left edge would fall at 5 × 2 + 2 = 12 instead of 14, and the red check at
    // column 13 would fail.
    path.ctm = core::Transform{1, 0, 0, 1, 2, 3};
    path.z_index = 2;
    presentation.paint_paths.push_back(path);
    auto page = render(document, 0, 144);
    ASSERT_TRUE(page.ok());
    // Page x 7–12 is columns 14–23; page y 13–8 is rows 14–23.
    EXPECT_EQ(pixel(page.value(), 14, 14), green);
    // The square's edges fall on whole pixels, so the corner pixels are pure green and the ones
    // just outside stay pure red.
    EXPECT_EQ(pixel(page.value(), 23, 23), green);
    EXPECT_EQ(pixel(page.value(), 13, 14), red);
    EXPECT_EQ(pixel(page.value(), 14, 24), red);
}

TEST(RenderPage, StopsAtItsPaintBudgetAndSaysSo) {
    // Ten page-sized fills of about 500,000 units each, the last green.
    core::Document document = one_page_document(612, 792);
    core::Presentation& presentation = core::presentation_mut(document);
    for (std::uint32_t i = 0; i < 10; ++i) {
        core::PaintPath path;
        path.segments = {{core::MoveTo{0, 0}}, {core::LineTo{612, 0}}, {core::LineTo{612, 792}},
                         {core::LineTo{0, 792}}, {core::ClosePath{}}};
        path.fill = core::FillRule::NonZeroWinding;
        // Only the topmost fill is green, so a green pixel means that the last operation was
        // reached and a red one that drawing stopped earlier.
        path.fill_color = i == 9 ? green : red;
        path.z_index = i + 1;
        presentation.paint_paths.push_back(path);
    }
    FontCache fonts;
    {
        SCOPED_TRACE("the page's own budget holds them");
        auto page = render_page(document, 0, 72, fonts, false);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(pixel(page.value(), 300, 400), green);
        EXPECT_TRUE(page.value().warnings.empty());
    }
    {
        SCOPED_TRACE("a budget of 2 million shared by the caller holds three");
        // Counting pixels alone, four fills come to 4 × 612 × 792 = 1,938,816 and would fit, so
        // the expected three depends on what a fill is charged beyond its area. Changing that
        // charge can change the 7 below, which is reported both in the caller's budget and in the
        // page's warning.
        PaintBudget shared{2'000'000, 0};
        auto page = render_page(document, 0, 72, fonts, false, &shared);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(pixel(page.value(), 300, 400), red);
        EXPECT_EQ(shared.left_out, 7u);
        EXPECT_EQ(page.value().warnings,
                  std::vector<std::string>{
                      "drawing stopped at the page's work limit: 7 of 10 paint operations left out"});
    }
    {
        SCOPED_TRACE("an image claiming ten billion samples passes the page's own budget");
        // The asset carries no data, only its claimed size. The image alone is left out: all ten
        // fills are still drawn, so one item that is too costly does not end the page.
        core::ImageAsset huge;
        huge.width = 100'000;
        huge.height = 100'000;
        document.images.push_back(huge);
        core::ImagePlacement placement;
        placement.bbox = {0, 0, 612, 792};
        presentation.image_placements.push_back(placement);
        auto page = render_page(document, 0, 72, fonts, false);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(pixel(page.value(), 300, 400), green);
        EXPECT_EQ(page.value().warnings,
                  std::vector<std::string>{
                      "drawing stopped at the page's work limit: 1 of 11 paint operations left out"});
    }
}

// Glyphs that no font or face can draw are named once per font and page,
// with their count; a page whose text all draws says nothing.
TEST(RenderPage, NamesTheFontsWhoseGlyphsItCouldNotDraw) {
    core::Document document = one_page_document(200, 100);
    // The font name must not be null, because a std::string is built from it.
    const auto text_span = [](std::string text, double x, double y, const char* font) {
        core::RawSpan span;
        span.text = std::move(text);
        span.bbox = {x, y, x + 40, y + 12};
        span.font_size = 12;
        span.font_name = core::SharedName(std::optional<std::string>(font));
        return span;
    };
    core::Presentation& presentation = core::presentation_mut(document);
    presentation.raw_spans = {text_span("\u4E00\u4E8C", 10, 60, "MS-Mincho"), text_span("Hi", 10, 40, "Helvetica"),
                              text_span("\u4E09", 100, 20, "MS-Mincho")};
    FontCache fonts = new_font_cache(document);
    // This must follow new_font_cache, which returns the cache it changes. Without it the result
    // would depend on the faces installed on the machine.
    fonts.cjk_faces = nullptr;  // as on a machine without CJK faces
    auto page = render_page(document, 0, 72, fonts, false);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().warnings,
              std::vector<std::string>{"font 'MS-Mincho' has no outline for 3 glyphs; they are drawn as grey boxes"});

    // Removing the first and last spans leaves only the Helvetica one. The same cache is used
    // again, so this also shows that missing glyphs counted for one render are not reported by the
    // next.
    presentation.raw_spans.erase(presentation.raw_spans.begin());
    presentation.raw_spans.pop_back();
    auto drawn = render_page(document, 0, 72, fonts, false);
    ASSERT_TRUE(drawn.ok());
    EXPECT_TRUE(drawn.value().warnings.empty());
}

TEST(RenderPage, PutsTheThreadsSnapSettingBackOnEveryPath) {
    EXPECT_FALSE(snap_enabled());
    // The setting is turned on first, so a render that left it off, whether it succeeds or fails,
    // is noticed. The scope lasts to the end of the test and then switches the setting off again
    // for later tests.
    const SnapScope outer(true);
    FontCache fonts;
    core::Document drawable = one_page_document(10, 10);
    ASSERT_TRUE(render_page(drawable, 0, 72, fonts, false).ok());
    EXPECT_TRUE(snap_enabled());
    // A document without presentation data makes render_page return an error, which covers the
    // early exit.
    core::Document refused = core::new_document();
    ASSERT_FALSE(render_page(refused, 0, 72, fonts, false).ok());
    EXPECT_TRUE(snap_enabled());
}

TEST(SnapScope, NestsAndRestores) {
    EXPECT_FALSE(snap_enabled());
    {
        const SnapScope outer(true);
        EXPECT_TRUE(snap_enabled());
        {
            const SnapScope inner(false);
            EXPECT_FALSE(snap_enabled());
        }
        // Leaving the inner scope must bring back the value in force before it, here true, and not
        // simply the default false.
        EXPECT_TRUE(snap_enabled());
    }
    EXPECT_FALSE(snap_enabled());
}

}  // namespace lib_test
}  // namespace zarn::render
