/*
 * Checks how ZIP packages and compound files are told apart by what they hold, on archives built
 * in memory. A ZIP is judged by its mimetype entry or by the overrides in its content types part,
 * a compound file by the names of its streams. The last test writes files to disk and runs
 * open_path_input and detect_path_format on one input, to see how much of the file that input
 * holds afterwards and whether the content or the name decided.
 */
#include "app/src/format/container_probe.h"
#include "app/src/format/detect.h"

#include "app/tests/format/temp_dir.h"
#include "containers/tests/cfb/cfb_builder.h"
#include "containers/tests/zip/zip_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app {
namespace container_detect_test {

using core::Format;
namespace zt = containers::testing;

std::vector<std::uint8_t> package(std::vector<zt::TestEntry> entries) { return zt::build_zip(entries); }

// The Default element only gives the generic XML type for an extension and names no format. With
// empty overrides the part is therefore well formed and still matches nothing.
std::string content_types(std::string_view overrides) {
    return std::string("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>") +
           std::string(overrides) + "</Types>";
}

// The part name is the same for each type and is no entry of these archives, so the content type
// alone has to decide. For example, "spreadsheetml.sheet.main" ends up as
// "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml".
std::string override_of(std::string_view type) {
    return "<Override PartName=\"/x.xml\" ContentType=\"application/vnd.openxmlformats-officedocument." +
           std::string(type) + "+xml\"/>";
}

TEST(ContainerDetection, ZipPackagesByMimetypeOrContentTypes) {
    struct Case {
        std::string name;
        std::vector<zt::TestEntry> entries;
        Format expected;
    };
    // The odt type ends in a newline and has to match all the same. A mimetype entry settles the
    // question even when its type is not one of ours: the EPUB package gives None although its
    // content types would say Docx.
    const Case cases[] = {
        {"odt", {zt::stored_entry("mimetype", "application/vnd.oasis.opendocument.text\n")}, Format::Odt},
        {"ods", {zt::stored_entry("mimetype", "application/vnd.oasis.opendocument.spreadsheet")}, Format::Ods},
        {"odp", {zt::stored_entry("mimetype", "application/vnd.oasis.opendocument.presentation")}, Format::Odp},
        {"other media type wins over content types",
         {zt::stored_entry("mimetype", "application/epub+zip"),
          zt::stored_entry("[Content_Types].xml", content_types(override_of("wordprocessingml.document.main")))},
         Format::None},
        {"docx", {zt::stored_entry("[Content_Types].xml", content_types(override_of("wordprocessingml.document.main")))},
         Format::Docx},
        {"xlsx after an unrelated override",
         {zt::stored_entry("[Content_Types].xml",
                           content_types("<Override PartName=\"/a\" ContentType=\"application/xml\"/>" +
                                         override_of("spreadsheetml.sheet.main")))},
         Format::Xlsx},
        {"pptx with a differently cased part name",
         {zt::stored_entry("[content_types].XML", content_types(override_of("presentationml.presentation.main")))},
         Format::Pptx},
        {"only Default elements", {zt::stored_entry("[Content_Types].xml", content_types(""))}, Format::None},
        {"plain archive", {zt::stored_entry("readme.txt", "hello")}, Format::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes come without a file name, so there is no extension to fall back on and None is the
        // final answer.
        EXPECT_EQ(detect_format(package(c.entries)), c.expected);
    }
}

TEST(ContainerDetection, CompoundFilesByStreamName) {
    struct Case {
        std::string name;
        std::vector<std::string> streams;
        Format expected;
    };
    // In the case where doc wins, Workbook is added first, so the result follows a precedence of
    // names and not the order in which the streams were added.
    const Case cases[] = {
        {"doc", {"WordDocument"}, Format::Doc},
        {"xls", {"Workbook"}, Format::Xls},
        {"old xls", {"Book"}, Format::Xls},
        {"ppt", {"PowerPoint Document"}, Format::Ppt},
        {"doc wins over xls", {"Workbook", "WordDocument"}, Format::Doc},
        {"names are matched ignoring case", {"WORDDOCUMENT"}, Format::Doc},
        {"unknown streams", {"Contents"}, Format::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        containers::testing::CfbBuilder builder;
        // The streams hold eight filler bytes, so the name has to be enough for a match.
        for (const std::string& stream : c.streams)
            builder.add_stream(stream, std::vector<std::uint8_t>(8, 0x41));
        EXPECT_EQ(detect_format(builder.build()), c.expected);
    }
}

// Detection reads 8,192 bytes of a file, and a container candidate whole;
// what it read stays in the input for the reader.
TEST(ContainerDetection, FilesAreReadWholeOnlyForContainers) {
    testing::TempDir dir;
    auto docx = package({zt::stored_entry("[Content_Types].xml", content_types(override_of("wordprocessingml.document.main")))});
    std::string docx_text(docx.begin(), docx.end());
    // Longer than the detection prefix, and stored unpacked.
    std::string long_docx_text = [] {
        // The 20,000 stored bytes push the end of the archive past the 8,192 that detection reads
        // first. A ZIP keeps its central directory at the end, so this package can be recognised
        // only once the rest has been read.
        auto bytes = package({zt::stored_entry("[Content_Types].xml", content_types(override_of("wordprocessingml.document.main"))),
                              zt::stored_entry("word/document.xml", std::string(20'000, 'w'))});
        return std::string(bytes.begin(), bytes.end());
    }();
    struct Case {
        std::string name;
        std::string content;
        Format expected;
        // Bytes the input holds once detection is done.
        std::size_t held;
        // What the content alone was recognised as; it differs from the expected format where the
        // name decided.
        Format container;
    };
    // The .bin names say nothing, so those two rest on their content. Thirty bytes are just the
    // fixed part of the first local file header: the signature is there but no directory, so
    // cut.xlsx is Xlsx by name with no container recognised. Of the 20,000 bytes of notes.md only
    // the first 8,192 are held.
    const Case cases[] = {
        {"report.bin", docx_text, Format::Docx, docx_text.size(), Format::Docx},
        {"long.bin", long_docx_text, Format::Docx, long_docx_text.size(), Format::Docx},
        // A truncated archive is no match, and the name decides.
        {"cut.xlsx", docx_text.substr(0, 30), Format::Xlsx, 30, Format::None},
        {"notes.md", std::string(20'000, 'a'), Format::Markdown, 8192, Format::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = open_path_input(dir.write(c.name, c.content), 1 << 20);
        ASSERT_TRUE(input.ok()) << input.error().text();
        // Detection may read more into the input, so the same object is passed here and looked at
        // only afterwards.
        auto detected = detect_path_format(input.value());
        ASSERT_TRUE(detected.ok()) << detected.error().text();
        EXPECT_EQ(detected.value(), c.expected);
        EXPECT_EQ(input.value().bytes().size(), c.held);
        EXPECT_EQ(input.value().recognised_container(), c.container);
    }
}

}  // namespace container_detect_test
}  // namespace zarn::app
