// Rendering end to end: the real program draws the PDFs of
// app/tests/data/render (made by make_fixtures.py there from LibreOffice,
// img2pdf, opj_compress, pikepdf and qpdf, by make_gradient_fixtures.py
// from cairo and by hand, and by make_colour_fixtures.py and
// make_tiling_fixtures.py by hand, and by make_producer_fixtures.py from
// ps2pdf, img2pdf and by hand). Each page's PNG is decoded here and
// compared in grey with the 50 dpi reference that pdftoppm drew when the
// fixtures were made; references.tsv gives every page's size in pixels and
// whether its pixels are compared, and the gradient and colour tests list
// their own.
#include "app/tests/e2e/render_images.h"
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/pdf_of_objects.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace render_test {

const std::string fixture_dir = "app/tests/data/render/";

std::string fixture(const std::string& name) { return source_file(fixture_dir + name); }

// One line of references.tsv.
struct Reference {
    std::string file;
    std::uint64_t page = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool compare_pixels = false;
};

std::vector<Reference> references() {
    std::vector<Reference> rows;
    for (const std::string& line : listed_lines(read_source_file(fixture_dir + "references.tsv"))) {
        std::istringstream fields(line);
        Reference row;
        std::string check;
        fields >> row.file >> row.page >> row.width >> row.height >> check;
        EXPECT_TRUE(fields && (check == "pixels" || check == "size")) << line;
        row.compare_pixels = check == "pixels";
        rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty());
    return rows;
}

// A colour a rendered page should show at one pixel.
struct ExpectedPixel {
    const char* what;
    std::uint64_t page;
    std::uint32_t x;
    std::uint32_t y;
    std::array<int, 3> rgb;
};

// Pages page-0.png to page-(count - 1).png of `out`, decoded in colour.
std::map<std::uint64_t, DecodedPng> decoded_pages(const std::string& out, std::uint64_t count) {
    std::map<std::uint64_t, DecodedPng> pages;
    for (std::uint64_t page = 0; page < count; ++page) {
        DecodedPng& png = pages[page] = decode_png(read_file(out + "/page-" + std::to_string(page) + ".png"), true);
        EXPECT_EQ(png.fault, "") << "page " << page;
    }
    return pages;
}

// Each page against its reference STEM.pN.pgm: mean grey difference at
// most `limit`.
void expect_near_references(const std::map<std::uint64_t, DecodedPng>& pages, const std::string& stem,
                            double limit) {
    for (const auto& [page, png] : pages) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::optional<Grey> reference =
            read_pgm(read_source_file(fixture_dir + stem + ".p" + std::to_string(page) + ".pgm"));
        ASSERT_TRUE(reference);
        EXPECT_LE(mean_difference(png.grey, *reference), limit);
    }
}

// Every expected pixel within `tolerance` in each channel.
void expect_pixels(const std::map<std::uint64_t, DecodedPng>& pages, std::span<const ExpectedPixel> pixels,
                   int tolerance) {
    for (const ExpectedPixel& p : pixels) {
        SCOPED_TRACE(p.what);
        const auto found = pages.find(p.page);
        ASSERT_NE(found, pages.end());
        const DecodedPng& png = found->second;
        const std::size_t at = 3 * (std::size_t(p.y) * png.width + p.x);
        ASSERT_LT(at + 2, png.rgb.size());
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(int(png.rgb[at + std::size_t(channel)]), p.rgb[std::size_t(channel)], tolerance) << channel;
    }
}

// The mean grey of the pixels [x0, x1) x [y0, y1).
double mean_grey(const Grey& grey, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
    double sum = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
            sum += grey.pixels[std::size_t(y) * grey.width + x];
    return sum / double((x1 - x0) * (y1 - y0));
}

TEST(RenderE2e, FixturePagesMatchTheirReferences) {
    std::map<std::string, std::vector<Reference>> by_file;
    for (const Reference& row : references())
        by_file[row.file].push_back(row);
    TempDir dir;
    for (const auto& [file, pages] : by_file) {
        SCOPED_TRACE(file);
        const std::string out = dir.path(file + ".out");
        RunOutput run = run_zarn({"render", fixture(file), "-o", out, "--dpi", "50"}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(listing(out), page_files(pages.size()));
        for (const Reference& page : pages) {
            SCOPED_TRACE("page " + std::to_string(page.page));
            const std::string name = "page-" + std::to_string(page.page) + ".png";
            DecodedPng png = decode_png(read_file(out + "/" + name), page.compare_pixels);
            ASSERT_EQ(png.fault, "");
            EXPECT_EQ(png.width, page.width);
            EXPECT_EQ(png.height, page.height);
            if (!page.compare_pixels)
                continue;
            const std::string stem = file.substr(0, file.size() - 4);
            std::optional<Grey> reference =
                read_pgm(read_source_file(fixture_dir + stem + ".p" + std::to_string(page.page) + ".pgm"));
            ASSERT_TRUE(reference);
            EXPECT_LE(mean_difference(png.grey, *reference), 3.0);
        }
    }
}

// Shadings painted by sh inside a clip, shading patterns that fill paths
// (placed by their own matrix, not the CTM), and a mesh of two patches.
// Before these were drawn, the mesh page and the pattern fills came out
// black, far from their references.
TEST(RenderE2e, GradientPagesMatchTheirReferences) {
    struct Case {
        std::string file;
        std::uint64_t pages;
    };
    const Case cases[] = {{"gradients.pdf", 2}, {"shading_patterns.pdf", 1}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = dir.path(c.file + ".out");
        RunOutput run = run_zarn({"render", fixture(c.file), "-o", out, "--dpi", "50"}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(listing(out), page_files(c.pages));
        for (std::uint64_t page = 0; page < c.pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            DecodedPng png = decode_png(read_file(out + "/page-" + std::to_string(page) + ".png"), true);
            ASSERT_EQ(png.fault, "");
            const std::string stem = c.file.substr(0, c.file.size() - 4);
            std::optional<Grey> reference =
                read_pgm(read_source_file(fixture_dir + stem + ".p" + std::to_string(page) + ".pgm"));
            ASSERT_TRUE(reference);
            EXPECT_LE(mean_difference(png.grey, *reference), 3.0);
        }
    }
}

// Colours from colour-space resources: spot inks through their tint
// transforms, an Indexed table, Lab, a shading in a spot space and a
// stroke in a /All space. Before these were converted, the spot fills and
// the shading were drawn in the colour left from before (black) and the
// DeviceN pair as RGB.
TEST(RenderE2e, SpotColoursDrawInTheirAlternateSpaces) {
    TempDir dir;
    const std::string out = dir.path("spot.out");
    RunOutput run = run_zarn({"render", fixture("spot_colours.pdf"), "-o", out, "--dpi", "50"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::map<std::uint64_t, DecodedPng> pages = decoded_pages(out, 1);
    ASSERT_EQ(pages.at(0).width, 278u);
    const ExpectedPixel pixels[] = {
        {"orange at full tint", 0, 42, 56, {255, 128, 0}},
        {"orange at half tint", 0, 111, 56, {255, 191, 128}},
        {"DeviceN initial full ink", 0, 181, 56, {0, 0, 255}},
        {"Indexed entry 1", 0, 243, 56, {0, 192, 0}},
        {"Lab red", 0, 42, 153, {255, 0, 0}},
        {"shading near its white end", 0, 90, 153, {245, 245, 255}},
        {"shading half way", 0, 174, 153, {128, 128, 255}},
        {"shading near its blue end", 0, 250, 153, {20, 20, 255}},
        {"/All stroke at half tint", 0, 25, 104, {128, 128, 128}},
    };
    expect_pixels(pages, pixels, 6);
    expect_near_references(pages, "spot_colours", 3.0);
}

// Cells of 0.0001 and of 1e9 units and a cell that fills with its own
// pattern (make_tiling_fixtures.py): drawn within the time limit, the tiny
// cell as its average colour (a quarter red over white), the huge one as
// the blue of its lower-left quarter.
TEST(RenderE2e, HostileTilingPatternsDrawInBoundedTime) {
    TempDir dir;
    const std::string out = dir.path("hostile.out");
    RunOutput run = run_zarn({"render", fixture("tiling_hostile.pdf"), "-o", out, "--dpi", "50"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(listing(out), page_files(1));
    DecodedPng png = decode_png(read_file(out + "/page-0.png"), true);
    ASSERT_EQ(png.fault, "");
    auto grey_at = [&](std::uint32_t x, std::uint32_t y) { return int(png.grey.pixels[y * png.grey.width + x]); };
    // Grey of a quarter red over white: (0.25 × 76 + 0.75 × 255), blue: 29.
    EXPECT_NEAR(grey_at(70, 130), 210, 6);
    EXPECT_NEAR(grey_at(70, 70), 29, 6);
}

// Tiling pattern cells that paint images and text
// (make_tiling_cell_fixtures.py): a picture fill of one 2x2 RGB image, an
// uncoloured cell's image mask in red and in blue, and a cell's text over
// its grey band. Before cells kept their images and text, the picture fill
// and the text were left out and the uncoloured fill came out flat.
TEST(RenderE2e, TilingCellImagesAndTextAreDrawn) {
    TempDir dir;
    const std::string out = dir.path("cells.out");
    RunOutput run = run_zarn({"render", fixture("tiling_cell_paint.pdf"), "-o", out, "--dpi", "50"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(listing(out), page_files(3));
    const ExpectedPixel pixels[] = {
        {"image's top left sample", 0, 34, 34, {255, 0, 0}},
        {"image's top right sample", 0, 48, 34, {0, 255, 0}},
        {"image's bottom left sample", 0, 34, 48, {0, 0, 255}},
        {"image's bottom right sample", 0, 48, 48, {255, 255, 0}},
        {"outside the filled square", 0, 6, 131, {230, 230, 230}},
        {"red mask", 1, 34, 48, {255, 0, 0}},
        {"beside the red mask", 1, 20, 48, {255, 255, 255}},
        {"red bar", 1, 48, 30, {255, 0, 0}},
        {"blue mask", 1, 34, 104, {0, 0, 255}},
        {"beside the blue mask", 1, 48, 104, {255, 255, 255}},
        {"text over the band", 2, 11, 114, {0, 0, 0}},
        {"text above the band", 2, 11, 104, {0, 0, 0}},
        {"band", 2, 34, 125, {128, 128, 128}},
        {"above the text", 2, 41, 83, {255, 255, 255}},
    };
    const std::map<std::uint64_t, DecodedPng> pages = decoded_pages(out, 3);
    // The cells' edges fall on other pixels than the reference's at this
    // size; a second reference renderer differs from it by 7 to 12.
    expect_near_references(pages, "tiling_cell_paint", 12.0);
    expect_pixels(pages, pixels, 6);
}

// A cell image declaring 1e6 x 1e6 samples and a cell painting a 512x512
// image 10,000 times: the page draws within the time limit. The cell decodes
// its image until the page's image bytes are spent, 3.5 s in a release build
// and a minute in a sanitizer build on an idle machine, more than two on a
// busy one; the bound tells a hang from that.
#if defined(__SANITIZE_ADDRESS__)
constexpr int hostile_cell_seconds = 600;
#else
constexpr int hostile_cell_seconds = 120;
#endif

TEST(RenderE2e, HostileTilingCellImagesDrawInBoundedTime) {
    TempDir dir;
    const std::string out = dir.path("hostile_cells.out");
    RunOutput run = run_zarn({"render", fixture("tiling_cell_hostile.pdf"), "-o", out, "--dpi", "50"},
                             bounded(hostile_cell_seconds));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(listing(out), page_files(1));
    DecodedPng png = decode_png(read_file(out + "/page-0.png"), false);
    EXPECT_EQ(png.fault, "");
}

// Colours painted under each blend mode (make_blend_fixtures.py): a grid of
// squares over one backdrop colour, one per mode, then an image under
// Multiply, text under Difference, a mode named second in a /BM array and a
// mode inside an isolated group, which has a backdrop of its own.
// Where nothing was painted yet the colour shows as it is. The expected
// colours are what the reference renderer draws (pdftoppm -r 50); before
// blend modes were read every square showed its source colour.
TEST(RenderE2e, BlendModesMixWithTheBackdrop) {
    TempDir dir;
    const std::string out = dir.path("blend.out");
    RunOutput run = run_zarn({"render", fixture("blend_modes.pdf"), "-o", out, "--dpi", "50"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(listing(out), page_files(2));
    const ExpectedPixel pixels[] = {
        {"Normal", 0, 17, 17, {76, 178, 128}},
        {"Multiply", 0, 52, 17, {60, 71, 25}},
        {"Screen", 0, 86, 17, {220, 209, 154}},
        {"Overlay", 0, 121, 17, {184, 142, 51}},
        {"Darken", 0, 17, 52, {76, 102, 51}},
        {"Lighten", 0, 52, 52, {204, 178, 128}},
        {"ColorDodge", 0, 86, 52, {255, 255, 102}},
        {"ColorBurn", 0, 121, 52, {84, 36, 0}},
        {"HardLight", 0, 17, 86, {121, 163, 52}},
        {"SoftLight", 0, 52, 86, {188, 125, 51}},
        {"Difference", 0, 86, 86, {128, 76, 77}},
        {"Exclusion", 0, 121, 86, {159, 138, 128}},
        // The reference renderer sets the middle channel of Hue and
        // Saturation to the smallest; these follow the mode's definition,
        // as a second reference renderer does.
        {"Hue", 0, 17, 121, {28, 181, 105}},
        {"Saturation", 0, 52, 121, {178, 110, 76}},
        {"Color", 0, 86, 121, {61, 163, 113}},
        {"Luminosity", 0, 121, 121, {219, 117, 66}},
        {"backdrop beside a square", 0, 2, 2, {204, 102, 51}},
        {"red image sample over the backdrop", 1, 17, 34, {204, 0, 0}},
        {"green image sample over paper", 1, 104, 34, {0, 255, 0}},
        {"blue image sample over the backdrop", 1, 17, 55, {0, 0, 51}},
        {"white text over the backdrop", 1, 32, 104, {51, 153, 204}},
        {"backdrop between letters", 1, 38, 104, {204, 102, 51}},
        {"Screen named second in an array", 1, 17, 78, {220, 209, 154}},
        {"Difference inside an isolated group", 1, 52, 78, {76, 178, 128}},
    };
    expect_pixels(decoded_pages(out, 2), pixels, 4);
}

// Soft masks set by gs (make_soft_mask_group_fixtures.py): an image under
// an Alpha group of ca 0.25 over the page's left half, a blue square under
// a Luminosity group shaded black to white, text under a group covering
// the page's top half, and a mask left by Q and cleared by /SMask /None.
// Before masks were drawn, every record here painted at full strength.
TEST(RenderE2e, SoftMaskGroupsFadeWhatIsPaintedUnderThem) {
    TempDir dir;
    const std::string out = dir.path("masks.out");
    RunOutput run = run_zarn({"render", fixture("soft_mask_group.pdf"), "-o", out, "--dpi", "50"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(listing(out), page_files(4));
    // A quarter of a colour over white: 255 - (255 - c) / 4.
    const ExpectedPixel pixels[] = {
        {"red sample at a quarter", 0, 20, 20, {255, 191, 191}},
        {"blue sample at a quarter", 0, 20, 110, {191, 191, 255}},
        {"green sample outside the group", 0, 110, 20, {255, 255, 255}},
        {"square's left edge, under black", 1, 16, 70, {255, 255, 255}},
        {"square's middle, half faded", 1, 69, 70, {128, 128, 255}},
        {"square's right edge, under white", 1, 122, 70, {0, 0, 255}},
        {"letter stem above the group's edge", 2, 20, 60, {0, 0, 0}},
        {"letter stem below the group's edge", 2, 20, 80, {255, 255, 255}},
        {"band masked inside q", 3, 69, 30, {191, 191, 255}},
        {"band after Q", 3, 69, 69, {0, 0, 255}},
        {"band after /SMask /None", 3, 69, 111, {0, 0, 255}},
    };
    const std::map<std::uint64_t, DecodedPng> pages = decoded_pages(out, 4);
    expect_near_references(pages, "soft_mask_group", 4.0);
    expect_pixels(pages, pixels, 8);
}

// Groups that set masks of their own, one whose group is itself and a
// chain of 40, and 10,000 rectangles and text lines under one mask: the
// pages draw within the time limit (the mask's group is drawn once or
// twice, not per record).
TEST(RenderE2e, HostileSoftMaskGroupsDrawInBoundedTime) {
    TempDir dir;
    const std::string out = dir.path("hostile_masks.out");
    RunOutput run = run_zarn({"render", fixture("soft_mask_group_hostile.pdf"), "-o", out, "--dpi", "50"},
                             bounded(hostile_cell_seconds));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(listing(out), page_files(2));
    for (const char* page : {"0", "1"}) {
        DecodedPng png = decode_png(read_file(out + "/page-" + page + ".png"), false);
        EXPECT_EQ(png.fault, "") << page;
    }
}

// Images and shadings as Ghostscript writes them and inline images under
// each transport filter (make_producer_fixtures.py): a CCITT image mask
// whose /Decode is [1 0], placed by a matrix that turns y over and cut by
// a triangular clip; Indexed images over an ICC-based space, one inline
// naming its space among the page's resources and one an XObject; shadings
// of types 1, 4, 5 and 6 as patterns filling the page; and six 4 x 4
// inline images under ASCIIHex, ASCII85, RunLength, LZW, Flate and ASCII85
// with Flate. The mask was drawn in reverse (the frame's inside painted),
// and the inline indexed image was left out.
TEST(RenderE2e, ImagesMasksAndShadingsMatchTheirReferences) {
    struct Case {
        std::string stem;
        // pdftoppm draws image edges that lie on pixel boundaries a pixel
        // further left and up: the hard edges of these small images differ
        // by that, and its shadings a pixel further up. A mask drawn in
        // reverse is off by 96, a page without its inline indexed image by
        // 28, one without its shadings by 104, one without its inline
        // images by 65.
        double limit;
        std::vector<ExpectedPixel> pixels;
    };
    // Sample i of inline image n: grey (16 i + 40 n + 8) % 256, the sixth
    // image RGB (16 i, 255 - 16 i, 128); samples are 7 pixels square.
    const auto grey = [](int n, int i) {
        const int value = (16 * i + 40 * n + 8) % 256;
        return std::array<int, 3>{value, value, value};
    };
    const Case cases[] = {
        {"flipped_mask",
         4.0,
         {{"bar under the clip's slant", 0, 20, 27, {26, 26, 128}},
          {"inside the frame", 0, 40, 50, {255, 255, 255}},
          {"band above the clip's foot", 0, 40, 84, {26, 26, 128}},
          {"band below the clip's foot", 0, 40, 92, {255, 255, 255}},
          {"frame's side outside the clip", 0, 7, 50, {255, 255, 255}}}},
        {"indexed_icc",
         8.0,
         {{"inline, first colour", 0, 9, 24, {224, 32, 32}},
          {"inline, second colour", 0, 30, 24, {32, 160, 64}},
          {"inline, third colour", 0, 9, 45, {32, 64, 192}},
          {"inline, fourth colour", 0, 30, 45, {240, 224, 64}},
          {"XObject, first colour", 0, 56, 70, {224, 32, 32}},
          {"XObject, fourth colour", 0, 77, 91, {240, 224, 64}}}},
        {"shading_types",
         6.0,
         {{"type 1, middle", 0, 25, 75, {128, 112, 64}},
          {"type 1, near its red corner", 0, 10, 90, {193, 29, 31}},
          {"type 4, between its red and blue corners", 0, 75, 75, {131, 0, 124}},
          {"type 4, near its green corner", 0, 90, 90, {36, 183, 36}},
          {"type 5, between its green and blue corners", 0, 25, 25, {4, 135, 124}},
          {"type 6, middle", 0, 75, 25, {124, 127, 68}},
          {"type 6, near its blue corner", 0, 90, 60, {40, 0, 215}}}},
        {"inline_filters",
         8.0,
         {{"ASCIIHex, first sample", 0, 9, 15, grey(0, 0)},
          {"ASCIIHex, last sample", 0, 30, 36, grey(0, 15)},
          {"ASCII85, first sample", 0, 41, 15, grey(1, 0)},
          {"ASCII85, last sample", 0, 62, 36, grey(1, 15)},
          {"RunLength, first sample", 0, 73, 15, grey(2, 0)},
          {"RunLength, last sample", 0, 94, 36, grey(2, 15)},
          {"LZW, first sample", 0, 9, 63, grey(3, 0)},
          {"LZW, last sample", 0, 30, 84, grey(3, 15)},
          {"Flate, first sample", 0, 41, 63, grey(4, 0)},
          {"Flate, last sample", 0, 62, 84, grey(4, 15)},
          {"ASCII85 and Flate, first sample", 0, 73, 63, {0, 255, 128}},
          {"ASCII85 and Flate, last sample", 0, 94, 84, {240, 15, 128}}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const std::string out = dir.path(c.stem + ".out");
        RunOutput run = run_zarn({"render", fixture(c.stem + ".pdf"), "-o", out, "--dpi", "50"}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(listing(out), page_files(1));
        const std::map<std::uint64_t, DecodedPng> pages = decoded_pages(out, 1);
        expect_near_references(pages, c.stem, c.limit);
        expect_pixels(pages, c.pixels, 8);
    }
}

// A 75 dpi scan of one-pixel lines every third row (left half) and every
// third column (right half), img2pdf's page of it drawn at 50 dpi: reduced
// by 1.5, each page pixel is the mean of the samples it covers, a line's
// two thirds or nothing. Sampling the nearest sample instead inked every
// other page row or column in full black, and the image came out darker.
TEST(RenderE2e, ImagesReducedByLessThanTwoAreAreaAveraged) {
    TempDir dir;
    const std::string out = dir.path("thin_lines.out");
    RunOutput run = run_zarn({"render", fixture("thin_lines.pdf"), "-o", out, "--dpi", "50"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    DecodedPng png = decode_png(read_file(out + "/page-0.png"), true);
    ASSERT_EQ(png.fault, "");
    ASSERT_EQ(png.width, 100u);
    ASSERT_EQ(png.height, 40u);
    struct Half {
        const char* lines;
        std::uint32_t x0;
        std::uint32_t x1;
    };
    for (const Half& half : {Half{"rows", 0, 50}, Half{"columns", 50, 100}}) {
        SCOPED_TRACE(half.lines);
        // A third of the samples is black: 255 * 2 / 3.
        EXPECT_NEAR(mean_grey(png.grey, half.x0, half.x1, 0, 40), 170, 4);
        std::uint8_t darkest = 255;
        for (std::uint32_t y = 0; y < 40; ++y)
            for (std::uint32_t x = half.x0; x < half.x1; ++x)
                darkest = std::min(darkest, png.grey.pixels[std::size_t(y) * png.grey.width + x]);
        EXPECT_GT(int(darkest), 60);
    }
}

TEST(RenderE2e, LetterPageAt150DpiIsTurnedByItsRotation) {
    struct Case {
        std::string file;
        std::uint32_t width;
        std::uint32_t height;
    };
    const Case cases[] = {{"letter.pdf", 1275, 1650}, {"letter_rotated.pdf", 1650, 1275}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = dir.path(c.file + ".out");
        RunOutput run = run_zarn({"render", fixture(c.file), "-o", out, "--dpi", "150"}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        DecodedPng png = decode_png(read_file(out + "/page-0.png"), false);
        ASSERT_EQ(png.fault, "");
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
    }
}

TEST(RenderE2e, PagesAndRangesThatGiveNoImage) {
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string err;
        int status;
    };
    const std::string three_pages = fixture("bit_depths.pdf");
    const std::string no_pages = "zarn render: no pages rendered (from ";
    const Case cases[] = {
        {"a zero-sized page",
         {fixture("zero_size.pdf"), "--dpi", "50"},
         "zarn render: warning: page 0: page has zero dimensions\n" + no_pages + "1 attempted)\n",
         1},
        {"a page above the pixel limit",
         {fixture("oversized.pdf"), "--dpi", "300"},
         "zarn render: warning: page 0: page dimensions 20833x20833 exceed limit 8500\n" + no_pages + "1 attempted)\n",
         1},
        // The warnings name each page by its index in the document.
        {"no dots per inch, each selected page fails",
         {three_pages, "--dpi", "0", "--pages", "2-3"},
         "zarn render: warning: page 1: page has zero dimensions\n"
         "zarn render: warning: page 2: page has zero dimensions\n" +
             no_pages + "3 attempted)\n",
         1},
        // Slides have sizes but no drawing: white pictures would pass for them.
        {"slides without a drawing",
         {source_file("pptx/tests/data/roundtrip.pptx"), "--pages", "1-2"},
         "zarn render: warning: page 0: a PPTX document holds no page drawing\n"
         "zarn render: warning: page 1: a PPTX document holds no page drawing\n" +
             no_pages + "2 attempted)\n",
         1},
        {"a reversed range", {three_pages, "--pages", "3-2"},
         "zarn render: invalid page range '3-2': reversed page range: 3-2\n", 2},
        {"a page past the last", {three_pages, "--pages", "4"},
         "zarn render: extracting '" + three_pages + "': page 4 out of range: the document has 3 pages\n", 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.path("out");
        std::vector<std::string> arguments = {"render", "-o", out};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        RunOutput run = run_zarn(arguments, bounded());
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(listing(out), std::set<std::string>{});
    }
}

// A selected page's file is named by its zero-based index in the document,
// as in the JSON output, so pages rendered one at a time into one directory
// do not overwrite each other.
TEST(RenderE2e, SelectedPagesKeepTheirIndexInTheDocument) {
    TempDir dir;
    const std::string out = dir.path("out");
    RunOutput run = run_zarn({"render", fixture("bit_depths.pdf"), "-o", out, "--dpi", "50", "--pages", "2-3"},
                             bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(listing(out), (std::set<std::string>{"page-1.png", "page-2.png"}));

    for (const char* page : {"1", "3"}) {
        SCOPED_TRACE(page);
        RunOutput one = run_zarn({"render", fixture("bit_depths.pdf"), "-o", out, "--dpi", "50", "-p", page}, bounded());
        ASSERT_EQ(one.exit_status, 0) << one.err;
    }
    EXPECT_EQ(listing(out), page_files(3));
}

// A PDF of `count` small pages, page n holding a black square n points
// from its left edge, so that every page draws differently.
std::string stepped_squares_pdf(int count) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int page = 0; page < count; ++page) {
        const int page_object = 3 + 2 * page;
        kids += std::to_string(page_object) + " 0 R ";
        const std::string content = std::to_string(page) + " 10 8 8 re f";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 36] /Contents " +
                          std::to_string(page_object + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    return pdf_of_objects(objects);
}

// A long PDF is drawn a stretch of pages at a time: every page of every
// stretch is written, under its own index, with the picture it has alone.
TEST(RenderE2e, LongDocumentsAreDrawnInStretchesThatLoseNoPage) {
    TempDir dir;
    const std::string pdf = dir.write("long.pdf", stepped_squares_pdf(100));
    const std::string all = dir.path("all");
    RunOutput run = run_zarn({"render", pdf, "-o", all, "--dpi", "20"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(listing(all), page_files(100));

    const std::string some = dir.path("some");
    RunOutput selected = run_zarn({"render", pdf, "-o", some, "--dpi", "20", "--pages", "31-34,70,100"}, bounded());
    ASSERT_EQ(selected.exit_status, 0) << selected.err;
    EXPECT_EQ(listing(some), (std::set<std::string>{"page-30.png", "page-31.png", "page-32.png", "page-33.png",
                                                    "page-69.png", "page-99.png"}));
    for (const std::string& page : listing(some))
        EXPECT_EQ(read_file(some + "/" + page), read_file(all + "/" + page)) << page;
    EXPECT_NE(read_file(all + "/page-30.png"), read_file(all + "/page-31.png"));
}

// A TrueType font the document does not embed, whose codes A and B stand
// for U+E000 (private use, which no face has) and for "A", shows "AAB" at
// 40 points from (20, 40) on a page 200 x 100 points.
std::string private_use_text_pdf() {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Private def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "2 beginbfchar <41> <E000> <42> <0041> endbfchar\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string content = "BT /F 40 Tf 20 40 Td (AAB) Tj ET";
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    return pdf_of_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R"
        " /Resources << /Font << /F 5 0 R >> >> >>",
        stream(content),
        "<< /Type /Font /Subtype /TrueType /BaseFont /Private-Symbols /FirstChar 65 /LastChar 66"
        " /Widths [600 600] /ToUnicode 6 0 R >>",
        stream(cmap),
    });
}

// Text that no font or face can draw is drawn as grey boxes, and the render
// says so on standard error, naming the font and its count of such glyphs;
// the letter a fallback face draws is drawn in black.
TEST(RenderE2e, TextNoFaceCanDrawIsNamedInAWarning) {
    TempDir dir;
    const std::string pdf = dir.write("private.pdf", private_use_text_pdf());
    const std::string out = dir.path("out");
    RunOutput run = run_zarn({"render", pdf, "-o", out, "--dpi", "72"}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "zarn render: warning: page 0: font 'Private-Symbols' has no outline for 2 glyphs; they are "
                       "drawn as grey boxes\n");
    DecodedPng png = decode_png(read_file(out + "/page-0.png"), true);
    ASSERT_EQ(png.fault, "");
    ASSERT_EQ(png.width, 200u);
    ASSERT_EQ(png.height, 100u);
    // The baseline is at pixel row 60; the boxes, 48 pixels for the two
    // glyphs, stand on it as the glyphs would (they hung below it, over
    // the next line); the letter beside them is drawn.
    EXPECT_NEAR(mean_grey(png.grey, 22, 66, 24, 58), 180, 4);
    EXPECT_GT(mean_grey(png.grey, 22, 66, 62, 100), 250);
    EXPECT_LT(mean_grey(png.grey, 70, 92, 24, 60), 200);
}

// A one-page PDF (100 points square) showing one Type 3 glyph at (10, 50),
// 20 units high, through the font matrix [0.1 0 0 fm_d 0 0] and the text
// matrix [20 0 0 tm_d 10 50]. The glyph is a 1 x 2 image mask filling the
// glyph box 10 units wide and high, whose first row paints and whose second
// does not.
std::string type3_mask_glyph_pdf(const std::string& fm_d, const std::string& tm_d) {
    const std::string glyph = std::string("10 0 0 0 10 10 d1 10 0 0 10 0 0 cm BI /IM true /W 1 /H 2 /BPC 1 ID ") +
                              std::string("\x00\xff", 2) + " EI";
    const std::string content = "BT /T 1 Tf 20 0 0 " + tm_d + " 10 50 Tm (a) Tj ET";
    return pdf_of_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R"
        " /Resources << /Font << /T 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 " + fm_d +
            " 0 0] /CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97"
            " /Widths [10] >>",
        "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph + "\nendstream",
    });
}

// The first page of a one-page PDF rendered at 72 dpi (a pixel a point),
// in grey; empty when the run or the PNG failed, which the test reports.
Grey rendered_at_72_dpi(TempDir& dir, const std::string& name, const std::string& pdf_text) {
    const std::string pdf = dir.write(name + ".pdf", pdf_text);
    const std::string out = dir.path("out-" + name);
    RunOutput run = run_zarn({"render", pdf, "-o", out, "--dpi", "72"}, bounded());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    DecodedPng png = decode_png(read_file(out + "/page-0.png"), true);
    EXPECT_EQ(png.fault, "");
    return png.grey;
}

// A text matrix that turns y over places the glyph below its baseline, as
// a page set with y growing down is (TeX's bitmap fonts through dvipdfm);
// with a font matrix that turns y over too (dvips through ps2pdf) the two
// cancel. The painted first row of the mask lands between page y 60 and 70
// (pixel rows 30 to 40 at 72 dpi) or between 30 and 40 (rows 60 to 70).
TEST(RenderE2e, GlyphsFollowAMatrixThatTurnsYOver) {
    struct Case {
        const char* name;
        std::string fm_d;
        std::string tm_d;
        std::uint32_t ink_top;  // first pixel row of the painted band
    };
    const Case cases[] = {
        {"upright", "0.1", "20", 30},
        {"text matrix turned over", "0.1", "-20", 60},
        {"both turned over", "-0.1", "-20", 30},
        {"font matrix turned over", "-0.1", "20", 60},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grey grey = rendered_at_72_dpi(dir, c.name, type3_mask_glyph_pdf(c.fm_d, c.tm_d));
        ASSERT_EQ(grey.width, 100u);
        ASSERT_EQ(grey.height, 100u);
        const std::uint32_t other_top = c.ink_top == 30 ? 60 : 30;
        EXPECT_LT(mean_grey(grey, 12, 28, c.ink_top + 1, c.ink_top + 9), 64);
        EXPECT_GT(mean_grey(grey, 12, 28, other_top + 1, other_top + 9), 250);
    }
}

// A Type 3 font whose glyph names tell no character, as TeX's bitmap fonts
// through dvips have: codes 0 and 2 stand for U+FFFD, code 32 for a space.
// Each glyph is a square 20 points wide at size 20, and every advance is
// 40 points. The string shows codes 0, 1, 32 and 2 from x = 10; code 1 has
// no glyph procedure.
std::string type3_code_glyphs_pdf() {
    const std::string square = "10 0 0 0 10 10 d1 0 0 10 10 re f";
    const std::string content = "BT /T 20 Tf 10 40 Td <00012002> Tj ET";
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    return pdf_of_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R"
        " /Resources << /Font << /T 5 0 R >> >> >>",
        stream(content),
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0]"
        " /CharProcs << /a0 6 0 R /a2 6 0 R /a32 6 0 R >>"
        " /Encoding << /Differences [0 /a0 /a1 /a2 32 /a32] >> /FirstChar 0 /LastChar 32"
        " /Widths [20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20] >>",
        stream(square),
    });
}

// A Type 3 font draws by code: a code whose character is a space still
// draws its glyph, a code without a glyph procedure draws nothing (not the
// glyph of another code with the same character), and the glyphs sit where
// the widths put them, even when all widths are alike.
TEST(RenderE2e, Type3GlyphsAreFoundByCodeAndPlacedByTheirWidths) {
    TempDir dir;
    const Grey grey = rendered_at_72_dpi(dir, "codes", type3_code_glyphs_pdf());
    ASSERT_EQ(grey.width, 200u);
    struct Slot {
        const char* shown;
        std::uint32_t x0;  // left edge of the glyph's square, in pixels
        bool inked;
    };
    const Slot slots[] = {
        {"code 0", 10, true},
        {"code 1 (no glyph procedure)", 50, false},
        {"code 32 (a space by its character)", 90, true},
        {"code 2", 130, true},
    };
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.shown);
        const double square = mean_grey(grey, slot.x0 + 2, slot.x0 + 18, 42, 58);
        const double gap = mean_grey(grey, slot.x0 + 22, slot.x0 + 38, 42, 58);
        if (slot.inked)
            EXPECT_LT(square, 32);
        else
            EXPECT_GT(square, 250);
        EXPECT_GT(gap, 250);
    }
}

// Two Type 3 fonts of one name whose code 97 names different glyphs of the
// same procedures: a square, and a bar a fifth of its width. Each shows
// code 97 at size 20, the first from x = 10, the second from x = 50.
std::string type3_same_name_pdf() {
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const auto font = [](const std::string& glyph) {
        return "<< /Type /Font /Subtype /Type3 /BaseFont /Shapes /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0]"
               " /CharProcs << /square 7 0 R /bar 8 0 R >> /Encoding << /Differences [97 /" +
               glyph + "] >> /FirstChar 97 /LastChar 97 /Widths [20] >>";
    };
    return pdf_of_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R"
        " /Resources << /Font << /A 5 0 R /B 6 0 R >> >> >>",
        stream("BT /A 20 Tf 10 40 Td (a) Tj /B 20 Tf 40 0 Td (a) Tj ET"),
        font("square"),
        font("bar"),
        stream("10 0 0 0 10 10 d1 0 0 10 10 re f"),
        stream("10 0 0 0 10 10 d1 0 0 2 10 re f"),
    });
}

// Fonts that share a name but not the glyphs their codes name (a TeX font
// used in two encodings) draw each its own glyphs: the second font drew
// the first one's.
TEST(RenderE2e, FontsOfOneNameKeepTheirOwnGlyphs) {
    TempDir dir;
    const Grey grey = rendered_at_72_dpi(dir, "same_name", type3_same_name_pdf());
    ASSERT_EQ(grey.width, 100u);
    EXPECT_LT(mean_grey(grey, 12, 28, 42, 58), 32);   // the square
    EXPECT_LT(mean_grey(grey, 50, 53, 42, 58), 64);   // the bar
    EXPECT_GT(mean_grey(grey, 56, 70, 42, 58), 250);  // and nothing beside it
}

}  // namespace render_test
}  // namespace zarn::app::testing
