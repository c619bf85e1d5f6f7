#include "pdf/src/limits.h"
#include "pdf/src/text/order.h"

#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace order_test {

using testing::line_text;
using testing::line_texts;
using testing::RecordingSink;
using testing::span;

struct Run {
    std::vector<PdfTextLine> lines;
    std::vector<PdfWarning> records;
};

Run order(std::vector<PdfTextSpan> spans, std::vector<std::int32_t> mcids = {}) {
    auto sink = std::make_shared<RecordingSink>();
    PageDiagnostics diagnostics{sink, 4};
    Run run;
    run.lines = compute_reading_order(std::move(spans), mcids, &diagnostics);
    run.records = sink->records;
    return run;
}

std::vector<std::string> messages(const Run& run) {
    std::vector<std::string> out;
    for (const auto& record : run.records)
        out.push_back(record.message);
    return out;
}

// A one-column page read top to bottom except where `baselines` says.
std::vector<PdfTextSpan> column(const std::vector<double>& baselines, double x = 72) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t i = 0; i < baselines.size(); ++i)
        spans.push_back(span("s" + std::to_string(i)).at(x, baselines[i]).width(20));
    return spans;
}

TEST(ComputeReadingOrder, EmptyPageGivesNothingAndSaysNothing) {
    auto run = order({}, {1, 2});
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(run.records.empty());
}

TEST(ComputeReadingOrder, OneSpanIsTier1WithScoreOne) {
    auto run = order({span("only").at(72, 700).width(20)});
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(line_text(run.lines[0]), "only");
    EXPECT_EQ(run.lines[0].baseline, 700.0);
    EXPECT_FALSE(run.lines[0].is_vertical);
    ASSERT_EQ(run.records.size(), 1u);
    const PdfWarning expected{std::nullopt, 4, "coherence=1.000, partitions=1, tier=1", PdfWarningKind::TierSelection,
                              core::WarningLevel::Info};
    EXPECT_EQ(run.records[0], expected);
}

TEST(ComputeReadingOrder, MessagesCarryThePageIndexAsInfoWithoutOffset) {
    // Tier 0 (two spans listed), an ambiguous score (0.750) and tier 2.
    auto spans = column({700, 690, 680, 695, 670});
    spans[0].mcid = 3;
    spans[1].mcid = 3;
    auto run = order(std::move(spans), {3});
    EXPECT_EQ(messages(run),
              (std::vector<std::string>{"Tier 0: 2 spans reordered by structure tree MCIDs",
                                        "coherence score 0.750 is ambiguous (between tier thresholds), tier choice "
                                        "may be uncertain",
                                        "coherence=0.750, partitions=1, tier=2"}));
    const PdfWarningKind kinds[] = {PdfWarningKind::TierSelection, PdfWarningKind::ReadingOrder,
                                    PdfWarningKind::TierSelection};
    ASSERT_EQ(run.records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(run.records[i].kind, kinds[i]);
        EXPECT_EQ(run.records[i].level, core::WarningLevel::Info);
        EXPECT_EQ(run.records[i].page_index, 4u);
        EXPECT_EQ(run.records[i].offset, std::nullopt);
    }
    // Tier 2 orders the lines by position.
    EXPECT_EQ(line_texts(run.lines), (std::vector<std::string>{"s0", "s3", "s1", "s2", "s4"}));
}

TEST(ComputeReadingOrder, TierThresholds) {
    struct Case {
        double score;
        bool ambiguous;
        bool stream_order;
    };
    const Case cases[] = {
        {0.6499, false, false}, {0.65, true, false},  {0.75, true, false},   {0.7501, true, true},
        {0.85, true, true},     {0.8501, false, true}, {1.0, false, true},   {0.0, false, false},
        {std::numeric_limits<double>::quiet_NaN(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(coherence_is_ambiguous(c.score), c.ambiguous);
        EXPECT_EQ(keeps_stream_order(c.score), c.stream_order);
    }
}

TEST(ComputeReadingOrder, CoherenceFormatsWithThreeDecimals) {
    EXPECT_EQ(format_coherence(1.0), "1.000");
    EXPECT_EQ(format_coherence(0.75), "0.750");
    EXPECT_EQ(format_coherence(2.0 / 3.0), "0.667");
    EXPECT_EQ(format_coherence(0.0), "0.000");
    EXPECT_EQ(format_coherence(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(ComputeReadingOrder, LowScoreGoesThroughLayoutWithoutDoubt) {
    // Bottom to top: score 0, tier 2, no ambiguity message.
    auto run = order(column({600, 610, 620}));
    EXPECT_EQ(messages(run), (std::vector<std::string>{"coherence=0.000, partitions=1, tier=2"}));
    EXPECT_EQ(line_texts(run.lines), (std::vector<std::string>{"s2", "s1", "s0"}));
}

TEST(ComputeReadingOrder, SetsApartVerticalAndRotatedSpans) {
    struct Case {
        double rotation;
        bool vertical;
        const char* where;  // "main", "vertical" or "rotated"
    };
    const Case cases[] = {
        {4.99, false, "main"},     {-4.99, false, "main"},    {-5.0, false, "rotated"},
        {5.0, false, "rotated"},   {90.0, false, "rotated"},  {180.0, false, "rotated"},
        {90.0, true, "vertical"},  {0.0, true, "vertical"},
        {std::numeric_limits<double>::quiet_NaN(), false, "main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        // The probe lies above the upright span but comes second in the
        // stream: in the main list the page scores 0 and layout puts the
        // probe's line first; set apart, it follows the main lines.
        auto probe = span("probe").at(72, 800).width(20).rotation(c.rotation);
        if (c.vertical)
            probe.vertical();
        auto run = order({span("upright").at(72, 700).width(20), probe});
        ASSERT_EQ(run.lines.size(), 2u);
        std::string where = line_text(run.lines[0]) == "probe" ? "main"
                            : run.lines[1].is_vertical       ? "vertical"
                                                             : "rotated";
        EXPECT_EQ(where, c.where);
    }
}

TEST(ComputeReadingOrder, RotatedGroupsByAngleInAscendingOrder) {
    struct Case {
        double first;
        double second;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {10.0, 14.9, {"a b"}},     // one group, one line
        {15.0, 10.0, {"b", "a"}},  // two groups, the smaller angle first
        {10.0, 15.0, {"a", "b"}},
    };
    // b stands on a's baseline turned by 10 degrees, 100 further along it.
    const double turn = 10.0 * std::numbers::pi / 180;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        auto run = order({span("a").at(0, 100).width(5).rotation(c.first),
                          span("b").at(100 * std::cos(turn), 100 + 100 * std::sin(turn)).width(5).rotation(c.second)});
        EXPECT_EQ(line_texts(run.lines), c.lines);
        EXPECT_TRUE(run.records.empty());  // no main spans: no score, no message
    }
}

TEST(ComputeReadingOrder, Tier1ClosesTheOldestOfFiveOpenLines) {
    // Line A, five other lines, then more text on A's baseline: A was closed
    // when the sixth line opened, so the late text makes a line of its own.
    std::vector<PdfTextSpan> spans = {span("A").at(72, 700).width(10)};
    for (int i = 1; i <= 5; ++i)
        spans.push_back(span("L" + std::to_string(i)).at(72, 700 - 20.0 * i).width(10));
    spans.push_back(span("late").at(80, 700).width(10));
    auto run = order(std::move(spans));
    EXPECT_EQ(line_texts(run.lines), (std::vector<std::string>{"A", "L1", "L2", "L3", "L4", "L5", "late"}));
    EXPECT_EQ(run.lines[6].baseline, 700.0);
    EXPECT_EQ(messages(run).back(), "coherence=0.833, partitions=1, tier=1");
}

TEST(ComputeReadingOrder, Tier1GroupsByRunningMean) {
    struct Case {
        std::vector<double> baselines;
        std::vector<double> line_baselines;
    };
    const Case cases[] = {
        {{100.0, 101.0, 102.0}, {101.0}},
        {{100.0, 101.5}, {101.5}},
        {{100.0, 102.5}, {100.0, 102.5}},  // stream order, not sorted
        // The mean moves up to 101.67 with the five spans at 102, so 103.5
        // still joins (a fixed reference of 100 would not take it).
        {{100.0, 102.0, 102.0, 102.0, 102.0, 102.0, 103.5}, {102.0}},
    };
    for (const auto& c : cases) {
        // Spans far apart in x are columns of one span each: score 1.0.
        std::vector<PdfTextSpan> spans;
        for (std::size_t i = 0; i < c.baselines.size(); ++i)
            spans.push_back(span("w").at(100.0 * double(i), c.baselines[i]).width(5));
        auto run = order(std::move(spans));
        std::vector<double> baselines;
        for (const auto& line : run.lines)
            baselines.push_back(line.baseline);
        EXPECT_EQ(baselines, c.line_baselines);
        EXPECT_EQ(messages(run).back(), "coherence=1.000, partitions=1, tier=1");
    }
}

TEST(ComputeReadingOrder, Tier1SortsEachLineAndSpacesAndMergesIt) {
    auto run = order({span("world").at(40, 700).width(25), span("Hel").at(10, 700).width(15),
                      span("lo").at(25, 700).width(10), span("next").at(10, 688).width(20)});
    EXPECT_EQ(line_texts(run.lines), (std::vector<std::string>{"Hello world", "next"}));
    ASSERT_EQ(run.lines[0].spans.size(), 2u);  // "Hel" absorbed "lo"
    EXPECT_EQ(run.lines[0].spans[0].width, 25.0);
}

TEST(ComputeReadingOrder, VerticalColumnsRightToLeftTopDown) {
    auto run = order({span("a").at(0, 500).width(10).vertical(), span("b").at(6, 500).width(10).vertical(),
                      span("c").at(3, 600).width(10).vertical()});
    ASSERT_EQ(run.lines.size(), 2u);
    // 0 and 3 share the column at 0; 6 is 6 from its first span.
    EXPECT_EQ(run.lines[0].baseline, 6.0);
    EXPECT_EQ(line_text(run.lines[0]), "b");
    EXPECT_EQ(run.lines[1].baseline, 0.0);
    EXPECT_EQ(line_text(run.lines[1]), "ca");  // top down, no spaces, no merging
    EXPECT_EQ(run.lines[1].spans.size(), 2u);
    EXPECT_TRUE(run.lines[0].is_vertical);
    EXPECT_TRUE(run.lines[1].is_vertical);
}

TEST(ComputeReadingOrder, VerticalSpansPastTheColumnCapAreDropped) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t i = 0; i < limits::max_vertical_columns; ++i)
        spans.push_back(span("v").at(10.0 * double(i), 500).width(5).vertical());
    spans.push_back(span("lost").at(10.0 * double(limits::max_vertical_columns - 1) + 5.01, 400).width(5).vertical());
    spans.push_back(span("kept").at(10.0 * double(limits::max_vertical_columns - 1) + 5.0, 400).width(5).vertical());
    auto run = order(std::move(spans));
    ASSERT_EQ(run.lines.size(), limits::max_vertical_columns);
    EXPECT_EQ(line_text(run.lines[0]), "vkept");
    for (const auto& line : run.lines)
        EXPECT_EQ(line_text(line).find("lost"), std::string::npos);
}

TEST(ComputeReadingOrder, MainLinesThenColumnsThenRotatedLines) {
    auto run = order({span("rotated").at(50, 300).width(30).rotation(90), span("column").at(500, 600).width(10).vertical(),
                      span("upright").at(72, 700).width(30)});
    EXPECT_EQ(line_texts(run.lines), (std::vector<std::string>{"upright", "column", "rotated"}));
    EXPECT_FALSE(run.lines[0].is_vertical);
    EXPECT_TRUE(run.lines[1].is_vertical);
    EXPECT_FALSE(run.lines[2].is_vertical);
}

TEST(ComputeReadingOrder, Tier0CountsSpansWhoseIdentifierIsListed) {
    auto tagged = [] {
        return std::vector<PdfTextSpan>{span("x").at(72, 680).width(10).mcid(2), span("y").at(72, 700).width(10).mcid(1),
                                        span("z").at(72, 690).width(10).mcid(1)};
    };
    auto listed = order(tagged(), {1, 1});
    EXPECT_EQ(messages(listed).front(), "Tier 0: 2 spans reordered by structure tree MCIDs");
    // Reordered y, z, x reads top down: tier 1 keeps that order.
    EXPECT_EQ(line_texts(listed.lines), (std::vector<std::string>{"y", "z", "x"}));

    auto unmatched = order(tagged(), {9});
    EXPECT_EQ(messages(unmatched), (std::vector<std::string>{"coherence=0.500, partitions=1, tier=2"}));
}

TEST(ComputeReadingOrder, StructureOrderDecidesTier1Lines) {
    // Stream order bottom to top, structure order top to bottom: after tier
    // 0 the spans read coherently and keep the structure's order.
    auto run = order({span("third").at(72, 600).width(20).mcid(3), span("second").at(72, 650).width(20).mcid(2),
                      span("first").at(72, 700).width(20).mcid(1)},
                     {1, 2, 3});
    EXPECT_EQ(line_texts(run.lines), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(messages(run).back(), "coherence=1.000, partitions=1, tier=1");
}

TEST(ComputeReadingOrder, WithoutDiagnosticsTheLinesAreTheSame) {
    std::vector<PdfTextSpan> spans = column({700, 690, 680, 695, 670});
    spans.push_back(span("v").at(500, 500).width(5).vertical());
    spans.push_back(span("r").at(50, 300).width(5).rotation(45));
    spans[2].mcid = 1;
    const std::vector<std::int32_t> mcids = {1};
    auto with = order(spans, mcids);
    auto without = compute_reading_order(spans, mcids, nullptr);
    EXPECT_EQ(line_texts(without), line_texts(with.lines));
    ASSERT_EQ(without.size(), with.lines.size());
    for (std::size_t i = 0; i < without.size(); ++i) {
        EXPECT_EQ(without[i].baseline, with.lines[i].baseline);
        EXPECT_EQ(without[i].is_vertical, with.lines[i].is_vertical);
    }
    // A context without a sink is no context.
    PageDiagnostics silent{nullptr, 0};
    EXPECT_EQ(line_texts(compute_reading_order(spans, mcids, &silent)), line_texts(with.lines));
}

TEST(ComputeReadingOrder, TwoColumnPageReadsColumnByColumn) {
    // The right column painted first, each column bottom up, a title last:
    // the page scores low and layout puts the title first, then the left
    // column, then the right one, each top down.
    std::vector<PdfTextSpan> spans;
    for (int row = 0; row < 20; ++row) {
        spans.push_back(span("R" + std::to_string(row) + " words in the right column").at(320, 200 + 12.0 * row).width(200));
    }
    for (int row = 0; row < 20; ++row) {
        spans.push_back(span("L" + std::to_string(row) + " words in the left column").at(72, 200 + 12.0 * row).width(200));
    }
    spans.push_back(span("A Title Across Both Columns Of The Page").at(72, 500).width(448));
    auto run = order(std::move(spans));
    std::vector<std::string> expected = {"A Title Across Both Columns Of The Page"};
    for (int row = 19; row >= 0; --row)
        expected.push_back("L" + std::to_string(row) + " words in the left column");
    for (int row = 19; row >= 0; --row)
        expected.push_back("R" + std::to_string(row) + " words in the right column");
    EXPECT_EQ(line_texts(run.lines), expected);
    EXPECT_EQ(messages(run).back().substr(15), ", partitions=2, tier=2");
}

TEST(ComputeReadingOrder, LargeShuffledPageReadsByColumn) {
    // Two columns, each line four spans of three words, shuffled so that the
    // page goes through layout analysis: 50,000 spans (20,000 under the
    // sanitizers). A quadratic step anywhere would run for minutes; the
    // release benchmark times the full size.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int rows = 2'500;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr int rows = 2'500;
#else
    constexpr int rows = 6'250;
#endif
#else
    constexpr int rows = 6'250;
#endif
    std::vector<PdfTextSpan> spans;
    for (int row = 0; row < rows; ++row) {
        double y = 100'000.0 - 12.0 * row;
        for (int piece = 0; piece < 4; ++piece) {
            std::string words = "r" + std::to_string(row) + " p" + std::to_string(piece);
            spans.push_back(span(words + " left").at(72 + 50.0 * piece, y).width(45));
            spans.push_back(span(words + " right").at(400 + 50.0 * piece, y).width(45));
        }
    }
    std::mt19937 random(3);
    std::shuffle(spans.begin(), spans.end(), random);
    auto run = order(std::move(spans));
    ASSERT_EQ(run.lines.size(), std::size_t(2 * rows));
    auto expected = [](int row, const char* side) {
        std::string text;
        for (int piece = 0; piece < 4; ++piece) {
            text += (piece ? " r" : "r") + std::to_string(row) + " p" + std::to_string(piece) + " " + side;
        }
        return text;
    };
    EXPECT_EQ(line_text(run.lines[0]), expected(0, "left"));
    EXPECT_EQ(line_text(run.lines[rows - 1]), expected(rows - 1, "left"));
    EXPECT_EQ(line_text(run.lines[rows]), expected(0, "right"));
    EXPECT_EQ(line_text(run.lines[2 * rows - 1]), expected(rows - 1, "right"));
    EXPECT_EQ(messages(run).back().substr(15), ", partitions=2, tier=2");
}

}  // namespace order_test
}  // namespace zarn::pdf
