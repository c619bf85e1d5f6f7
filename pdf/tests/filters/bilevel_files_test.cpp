// Bi-level images of PDF files other writers made: each image stream decodes
// through the document's filter chain to exactly the pixels another reader
// gives (recorded as a CRC-32 of one byte per pixel, 0x00 black, by the
// scripts that made the files).
#include "core/src/inflate.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace {

struct ExpectedImage {
    std::string file;
    std::uint32_t object = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t crc = 0;
};

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines "file object width height crc32" of a list; # starts a comment.
std::vector<ExpectedImage> read_expected(const std::string& path) {
    std::vector<ExpectedImage> images;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ExpectedImage image;
        std::string crc;
        fields >> image.file >> image.object >> image.width >> image.height >> crc;
        image.crc = std::uint32_t(std::stoul(crc, nullptr, 16));
        images.push_back(image);
    }
    return images;
}

TEST(BilevelFiles, ImagesDecodeToTheirPixels) {
    std::vector<ExpectedImage> images = read_expected("tests/data/bilevel/expected.txt");
    // The JBIG2 files of the test encoder, and CCITT files as another
    // writer stores them (without /Columns and /Rows).
    for (const char* list : {"tests/data/bilevel/expected_jbig2.txt", "tests/data/bilevel/expected_producers.txt"}) {
        const std::vector<ExpectedImage> more = read_expected(list);
        images.insert(images.end(), more.begin(), more.end());
    }
    ASSERT_GE(images.size(), 8u);
    for (const ExpectedImage& image : images) {
        SCOPED_TRACE(image.file);
        auto sink = std::make_shared<testing::RecordingSink>();
        PdfOpenOptions options;
        options.diagnostics = sink;
        auto document = open_pdf_document(read_bytes("tests/data/bilevel/" + image.file), options);
        ASSERT_TRUE(document.ok()) << document.error().text();
        PdfResolver& resolver = *document.value().resolver;
        auto object = resolve_object(resolver, ObjRef{image.object, 0});
        ASSERT_TRUE(object.ok());
        const auto* stream = std::get_if<PdfStream>(&object.value().value);
        ASSERT_NE(stream, nullptr);
        auto pixels = decode_stream_data(resolver, *stream, ObjRef{image.object, 0});
        ASSERT_TRUE(pixels.ok()) << pixels.error().text();
        EXPECT_EQ(pixels.value().size(), image.width * image.height);
        EXPECT_EQ(core::crc32(pixels.value()), image.crc);
        // The filter chain's warnings; the files' indirect /Length entries
        // give a warning of their own while parsing.
        for (const PdfWarning& record : sink->records) {
            if (record.kind == PdfWarningKind::UnsupportedFilter || record.kind == PdfWarningKind::DecodeError)
                ADD_FAILURE() << record.message;
        }
    }
}

}  // namespace
}  // namespace zarn::pdf
