// Records drawn under a clip made by text: each kind, painted over the
// whole page, must land on the pixels the clip's text would ink and leave
// the rest of the page white, between the glyphs and inside their holes.
#include "render/src/text_clip.h"

#include "core/src/document/text_clip.h"
#include "render/src/clip.h"
#include "render/src/fallback_faces.h"
#include "render/src/lib.h"
#include "render/tests/support/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::render {
namespace text_clip_test {

using fixtures::black;
using fixtures::one_page_document;
using fixtures::white;

// The page is 120 × 60 points, drawn at 72 dpi: one pixel per point.
constexpr std::uint32_t page_width = 120;
constexpr std::uint32_t page_height = 60;

// "OK" in 48-point Helvetica (a fallback face draws it), its baseline at
// y = 12: the O has a hole, and the letters a gap between them.
core::RawSpan ok_run() {
    core::RawSpan run;
    run.text = "OK";
    run.font_name = core::SharedName(std::string("Helvetica"));
    run.font_size = 48;
    run.bbox = {10, 12, 10 + 48 * 1.445, 60};  // O 778 and K 667 thousandths
    run.z_index = 1;
    return run;
}

// A clip made by `runs`, its subpaths their boxes.
core::ClipPath text_clip(std::vector<core::RawSpan> runs) {
    core::ClipPath clip;
    for (const core::RawSpan& run : runs) {
        const core::BoundingBox& b = run.bbox;
        clip.subpaths.push_back({{b.x_min, b.y_min}, {b.x_max, b.y_min}, {b.x_max, b.y_max}, {b.x_min, b.y_max}});
    }
    clip.text = std::make_shared<const core::TextClip>(core::TextClip{std::move(runs)});
    return clip;
}

core::ClipPath rectangle_clip(double x0, double y0, double x1, double y1) {
    return core::ClipPath{{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, core::ClipFillRule::NonZero};
}

RenderedPage render(const core::Document& document) {
    FontCache fonts = build_font_cache({}, shared_fallback_fonts());
    auto page = render_page(document, 0, 72, fonts, false);
    EXPECT_TRUE(page.ok());
    return page.ok() ? std::move(page).value() : RenderedPage{};
}

// One record over the whole page in black, added with the clip it was
// painted under.
using AddRecord = std::function<void(core::Document&, const core::ClipPaths&)>;

void add_filled_path(core::Document& document, const core::ClipPaths& clip) {
    core::PaintPath path;
    path.segments = {{core::MoveTo{-10, -10}}, {core::LineTo{200, -10}}, {core::LineTo{200, 100}},
                     {core::LineTo{-10, 100}}, {core::ClosePath{}}};
    path.fill = core::FillRule::NonZeroWinding;
    path.fill_color = black;
    path.z_index = 2;
    path.clip = clip;
    core::presentation_mut(document).paint_paths.push_back(path);
}

void add_image(core::Document& document, const core::ClipPaths& clip) {
    core::ImageAsset asset;
    asset.filter = core::ImageFormat::Raw;
    asset.data = {0};
    document.images.push_back(asset);
    core::ImagePlacement placement;
    placement.bbox = {0, 0, page_width, page_height};
    placement.ctm = core::Transform{page_width, 0, 0, page_height, 0, 0};
    placement.width = 1;
    placement.height = 1;
    placement.color_space = "DeviceGray";
    placement.z_index = 2;
    placement.clip = clip;
    core::presentation_mut(document).image_placements.push_back(placement);
}

void add_shading(core::Document& document, const core::ClipPaths& clip) {
    core::PaintShading shading;
    shading.kind.value = core::AxialShading{0, 0, page_width, 0, {black, black}, true, true};
    shading.z_index = 2;
    for (const core::ClipPaths::Entry& entry : clip.entries())
        shading.active_clips.push_back(*entry);
    core::presentation_mut(document).shadings.push_back(shading);
}

void add_shape(core::Document& document, const core::ClipPaths& clip) {
    core::PositionedShape shape;
    shape.kind.value = core::RectShape{0, 0, page_width, page_height};
    shape.filled = true;
    shape.fill_color = black;
    shape.z_index = 2;
    for (const core::ClipPaths::Entry& entry : clip.entries())
        shape.active_clips.push_back(*entry);
    core::presentation_mut(document).shapes.push_back(shape);
}

// A line of capital M across the page.
void add_text(core::Document& document, const core::ClipPaths& clip) {
    core::RawSpan run;
    run.text = "MMMMM";
    run.font_name = core::SharedName(std::string("Helvetica"));
    run.font_size = 50;
    run.bbox = {0, 10, page_width, 60};
    run.z_index = 2;
    run.clip = clip;
    core::presentation_mut(document).raw_spans.push_back(run);
}

TEST(TextClipRecords, EachKindPaintsOnlyOnTheGlyphs) {
    // Where the text alone inks: the pixels it covers half or more of are
    // inside the clip, those it leaves white are outside.
    core::Document text_alone = one_page_document(page_width, page_height);
    core::presentation_mut(text_alone).raw_spans.push_back(ok_run());
    const RenderedPage glyphs = render(text_alone);
    ASSERT_EQ(glyphs.width, page_width);

    struct Kind {
        const char* name;
        AddRecord add;
    };
    const Kind kinds[] = {
        {"a filled paint path", add_filled_path}, {"an image placement", add_image},
        {"a shading", add_shading},               {"a positioned shape", add_shape},
        {"a text run", add_text},
    };
    struct Clip {
        const char* name;
        std::vector<core::ClipPath> clips;
        double right;  // nothing right of this shows
    };
    const Clip clip_cases[] = {
        {"the text alone", {text_clip({ok_run()})}, page_width},
        {"a rectangle over the O, then the text", {rectangle_clip(0, 0, 48, 60), text_clip({ok_run()})}, 48},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        core::Document plain = one_page_document(page_width, page_height);
        kind.add(plain, core::ClipPaths{});
        const RenderedPage unclipped = render(plain);
        ASSERT_EQ(unclipped.width, page_width);
        for (const Clip& c : clip_cases) {
            SCOPED_TRACE(c.name);
            core::ClipPaths clips;
            for (const core::ClipPath& clip : c.clips)
                clips = clips.with(clip);
            core::Document document = one_page_document(page_width, page_height);
            kind.add(document, clips);
            const RenderedPage clipped = render(document);
            ASSERT_EQ(clipped.width, page_width);
            std::uint32_t painted = 0;
            std::uint32_t kept_white = 0;
            for (std::uint32_t y = 0; y < page_height; ++y) {
                for (std::uint32_t x = 0; x < page_width; ++x) {
                    const std::uint8_t ink = fixtures::pixel(glyphs, x, y).r;
                    const core::Color drawn = fixtures::pixel(clipped, x, y);
                    const bool inside = ink < 128 && x < c.right;
                    if (inside) {
                        EXPECT_EQ(drawn, fixtures::pixel(unclipped, x, y)) << x << "," << y;
                    } else if (ink == 255 || x >= c.right) {
                        EXPECT_EQ(drawn, white) << x << "," << y;
                    }
                    painted += inside;
                    kept_white += !inside && drawn == white;
                }
            }
            EXPECT_GT(painted, 300u);
            EXPECT_GT(kept_white, 3000u);
        }
    }
}

TEST(TextClipRecords, HolesAndGapsBetweenGlyphsStayWhite) {
    core::Document document = one_page_document(page_width, page_height);
    add_filled_path(document, core::ClipPaths{}.with(text_clip({ok_run()})));
    const RenderedPage page = render(document);
    ASSERT_EQ(page.width, page_width);
    // Across the middle of the letters (y = 30 points up, row 30): the O's
    // left and right strokes, its hole, the gap and the K's stem.
    struct Sample {
        const char* name;
        std::uint32_t x;
        core::Color color;
    };
    const Sample samples[] = {
        {"left of the O", 8, white},       {"the O's left stroke", 14, black}, {"the O's hole", 29, white},
        {"the O's right stroke", 42, black}, {"between the letters", 48, white}, {"the K's stem", 53, black},
        {"right of the K", 110, white},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(fixtures::pixel(page, s.x, 30), s.color) << s.name;
}

TEST(TextClipRecords, AClipOfNoTextHidesEverything) {
    core::Document document = one_page_document(page_width, page_height);
    add_filled_path(document, core::ClipPaths{}.with(text_clip({})));
    const RenderedPage page = render(document);
    ASSERT_EQ(page.width, page_width);
    for (std::uint32_t y = 0; y < page_height; ++y)
        for (std::uint32_t x = 0; x < page_width; ++x)
            ASSERT_EQ(fixtures::pixel(page, x, y), white) << x << "," << y;
}

TEST(TextClipPlane, OutsideAScopeTheSubpathsStandForTheGlyphs) {
    const core::ClipPath clip = text_clip({ok_run()});
    EXPECT_EQ(text_clip_plane(clip), nullptr);
    const PageGeometry geometry{0, double(page_height), 1};
    const auto plane = build_clip_mask(std::vector<core::ClipPath>{clip}, geometry,
                                       PixelBox{0, 0, page_width, page_height});
    ASSERT_TRUE(plane);
    // The box of the run: x from 10 to 79.4, y from 12 to 60 (rows 0 to 47).
    EXPECT_EQ(plane->bytes[30 * page_width + 29], 255);  // the O's hole
    EXPECT_EQ(plane->bytes[30 * page_width + 5], 0);
    EXPECT_EQ(plane->bytes[55 * page_width + 29], 0);
}

}  // namespace text_clip_test
}  // namespace zarn::render
