// PDF images end to end: the real program on the documents of
// pdf/tests/data/images, made by make_image_fixtures.py there from several
// producers. Beside each PDF lies the `pdfimages -list` listing recorded when
// it was made; zarn's JSON must show the same images page by page.
#include "app/tests/e2e/pdfimages_listing.h"
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace pdf_images_test {

std::string fixture(const std::string& name) { return source_file("pdf/tests/data/images/" + name); }

std::string read_fixture(const std::string& name) { return read_source_file("pdf/tests/data/images/" + name); }

// What one image is, as both sides can say it.
struct ImageRow {
    std::uint64_t page = 0;  // zero-based
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits_per_component = 0;
    std::string encoding;  // zarn's asset filter name

    bool operator==(const ImageRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ImageRow& row) {
    return out << "page " << row.page << ' ' << row.width << 'x' << row.height << " bpc " << row.bits_per_component
               << ' ' << row.encoding;
}

// The image rows of a `pdfimages -list` listing, pages from 0.
std::vector<ImageRow> listed_images(const std::string& listing) {
    std::vector<ImageRow> rows;
    for (const pdfimages::Row& listed : pdfimages::image_rows(listing))
        rows.push_back(ImageRow{listed.page - 1, listed.width, listed.height, listed.bits_per_component,
                                pdfimages::zarn_filter_name(listed.encoding)});
    return rows;
}

// Image blocks of the content tree in document order, with their pages.
void collect_image_blocks(const nlohmann::json& value, std::vector<nlohmann::json>& blocks) {
    if (value.is_object() && value.value("type", "") == "image" && value.contains("image_ref")) {
        blocks.push_back(value);
        return;
    }
    if (value.is_structured())
        for (const nlohmann::json& element : value)
            collect_image_blocks(element, blocks);
}

nlohmann::json zarn_json(const std::string& file) {
    RunOutput run = run_zarn({"-j", fixture(file)}, bounded());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return nlohmann::json::parse(run.out, nullptr, false);
}

std::vector<ImageRow> zarn_images(const nlohmann::json& document) {
    std::vector<nlohmann::json> blocks;
    collect_image_blocks(document["content"], blocks);
    const nlohmann::json& pages = document["presentation"]["page_assignments"];
    const nlohmann::json& assets = document["images"];
    std::vector<ImageRow> rows;
    for (const nlohmann::json& block : blocks) {
        const std::string id = std::to_string(block["id"].get<std::uint64_t>());
        const std::uint64_t index = block["image_ref"]["index"].get<std::uint64_t>();
        if (!pages.contains(id) || index >= assets.size()) {
            ADD_FAILURE() << "image block without a page or an asset: " << block.dump();
            continue;
        }
        const nlohmann::json& asset = assets[index];
        rows.push_back({pages[id].get<std::uint64_t>(), asset["width"].get<std::uint64_t>(),
                        asset["height"].get<std::uint64_t>(), asset["bits_per_component"].get<std::uint64_t>(),
                        asset["filter"].get<std::string>()});
    }
    return rows;
}

TEST(PdfImagesEndToEnd, ImagesAgreeWithTheRecordedListingPageByPage) {
    // One file per producer and image kind; `expected` is the number of
    // image rows in the listing, so an empty or misread listing is noticed.
    const struct {
        const char* name;
        std::size_t expected;
    } files[] = {
        {"writer", 2},        // Writer: a PNG decoded and a JPEG passed through
        {"writer_tagged", 2}, // the same, tagged
        {"img2pdf_jpeg", 1},  // DCT passthrough
        {"img2pdf_jp2", 1},   // JPX passthrough
        {"ps2pdf_inline", 2}, // Ghostscript's inline images
        {"indexed", 1},       // Indexed over RGB
        {"bilevel", 1},       // 1 bit per pixel
        {"soft_mask", 1},     // the soft mask is no image of its own
        {"logo", 3},          // one form drawn on three pages
        {"tagged_figure", 1}, // an image inside a Figure's marked content
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<ImageRow> expected = listed_images(read_fixture(std::string(file.name) + ".pdfimages"));
        EXPECT_EQ(expected.size(), file.expected);
        const nlohmann::json document = zarn_json(std::string(file.name) + ".pdf");
        ASSERT_FALSE(document.is_discarded());
        EXPECT_EQ(zarn_images(document), expected);
    }
}

TEST(PdfImagesEndToEnd, BilevelImagesBecomeBytesPerPixel) {
    // CCITT and JBIG2 images come out decoded: raw 8-bit gray samples, one
    // byte per pixel, whichever writer stored them and however.
    const struct {
        const char* name;
        std::uint64_t width;
        std::uint64_t height;
    } files[] = {
        {"g4_tiff2pdf.pdf", 850, 1100},   // Group 4 as a TIFF converter writes it
        {"g3_1d.pdf", 850, 1100},         // one-dimensional Group 3
        {"gs_no_columns.pdf", 1728, 2192}, // Group 4 without /Columns or /Rows
        {"jbig2_text_globals.pdf", 290, 75}, // JBIG2 with its dictionary in globals
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        RunOutput run = run_zarn({"-j", source_file(std::string("pdf/tests/data/bilevel/") + file.name)}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err.find("decoding failed"), std::string::npos) << run.err;
        const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_FALSE(document.is_discarded());
        ASSERT_EQ(document["images"].size(), 1u);
        const nlohmann::json& image = document["images"][0];
        EXPECT_EQ(image["filter"], "raw");
        EXPECT_EQ(image["bits_per_component"], 8);
        EXPECT_EQ(image["width"], file.width);
        EXPECT_EQ(image["height"], file.height);
        EXPECT_EQ(image["data_length"], file.width * file.height);
    }
}

TEST(PdfImagesEndToEnd, FigureAlternateTextReachesTheImageBlockAndTheText) {
    const nlohmann::json document = zarn_json("tagged_figure.pdf");
    ASSERT_FALSE(document.is_discarded());
    std::vector<nlohmann::json> blocks;
    collect_image_blocks(document["content"], blocks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]["alt_text"], "Bar chart of sales");

    RunOutput text = run_zarn({fixture("tagged_figure.pdf")});
    EXPECT_EQ(text.exit_status, 0) << text.err;
    EXPECT_NE(text.out.find("Bar chart of sales"), std::string::npos) << text.out;
}

}  // namespace pdf_images_test
}  // namespace zarn::app::testing
