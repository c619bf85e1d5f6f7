// Pictures of Office and OpenDocument files, end to end, on the files that
// LibreOffice wrote from app/tests/data/pictures/*.fod? (make_fixtures.py
// there): `zarn images` lists the stored pictures of every format alike,
// `--extract` writes their bytes, and Markdown with `--image-dir` writes
// every picture it links.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace office_pictures_test {

// Path from the source root. File names are appended to it directly, so the trailing slash has to
// stay.
const std::string data_dir = "app/tests/data/pictures/";

// One entry of the `zarn images` listing, cut down to what the tests compare. The defaulted
// equality covers all four fields, so a picture with the right dimensions but a different stored
// size still fails.
struct Listed {
    std::string filter;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bytes = 0;
    bool operator==(const Listed&) const = default;
};

// GoogleTest finds this through the namespace of Listed and prints a mismatch as "png 24x16 N
// bytes" instead of raw memory.
std::ostream& operator<<(std::ostream& out, const Listed& image) {
    return out << image.filter << ' ' << image.width << 'x' << image.height << ' ' << image.bytes << " bytes";
}

// The two pictures of the fixtures as they were embedded.
Listed png() { return {"png", 24, 16, read_source_file(data_dir + "picture.png").size()}; }
// The dimensions are literals and must be edited if the picture is replaced; the byte count
// follows the file on disk.
Listed jpeg() { return {"jpeg", 32, 20, read_source_file(data_dir + "picture.jpg").size()}; }

// Runs `zarn images` on a fixture, with `extra` appended after the file, and returns the entries
// in the order listed. It demands exit status 0 and a silent stderr.
std::vector<Listed> listed(const std::string& file, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"images", source_file(data_dir + file)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const RunOutput run = run_zarn(arguments, bounded());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // With exceptions turned off, malformed output comes back as a discarded value, which has to
    // be tested before the value is indexed.
    const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
    std::vector<Listed> images;
    if (listing.is_discarded() || !listing["images"].is_array()) {
        // The ASSERT macros return void and cannot be used in a function with a result, so the
        // failure is recorded here and the empty list makes the caller's comparison fail too.
        ADD_FAILURE() << run.out;
        return images;
    }
    for (const nlohmann::json& entry : listing["images"])
        images.push_back(Listed{entry["filter"].get<std::string>(), entry["width"].get<std::uint64_t>(),
                                entry["height"].get<std::uint64_t>(), entry["bytes"].get<std::uint64_t>()});
    return images;
}

TEST(OfficePicturesE2e, EveryFormatListsTheStoredPictures) {
    const struct {
        const char* file;
        std::vector<Listed> expected;
    } files[] = {
        {"report.docx", {png(), jpeg()}}, {"report.odt", {png(), jpeg()}}, {"report.rtf", {png(), jpeg()}},
        {"slides.pptx", {png()}},         {"slides.odp", {png()}},         {"sheet.xlsx", {jpeg()}},
        {"sheet.ods", {jpeg()}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        EXPECT_EQ(listed(file.file), file.expected);
    }
}

TEST(OfficePicturesE2e, ExtractWritesTheStoredBytes) {
    for (const char* file : {"report.docx", "report.odt", "report.rtf"}) {
        SCOPED_TRACE(file);
        TempDir dir;
        const std::string out = dir.path("out");
        // This call performs the extraction as well as counting the entries; a wrong count ends
        // the test before the files are read.
        ASSERT_EQ(listed(file, {"--extract", out}).size(), 2u);
        // Extracted files are numbered from 1, while Markdown links start at image-0. Comparing
        // inside EXPECT_TRUE keeps binary data out of the failure message.
        EXPECT_TRUE(read_file(out + "/image-1.png") == read_source_file(data_dir + "picture.png"));
        EXPECT_TRUE(read_file(out + "/image-2.jpg") == read_source_file(data_dir + "picture.jpg"));
    }
}

// The targets of the Markdown image links "![alt](target)" of a text.
std::vector<std::string> image_links(const std::string& markdown) {
    std::vector<std::string> targets;
    // For "![A](b.png)" the "](" is at 3 and the ")" at 10, so the target is the 5 characters from
    // 5, "b.png".
    for (std::size_t at = markdown.find("!["); at != std::string::npos; at = markdown.find("![", at + 2)) {
        const std::size_t open = markdown.find("](", at);
        // A missing "](" carries npos into `close`, so one test covers both cases. Stopping there
        // loses nothing, since no later link could be complete either.
        const std::size_t close = open == std::string::npos ? open : markdown.find(')', open);
        if (close == std::string::npos)
            break;
        targets.push_back(markdown.substr(open + 2, close - open - 2));
    }
    return targets;
}

TEST(OfficePicturesE2e, MarkdownImageDirHoldsEveryLinkedFile) {
    const struct {
        const char* file;
        std::vector<std::string> links;
    } files[] = {
        {"report.docx", {"image-0.png", "image-1.jpg"}},
        {"report.odt", {"image-0.png", "image-1.jpg"}},
        {"report.rtf", {"image-0.png", "image-1.jpg"}},
        {"slides.pptx", {"image-0.png"}},
        {"slides.odp", {"image-0.png"}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        TempDir dir;
        const std::string images = dir.path("images");
        const RunOutput run = run_zarn(
            {"--out", "markdown", "--image-dir", images, source_file(data_dir + file.file)}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::vector<std::string> links = image_links(run.out);
        EXPECT_EQ(links, file.links) << run.out;
        // Walks the links really written, not the expected ones, so each must have its file even
        // when the lists differ.
        for (const std::string& link : links)
            EXPECT_TRUE(std::filesystem::is_regular_file(images + "/" + link)) << link;
        EXPECT_TRUE(read_file(images + "/image-0.png") == read_source_file(data_dir + "picture.png"));
    }
}

TEST(OfficePicturesE2e, PicturesStandWhereTheDocumentPlacesThem) {
    const RunOutput run = run_zarn({"--out", "markdown", source_file(data_dir + "report.docx")}, bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::size_t survey = run.out.find("Survey of the harbour");
    const std::size_t first = run.out.find("![A gradient](image-0.png)");
    const std::size_t between = run.out.find("Between the pictures.");
    const std::size_t second = run.out.find("](image-1.jpg)");
    const std::size_t after = run.out.find("After the pictures.");
    ASSERT_NE(after, std::string::npos) << run.out;
    // A text that is not found has the offset npos, the largest value. Since `after` is known to
    // be found, the strict chain also fails when any earlier piece is missing.
    EXPECT_TRUE(survey < first && first < between && between < second && second < after) << run.out;
}

}  // namespace office_pictures_test
}  // namespace zarn::app::testing
