/*
 * Checks the byte planes that hide parts of a drawn shape, first alone and then on a page. Clip
 * paths are scan-converted into a plane of 0 and 255 over a pixel box, several clips intersecting;
 * soft masks stretch their samples over a bbox, and the smaller value wins where two meet. The
 * planner sorts a box into wholly visible, wholly hidden or in need of a plane. The last tests
 * draw shapes with clips and masks onto a green page and compare the result with the unmasked
 * drawing, the untouched page or a worked colour.
 */
#include "render/src/clip.h"

#include "render/src/shape_drawing.h"
#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zarn::render {
namespace clip_test {

using fixtures::Canvas;
using fixtures::green;
using fixtures::red;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Pages in these tests are 10 × 8 pixels at scale 1; shapes and clips are
// written in pixels (y down) and turned into page points here.
constexpr std::uint32_t page_width = 10;
constexpr std::uint32_t page_height = 8;
const PageGeometry geometry = fixtures::unit_geometry(page_height);
// Boxes leave out their right and lower ends: this one holds columns 0 to 9 and rows 0 to 7. Width
// is thus x1 - x0, and a box with equal ends is empty.
constexpr PixelBox whole_page{0, 0, page_width, page_height};

// Flips an edge, not a pixel index: y = 3, the top of row 3, becomes 5, and the centre of that
// row, 3.5, becomes 4.5.
core::Point at(double x, double y) { return {x, double(page_height) - y}; }

// The rectangle's corners, clockwise on the page image unless reversed.
core::Subpath square(double x0, double y0, double x1, double y1, bool reversed = false) {
    core::Subpath s{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
    // Turning the order round changes the sign of the winding: inside a larger square the sum
    // becomes 1 - 1 = 0, which the nonzero rule counts as outside.
    if (reversed)
        std::reverse(s.begin(), s.end());
    return s;
}

core::ClipPath clip_of(std::vector<core::Subpath> subpaths, core::ClipFillRule rule = core::ClipFillRule::NonZero) {
    return core::ClipPath{std::move(subpaths), rule};
}

// The plane as rows of '#' (255), '.' (0) or '?' (anything else).
std::vector<std::string> picture(const PageMask& plane) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < plane.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < plane.width; ++x) {
            // Rows lie one after another without padding, and x and y count from the plane's own
            // corner, not the page's.
            const std::uint8_t v = plane.bytes[std::size_t(y) * plane.width + x];
            // No expected picture contains a '?', so an edge softened to a value between 0 and 255
            // fails the test.
            row += v == 255 ? '#' : v == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BuildClipMask, ScanConvertsAtRowCentresWithoutAntiAliasing) {
    struct Case {
        const char* name;
        std::vector<core::ClipPath> clips;
        std::vector<std::string> plane;
    };
    // A row counts when its centre lies between the edges, and columns run from the floor of the
    // left crossing up to, but not including, the floor of the right one. For 1.2 to 3.8 the
    // centres 1.5, 2.5 and 3.5 fall inside, giving rows 1 to 3; for 2.7 to 5.2 the floors are 2
    // and 5, giving columns 2 to 4.
    const Case cases[] = {
        {"columns 2 to 4 of a clip from 2.7 to 5.2",
         {clip_of({square(2.7, 1.2, 5.2, 3.8)})},
         {"..........", "..###.....", "..###.....", "..###.....", "..........", "..........", "..........",
          ".........."}},
        {"even-odd nested squares leave the inner one hidden",
         {clip_of({square(1, 1, 7, 7), square(3, 3, 5, 5)}, core::ClipFillRule::EvenOdd)},
         {"..........", ".######...", ".######...", ".##..##...", ".##..##...", ".######...", ".######...",
          ".........."}},
        {"nonzero nested squares drawn the same way keep it",
         {clip_of({square(1, 1, 7, 7), square(3, 3, 5, 5)})},
         {"..........", ".######...", ".######...", ".######...", ".######...", ".######...", ".######...",
          ".........."}},
        {"nonzero nested squares drawn opposite ways cut it out",
         {clip_of({square(1, 1, 7, 7), square(3, 3, 5, 5, true)})},
         {"..........", ".######...", ".######...", ".##..##...", ".##..##...", ".######...", ".######...",
          ".........."}},
        {"two clips intersect",
         {clip_of({square(0, 0, 6, 4)}), clip_of({square(4, 2, 10, 8)})},
         {"..........", "..........", "....##....", "....##....", "..........", "..........", "..........",
          ".........."}},
        {"two clips that do not overlap hide everything",
         {clip_of({square(0, 0, 3, 3)}), clip_of({square(5, 5, 8, 8)})},
         std::vector<std::string>(8, "..........")},
        {"a clip without points hides everything", {clip_of({{}, {}})}, std::vector<std::string>(8, "..........")},
        {"a clip reaching past the page is cut to it",
         {clip_of({square(-5, -5, 3, 20)})},
         std::vector<std::string>(8, "###.......")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plane = build_clip_mask(c.clips, geometry, whole_page);
        ASSERT_TRUE(plane);
        EXPECT_EQ(picture(*plane), c.plane);
    }
}

TEST(BuildClipMask, CoversOnlyTheRegionAndAgreesWithTheWholePage) {
    const std::vector<core::ClipPath> clips{
        clip_of({square(1.5, 0.5, 8.5, 7.5), square(3, 3, 6, 5)}, core::ClipFillRule::EvenOdd)};
    auto whole = build_clip_mask(clips, geometry, whole_page);
    ASSERT_TRUE(whole);
    // The whole page, a part inside it, its last single pixel and one full row, so that both the
    // offsets and the smallest sizes are tried.
    const PixelBox regions[] = {{0, 0, 10, 8}, {2, 2, 5, 6}, {9, 7, 10, 8}, {0, 3, 10, 4}};
    for (const PixelBox& region : regions) {
        SCOPED_TRACE(::testing::Message() << region.x0 << "," << region.y0 << " " << region.x1 << "," << region.y1);
        auto part = build_clip_mask(clips, geometry, region);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->left, region.x0);
        EXPECT_EQ(part->top, region.y0);
        ASSERT_EQ(part->width, std::uint32_t(region.x1 - region.x0));
        ASSERT_EQ(part->height, std::uint32_t(region.y1 - region.y0));
        ASSERT_EQ(part->bytes.size(), std::size_t(part->width) * part->height);
        // The same pixel sits at different offsets in the two planes. For (4, 3) and the region
        // from (2, 2) to (5, 6) the part has it at (3 - 2) * 3 + (4 - 2) = 5, the whole page at 3
        // * 10 + 4 = 34.
        for (std::int32_t y = region.y0; y < region.y1; ++y)
            for (std::int32_t x = region.x0; x < region.x1; ++x)
                EXPECT_EQ(part->bytes[std::size_t(y - region.y0) * part->width + std::size_t(x - region.x0)],
                          whole->bytes[std::size_t(y) * page_width + std::size_t(x)])
                    << x << "," << y;
    }
}

TEST(PlanClip, RectanglesDecideByThePlanesOwnRulesAndOthersByThePlane) {
    // Every case is checked against the plane of all its clips over the
    // box: Whole where it is all visible, Nothing where it is all hidden,
    // and a part with that very plane otherwise.
    const PixelBox box{2, 2, 5, 5};
    struct Case {
        const char* name;
        std::vector<core::ClipPath> clips;
        ClipCover cover;
    };
    // The box holds columns and rows 2 to 4. A right edge at 4.99 has floor 4 and loses column 4,
    // while a left edge at 2.9 still has floor 2. The slanted edge of the triangle that cuts the
    // box is at x = 6.875 on the centre of row 2, 5.625 on row 3 and 4.375 on row 4, so just the
    // pixel (4, 4) is hidden and a plane is needed.
    const Case cases[] = {
        {"a rectangle on the box's edges", {clip_of({square(2, 2, 5, 5)})}, ClipCover::Whole},
        {"a left edge inside the first column still takes it", {clip_of({square(2.9, 2, 5, 5)})}, ClipCover::Whole},
        {"a closed rectangle of five points", {clip_of({{at(2, 2), at(5, 2), at(5, 5), at(2, 5), at(2, 2)}})},
         ClipCover::Whole},
        {"a right edge short of the last column", {clip_of({square(2, 2, 4.99, 5)})}, ClipCover::Part},
        {"a top edge below the first row's centre", {clip_of({square(2, 2.6, 5, 5)})}, ClipCover::Part},
        {"a bottom edge on the last row's centre", {clip_of({square(2, 2, 5, 4.5)})}, ClipCover::Part},
        {"a rectangle right of the box", {clip_of({square(5, 0, 9, 8)})}, ClipCover::Nothing},
        {"a rectangle below the last row's centre", {clip_of({square(0, 4.6, 10, 8)})}, ClipCover::Nothing},
        {"a page-wide rectangle and a triangle cutting the box",
         {clip_of({square(0, 0, 10, 8)}), clip_of({{at(0, 0), at(10, 0), at(0, 8)}})},
         ClipCover::Part},
        {"a triangle holding the whole box", {clip_of({{at(0, 0), at(20, 0), at(0, 16)}})}, ClipCover::Whole},
        {"a triangle beside the box", {clip_of({{at(6, 0), at(10, 0), at(10, 8)}})}, ClipCover::Nothing},
        {"a rectangle missing the box hides it whatever the others",
         {clip_of({{at(0, 0), at(20, 0), at(0, 16)}}), clip_of({square(6, 6, 9, 8)})},
         ClipCover::Nothing},
        {"a rectangle with a corner that is not a number is left to the plane",
         {clip_of({{at(nan, 2), at(5, 2), at(5, 5), at(2, 5)}})},
         ClipCover::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ClipPaths clips;
        for (const core::ClipPath& clip : c.clips)
            clips = clips.with(clip);
        const ClipPlan plan = plan_clip(clips, geometry, box);
        EXPECT_EQ(plan.cover, c.cover);
        // The reference for all three outcomes: a cover in the table that disagrees with the scan
        // fails as well.
        const auto plane = build_clip_mask(c.clips, geometry, box);
        ASSERT_TRUE(plane);
        const auto all = [&](std::uint8_t value) {
            return std::all_of(plane->bytes.begin(), plane->bytes.end(), [&](std::uint8_t b) { return b == value; });
        };
        if (c.cover == ClipCover::Whole) {
            EXPECT_TRUE(all(255));
        } else if (c.cover == ClipCover::Nothing) {
            EXPECT_TRUE(all(0));
        } else {
            ASSERT_TRUE(plan.plane);
            EXPECT_EQ(picture(*plan.plane), picture(*plane));
        }
        // An empty box is Nothing for the planner, whereas build_clip_mask gives no plane at all
        // for it.
        EXPECT_EQ(plan_clip(clips, geometry, PixelBox{3, 3, 3, 6}).cover, ClipCover::Nothing);
    }
}

TEST(BuildClipMask, AbsentForNoClipsOrAnEmptyRegion) {
    // No plane and a plane of zeros are different answers: an empty clip list gives none, but a
    // clip that covers nothing gives one that hides everything.
    EXPECT_FALSE(build_clip_mask({}, geometry, whole_page));
    const std::vector<core::ClipPath> clips{clip_of({square(1, 1, 4, 4)})};
    EXPECT_FALSE(build_clip_mask(clips, geometry, PixelBox{3, 3, 3, 6}));
    EXPECT_FALSE(build_clip_mask(clips, geometry, PixelBox{0, 0, 0, 0}));
}

TEST(BuildClipMask, PointsThatAreNotNumbersGiveADefinitePlane) {
    const std::vector<core::ClipPath> clips{
        clip_of({{at(nan, 1), at(8, 1), at(8, nan), at(1, 6)}, square(2, 2, 4, 4)}),
        clip_of({{at(nan, nan), at(nan, nan), at(nan, nan)}})};
    auto plane = build_clip_mask(clips, geometry, whole_page);
    ASSERT_TRUE(plane);
    // The second clip has no row it can cover: everything is hidden.
    EXPECT_EQ(picture(*plane), std::vector<std::string>(8, ".........."));
}

core::SoftMask soft_mask(std::vector<std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
                         core::BoundingBox bbox, std::uint8_t backdrop) {
    // Nothing here ties the number of samples to width times height, which lets cases pass lists
    // that are empty or too short.
    core::SoftMask mask;
    mask.mask = std::move(samples);
    mask.width = width;
    mask.height = height;
    mask.bbox = bbox;
    mask.backdrop_alpha = backdrop;
    return mask;
}

// The bbox of pixels x0..x1 and rows y0..y1, in page points.
core::BoundingBox pixel_bbox(double x0, double y0, double x1, double y1) {
    // The order is left, bottom, right, top, so the lower pixel edge comes first: rows from 1 to 3
    // become y from 5 to 7.
    return {x0, double(page_height) - y1, x1, double(page_height) - y0};
}

TEST(BuildSoftMask, StretchesSamplesOverTheBoxWithTheBackdropOutside) {
    struct Case {
        const char* name;
        std::vector<core::SoftMask> masks;
        std::vector<int> row;  // row 3
    };
    // Two samples over columns 2 to 5 cover 4 / 2 = 2 columns each. With two masks, each gives its
    // sample or its backdrop and the smaller wins: 50 against 100 in columns 0 to 3, 100 against
    // 200 in columns 4 and 5, and 200 against the first mask's backdrop of 255 from column 6 on.
    const Case cases[] = {
        {"one sample over the left half, backdrop 0",
         {soft_mask({128}, 1, 1, pixel_bbox(0, 0, 5, 8), 0)},
         {128, 128, 128, 128, 128, 0, 0, 0, 0, 0}},
        {"nearest sample across the box",
         {soft_mask({10, 200}, 2, 1, pixel_bbox(2, 0, 6, 8), 77)},
         {77, 77, 10, 10, 200, 200, 77, 77, 77, 77}},
        {"two masks take the smaller value",
         {soft_mask({100}, 1, 1, pixel_bbox(0, 0, 6, 8), 255), soft_mask({200}, 1, 1, pixel_bbox(4, 0, 10, 8), 50)},
         {50, 50, 50, 50, 100, 100, 200, 200, 200, 200}},
        {"no samples: the backdrop everywhere",
         {soft_mask({}, 4, 4, pixel_bbox(0, 0, 10, 8), 90)},
         std::vector<int>(10, 90)},
        {"zero width: the backdrop everywhere",
         {soft_mask({1, 2}, 0, 2, pixel_bbox(0, 0, 10, 8), 90)},
         std::vector<int>(10, 90)},
        {"a box off the page: the backdrop everywhere",
         {soft_mask({1}, 1, 1, pixel_bbox(20, 0, 30, 8), 90)},
         std::vector<int>(10, 90)},
        {"samples missing from a short list take the backdrop",
         {soft_mask({5, 6}, 4, 1, pixel_bbox(0, 0, 8, 8), 90)},
         {5, 5, 6, 6, 90, 90, 90, 90, 90, 90}},
        {"a box that is not a number: the backdrop everywhere",
         {soft_mask({1}, 1, 1, core::BoundingBox{nan, nan, nan, nan}, 90)},
         std::vector<int>(10, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plane = build_soft_mask(c.masks, geometry, whole_page);
        ASSERT_TRUE(plane);
        std::vector<int> row;
        for (std::uint32_t x = 0; x < page_width; ++x)
            row.push_back(plane->bytes[3 * page_width + x]);
        EXPECT_EQ(row, c.row);
    }
}

TEST(BuildSoftMask, RowsSampleTheMaskFromItsTop) {
    // Two rows of samples over rows 2..6: the top sample for rows 2 and 3.
    const std::vector<core::SoftMask> masks{soft_mask({10, 20}, 1, 2, pixel_bbox(0, 2, 10, 6), 255)};
    auto plane = build_soft_mask(masks, geometry, PixelBox{4, 1, 6, 7});
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->left, 4);
    EXPECT_EQ(plane->top, 1);
    // Two bytes to a row, for rows 1 to 6: the first and last row lie outside the bbox and take
    // the backdrop 255, and each sample fills (6 - 2) / 2 = 2 rows.
    EXPECT_EQ(plane->bytes, (std::vector<std::uint8_t>{255, 255, 10, 10, 10, 10, 20, 20, 20, 20, 255, 255}));
    EXPECT_FALSE(build_soft_mask({}, geometry, whole_page));
    EXPECT_FALSE(build_soft_mask(masks, geometry, PixelBox{}));
}

TEST(MaskingBox, WidensTheShapeByItsStrokeAndCutsToThePage) {
    struct Case {
        const char* name;
        double min_x, min_y, max_x, max_y, line_width, scale;
        PixelBox box;
    };
    // The margin on each side is the stroke width in pixels, at least one, plus one. A stroke of
    // 2.5 points at scale 2 is 5 pixels, so a margin of 6 takes 20 to 30 out to 14 to 36. Width 0
    // gives a margin of 2: 3.5 becomes floor(1.5) = 1 and 5.5 becomes ceil(7.5) = 8. Off the page
    // the left end stays at 198 while the right is cut to 100, which makes the box empty.
    const Case cases[] = {
        {"hairline: one pixel and one more", 3.5, 2.5, 5.5, 4, 0, 1, {1, 0, 8, 6}},
        {"stroke 2.5 points at scale 2", 20, 20, 30, 30, 2.5, 2, {14, 14, 36, 36}},
        {"cut to the page", -10, -10, 500, 500, 1, 1, {0, 0, 100, 50}},
        {"off the page", 200, 10, 300, 20, 1, 1, {198, 8, 100, 22}},
        {"a line width that is not a number counts as 1", 10, 10, 20, 20, nan, 1, {8, 8, 22, 22}},
        {"a huge line width", 10, 10, 20, 20, 1e300, 1, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBox box = masking_box(c.min_x, c.min_y, c.max_x, c.max_y, c.line_width, c.scale, 100, 50);
        EXPECT_EQ(box.x0, c.box.x0);
        EXPECT_EQ(box.y0, c.box.y0);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
    }
}

// A green page with a shape drawn in red; pixels show as 'r' (red), 'g'
// (green, untouched) or '~' (a mix).
struct Scene {
    Canvas canvas{page_width, page_height};

    Scene() {
        // The buffer refers to the canvas's pixels, so what is drawn through this local variable
        // stays in the scene.
        PageBuffer page = canvas.buffer();
        for (std::int64_t y = 0; y < page_height; ++y)
            fill_span_aa(page, y, 0, page_width, green, 255);
    }

    void draw(const core::PositionedShape& shape) {
        PageBuffer page = canvas.buffer();
        draw_positioned_shape(page, shape, geometry);
    }

    std::vector<std::string> picture() const {
        std::vector<std::string> rows;
        for (std::uint32_t y = 0; y < canvas.height; ++y) {
            std::string row;
            for (std::uint32_t x = 0; x < canvas.width; ++x) {
                const core::Color c = canvas.at(x, y);
                // Different mixes of the two colours give the same '~', so tests that need the
                // exact result compare colours or pixel bytes.
                row += c == red ? 'r' : c == green ? 'g' : '~';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

core::PositionedShape filled_polygon(std::vector<core::Subpath> subpaths) {
    core::PositionedShape shape;
    shape.kind.value = core::PolygonShape{std::move(subpaths), core::FillRule::NonZeroWinding};
    shape.filled = true;
    shape.fill_color = red;
    return shape;
}

core::PositionedShape filled_rect(double x0, double y0, double x1, double y1) {
    core::PositionedShape shape;
    // The rectangle is stored by its lower left corner and its size: rows from 2 to 5 on the page
    // of height 8 become y = 3 with height 3.
    shape.kind.value = core::RectShape{x0, double(page_height) - y1, x1 - x0, y1 - y0};
    shape.filled = true;
    shape.fill_color = red;
    return shape;
}

TEST(MaskedShapes, ClipsRestoreWhatLayBeneath) {
    struct Case {
        const char* name;
        core::PositionedShape shape;
        // False where the shape itself leaves the clip's pixels untouched, so the clipped picture
        // must equal a plain green page.
        bool draws_in_clip;
    };
    core::PositionedShape thick_stroke = filled_rect(1, 1, 9, 7);
    thick_stroke.filled = false;
    thick_stroke.stroked = true;
    thick_stroke.stroke_color = red;
    thick_stroke.line_width = 6;
    // Drawn one pixel wide at (3, 3), with bands 40 wide along row 3 and
    // column 3; its corners run the other way.
    core::PositionedShape negative = filled_rect(0, 0, 1, 1);
    // From x = 3 and y = 55 the negative size runs back to x = -47 and y = 5. After the flip y = 5
    // is pixel 3 and y = 55 is pixel -47, so the rectangle spans -47 to 3 both ways.
    negative.kind.value = core::RectShape{3, 55, -50, -50};
    negative.stroked = true;
    negative.stroke_color = red;
    negative.line_width = 40;
    const Case cases[] = {
        {"a filled rectangle over the page", filled_rect(0, 0, 10, 8), true},
        {"a stroke reaching past the rectangle", thick_stroke, true},
        // The scan takes the first crossing of the nearly flat top edge on
        // row 2, above the edge, at x = 202: row 2 is filled from 4 on.
        {"a polygon whose scan reaches past its points",
         filled_polygon({{at(2, 3.0), at(4, 2.99), at(4, 7), at(2, 7)}}), true},
        {"a rectangle of negative size", negative, true},
        // Drawn in column 1 only, beside the clip.
        {"a polygon with a point that is not a number",
         filled_polygon({{at(1, 1), at(nan, 5), at(9, 7), at(1, 7)}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene unclipped;
        unclipped.draw(c.shape);
        core::PositionedShape shape = c.shape;
        shape.active_clips = {clip_of({square(2, 2, 5, 5)})};
        Scene scene;
        scene.draw(shape);
        // Inside the clip as drawn without it, outside untouched.
        for (std::uint32_t y = 0; y < page_height; ++y) {
            for (std::uint32_t x = 0; x < page_width; ++x) {
                // The clip's edges lie on whole pixels, so the same numbers name its pixels
                // exactly: columns and rows 2 to 4.
                const bool in_clip = x >= 2 && x < 5 && y >= 2 && y < 5;
                EXPECT_EQ(scene.canvas.at(x, y), in_clip ? unclipped.canvas.at(x, y) : green) << x << "," << y;
            }
        }
        // Keeps the loop above from passing on two blank pages, since a shape that drew nothing
        // would match its own reference.
        EXPECT_EQ(scene.picture() != Scene().picture(), c.draws_in_clip);
    }
}

TEST(MaskedShapes, SoftMasksFadeTowardWhatLayBeneath) {
    core::PositionedShape shape = filled_rect(0, 0, 10, 8);
    // The sample 128 keeps 128 of 255 parts of the red and leaves 127 of the green. Right of the
    // bbox the backdrop 0 hides the shape, so the page stays as it was.
    shape.active_soft_masks = {soft_mask({128}, 1, 1, pixel_bbox(0, 0, 5, 8), 0)};
    Scene scene;
    scene.draw(shape);
    // Left half: red over green at 128; right half: green.
    EXPECT_EQ(scene.canvas.at(2, 3), (core::Color{128, 127, 0}));
    EXPECT_EQ(scene.canvas.at(7, 3), green);
}

TEST(MaskedShapes, SoftMaskFirstThenClip) {
    core::PositionedShape shape = filled_rect(0, 0, 10, 8);
    shape.active_soft_masks = {soft_mask({128}, 1, 1, pixel_bbox(0, 0, 10, 8), 0)};
    // The mask alone would give the mix over the whole page; the clip returns columns 4 to 9 to
    // green. Column 2 must show the fade applied just once, as a second pass would weaken the red
    // further.
    shape.active_clips = {clip_of({square(0, 0, 4, 8)})};
    Scene scene;
    scene.draw(shape);
    EXPECT_EQ(scene.canvas.at(2, 3), (core::Color{128, 127, 0}));
    EXPECT_EQ(scene.canvas.at(6, 3), green);
}

TEST(MaskedShapes, AShapeOffThePageChangesNothing) {
    core::PositionedShape shape = filled_rect(30, 2, 40, 5);
    // The clip covers the whole page, so it is the shape's place, 20 pixels past the right edge,
    // that keeps it from drawing.
    shape.active_clips = {clip_of({square(0, 0, 10, 8)})};
    Scene scene;
    const std::vector<std::uint8_t> before = scene.canvas.pixels;
    scene.draw(shape);
    EXPECT_EQ(scene.canvas.pixels, before);
}

TEST(MaskedShapes, UnmaskedShapesDrawAsBefore) {
    // The same polygon with and without a clip that covers the page.
    Scene plain;
    Scene clipped;
    core::PositionedShape shape = filled_polygon({{at(1.3, 1.2), at(8.6, 2.1), at(6.2, 6.7)}});
    plain.draw(shape);
    // The clip reaches one pixel past the page on each side, so it hides nothing, and even the
    // softened edges of the polygon must agree byte for byte.
    shape.active_clips = {clip_of({square(-1, -1, 11, 9)})};
    clipped.draw(shape);
    // Without this check two blank pages would pass the comparison below.
    EXPECT_NE(plain.picture(), Scene().picture());
    EXPECT_EQ(plain.canvas.pixels, clipped.canvas.pixels);
}

}  // namespace clip_test
}  // namespace zarn::render
