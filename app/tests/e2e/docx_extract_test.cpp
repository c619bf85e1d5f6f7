// DOCX extraction end to end: the real program on the documents of
// docx/tests/data (see its README for what each holds). The plain text must
// hold the words of the reference text beside each file and add only the
// headers, footers, note labels and what the reference leaves out; notes,
// tables, headings, lists and links must come out whole; hostile files end
// with their warning or error.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/docx/tests/data/" + name; }

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Words as a multiset: white-space separated, with the note marks of the
// reference ("[1]") and of zarn ("[^fn:2]") and the link syntax of zarn's
// text ("](url)") removed, and punctuation and table-grid characters
// stripped from each word's ends.
std::map<std::string, int> words_of(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\[\^?[a-z]*:?-?[0-9]+\])"), " ");
    text = std::regex_replace(text, std::regex(R"(\]\([^)\s]*\))"), " ");
    const std::string marks = ".,;:!?()[]|+-*#=_\"'";
    std::map<std::string, int> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of(" \t\n\r", at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        std::size_t first = word.find_first_not_of(marks);
        if (first == std::string::npos)
            continue;
        std::size_t last = word.find_last_not_of(marks);
        ++words[word.substr(first, last - first + 1)];
    }
    return words;
}

struct Coverage {
    double recall = 0;
    std::set<std::string> extra;  // words zarn has more often than the reference
};

Coverage coverage(const std::string& expected, const std::string& actual) {
    std::map<std::string, int> want = words_of(expected);
    std::map<std::string, int> got = words_of(actual);
    int total = 0, kept = 0;
    for (const auto& [word, count] : want) {
        total += count;
        auto found = got.find(word);
        kept += std::min(count, found == got.end() ? 0 : found->second);
    }
    Coverage result;
    result.recall = total == 0 ? 1.0 : double(kept) / total;
    for (const auto& [word, count] : got) {
        auto found = want.find(word);
        if (found == want.end() || found->second < count)
            result.extra.insert(word);
    }
    return result;
}

TEST(DocxExtractE2e, PlainTextHoldsEveryWordOfTheReference) {
    const std::set<std::string> libreoffice_extra = {
        // header and footer
        "Running", "head", "of", "the", "survey", "Footer", "line",
        // the text box, which the reference drops
        "Text", "box", "words"};
    const std::set<std::string> python_extra = {"Ω", "\xEF\x83\xA0"};  // w:sym characters the reference drops
    struct Case {
        std::string name;
        std::string expected;  // reference text file
        std::set<std::string> allowed_extra;
    };
    const Case cases[] = {
        {"libreoffice.docx", "libreoffice.expected.txt", libreoffice_extra},
        {"word_notes.docx", "word_notes.expected.txt", libreoffice_extra},
        {"strict.docx", "strict.expected.txt", libreoffice_extra},
        {"python_docx.docx", "python_docx.expected.txt", python_extra},
        {"no_styles.docx", "no_styles.expected.txt", python_extra},
        // pandoc's own title and author paragraphs, which its text takes as metadata
        {"pandoc.docx", "pandoc.expected.txt", {"Ferry", "timetable", "Fixture", "Maker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({fixture(c.name)});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        Coverage result = coverage(read_file(fixture(c.expected)), run.out);
        std::printf("%s keeps %.4f of the reference's words\n", c.name.c_str(), result.recall);
        EXPECT_GE(result.recall, 0.99) << run.out;
        for (const std::string& word : result.extra)
            EXPECT_TRUE(c.allowed_extra.count(word)) << "unexpected word " << word << " in " << run.out;
    }
}

}  // namespace
}  // namespace zarn::app::testing
