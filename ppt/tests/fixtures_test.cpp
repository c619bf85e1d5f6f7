// The reader on presentations LibreOffice wrote (see
// ppt/tests/data/make_fixtures.py): each .words file beside a fixture holds,
// per slide, the words of that slide's text in the source presentation.
#include "ppt/src/open.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::ppt {
namespace fixtures_test {

using test::Bytes;

std::string data_path(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/ppt/tests/data/" + name; }

Bytes read_file(const std::string& name) {
    std::ifstream in(data_path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One list of words per slide.
std::vector<std::vector<std::string>> read_words(const std::string& name) {
    std::ifstream in(data_path(name));
    std::vector<std::vector<std::string>> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        out.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    return out;
}

std::string joined(const std::vector<PptTextBlock>& blocks) {
    std::string out;
    for (const PptTextBlock& block : blocks)
        out += block.text + "\n";
    return out;
}

// The first word of `words` that `text` does not hold after the words
// before it; empty when every word is there in order.
std::string first_missing(const std::string& text, const std::vector<std::string>& words) {
    std::size_t at = 0;
    for (const std::string& word : words) {
        const std::size_t found = text.find(word, at);
        if (found == std::string::npos)
            return word;
        at = found + word.size();
    }
    return {};
}

TEST(PptFixtures, ReadsEverySlidesTextInOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        // LibreOffice writes the frames of the flat ODP as plain text
        // shapes, none a title placeholder, so the deck has no title.
        {"deck", std::nullopt},
        // The template's title placeholder holds a line break.
        {"yellow_idea", "YELLOW IDEA\nTEMPLATE"},
        // No slide has a title: the one stored in the file's properties.
        {"midnightblue", "Midnightblue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto words = read_words(std::string(c.name) + ".words");
        ASSERT_FALSE(words.empty());
        auto sink = std::make_shared<test::RecordingSink>();
        auto opened = open_ppt(read_file(std::string(c.name) + ".ppt"), sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const PptDocument& document = opened.value();
        ASSERT_EQ(document.slides.size(), words.size());
        EXPECT_EQ(document.metadata.page_count, words.size());
        EXPECT_EQ(document.metadata.title, c.title);
        for (std::size_t k = 0; k < words.size(); ++k) {
            SCOPED_TRACE(k);
            const std::string text = joined(document.slides[k].text_blocks);
            EXPECT_EQ(first_missing(text, words[k]), "") << text;
        }
        EXPECT_TRUE(sink->warnings.empty());
    }
}

TEST(PptFixtures, AttachesSpeakerNotesToTheirSlide) {
    auto opened = open_ppt(read_file("deck.ppt"), std::make_shared<test::RecordingSink>());
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const std::vector<PptSlide>& slides = opened.value().slides;
    ASSERT_EQ(slides.size(), 4u);
    for (std::size_t k = 0; k < slides.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string notes = joined(slides[k].notes);
        if (k == 2)
            EXPECT_NE(notes.find("Mention the new warehouse lease.\nThank the logistics team."), std::string::npos)
                << notes;
        else
            EXPECT_EQ(notes.find_first_not_of(" \n"), std::string::npos) << notes;
    }
}

}  // namespace fixtures_test
}  // namespace zarn::ppt
