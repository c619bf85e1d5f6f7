// Documents written by real programs: rtf/tests/data/make_fixtures.py made
// them from one content (a heading, bold and italic words, non-ASCII text, a
// hyperlink, a footnote, a 2x2 table and a PNG picture).
#include "rtf/src/convert.h"
#include "rtf/src/page.h"
#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::rtf {
namespace {

std::vector<std::uint8_t> read_fixture(const std::string& name) {
    std::ifstream file(std::string(ZARN_SOURCE_DIR) + "/rtf/tests/data/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const RtfRun* find_run(const RtfDocument& document, std::string_view text) {
    for (const RtfParagraph& paragraph : document.paragraphs) {
        for (const RtfRun& run : paragraph.runs) {
            if (run.text == text)
                return &run;
        }
    }
    return nullptr;
}

TEST(RtfFixtures, WrittenByLibreOfficeAndPandoc) {
    struct Case {
        std::string file;
        std::string leading_paragraphs;  // before the content both share
        std::string order;
        std::optional<std::string> author;
        std::size_t warnings;
    };
    const Case cases[] = {
        // LibreOffice writes the heading's (empty) list label as a tab.
        {"libreoffice.rtf", "\tQuarterly Report|", "PPPPPTPIP", "Ann Writer", 8},
        // pandoc writes the title block as paragraphs and no information group.
        {"pandoc.rtf", "Fixture report| Ann Writer|Quarterly Report|", "PPPPPPPTPIP", std::nullopt, 0},
    };
    const std::string shared =
        "Plain text with bold words and italic words.|"
        "Non-ASCII: Gr\u00FC\u00DFe, \u041F\u0440\u0438\u0432\u0435\u0442, Za\u017C\u00F3\u0142\u0107, "
        "\u65E5\u672C\u8A9E.|"
        "Visit the example site today.|"
        "A claim with a note.|"
        "Between table and picture.|"
        "Closing paragraph.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::uint8_t> bytes = read_fixture(c.file);
        auto parsed = rtf_parse(bytes);
        ASSERT_TRUE(parsed.ok());
        const RtfDocument& document = parsed.value();

        EXPECT_EQ(testing::paragraph_texts(document), c.leading_paragraphs + shared);
        EXPECT_EQ(testing::table_texts(document), "Name,Value/Apples,42");
        EXPECT_EQ(testing::order_of(document), c.order);
        EXPECT_EQ(document.author, c.author);
        EXPECT_EQ(document.warnings.size(), c.warnings);

        const RtfRun* bold = find_run(document, "bold words");
        ASSERT_NE(bold, nullptr);
        EXPECT_TRUE(bold->flags.bold);
        const RtfRun* italic = find_run(document, "italic words");
        ASSERT_NE(italic, nullptr);
        EXPECT_TRUE(italic->flags.italic);
        const RtfRun* link = find_run(document, "the example site");
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->hyperlink);
        EXPECT_EQ(*link->hyperlink, "https://example.org/report");

        std::vector<core::PageImage> images = rtf_page_images(document);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].format, core::ImageFormat::Png);
        EXPECT_EQ(images[0].width, 4u);
        EXPECT_EQ(images[0].height, 3u);
        EXPECT_EQ(images[0].data.size(), 99u);

        auto converted = rtf_build_document(std::move(parsed).value());
        ASSERT_TRUE(converted.ok());
        ASSERT_TRUE(converted.value().relationships);
        EXPECT_EQ(converted.value().relationships->hyperlinks,
                  std::vector<std::string>{"https://example.org/report"});
        EXPECT_EQ(converted.value().images.size(), 1u);
    }
}

TEST(RtfFixtures, LibreOfficeInformationGroup) {
    std::vector<std::uint8_t> bytes = read_fixture("libreoffice.rtf");
    auto parsed = rtf_parse(bytes);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().title, "Fixture report");
    EXPECT_EQ(parsed.value().subject, "RTF reading");
}

}  // namespace
}  // namespace zarn::rtf
