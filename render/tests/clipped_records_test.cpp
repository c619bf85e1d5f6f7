// Paint paths, image placements and text runs drawn under the clip they
// were painted with: each kind, drawn over the whole page, must leave the
// page as drawn without the clip where the clip plane shows and white
// everywhere else.
#include "render/src/clip.h"
#include "render/src/lib.h"
#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zarn::render {
namespace clipped_records_test {

using fixtures::black;
using fixtures::one_page_document;
using fixtures::white;

// The page is 40 × 20 points, drawn at 72 dpi: one pixel per point.
constexpr std::uint32_t page_width = 40;
constexpr std::uint32_t page_height = 20;

// The outline lists its corners once and does not come back to the first: the left half is given
// as four points, not five.
core::ClipPath clip_of(core::Subpath points) { return core::ClipPath{{std::move(points)}, core::ClipFillRule::NonZero}; }

core::PaintPath black_path(std::vector<core::PathSegment> segments) {
    core::PaintPath path;
    path.segments = std::move(segments);
    path.z_index = 1;
    return path;
}

// One record over the whole page, added with the clip it was painted under.
using AddRecord = std::function<void(core::Document&, const core::ClipPaths&)>;

void add_filled_triangle(core::Document& document, const core::ClipPaths& clip) {
    // The slanted edge is the line x + y = 90. The far page corner (40, 20) sums to 60, so the
    // triangle covers the whole page and leaves drawn pixels outside whatever clip is tried.
    core::PaintPath path = black_path({{core::MoveTo{-10, -10}}, {core::LineTo{100, -10}}, {core::LineTo{-10, 100}},
                                       {core::ClosePath{}}});
    path.fill = core::FillRule::NonZeroWinding;
    path.fill_color = black;
    path.clip = clip;
    core::presentation_mut(document).paint_paths.push_back(path);
}

void add_stroked_line(core::Document& document, const core::ClipPaths& clip) {
    // An open curve from x = 1 to x = 39 that bends to both sides of y = 10. Its length takes it
    // through both the shown and the hidden columns of the clips below.
    core::PaintPath path = black_path({{core::MoveTo{1, 10}}, {core::CurveTo{10, 14, 30, 6, 39, 10}}});
    core::StrokeStyle stroke;
    stroke.line_width = 6;
    path.stroke = stroke;
    path.clip = clip;
    core::presentation_mut(document).paint_paths.push_back(path);
}

void add_image(core::Document& document, const core::ClipPaths& clip) {
    core::ImageAsset asset;
    asset.filter = core::ImageFormat::Raw;
    // Four one-byte grey samples for a 2 × 2 image. None is 255, because the test tells painted
    // pixels from bare ones by comparing them with white.
    asset.data = {0, 90, 180, 40};
    document.images.push_back(asset);
    core::ImagePlacement placement;
    placement.bbox = {0, 0, 40, 20};
    // Scales the unit square of the image to 40 × 20 points, the same area as bbox and the whole
    // page.
    placement.ctm = core::Transform{40, 0, 0, 20, 0, 0};
    placement.width = 2;
    placement.height = 2;
    placement.color_space = "DeviceGray";
    placement.z_index = 1;
    placement.clip = clip;
    core::presentation_mut(document).image_placements.push_back(placement);
}

void add_text(core::Document& document, const core::ClipPaths& clip) {
    core::RawSpan run;
    run.text = "HHHHH";
    run.font_name = core::SharedName(std::string("Helvetica"));
    run.font_size = 14;
    run.bbox = {2, 4, 38, 18};
    run.z_index = 1;
    run.clip = clip;
    core::presentation_mut(document).raw_spans.push_back(run);
}

// Starts from an empty FontCache on each call, so the clipped drawing cannot pick up glyphs
// remembered from the unclipped one.
RenderedPage render(const core::Document& document) {
    FontCache fonts;
    auto page = render_page(document, 0, 72, fonts, false);
    EXPECT_TRUE(page.ok());
    // EXPECT_TRUE records a failure but goes on, so an empty page is returned rather than reading
    // the value of a failed result. The caller checks the width before it reads pixels.
    return page.ok() ? std::move(page).value() : RenderedPage{};
}

TEST(ClippedRecords, EachKindPaintsOnlyWhereItsClipShows) {
    struct Kind {
        const char* name;
        AddRecord add;
    };
    const Kind kinds[] = {
        {"a filled paint path", add_filled_triangle},
        {"a stroked paint path", add_stroked_line},
        {"an image placement", add_image},
        {"a text run", add_text},
    };
    // Several clips in one case act together: a point shows where all of them cover it. shows_some
    // is false when they have no common area, as with columns 0 to 10 and 30 to 40.
    struct Clip {
        const char* name;
        std::vector<core::ClipPath> clips;
        bool shows_some;
    };
    const Clip clip_cases[] = {
        {"the left half, a rectangle", {clip_of({{0, 0}, {20, 0}, {20, 20}, {0, 20}})}, true},
        {"a triangle", {clip_of({{0, 0}, {40, 0}, {0, 20}})}, true},
        {"a page-wide rectangle and a diamond",
         {clip_of({{0, 0}, {40, 0}, {40, 20}, {0, 20}}), clip_of({{20, 0}, {32, 10}, {20, 20}, {8, 10}})},
         true},
        {"two clips that do not meet",
         {clip_of({{0, 0}, {10, 0}, {10, 20}, {0, 20}}), clip_of({{30, 0}, {40, 0}, {40, 20}, {30, 20}})},
         false},
    };
    // The expected mask is built here, apart from the renderer, so this geometry has to agree with
    // the page that render() draws: 20 points high at one pixel per point. Otherwise mask and page
    // would be compared at shifted places.
    const PageGeometry geometry{0, double(page_height), 1};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        core::Document plain = one_page_document(page_width, page_height);
        kind.add(plain, core::ClipPaths{});
        // Drawn once for each kind and reused as the reference for all of its clip cases.
        const RenderedPage unclipped = render(plain);
        ASSERT_EQ(unclipped.width, page_width);
        for (const Clip& c : clip_cases) {
            SCOPED_TRACE(c.name);
            core::ClipPaths clips;
            for (const core::ClipPath& clip : c.clips)
                clips = clips.with(clip);
            // A new document for each clip. Adding to one document would leave the records of
            // earlier cases on the page, painted under their own clips.
            core::Document document = one_page_document(page_width, page_height);
            kind.add(document, clips);
            const RenderedPage clipped = render(document);
            ASSERT_EQ(clipped.width, page_width);
            const auto plane = build_clip_mask(c.clips, geometry, PixelBox{0, 0, page_width, page_height});
            ASSERT_TRUE(plane);
            std::uint32_t painted_outside = 0;  // pixels the clip must have kept white
            std::uint32_t painted_inside = 0;
            for (std::uint32_t y = 0; y < page_height; ++y) {
                for (std::uint32_t x = 0; x < page_width; ++x) {
                    // A byte below 255 counts as hidden, so where the record draws, the test
                    // accepts full colour or white and no blend of the two.
                    const bool shows = plane->bytes[std::size_t(y) * page_width + x] == 255;
                    const core::Color drawn = fixtures::pixel(unclipped, x, y);
                    (shows ? painted_inside : painted_outside) += drawn != white;
                    EXPECT_EQ(fixtures::pixel(clipped, x, y), shows ? drawn : white) << x << "," << y;
                }
            }
            // The record reaches past the clip, and into it where it shows.
            EXPECT_GT(painted_outside, 0u);
            // For the two clips that do not meet, this demands that no drawn pixel counts as
            // shown, so the pixel check above has required a fully white page. For the others it
            // rules out passing with nothing drawn inside.
            EXPECT_EQ(painted_inside > 0, c.shows_some);
        }
    }
}

}  // namespace clipped_records_test
}  // namespace zarn::render
