// Text fidelity on real files: every NAME.pdf of pdf/tests/data/text that
// has a NAME.expected.txt (the text pdftotext reads from it, recorded by the
// script that made the file) must come out of zarn's plain text with at
// least 98 % of the recorded words, counted as a multiset. A text written
// mostly in a script without spaces between words (Han, kana, Thai ...) is
// counted by its characters instead. Both texts are cut into words the same
// way: NFKC, invisible marks dropped, curly quotes and dashes made plain, a
// word broken by a hyphen at a line end joined again, and the punctuation
// and the "#", "*" and "|" marks of plain text stripped from each word's
// ends.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace text_fidelity_test {

const std::string text_fixtures = std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/text";

// Files whose recall is below 98 % today, with the lowest recall each may
// fall to: a fault of ours until it is mended (then its entry goes), or a
// recorded text that itself cuts words apart where zarn reads them whole.
struct KnownShortfall {
    const char* fixture;
    double min_recall;
};
const KnownShortfall known_shortfalls[] = {
    // The recorded text splits "H2 O" and "mc2 ." at the raised and lowered
    // digits and keeps "naı̈ve" as a dotless i with a loose diaeresis, where
    // zarn reads "H2O", "mc2." and "naïve".
    {"sup_scripts", 0.90},
    {"tex_sup_accents", 0.90},
};

bool is_invisible(UChar32 c) {
    return c == 0x00ad || (c >= 0x200b && c <= 0x200f) || c == 0x2060 || c == 0xfeff || c == 0x061c;
}

// The embeddings, overrides and isolates that wrap right-to-left runs in the
// recorded text often stand where a space belongs ("2024<PDF>word"), so they
// part words.
bool is_direction_control(UChar32 c) { return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069); }

UChar32 plain(UChar32 c) {
    if ((c >= 0x2018 && c <= 0x201b) || c == 0x2032)
        return '\'';
    if ((c >= 0x201c && c <= 0x201f) || c == 0x2033)
        return '"';
    if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212)
        return '-';
    return c;
}

bool is_mark(UChar32 c) { return c == '#' || c == '*' || c == '|' || u_ispunct(c); }

// Han, kana, Thai, Lao, Tibetan, Myanmar, Khmer: written without spaces.
bool is_no_space_script(UChar32 c) {
    return (c >= 0x0e00 && c <= 0x0fff) || (c >= 0x1000 && c <= 0x109f) || (c >= 0x1780 && c <= 0x17ff) ||
           (c >= 0x3040 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff66 && c <= 0xff9f) || (c >= 0x20000 && c <= 0x3134f);
}

using Word = std::u32string;

struct Tokens {
    std::vector<Word> words;
    std::vector<UChar32> characters;  // every character but white space and the plain-text marks
    bool by_characters = false;       // most letters are of a script without spaces
};

std::u32string normalised(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    EXPECT_TRUE(U_SUCCESS(status));
    icu::UnicodeString text = nfkc->normalize(icu::UnicodeString::fromUTF8(utf8), status);
    std::u32string out;
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        UChar32 c = text.char32At(at);
        if (is_direction_control(c))
            out += U' ';
        else if (!is_invisible(c))
            out += char32_t(plain(c));
    }
    return out;
}

Word stripped(const Word& word) {
    std::size_t first = 0, end = word.size();
    while (first < end && is_mark(UChar32(word[first])))
        ++first;
    while (end > first && is_mark(UChar32(word[end - 1])))
        --end;
    return word.substr(first, end - first);
}

Tokens tokens_of(const std::string& utf8) {
    Tokens tokens;
    std::vector<Word> raw;
    bool join_next = false;
    std::size_t letters = 0, no_space_letters = 0;
    const std::u32string text = normalised(utf8);
    std::size_t line_start = 0;
    while (line_start <= text.size()) {
        std::size_t line_end = std::min(text.find(U'\n', line_start), text.size());
        std::vector<Word> line;
        Word word;
        for (std::size_t i = line_start; i <= line_end; ++i) {
            UChar32 c = i < line_end ? UChar32(text[i]) : ' ';
            if (!u_isUWhiteSpace(c)) {
                word += char32_t(c);
                if (c != '#' && c != '*' && c != '|')
                    tokens.characters.push_back(c);
                if (u_isalpha(c)) {
                    ++letters;
                    no_space_letters += is_no_space_script(c);
                }
                continue;
            }
            if (!word.empty())
                line.push_back(std::move(word));
            word.clear();
        }
        std::size_t first = 0;
        if (join_next && !line.empty() && !raw.empty()) {
            raw.back().pop_back();
            raw.back() += line[0];
            first = 1;
        }
        raw.insert(raw.end(), line.begin() + std::ptrdiff_t(first), line.end());
        const Word* last = line.empty() ? nullptr : &line.back();
        join_next = last && last->size() > 1 && last->back() == U'-' && u_isalpha(UChar32((*last)[last->size() - 2]));
        line_start = line_end + 1;
    }
    for (const Word& word : raw)
        if (Word kept = stripped(word); !kept.empty())
            tokens.words.push_back(std::move(kept));
    tokens.by_characters = letters > 0 && 2 * no_space_letters > letters;
    return tokens;
}

// The share of `expected` also in `actual`, each occurrence counted once.
template <typename T>
double recall(const std::vector<T>& expected, const std::vector<T>& actual) {
    if (expected.empty())
        return 1.0;
    std::map<T, int> counts;
    for (const T& item : actual)
        ++counts[item];
    std::size_t kept = 0;
    for (const T& item : expected)
        if (counts[item]-- > 0)
            ++kept;
    return double(kept) / double(expected.size());
}

// What zarn keeps of the recorded text: by words, or by characters for a
// script without spaces.
double recall_of(const std::string& recorded, const std::string& ours) {
    Tokens expected = tokens_of(recorded);
    Tokens actual = tokens_of(ours);
    return expected.by_characters ? recall(expected.characters, actual.characters)
                                  : recall(expected.words, actual.words);
}

std::string utf8(const Word& word) {
    std::string out;
    icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(word.data()), int32_t(word.size()))
        .toUTF8String(out);
    return out;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TextFidelity, WordsAreCutAlikeFromBothTexts) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"punctuation and plain-text marks around words", "## **Title**, (word) «word» | cell |",
         {"Title", "word", "word", "cell"}},
        {"a mark alone is no word", "a \u2014 b * #", {"a", "b"}},
        {"ligatures opened, full-width letters made plain", "\ufb01ne \uff21\uff11", {"fine", "A1"}},
        {"soft hyphen and direction marks dropped", "hy\u00adphen \u202b\u05e9\u05dc\u05d5\u05dd\u202c",
         {"hyphen", "\u05e9\u05dc\u05d5\u05dd"}},
        {"curly quotes and dashes made plain", "it\u2019s 1\u20132", {"it's", "1-2"}},
        {"a word broken at a line end joined", "infor-\nmation, pages 3 -\n4", {"information", "pages", "3", "4"}},
        {"punctuation inside a word kept", "e.g. x-ray", {"e.g", "x-ray"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words;
        for (const Word& word : tokens_of(c.text).words)
            words.push_back(utf8(word));
        EXPECT_EQ(words, c.words);
    }
}

TEST(TextFidelity, RecallCountsWordsOrCharacters) {
    struct Case {
        const char* name;
        std::string recorded;
        std::string ours;
        double recall;
    };
    const Case cases[] = {
        {"all words, in another order", "one two three", "three one two", 1.0},
        {"each occurrence counted once", "a a b c", "a b b", 0.5},
        {"Korean words run together count as lost", "\ud55c\uad6d\uc5b4 \ubb38\uc11c",
         "\ud55c\uad6d\uc5b4\ubb38\uc11c", 0.0},
        {"Japanese counted by characters, spaces do not matter", "\u65e5\u672c\u306e\u9996\u90fd",
         "\u65e5 \u672c\u306e\u9996", 0.8},
        {"nothing recorded", "", "anything", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(recall_of(c.recorded, c.ours), c.recall);
    }
}

TEST(TextFidelity, EveryFixtureKeepsTheRecordedWords) {
    std::vector<std::filesystem::path> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(text_fixtures)) {
        std::filesystem::path expected = entry.path();
        if (entry.path().extension() == ".pdf" && std::filesystem::exists(expected.replace_extension(".expected.txt")))
            pdfs.push_back(entry.path());
    }
    std::sort(pdfs.begin(), pdfs.end());
    ASSERT_FALSE(pdfs.empty()) << "no fixtures with recorded text in " << text_fixtures;
    for (const KnownShortfall& known : known_shortfalls)
        EXPECT_TRUE(std::filesystem::exists(text_fixtures + "/" + known.fixture + ".pdf"))
            << known.fixture << " is listed as a known shortfall but there is no such fixture";

    for (const auto& pdf : pdfs) {
        const std::string name = pdf.stem().string();
        SCOPED_TRACE(name);
        RunOptions options;
        options.timeout_seconds = 60;
        RunOutput run = run_zarn({pdf.string()}, options);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::filesystem::path expected_path = pdf;
        double kept = recall_of(read_file(expected_path.replace_extension(".expected.txt")), run.out);
        double floor = 0.98;
        for (const KnownShortfall& known : known_shortfalls)
            if (name == known.fixture)
                floor = known.min_recall;
        EXPECT_GE(kept, floor) << "zarn's text:\n" << run.out;
        if (floor < 0.98 && kept >= 0.98)
            std::printf("%s now keeps %.3f of the recorded words: its known shortfall can go\n", name.c_str(), kept);
    }
}

}  // namespace text_fidelity_test
}  // namespace zarn::app::testing
