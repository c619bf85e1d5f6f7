// CJK text of composite fonts that carry no ToUnicode map and no font
// program: the real program on the cjk_cid_* fixtures of pdf/tests/data/text,
// against the text pdftotext gave for them (make_cjk_cid.py made both).
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace cjk_cid_text_test {

std::string text_fixture(const std::string& name) {
    return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/text/" + name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The characters of UTF-8 text other than white space, each with its count:
// line breaks and spaces between CJK characters differ between extractors
// without changing the text.
std::map<std::string, int> character_counts(const std::string& text) {
    std::map<std::string, int> counts;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string character = text.substr(i, length);
        i += length;
        if (character != " " && character != "\n" && character != "\f" && character != "\t" &&
            character != "\u3000")
            ++counts[character];
    }
    return counts;
}

// The share of the expected characters (with repeats) that the text has.
double character_recall(const std::string& expected, const std::string& text) {
    std::map<std::string, int> have = character_counts(text);
    int total = 0;
    int found = 0;
    for (const auto& [character, count] : character_counts(expected)) {
        total += count;
        found += std::min(count, have[character]);
    }
    return total == 0 ? 1.0 : double(found) / total;
}

std::string without_white_space(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\f')
            kept += c;
    return kept;
}

TEST(CjkCidTextE2e, CollectionsGiveTheTextOfFontsWithoutToUnicode) {
    struct Case {
        const char* name;
        std::vector<std::string> phrases;  // in reading order, white space removed
    };
    const Case cases[] = {
        {"cjk_cid_platex", {"吾輩は猫である。名前はまだ無い。", "亜細亜の東にある島国で", "「括弧」や（丸括弧）も使う。"}},
        {"cjk_cid_encodings",
         {"亜細亜の東、", "漢字と仮名の混ざった文。", "中文简体字的句子", "繁體中文的句子。", "한국어", "유니코드"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({text_fixture(std::string(c.name) + ".pdf")});
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::string expected = read_file(text_fixture(std::string(c.name) + ".expected.txt"));
        ASSERT_FALSE(expected.empty());
        EXPECT_GE(character_recall(expected, run.out), 0.98) << run.out;
        std::string text = without_white_space(run.out);
        for (const auto& phrase : c.phrases)
            EXPECT_NE(text.find(phrase), std::string::npos) << phrase << " in " << run.out;
        EXPECT_EQ(run.out.find("\xEF\xBF\xBD"), std::string::npos) << run.out;
    }
}

}  // namespace cjk_cid_text_test
}  // namespace zarn::app::testing
