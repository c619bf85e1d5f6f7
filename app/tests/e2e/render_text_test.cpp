// Text drawn end to end: the real program draws the PDFs of
// app/tests/data/render_text (made by make_fixtures.py there from
// LibreOffice, pdflatex, xelatex, ps2pdf, matplotlib and pikepdf), each a
// few lines of text in embedded fonts, in fonts that are not embedded, or
// in CJK fonts that are not embedded, some turned off the page's axes or
// changing colour within a line. CJK text whose font is not embedded is
// drawn with a subset of the CJK face it would be drawn with where that is
// installed. Each page's PNG is compared in grey
// with the 100 dpi reference that pdftoppm drew when the fixtures were made,
// in the way references.tsv names for that page.
#include "app/tests/e2e/render_images.h"
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace render_text_test {

const std::string fixture_dir = "app/tests/data/render_text/";

// Every font embedded: the pixels are compared as they are, each page
// within `embedded_page_bound` and all of them on average within
// `embedded_mean_bound`. At 100 dpi these small pages packed with text are
// so sensitive to sub-pixel placement that two established renderers differ
// on them by up to 9.6, and ours, which fits stems to the pixel grid, by as
// much: those bounds hold only when ZARN_RENDER_TEXT_TESTS is 1. Always
// held are the loose ones, which still catch a page drawn from the wrong
// glyphs (a font of the document replaced by a fallback face gave 13.6).
constexpr double embedded_page_bound = 6;
constexpr double embedded_mean_bound = 3;
constexpr double embedded_page_ceiling = 11;
constexpr double embedded_mean_ceiling = 7;
// Fonts drawn with other faces than the reference's: glyph shapes differ
// while lines and weights agree, so the pixels are compared after
// averaging `substituted_block` × `substituted_block` blocks.
constexpr std::uint32_t substituted_block = 4;
constexpr double substituted_bound = 10;
// CJK text without its font that the reference tool draws as boxes (a CID
// TrueType font it has no face for): a pixel darker than `ink_level` is
// ink, and at least `boxes_ink_share` of the text's box must be.
constexpr std::uint8_t ink_level = 240;
constexpr double boxes_ink_share = 0.05;

enum class Check { Embedded, Substituted, Boxes, SameAs, Within };

// The pixels left ≤ x < right, top ≤ y < bottom.
struct PixelBox {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
};

// One line of references.tsv: for Boxes the text's box, for SameAs the
// file whose page of the same number must give the same PNG, for Within
// the page's own bound on the mean difference.
struct TextReference {
    std::string file;
    std::uint64_t page = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Check check = Check::Embedded;
    PixelBox text_box;
    std::string same_as;
    double bound = 0;
};

std::optional<Check> check_named(const std::string& name) {
    static const std::map<std::string, Check> checks = {{"embedded", Check::Embedded},
                                                        {"substituted", Check::Substituted},
                                                        {"boxes", Check::Boxes},
                                                        {"same-as", Check::SameAs},
                                                        {"within", Check::Within}};
    auto found = checks.find(name);
    return found == checks.end() ? std::nullopt : std::optional<Check>(found->second);
}

// "left,top,right,bottom", a box of at least one pixel.
std::optional<PixelBox> box_from(const std::string& text) {
    std::istringstream in(text);
    PixelBox box;
    char comma[3] = {};
    in >> box.left >> comma[0] >> box.top >> comma[1] >> box.right >> comma[2] >> box.bottom;
    if (!in || !in.eof() || comma[0] != ',' || comma[1] != ',' || comma[2] != ',' || box.left >= box.right ||
        box.top >= box.bottom)
        return std::nullopt;
    return box;
}

std::vector<TextReference> references() {
    std::vector<TextReference> rows;
    for (const std::string& line : listed_lines(read_source_file(fixture_dir + "references.tsv"))) {
        std::istringstream fields(line);
        TextReference row;
        std::string check_name;
        std::string extra;
        fields >> row.file >> row.page >> row.width >> row.height >> check_name;
        std::optional<Check> check = check_named(check_name);
        if (!fields || !check) {
            ADD_FAILURE() << "a malformed line: " << line;
            continue;
        }
        row.check = *check;
        fields >> extra;
        if (row.check == Check::Boxes) {
            std::optional<PixelBox> box = box_from(extra);
            EXPECT_TRUE(box && box->right <= row.width && box->bottom <= row.height) << line;
            row.text_box = box.value_or(PixelBox{});
        }
        if (row.check == Check::SameAs) {
            EXPECT_NE(extra, "") << line;
            row.same_as = extra;
        }
        if (row.check == Check::Within) {
            std::istringstream bound(extra);
            bound >> row.bound;
            EXPECT_TRUE(bound && bound.eof() && row.bound > 0) << line;
        }
        rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty());
    return rows;
}

std::string reference_name(const TextReference& row) {
    return row.file.substr(0, row.file.size() - 4) + ".p" + std::to_string(row.page) + ".pgm";
}

std::string page_name(std::uint64_t page) { return "page-" + std::to_string(page) + ".png"; }

// The mean of each whole `block` × `block` square; the columns and rows
// short of a whole block at the right and bottom edges are left out.
Grey downsampled(const Grey& image, std::uint32_t block) {
    Grey out;
    out.width = image.width / block;
    out.height = image.height / block;
    out.pixels.reserve(std::size_t(out.width) * out.height);
    for (std::size_t y = 0; y < out.height; ++y)
        for (std::size_t x = 0; x < out.width; ++x) {
            unsigned sum = 0;
            for (std::size_t dy = 0; dy < block; ++dy)
                for (std::size_t dx = 0; dx < block; ++dx)
                    sum += image.pixels[(y * block + dy) * image.width + x * block + dx];
            out.pixels.push_back(std::uint8_t((sum + block * block / 2) / (block * block)));
        }
    return out;
}

// The share of the box's pixels darker than `ink_level`.
double ink_share(const Grey& image, const PixelBox& box) {
    if (box.right > image.width || box.bottom > image.height)
        return 0;
    std::size_t inked = 0;
    for (std::size_t y = box.top; y < box.bottom; ++y)
        for (std::size_t x = box.left; x < box.right; ++x)
            inked += image.pixels[y * image.width + x] < ink_level;
    return double(inked) / (double(box.right - box.left) * (box.bottom - box.top));
}

// The references agree with the list: each is the listed size, and each
// page named by a same-as line is itself listed. Fixtures made again with
// a page size or a file name changed in one place only fail here.
TEST(RenderTextE2e, ReferencesAgreeWithTheirList) {
    const std::vector<TextReference> rows = references();
    std::map<std::string, std::uint64_t> pages_of;
    for (const TextReference& row : rows)
        pages_of[row.file] = std::max(pages_of[row.file], row.page + 1);
    for (const TextReference& row : rows) {
        SCOPED_TRACE(row.file + " page " + std::to_string(row.page));
        std::optional<Grey> reference = read_pgm(read_source_file(fixture_dir + reference_name(row)));
        ASSERT_TRUE(reference);
        EXPECT_EQ(reference->width, row.width);
        EXPECT_EQ(reference->height, row.height);
        if (row.check == Check::SameAs) {
            EXPECT_GT(pages_of[row.same_as], row.page);
        }
    }
}

// What the render of a file says on standard error; nothing for the files
// not listed. A glyph that no font or face can draw is named by its font.
const std::map<std::string, std::string> expected_warnings = {};

// The CJK faces every run draws with, whatever the machine has installed:
// the subset of the Japanese sans face that holds the fixtures' CJK text.
RunOptions with_cjk_subset() {
    RunOptions options = bounded();
    options.environment.emplace_back("ZARN_CJK_FONT_FILE",
                                     source_file("render/tests/data/fonts/NotoSansCJKjp-subset.otf"));
    return options;
}

TEST(RenderTextE2e, FixturePagesMatchTheirReferences) {
    // The tight bounds of the pages in embedded fonts are held only when
    // ZARN_RENDER_TEXT_TESTS is 1 (see embedded_page_bound); their figures
    // are printed either way.
    const char* enabled = std::getenv("ZARN_RENDER_TEXT_TESTS");
    const bool embedded_bounds = enabled != nullptr && std::string(enabled) == "1";

    std::map<std::string, std::vector<TextReference>> by_file;
    for (const TextReference& row : references())
        by_file[row.file].push_back(row);
    TempDir dir;
    std::map<std::string, std::string> rendered;  // file → its output directory
    for (const auto& [file, pages] : by_file) {
        SCOPED_TRACE(file);
        const std::string out = dir.path(file + ".out");
        RunOutput run =
            run_zarn({"render", source_file(fixture_dir + file), "-o", out, "--dpi", "100"}, with_cjk_subset());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const auto warned = expected_warnings.find(file);
        EXPECT_EQ(run.err, warned == expected_warnings.end() ? "" : warned->second);
        EXPECT_EQ(listing(out), page_files(pages.size()));
        rendered[file] = out;
    }

    double embedded_sum = 0;
    std::size_t embedded_count = 0;
    for (const auto& [file, pages] : by_file)
        for (const TextReference& page : pages) {
            SCOPED_TRACE(file + " page " + std::to_string(page.page));
            const std::string png_bytes = read_file(rendered[file] + "/" + page_name(page.page));
            DecodedPng png = decode_png(png_bytes, page.check != Check::SameAs);
            ASSERT_EQ(png.fault, "");
            EXPECT_EQ(png.width, page.width);
            EXPECT_EQ(png.height, page.height);
            std::optional<Grey> reference = read_pgm(read_source_file(fixture_dir + reference_name(page)));
            ASSERT_TRUE(reference);
            double measure = 0;
            switch (page.check) {
            case Check::Embedded:
                measure = mean_difference(png.grey, *reference);
                EXPECT_LE(measure, embedded_bounds ? embedded_page_bound : embedded_page_ceiling);
                embedded_sum += measure;
                ++embedded_count;
                break;
            case Check::Substituted:
                measure = mean_difference(downsampled(png.grey, substituted_block),
                                          downsampled(*reference, substituted_block));
                EXPECT_LE(measure, substituted_bound);
                break;
            case Check::Within:
                measure = mean_difference(png.grey, *reference);
                EXPECT_LE(measure, page.bound);
                break;
            case Check::Boxes:
                measure = ink_share(png.grey, page.text_box);
                EXPECT_GE(measure, boxes_ink_share);
                break;
            case Check::SameAs: {
                ASSERT_TRUE(rendered.count(page.same_as)) << page.same_as;
                const bool same = png_bytes == read_file(rendered[page.same_as] + "/" + page_name(page.page));
                EXPECT_TRUE(same) << "differs from " << page.same_as;
                measure = same ? 0 : 1;
                break;
            }
            }
            // The measures are the figures to follow while text drawing
            // is worked on.
            std::printf("  %s page %llu: %.2f\n", file.c_str(), static_cast<unsigned long long>(page.page), measure);
        }
    ASSERT_GT(embedded_count, 0u);
    const double embedded_mean = embedded_sum / double(embedded_count);
    EXPECT_LE(embedded_mean, embedded_bounds ? embedded_mean_bound : embedded_mean_ceiling);
    std::printf("  embedded pages, mean difference: %.2f\n", embedded_mean);
}

}  // namespace render_text_test
}  // namespace zarn::app::testing
