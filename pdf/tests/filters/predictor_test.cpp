/*
 * Exercises apply_predictor, which undoes PNG or TIFF prediction directly in the buffer it is
 * given. The tables pair small inputs with results that can be worked out by hand, covering the
 * row filters, byte wrap-around, incomplete rows and the accepted parameter limits. The last two
 * tests cover the cases where the buffer must stay as it was: predictors of one or less, which
 * succeed, and rejected parameters, which fail with an exact message.
 */
#include "pdf/src/object/filters/predictor.h"

#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace predictor_test {

using test::Bytes;

// The defaults describe one 8-bit sample per column, so a row then has as many data bytes as
// columns. The arguments are signed so that tests can pass negative values.
FilterParams predictor_params(std::int64_t predictor, std::int64_t columns, std::int64_t colors = 1,
                              std::int64_t bpc = 8) {
    FilterParams params;
    params.predictor = predictor;
    params.columns = columns;
    params.colors = colors;
    params.bits_per_component = bpc;
    return params;
}

TEST(Predictor, PngRowFilters) {
    struct Case {
        const char* name;
        FilterParams params;
        Bytes input;
        Bytes expected;
    };
    // Each PNG row is a filter byte plus its data, and that byte picks the filter whatever the
    // predictor number says: 12 is used here with Sub, Average and Paeth rows. In the average case
    // the second byte is 1 + (6 + 20) / 2 = 14, where 6 is the value just decoded and not the raw
    // input. In the last case the parameters sit at their largest accepted values, making a row of
    // 51,200,000 bytes, so the short input gives no output.
    const Case cases[] = {
        // Row 1 is None, row 2 each filter type; the row above is 10 20 30 40.
        {"none then sub", predictor_params(12, 4), {0, 10, 20, 30, 40, 1, 1, 2, 3, 4}, {10, 20, 30, 40, 1, 3, 6, 10}},
        {"up", predictor_params(12, 4), {0, 10, 20, 30, 40, 2, 1, 2, 3, 4}, {10, 20, 30, 40, 11, 22, 33, 44}},
        // Average: left + above halved, rounded down; left of the row start is zero.
        {"average", predictor_params(12, 4), {0, 10, 20, 30, 40, 3, 1, 1, 1, 1}, {10, 20, 30, 40, 6, 14, 23, 32}},
        // Paeth: first byte takes above (left and upper-left are zero).
        {"paeth", predictor_params(12, 4), {0, 10, 20, 30, 40, 4, 1, 1, 1, 1}, {10, 20, 30, 40, 11, 21, 31, 41}},
        {"sums wrap", predictor_params(10, 2), {1, 200, 100}, {200, 44}},
        {"first row sees zeros above", predictor_params(11, 2), {2, 5, 6}, {5, 6}},
        {"unknown filter type copies", predictor_params(12, 4), {7, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"partial row dropped", predictor_params(12, 4), {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8}},
        // Two colours of 8 bits: Sub reaches two bytes to the left.
        {"two colours", predictor_params(12, 2, 2), {1, 1, 2, 3, 4}, {1, 2, 4, 6}},
        // 4-bit samples still use the byte to the left.
        {"sub-byte samples", predictor_params(15, 4, 1, 4), {1, 0x11, 0x22}, {0x11, 0x33}},
        {"zeros count as one", predictor_params(12, 0, 0, 0), {1, 5, 1, 6}, {5, 6}},
        {"input shorter than a row", predictor_params(12, 100'000, 256, 16), {2, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and decoding overwrites its buffer, also shrinking it as filter bytes
        // are removed, so each case works on a copy.
        Bytes data = c.input;
        ASSERT_TRUE(apply_predictor(data, c.params).ok());
        EXPECT_EQ(data, c.expected);
    }
}

TEST(Predictor, PaethPrefersLeftThenAboveThenUpperLeft) {
    // Row above 0 50, row 1 Paeth: byte 2 has left 10, above 50, upper-left 0:
    // estimate 60, distances 50, 10, 60, so above wins.
    Bytes data = {0, 0, 50, 4, 10, 0};
    // The last raw byte is 0, so the result is the chosen neighbour itself: 50 for above, where
    // left would give 10 and upper-left 0.
    ASSERT_TRUE(apply_predictor(data, predictor_params(12, 2)).ok());
    EXPECT_EQ(data, (Bytes{0, 50, 10, 50}));
}

TEST(Predictor, TiffAddsTheSampleToTheLeft) {
    struct Case {
        const char* name;
        FilterParams params;
        Bytes input;
        Bytes expected;
    };
    // TIFF rows have no filter byte, so the length stays the same, and an incomplete last row is
    // kept where the PNG cases drop it. Sums restart on each row and wrap at 256: in the first
    // case 10 + 255 gives 9, then 9 + 2 gives 11.
    const Case cases[] = {
        {"one colour", predictor_params(2, 3), {1, 1, 1, 10, 255, 2}, {1, 2, 3, 10, 9, 11}},
        {"three colours", predictor_params(2, 2, 3), {1, 2, 3, 1, 1, 1}, {1, 2, 3, 2, 3, 4}},
        {"trailing partial row kept", predictor_params(2, 2), {1, 1, 5, 5, 7}, {1, 2, 5, 10, 7}},
        {"one pixel per row unchanged", predictor_params(2, 1), {1, 2, 3}, {1, 2, 3}},
        {"shorter than a row", predictor_params(2, 10), {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = c.input;
        ASSERT_TRUE(apply_predictor(data, c.params).ok());
        EXPECT_EQ(data, c.expected);
    }
}

TEST(Predictor, OneOrLessLeavesTheDataAlone) {
    for (std::int64_t predictor : {-3, 0, 1}) {
        Bytes data = {9, 8, 7};
        // Columns of -5 and 1000 colours would be refused for a real predictor, so success here
        // shows that the other parameters are not checked when there is nothing to undo.
        ASSERT_TRUE(apply_predictor(data, predictor_params(predictor, -5, 1000)).ok());
        EXPECT_EQ(data, (Bytes{9, 8, 7}));
    }
}

TEST(Predictor, RejectsImpossibleParameters) {
    struct Case {
        FilterParams params;
        const char* message;
    };
    // Some cases break two rules to pin the order of the checks. Predictor 16 with columns -1
    // reports the predictor, so its number is judged first; predictor 2 with -7 columns and -1
    // bits reports the negative values, so they come before the TIFF limit of 8 bits.
    const Case cases[] = {
        {predictor_params(2, 4, 1, 4), "TIFF predictor with 4 bits/component not supported (only 8)"},
        {predictor_params(5, 4), "unsupported predictor: 5"},
        {predictor_params(9, 4), "unsupported predictor: 9"},
        {predictor_params(16, -1), "unsupported predictor: 16"},
        {predictor_params(12, 100'001), "predictor params out of range: columns=100001, colors=1, bpc=8"},
        {predictor_params(12, 4, 257), "predictor params out of range: columns=4, colors=257, bpc=8"},
        {predictor_params(12, 4, 1, 17), "predictor params out of range: columns=4, colors=1, bpc=17"},
        {predictor_params(12, 4, -1), "negative predictor params: columns=4, colors=-1, bpc=8"},
        {predictor_params(2, -7, 1, -1), "negative predictor params: columns=-7, colors=1, bpc=-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Bytes data = {0, 1, 2, 3, 4};
        auto result = apply_predictor(data, c.params);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), c.message);
        // Rejection must come before the first write, so a caller still holds the original bytes
        // after an error.
        EXPECT_EQ(data, (Bytes{0, 1, 2, 3, 4}));
    }
}

}  // namespace predictor_test
}  // namespace zarn::pdf
