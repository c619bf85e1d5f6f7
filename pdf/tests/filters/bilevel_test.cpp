/*
 * Checks the steps around the CCITT and JBIG2 decoders rather than the decoders themselves:
 * working out the image size, refusing sizes above the limit, filling short images and falling
 * back to the raw input. A fake decoder takes the place of the real ones, and each test sets its
 * fields to choose success, failure or a given image before calling a step. The step's output is
 * then compared together with the recorded warnings and, where it matters, what the fake was
 * asked.
 */
#include "pdf/src/object/filters/bilevel.h"

#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace bilevel_test {

using test::Bytes;
using test::RecordingWarnings;

// Stands in for the real decoders: answers with an image of the asked size,
// or fails, and remembers what it was asked.
struct FakeDecoders final : BilevelDecoders {
    // When false, both decoders answer with an empty optional, which the steps treat as a failed
    // decode and not as an error.
    bool succeed = true;
    // The size the fake JBIG2 stream claims to have. The default of 2 × 2 makes a successful
    // decode four bytes long.
    std::uint64_t jbig2_width = 2;
    std::uint64_t jbig2_height = 2;
    // Counts calls to both decoders, before any outcome is chosen, so 0 proves that a step stopped
    // before it reached a decoder.
    int calls = 0;
    // Bytes a CCITT decode answers with, when set: an image cut short.
    std::optional<Bytes> ccitt_answer;
    CcittGeometry asked;
    // Stays empty when no globals are handed over, which tells that apart from globals of zero
    // length.
    std::optional<std::size_t> globals_length;

    std::optional<Bytes> decode_ccitt(std::span<const std::uint8_t>, std::uint32_t columns, std::uint32_t rows,
                                      std::int64_t, bool) override {
        ++calls;
        asked = {columns, rows};
        if (!succeed)
            return std::nullopt;
        // Looked at only after `succeed`, so a failing fake ignores a set answer.
        if (ccitt_answer)
            return *ccitt_answer;
        return Bytes(std::size_t(columns) * rows, 0xFF);
    }
    // Has three outcomes: an error for a size above the limit, an empty optional for a failed
    // decode, and otherwise an image of zero bytes, one for each pixel.
    core::Result<std::optional<Bytes>, FilterError> decode_jbig2(std::span<const std::uint8_t>,
                                                                 std::optional<std::span<const std::uint8_t>> globals,
                                                                 const StreamLimits& limits) override {
        ++calls;
        if (globals)
            globals_length = globals->size();
        // The check has to come before the image is built: a test sets both sides to 2^31, and
        // without it the last line would ask for 2^62 bytes.
        auto fits = check_bilevel_size(jbig2_width, jbig2_height, limits);
        if (!fits.ok())
            return std::move(fits).error();
        if (!succeed)
            return std::optional<Bytes>();
        return std::optional<Bytes>(Bytes(jbig2_width * jbig2_height, 0));
    }
};

// The geometry comes from the filter parameters first, then from the image dictionary's size, and
// last from a default width or an estimate. `rows_declared` is false just for the estimate, and
// the step later relies on it to decide whether missing rows are filled.
TEST(Bilevel, CcittGeometryClampsAndEstimates) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> columns;  // none: no /Columns
        std::int64_t rows;
        std::int64_t image_width;
        std::int64_t image_height;
        std::size_t input_length;
        CcittGeometry expected;
    };
    // The estimate takes one bit per pixel: 4 bytes are 32 bits, which at 8 columns make 4 rows.
    // 100,000 bytes at 1 column would be 800,000 rows and are capped at 65,536; 1 byte at 1000
    // columns would be 0 rows and is raised to 1.
    const Case cases[] = {
        {"columns and rows as written", 100, 10, 5, 5, 1, {100, 10, true}},
        {"wide columns clamped", 100'000, 10, 0, 0, 1, {65'536, 10, true}},
        {"columns below 2 become 1", -4, 3, 0, 0, 1, {1, 3, true}},
        {"rows capped", 16, 1'000'000, 0, 0, 1, {16, 65'536, true}},
        {"no /Columns: the image width", std::nullopt, 3, 850, 0, 1, {850, 3, true}},
        {"no /Columns and no width: fax width", std::nullopt, 3, 0, 0, 1, {1728, 3, true}},
        {"no /Rows: the image height", 8, 0, 0, 1100, 4, {8, 1100, true}},
        {"height capped", 8, -5, 0, 100'000, 4, {8, 65'536, true}},
        {"no height either: estimated", 8, -5, 0, 0, 4, {8, 4, false}},
        {"estimate capped", 1, 0, 0, 0, 100'000, {1, 65'536, false}},
        {"estimate at least one row", 1000, 0, 0, 0, 1, {1000, 1, false}},
        {"empty input", 1, 0, 0, 0, 0, {1, 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterParams params;
        params.columns_given = c.columns.has_value();
        // With no /Columns the field still holds 1, so the expected 850 and 1728 show that
        // `columns_given` decides and not the value.
        params.columns = c.columns.value_or(1);
        params.rows = c.rows;
        params.image_width = c.image_width;
        params.image_height = c.image_height;
        CcittGeometry geometry = ccitt_geometry(params, c.input_length);
        EXPECT_EQ(geometry.columns, c.expected.columns);
        EXPECT_EQ(geometry.rows, c.expected.rows);
        EXPECT_EQ(geometry.rows_declared, c.expected.rows_declared);
    }
}

TEST(Bilevel, SizeCheckUsesTheCap) {
    StreamLimits limits;
    limits.max_decompressed_size = 1000;
    struct Case {
        std::uint64_t width;
        std::uint64_t height;
        bool ok;
    };
    // A size equal to the cap passes. 2^32 × 2^32 is 2^64, which wraps to 0 in 64 bits, so a plain
    // product would wrongly fit; a width of 0 fits whatever the height.
    const Case cases[] = {{10, 100, true}, {1001, 1, false}, {1ull << 32, 1ull << 32, false}, {0, 1ull << 63, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto fits = check_bilevel_size(c.width, c.height, limits);
        ASSERT_EQ(fits.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(fits.error().message(), "decompressed size limit (1000 bytes) exceeded");
        }
    }
}

// A missing decoder and a failing one must look the same to the caller: the input comes back
// unchanged with one warning, and the result is still ok. Only the pair available and succeeding
// gives the 4 × 2 image of 8 bytes.
TEST(Bilevel, CcittStepDecodesOrPassesThrough) {
    FilterParams params;
    params.columns_given = true;
    params.columns = 4;
    params.rows = 2;
    const Bytes input = {1, 2, 3};
    for (bool available : {true, false}) {
        for (bool succeed : {true, false}) {
            SCOPED_TRACE(::testing::Message() << available << succeed);
            FakeDecoders decoders;
            decoders.succeed = succeed;
            RecordingWarnings warnings;
            // The step gets a copy, because `input` is compared with its output below.
            auto out =
                decode_ccitt_step(Bytes(input), params, StreamLimits{}, warnings, available ? &decoders : nullptr);
            ASSERT_TRUE(out.ok());
            if (available && succeed) {
                EXPECT_EQ(out.value(), Bytes(8, 0xFF));
                EXPECT_TRUE(warnings.records.empty());
                continue;
            }
            EXPECT_EQ(out.value(), input);
            ASSERT_EQ(warnings.records.size(), 1u);
            EXPECT_EQ(warnings.records[0].first, FilterWarningKind::UnsupportedFilter);
            EXPECT_EQ(warnings.records[0].second, "CCITTFaxDecode: decoding failed, passing through raw data");
        }
    }
}

TEST(Bilevel, ShortCcittImagesKeepTheirDeclaredRows) {
    // Two rows of three columns decoded, one black pixel each.
    const Bytes decoded = {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};
    struct Case {
        const char* name;
        std::int64_t rows;
        std::int64_t image_height;
        bool black_is_1;
        Bytes answer;
        Bytes expected;
    };
    const Bytes white_row = {0xFF, 0xFF, 0xFF};
    auto with_rows = [&](Bytes image, const Bytes& row, int count) {
        for (int i = 0; i < count; ++i)
            image.insert(image.end(), row.begin(), row.end());
        return image;
    };
    // With 3 columns, 4 declared rows need 12 bytes; the decoder gives 6, so two rows of 3 are
    // added. The fill follows BlackIs1, since white is then 0x00. Without declared rows the image
    // keeps just its whole rows: 4 bytes become 3.
    const Case cases[] = {
        {"declared rows filled with white", 4, 0, false, decoded, with_rows(decoded, white_row, 2)},
        {"the image height counts as declared", 0, 3, false, decoded, with_rows(decoded, white_row, 1)},
        {"white is 0x00 with BlackIs1", 3, 0, true, decoded, with_rows(decoded, Bytes(3, 0x00), 1)},
        {"estimated rows are not filled", 0, 0, false, decoded, decoded},
        {"a partial row is dropped", 0, 0, false, Bytes{0x00, 0xFF, 0xFF, 0x00}, Bytes{0x00, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterParams params;
        params.columns_given = true;
        params.columns = 3;
        params.rows = c.rows;
        params.image_height = c.image_height;
        params.black_is_1 = c.black_is_1;
        FakeDecoders decoders;
        decoders.ccitt_answer = c.answer;
        RecordingWarnings warnings;
        bool decoded_image = false;
        // The 40 input bytes are 320 bits, an estimate of 106 rows at 3 columns, so filling up to
        // an estimate would show clearly in the output. The last argument is set to true when the
        // output is a decoded image and not the input passed through.
        auto out = decode_ccitt_step(Bytes(40, 1), params, StreamLimits{}, warnings, &decoders, &decoded_image);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out.value(), c.expected);
        EXPECT_TRUE(decoded_image);
        EXPECT_TRUE(warnings.records.empty());
    }
}

TEST(Bilevel, OversizedImagesFailBeforeDecoding) {
    FilterParams params;
    params.columns_given = true;
    params.columns = 65'536;
    params.rows = 65'536;  // 4 GiB of pixels from three bytes
    FakeDecoders decoders;
    RecordingWarnings warnings;
    auto out = decode_ccitt_step(Bytes{1, 2, 3}, params, StreamLimits{}, warnings, &decoders);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), "decompressed size limit (262144000 bytes) exceeded");
    // The CCITT size is known from the parameters, so the step can refuse it without asking the
    // decoder.
    EXPECT_EQ(decoders.calls, 0);

    // The size of a JBIG2 image comes from the decoder, so here the decoder itself returns the
    // error and the step hands it on. No warning is expected, because a size above the limit is a
    // failure and not a pass-through.
    decoders.jbig2_width = decoders.jbig2_height = 1u << 31;
    out = decode_jbig2_step(Bytes{1, 2, 3}, FilterParams{}, StreamLimits{}, warnings, &decoders);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), FilterError::size_limit(262'144'000));
    EXPECT_TRUE(warnings.records.empty());
}

TEST(Bilevel, Jbig2StepHandsOverGlobalsOrPassesThrough) {
    FilterParams params;
    params.jbig2_globals = Bytes(7, 0);
    FakeDecoders decoders;
    RecordingWarnings warnings;
    auto out = decode_jbig2_step(Bytes{9}, params, StreamLimits{}, warnings, &decoders);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value(), Bytes(4, 0));
    EXPECT_EQ(decoders.globals_length, 7u);

    // The same sink serves both calls, so the single message expected below also shows that the
    // successful decode reported nothing.
    out = decode_jbig2_step(Bytes{9}, params, StreamLimits{}, warnings, nullptr);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value(), Bytes{9});
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"JBIG2Decode: decoding failed, passing through raw data"});
}

}  // namespace bilevel_test
}  // namespace zarn::pdf
