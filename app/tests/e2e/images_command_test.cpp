// `zarn images` against poppler's `pdfimages` on real files: the listing's
// images agree with `pdfimages -list` (recorded beside the fixtures), and
// `--extract` writes the JPEG and JPEG 2000 streams byte for byte as
// `pdfimages -j` / `-jp2` do, from plain and qpdf-encrypted copies alike
// (recorded in app/tests/data/intro by record_images.sh there).
#include "app/tests/e2e/pdfimages_listing.h"
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace images_command_test {

struct ListedImage {
    std::string filter;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits_per_component = 0;
    std::optional<std::uint64_t> bytes;  // known only for decoded bi-level images

    bool operator==(const ListedImage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListedImage& image) {
    out << image.filter << ' ' << image.width << 'x' << image.height << " bpc " << image.bits_per_component;
    if (image.bytes)
        out << " bytes " << *image.bytes;
    return out;
}

// The images of a `pdfimages -list` listing as zarn lists them: one entry
// per image drawn (an object drawn on three pages is listed three times),
// masks are not images of their own, JPEG and JPEG 2000 pass through, CCITT and JBIG2 come out decoded to
// one byte per pixel, and every other image is decoded to raw samples.
std::vector<ListedImage> expected_images(const std::string& listing) {
    std::vector<ListedImage> images;
    for (const pdfimages::Row& row : pdfimages::image_rows(listing)) {
        ListedImage image{pdfimages::zarn_filter_name(row.encoding), row.width, row.height, row.bits_per_component,
                          std::nullopt};
        if (row.encoding == "ccitt" || row.encoding == "jbig2") {
            image.bits_per_component = 8;
            image.bytes = image.width * image.height;
        }
        images.push_back(image);
    }
    return images;
}

std::vector<ListedImage> listed_by_zarn(const nlohmann::json& listing, bool bilevel) {
    std::vector<ListedImage> images;
    for (const nlohmann::json& entry : listing["images"]) {
        ListedImage image{entry["filter"].get<std::string>(), entry["width"].get<std::uint64_t>(),
                          entry["height"].get<std::uint64_t>(), entry["bits_per_component"].get<std::uint64_t>(),
                          std::nullopt};
        if (bilevel)
            image.bytes = entry["bytes"].get<std::uint64_t>();
        images.push_back(image);
    }
    return images;
}

TEST(ImagesCommandE2e, ListingAgreesWithPdfimages) {
    const struct {
        const char* document;
        const char* listing;
        bool bilevel;
    } files[] = {
        {"pdf/tests/data/images/writer.pdf", "pdf/tests/data/images/writer.pdfimages", false},  // PNG and JPEG
        {"pdf/tests/data/images/img2pdf_jpeg.pdf", "pdf/tests/data/images/img2pdf_jpeg.pdfimages", false},
        {"pdf/tests/data/images/img2pdf_jp2.pdf", "pdf/tests/data/images/img2pdf_jp2.pdfimages", false},
        {"pdf/tests/data/images/ps2pdf_inline.pdf", "pdf/tests/data/images/ps2pdf_inline.pdfimages", false},
        {"pdf/tests/data/images/indexed.pdf", "pdf/tests/data/images/indexed.pdfimages", false},
        {"pdf/tests/data/images/logo.pdf", "pdf/tests/data/images/logo.pdfimages", false},  // drawn on 3 pages
        {"pdf/tests/data/bilevel/g4_tiff2pdf.pdf", "app/tests/data/intro/g4_tiff2pdf.pdfimages", true},
        {"pdf/tests/data/bilevel/g3_1d.pdf", "app/tests/data/intro/g3_1d.pdfimages", true},
        {"pdf/tests/data/bilevel/jbig2_generic.pdf", "app/tests/data/intro/jbig2_generic.pdfimages", true},
        {"pdf/tests/data/bilevel/jbig2_text_globals.pdf", "app/tests/data/intro/jbig2_text_globals.pdfimages", true},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.document);
        const std::vector<ListedImage> expected = expected_images(read_source_file(file.listing));
        ASSERT_FALSE(expected.empty());
        RunOutput run = run_zarn({"images", source_file(file.document)}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_FALSE(listing.is_discarded()) << run.out;
        EXPECT_EQ(listing["file"], source_file(file.document));
        EXPECT_EQ(listed_by_zarn(listing, file.bilevel), expected);
    }
}

TEST(ImagesCommandE2e, ExtractedStreamsMatchPdfimages) {
    const struct {
        const char* document;
        const char* written;    // by zarn, in the extract directory
        const char* reference;  // by pdfimages -j / -jp2
    } files[] = {
        {"pdf/tests/data/images/img2pdf_jpeg.pdf", "image-1.jpg", "extract-img2pdf_jpeg-000.jpg"},
        // The second image; the first, a PNG, is decoded and written as raw.
        {"pdf/tests/data/images/writer.pdf", "image-2.jpg", "extract-writer-001.jpg"},
        {"pdf/tests/data/images/img2pdf_jp2.pdf", "image-1.j2k", "extract-img2pdf_jp2-000.jp2"},
        // Encrypted copies of the img2pdf files: the stored bytes come out
        // decrypted, as from the originals.
        {"app/tests/data/intro/encrypted_aes256.pdf", "image-1.jpg", "extract-img2pdf_jpeg-000.jpg"},
        {"app/tests/data/intro/encrypted_rc4.pdf", "image-1.j2k", "extract-img2pdf_jp2-000.jp2"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.document);
        TempDir dir;
        const std::string out = dir.path("out");
        RunOutput run = run_zarn({"images", source_file(file.document), "--extract", out}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string written = out + "/" + file.written;
        const std::string reference = read_source_file(std::string("app/tests/data/intro/") + file.reference);
        EXPECT_EQ(read_file(written).size(), reference.size());
        EXPECT_TRUE(read_file(written) == reference);
        EXPECT_NE(run.out.find("\"extracted_path\": \"" + written + "\""), std::string::npos) << run.out;
    }
}

// Inline images under each transport filter (ASCIIHex, ASCII85,
// RunLength, LZW, Flate, and ASCII85 then Flate for an RGB one; written by
// app/tests/data/render/make_producer_fixtures.py) are extracted as their
// decoded samples. Before, only Flate was decoded and the others were
// written as they lay in the content stream.
TEST(ImagesCommandE2e, InlineImagesAreExtractedDecoded) {
    TempDir dir;
    const std::string out = dir.path("out");
    RunOutput run =
        run_zarn({"images", source_file("app/tests/data/render/inline_filters.pdf"), "--extract", out}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Sample i of grey image n is (16 i + 40 n + 8) % 256; the RGB image's
    // is (16 i, 255 - 16 i, 128).
    const auto grey = [](int n) {
        std::string samples;
        for (int i = 0; i < 16; ++i)
            samples += char((16 * i + 40 * n + 8) % 256);
        return samples;
    };
    std::string rgb;
    for (int i = 0; i < 16; ++i)
        rgb += {char(16 * i), char(255 - 16 * i), char(128)};
    struct Case {
        const char* filter;
        std::string file;
        std::string samples;
    };
    const Case cases[] = {
        {"ASCIIHex", "image-1.raw", grey(0)}, {"ASCII85", "image-2.raw", grey(1)},
        {"RunLength", "image-3.raw", grey(2)}, {"LZW", "image-4.raw", grey(3)},
        {"Flate", "image-5.raw", grey(4)},    {"ASCII85 and Flate", "image-6.raw", rgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(read_file(out + "/" + c.file), c.samples);
    }
}

}  // namespace images_command_test
}  // namespace zarn::app::testing
