// Spans of real PDFs (LibreOffice, pdfTeX, Ghostscript, a LibreOffice table,
// a pdfTeX figure drawn from one Form XObject on two pages, and qpdf's object
// stream and AES variants) against the words pdftotext finds in them: every
// word is found in the spans of its page, starting and ending where
// pdftotext's box does, on a baseline inside that box, within half a point.
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/page_run.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace fixture_spans_test {

using testing::BboxPage;
using testing::BboxWord;
using testing::fixture_path;
using testing::read_file;

constexpr double tolerance = 0.5;

// One shown character with the glyph it belongs to. A glyph that decoded to
// several characters (a ligature) gives each of them its box; only the
// first starts the glyph and only the last ends it.
struct ShownChar {
    char32_t c = 0;
    double x_min = 0;
    double x_max = 0;
    double baseline = 0;
    bool starts_glyph = true;
    bool ends_glyph = true;
};

std::u32string code_points(const std::string& utf8) {
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[at]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i)
            value = (value << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        out += value;
        at += length;
    }
    return out;
}

bool is_space(char32_t c) { return c == U' ' || c == U'\u00A0' || c == U'\t'; }

// The page's characters in content order, spaces left out. A span whose
// glyph boxes pair one to one with its characters places each character;
// otherwise the span counts as one glyph holding all its characters.
std::vector<ShownChar> shown_chars(const std::vector<PdfTextSpan>& spans) {
    std::vector<ShownChar> chars;
    for (const PdfTextSpan& span : spans) {
        std::u32string text = code_points(span.text);
        bool per_char = span.glyphs.glyph_bboxes() && span.glyphs.glyph_bboxes()->size() == text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (is_space(text[i]))
                continue;
            if (per_char) {
                const core::BoundingBox& box = (*span.glyphs.glyph_bboxes())[i];
                chars.push_back({text[i], box.x_min, box.x_max, span.y, true, true});
            } else {
                chars.push_back({text[i], span.x, span.x + span.width, span.y, i == 0, i + 1 == text.size()});
            }
        }
    }
    return chars;
}

// Where the word's characters (spaces left out) follow one another among the
// shown characters, searching from `from`: the first and the last index.
std::optional<std::pair<std::size_t, std::size_t>> find_word(const std::vector<ShownChar>& chars,
                                                             const std::u32string& word, std::size_t from) {
    std::u32string letters;
    for (char32_t c : word)
        if (!is_space(c))
            letters += c;
    if (letters.empty())
        return std::nullopt;
    for (std::size_t start = from; start + letters.size() <= chars.size(); ++start) {
        std::size_t i = 0;
        while (i < letters.size() && chars[start + i].c == letters[i])
            ++i;
        if (i == letters.size())
            return std::pair{start, start + i - 1};
    }
    return std::nullopt;
}

struct Fixture {
    const char* name;
    std::optional<std::string> password;
};

class FixtureSpans : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureSpans, WordsSitWherePdftotextFindsThem) {
    const Fixture& fixture = GetParam();
    auto opened = testing::open_test_document(read_file(fixture_path(std::string(fixture.name) + ".pdf")),
                                              fixture.password);
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    PdfDocument& document = opened.document.value();
    std::vector<BboxPage> pages = testing::read_bbox(fixture.name);
    ASSERT_EQ(pages.size(), pdf_page_count(document));

    for (std::uint64_t index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        auto spans = testing::run_page_spans(document, index);
        ASSERT_TRUE(spans.ok()) << spans.error().text();
        std::vector<ShownChar> chars = shown_chars(spans.value());
        std::size_t from = 0;
        for (const BboxWord& word : pages[index].words) {
            SCOPED_TRACE("word " + word.text);
            auto found = find_word(chars, code_points(word.text), from);
            if (!found)
                found = find_word(chars, code_points(word.text), 0);
            ASSERT_TRUE(found.has_value());
            const ShownChar& first = chars[found->first];
            const ShownChar& last = chars[found->second];
            // A word that starts or ends inside a ligature has no glyph
            // edge of its own there.
            if (first.starts_glyph) {
                EXPECT_NEAR(first.x_min, word.x_min, tolerance);
            }
            if (last.ends_glyph) {
                EXPECT_NEAR(last.x_max, word.x_max, tolerance);
            }
            // pdftotext measures y from the top; the baseline lies between
            // the box's top and bottom, nearer the bottom.
            double baseline = pages[index].height - first.baseline;
            EXPECT_GT(baseline, word.y_min);
            EXPECT_LE(baseline, word.y_max + tolerance);
            from = found->second + 1;
        }
    }
    // Each font is loaded once for the whole document.
    std::size_t loaded = 0;
    for (const PdfWarning& record : opened.sink->records)
        loaded += record.message.starts_with("loaded font ");
    EXPECT_EQ(loaded, testing::read_pdffonts(fixture.name).size());
}

INSTANTIATE_TEST_SUITE_P(RealFiles, FixtureSpans,
                         ::testing::Values(Fixture{"libreoffice", std::nullopt}, Fixture{"pdftex", std::nullopt},
                                           Fixture{"ghostscript", std::nullopt}, Fixture{"objstreams", std::nullopt},
                                           Fixture{"table", std::nullopt}, Fixture{"figure", std::nullopt},
                                           Fixture{"encrypted", "user-secret"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace fixture_spans_test
}  // namespace zarn::pdf
