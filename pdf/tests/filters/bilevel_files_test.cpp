// Bi-level images of PDF files other writers made: each image stream decodes
// through the document's filter chain to exactly the pixels another reader
// gives (recorded as a CRC-32 of one byte per pixel, 0x00 black, by the
// scripts that made the files).
#include "core/src/inflate.h"
#include "core/tests/source_files.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/resolve/resolver_test_support.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace bilevel_files_test {

struct ExpectedImage {
    std::string file;
    std::uint32_t object = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t crc = 0;
};

std::vector<std::uint8_t> read_bytes(const std::string& path) { return core::testing::read_file_bytes(path); }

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

// One JBIG2 segment: its number, type and data, referring to nothing, on
// page 1.
std::string jbig2_segment(std::uint32_t number, std::uint8_t type, const std::string& data) {
    std::string out;
    auto put_u32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((value >> shift) & 0xFF);
    };
    put_u32(number);
    out += char(type);
    out += '\0';  // no referred-to segments
    out += '\1';  // page 1
    put_u32(std::uint32_t(data.size()));
    return out + data;
}

TEST(BilevelStreams, DamagedOrHugeStreamsWarnOrFail) {
    const std::vector<std::uint8_t> g4 = read_bytes(std::string(ZARN_SOURCE_DIR) + "/image/tests/data/ccitt/table_p1.g4");
    ASSERT_FALSE(g4.empty());
    const std::string half_g4(g4.begin(), g4.begin() + g4.size() / 2);
    // A page of 60,000 × 60,000 pixels from 30 bytes.
    std::string huge_page("\0\0\xEA\x60\0\0\xEA\x60", 8);
    huge_page += std::string(11, '\0');
    const std::string huge_jbig2 = jbig2_segment(1, 48, huge_page);
    // A white page of 8 × 8 pixels.
    const std::string small_jbig2 = jbig2_segment(1, 48, std::string("\0\0\0\x08\0\0\0\x08", 8) + std::string(11, '\0'));

    testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    const std::uint32_t truncated = pdf.stream(
        half_g4, "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 850 /Rows 1100 >> /Width 850 /Height 1100");
    const std::uint32_t huge = pdf.stream(huge_jbig2, "/Filter /JBIG2Decode /Width 60000 /Height 60000");
    // Its own globals: the stream decoded as a page, then read as segments.
    const std::uint32_t cyclic = pdf.next_number();
    pdf.stream(small_jbig2, "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals " + std::to_string(cyclic) + " 0 R >>");
    pdf.xref_table();
    auto [resolver, sink] = testing::open_resolver(pdf.bytes());

    auto decode = [&](std::uint32_t number) {
        auto stream = resolve_stream(resolver, ObjRef{number, 0});
        EXPECT_TRUE(stream.ok());
        return decode_stream_data(resolver, stream.value(), ObjRef{number, 0});
    };
    {
        SCOPED_TRACE("truncated Group 4: the coded bytes pass through with a warning");
        sink->records.clear();
        auto data = decode(truncated);
        ASSERT_TRUE(data.ok()) << data.error().text();
        EXPECT_EQ(std::string(data.value().begin(), data.value().end()), half_g4);
        ASSERT_EQ(sink->records.size(), 1u);
        EXPECT_EQ(sink->records[0].message, "CCITTFaxDecode: decoding failed, passing through raw data");
    }
    {
        SCOPED_TRACE("a huge JBIG2 page: the size limit");
        auto data = decode(huge);
        ASSERT_FALSE(data.ok());
        EXPECT_NE(data.error().text().find("decompressed size limit (262144000 bytes) exceeded"), std::string::npos)
            << data.error().text();
    }
    {
        SCOPED_TRACE("JBIG2 that is its own globals: pixels are no segments");
        sink->records.clear();
        auto data = decode(cyclic);
        ASSERT_TRUE(data.ok()) << data.error().text();
        EXPECT_EQ(std::string(data.value().begin(), data.value().end()), small_jbig2);
        ASSERT_EQ(sink->records.size(), 1u);
        EXPECT_EQ(sink->records[0].message, "JBIG2Decode: decoding failed, passing through raw data");
    }
}

}  // namespace bilevel_files_test
}  // namespace zarn::pdf
