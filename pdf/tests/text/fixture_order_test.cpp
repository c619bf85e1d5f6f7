// The reading order of real files against what poppler-utils read from them
// (recorded beside each fixture by make_reading_order_fixtures.py): pdfTeX
// articles in one and two columns against `pdftotext`'s plain output, and
// the tagged LibreOffice export against its structure text.
#include "pdf/src/text/block_order.h"
#include "pdf/src/text/line_building.h"
#include "pdf/src/text/order.h"
#include "pdf/src/text/xy_cut.h"

#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/support/qpdf_tool.h"
#include "pdf/tests/text/page_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace fixture_order_test {

using testing::fixture_path;
using testing::line_text;
using testing::lines_of;
using testing::open_test_document;
using testing::read_file;

// Word tokens of the text, split at ASCII white space and form feeds. A
// token ending in a hyphen after a letter is joined with the next one, as
// pdftotext joins the pieces of a word broken at a line end; both readings
// go through the same rule.
std::vector<std::string> word_tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    bool join_next = false;
    auto flush = [&] {
        if (current.empty())
            return;
        if (join_next && !tokens.empty())
            tokens.back() += current;
        else
            tokens.push_back(current);
        const std::string& last = tokens.back();
        join_next = last.size() >= 2 && last.back() == '-' &&
                    ((last[last.size() - 2] | 0x20) >= 'a' && (last[last.size() - 2] | 0x20) <= 'z');
        if (join_next)
            tokens.back().pop_back();
        current.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r')
            flush();
        else
            current += c;
    }
    flush();
    return tokens;
}

std::size_t common_subsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> previous(b.size() + 1, 0);
    std::vector<std::size_t> current(b.size() + 1, 0);
    for (const auto& token : a) {
        for (std::size_t j = 0; j < b.size(); ++j)
            current[j + 1] = token == b[j] ? previous[j] + 1 : std::max(previous[j + 1], current[j]);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// Share of the longer token list that both lists hold in the same order.
double agreement(const std::vector<std::string>& ours, const std::vector<std::string>& reference) {
    auto longer = std::max(ours.size(), reference.size());
    return longer == 0 ? 1.0 : double(common_subsequence(ours, reference)) / double(longer);
}

enum class SpanOrder { AsPainted, Shuffled };

// Every page's lines, one text per line. Shuffled spans say nothing by their
// order, so the page goes through layout analysis.
std::vector<std::string> document_lines(const std::string& name, SpanOrder order) {
    auto [opened, sink] = open_test_document(read_file(fixture_path(name)));
    EXPECT_TRUE(opened.ok()) << name;
    std::vector<std::string> texts;
    if (!opened.ok())
        return texts;
    PdfDocument& document = opened.value();
    std::mt19937 random(2024);
    for (std::uint64_t index = 0; index < pdf_page_count(document); ++index) {
        auto spans = testing::run_page_spans(document, index);
        EXPECT_TRUE(spans.ok()) << name << " page " << index;
        if (!spans.ok())
            continue;
        if (order == SpanOrder::Shuffled)
            std::shuffle(spans.value().begin(), spans.value().end(), random);
        auto mcids = testing::structure_mcids(document, index);
        for (const auto& line : compute_reading_order(std::move(spans).value(), mcids, nullptr))
            texts.push_back(line_text(line));
    }
    return texts;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

TEST(FixtureOrder, PdfTexColumnsReadAsPdftotextReadsThem) {
    struct Case {
        const char* name;
        SpanOrder order;
    };
    const Case cases[] = {
        {"columns-one", SpanOrder::AsPainted},
        {"columns-two", SpanOrder::AsPainted},
        // Spans in no useful order go through layout analysis.
        {"columns-one", SpanOrder::Shuffled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.order == SpanOrder::Shuffled ? ", shuffled" : ""));
        auto ours = word_tokens(joined(document_lines(std::string(c.name) + ".pdf", c.order)));
        auto reference = word_tokens(read_file(fixture_path(std::string(c.name) + ".txt")));
        ASSERT_GT(reference.size(), 900u);
        EXPECT_GE(agreement(ours, reference), 0.98);
    }
}

std::vector<std::string> page_texts(const std::string& text) {
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f')
            pages.emplace_back();
        else
            pages.back() += c;
    }
    return pages;
}

TEST(FixtureOrder, ShuffledColumnsAreCutAndOrdered) {
    // The middle page of the two-column article, its spans shuffled, cut
    // and ordered without the full-width step: rows of both columns share
    // their baselines, and the page number stands in the column gap, so
    // only the whitespace grid finds the gap.
    auto [opened, sink] = open_test_document(read_file(fixture_path("columns-two.pdf")));
    ASSERT_TRUE(opened.ok());
    auto spans = testing::run_page_spans(opened.value(), 1);
    ASSERT_TRUE(spans.ok());
    std::mt19937 random(2024);
    std::shuffle(spans.value().begin(), spans.value().end(), random);
    std::vector<std::string> lines;
    for (auto& partition : reading_order_sort(xy_cut(std::move(spans).value(), 0, nullptr), nullptr))
        for (const auto& line : build_text_lines(std::move(partition)))
            lines.push_back(line_text(line));
    auto pages = page_texts(read_file(fixture_path("columns-two.txt")));
    ASSERT_GE(pages.size(), 2u);
    auto reference = word_tokens(pages[1]);
    ASSERT_GT(reference.size(), 400u);
    EXPECT_GE(agreement(word_tokens(joined(lines)), reference), 0.98) << joined(lines);
}

TEST(FixtureOrder, ShuffledColumnsReadThroughTheWholeOrder) {
    // The same page through the reading order's entry point: its rows hold
    // a line of each column on one baseline, one span per word or word
    // piece, so the steps from word to word are word lengths and only the
    // blank between the columns tells such a row from a line set across
    // the page. Taking those rows out as full-width lines would read the
    // two columns' lines alternately.
    auto [opened, sink] = open_test_document(read_file(fixture_path("columns-two.pdf")));
    ASSERT_TRUE(opened.ok());
    auto spans = testing::run_page_spans(opened.value(), 1);
    ASSERT_TRUE(spans.ok());
    std::mt19937 random(2024);
    std::shuffle(spans.value().begin(), spans.value().end(), random);
    std::vector<std::string> lines;
    for (const auto& line : compute_reading_order(std::move(spans).value(), {}, nullptr))
        lines.push_back(line_text(line));
    auto pages = page_texts(read_file(fixture_path("columns-two.txt")));
    ASSERT_GE(pages.size(), 2u);
    auto reference = word_tokens(pages[1]);
    ASSERT_GT(reference.size(), 400u);
    EXPECT_GE(agreement(word_tokens(joined(lines)), reference), 0.98) << joined(lines);
}

// The texts of `pdfinfo -struct-text`: the quoted strings, in order, without
// the empty ones.
std::vector<std::string> structure_texts(const std::string& name) {
    std::vector<std::string> texts;
    for (const auto& line : lines_of(read_file(fixture_path(name)))) {
        auto first = line.find('"');
        auto last = line.rfind('"');
        if (first != std::string::npos && last > first + 1)
            texts.push_back(line.substr(first + 1, last - first - 1));
    }
    return texts;
}

TEST(FixtureOrder, TaggedFileFollowsItsStructure) {
    // The frame's paragraph stands beside the list on the page but comes
    // before it in the structure; a list item's label (a private-use bullet)
    // and its body share one line.
    auto expected = word_tokens(joined(structure_texts("tagged.structtext")));
    ASSERT_EQ(expected.size(), 28u);
    for (auto order : {SpanOrder::AsPainted, SpanOrder::Shuffled}) {
        SCOPED_TRACE(order == SpanOrder::Shuffled ? "shuffled" : "as painted");
        EXPECT_EQ(word_tokens(joined(document_lines("tagged.pdf", order))), expected);
    }
}

}  // namespace fixture_order_test
}  // namespace zarn::pdf
