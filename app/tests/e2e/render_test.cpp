// Rendering end to end: the real program draws the PDFs of
// app/tests/data/render (made by make_fixtures.py there from LibreOffice,
// img2pdf, opj_compress, pikepdf and qpdf). Each page's PNG is decoded here
// and compared in grey with the 50 dpi reference that pdftoppm drew when the
// fixtures were made; references.tsv gives every page's size in pixels and
// whether its pixels are compared.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"
#include "core/src/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace {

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
    std::istringstream lines(read_source_file(fixture_dir + "references.tsv"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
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

// An 8-bit grey image, rows from the top.
struct Grey {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// A binary PGM with a maximum of 255, as pdftoppm writes it.
std::optional<Grey> read_pgm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    unsigned maximum = 0;
    Grey image;
    in >> magic >> image.width >> image.height >> maximum;
    if (!in || magic != "P5" || maximum != 255)
        return std::nullopt;
    in.get();  // the one whitespace byte before the samples
    const std::size_t size = std::size_t(image.width) * image.height;
    const std::size_t at = std::size_t(in.tellg());
    if (bytes.size() < at + size)
        return std::nullopt;
    image.pixels.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
    return image;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// What the PNG of a rendered page holds, or why it could not be read.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Grey grey;  // empty unless the image data was asked for and read
    std::string fault;
};

// Reads the chunks of an 8-bit RGB PNG (each CRC checked), inflates its
// image data to H × (1 + 3W) bytes with filter 0 on every row and, when
// `pixels` is set, turns it to grey with the weights of the comparison
// script.
DecodedPng decode_png(const std::string& bytes, bool pixels) {
    DecodedPng png;
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.compare(0, 8, signature) != 0) {
        png.fault = "no PNG signature";
        return png;
    }
    std::string idat;
    bool ended = false;
    for (std::size_t at = 8; at < bytes.size() && !ended;) {
        if (bytes.size() - at < 12) {
            png.fault = "a truncated chunk";
            return png;
        }
        const std::uint32_t length = big_endian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (bytes.size() - at - 12 < length) {
            png.fault = "chunk " + type + " runs past the end";
            return png;
        }
        const auto* typed = reinterpret_cast<const std::uint8_t*>(bytes.data() + at + 4);
        if (core::crc32({typed, 4 + std::size_t(length)}) != big_endian(bytes, at + 8 + length)) {
            png.fault = "chunk " + type + " has a wrong CRC";
            return png;
        }
        const std::string data = bytes.substr(at + 8, length);
        if (at == 8) {
            if (type != "IHDR" || length != 13 || data.substr(8) != std::string("\x08\x02\x00\x00\x00", 5)) {
                png.fault = "the first chunk is no 8-bit RGB IHDR";
                return png;
            }
            png.width = big_endian(data, 0);
            png.height = big_endian(data, 4);
        }
        if (type == "IDAT")
            idat += data;
        ended = type == "IEND";
        at += 12 + length;
    }
    if (!ended) {
        png.fault = "no IEND chunk";
        return png;
    }
    if (!pixels)
        return png;
    const std::size_t stride = 1 + 3 * std::size_t(png.width);
    const std::size_t expected = stride * png.height;
    std::vector<std::uint8_t> filtered;
    const core::InflateOutcome outcome =
        core::inflate_buffer({reinterpret_cast<const std::uint8_t*>(idat.data()), idat.size()},
                             core::DeflateWrapper::Zlib, expected, filtered);
    if (outcome.end != core::InflateEnd::Finished || outcome.checksum_ignored || filtered.size() != expected) {
        png.fault = "the image data inflates to " + std::to_string(filtered.size()) + " bytes, not " +
                    std::to_string(expected);
        return png;
    }
    png.grey.width = png.width;
    png.grey.height = png.height;
    png.grey.pixels.reserve(std::size_t(png.width) * png.height);
    for (std::size_t row = 0; row < png.height; ++row) {
        const std::uint8_t* line = filtered.data() + row * stride;
        if (line[0] != 0) {
            png.fault = "row " + std::to_string(row) + " has filter " + std::to_string(line[0]);
            return png;
        }
        for (std::size_t x = 0; x < png.width; ++x) {
            const std::uint8_t* rgb = line + 1 + 3 * x;
            png.grey.pixels.push_back(std::uint8_t((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000));
        }
    }
    return png;
}

// The mean absolute difference over the part both images cover.
double mean_difference(const Grey& a, const Grey& b) {
    const std::uint32_t width = std::min(a.width, b.width);
    const std::uint32_t height = std::min(a.height, b.height);
    if (width == 0 || height == 0)
        return 255;
    double sum = 0;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            sum += std::abs(int(a.pixels[y * a.width + x]) - int(b.pixels[y * b.width + x]));
    return sum / (double(width) * height);
}

// The names of the files in `dir`, sorted.
std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> page_files(std::size_t count) {
    std::set<std::string> names;
    for (std::size_t page = 0; page < count; ++page)
        names.insert("page-" + std::to_string(page) + ".png");
    return names;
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
        {"no dots per inch, each selected page fails",
         {three_pages, "--dpi", "0", "--pages", "2-3"},
         "zarn render: warning: page 0: page has zero dimensions\n"
         "zarn render: warning: page 1: page has zero dimensions\n" +
             no_pages + "3 attempted)\n",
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

TEST(RenderE2e, SelectedPagesAreNumberedFromZero) {
    TempDir dir;
    const std::string out = dir.path("out");
    RunOutput run = run_zarn({"render", fixture("bit_depths.pdf"), "-o", out, "--dpi", "50", "--pages", "2-3"},
                             bounded());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(listing(out), page_files(2));
}

}  // namespace
}  // namespace zarn::app::testing
