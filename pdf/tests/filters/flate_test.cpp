/*
 * Runs decode_flate, and once inflate_stream directly, over streams that are well formed, raw,
 * damaged, cut short or too large once inflated. Inputs come from the core deflaters, from
 * zero_run_zlib, or from bytes laid out by hand where a precise defect is needed. Each
 * decode_flate call gets a RecordingWarnings, so a test can tell a plain success from one that
 * left a warning, and can check a failure by its message and context.
 */
#include "pdf/src/object/filters/flate.h"

#include "core/src/inflate.h"
#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace flate_test {

using test::Bytes;
using test::bytes_of;
using test::RecordingWarnings;

// Compared as a whole string, so any change to the decoder's wording must be repeated here.
const char* const retry_warning = "FlateDecode: zlib header failed, retrying raw deflate";

Bytes zlib_of(const Bytes& plain) {
    return core::deflate_zlib(plain, 6).value();
}

Bytes raw_of(const Bytes& plain) {
    return core::deflate_raw(plain, 6).value();
}

TEST(Flate, DecodesZlibAndFallsBackToRaw) {
    const Bytes plain = bytes_of("BT /F1 12 Tf (Hello) Tj ET");
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
        std::vector<std::string> warnings;
    };
    // The last byte belongs to the Adler-32 trailer, so flipping a bit there leaves the compressed
    // data intact and the full text must still come out, with no warning.
    Bytes bad_checksum = zlib_of(plain);
    bad_checksum.back() ^= 1;
    Bytes truncated = zlib_of(Bytes(5000, 'a'));
    truncated.resize(truncated.size() - 6);  // trailer and the last bits gone
    const Case cases[] = {
        {"zlib", zlib_of(plain), plain, {}},
        {"raw deflate", raw_of(plain), plain, {retry_warning}},
        {"wrong checksum keeps the data", bad_checksum, plain, {}},
        {"empty input", {}, {}, {}},
        {"trailing bytes ignored", [&] { Bytes b = zlib_of(plain); b.push_back('\r'); b.push_back('\n'); return b; }(),
         plain, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWarnings warnings;
        auto out = decode_flate(c.input, FilterParams{}, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok()) << out.error().message();
        EXPECT_EQ(out.value(), c.expected);
        EXPECT_EQ(warnings.messages(), c.warnings);
        for (const auto& record : warnings.records)
            EXPECT_EQ(record.first, FilterWarningKind::DecodeError);
    }

    // Kept out of the table because the number of bytes recovered depends on how the compressor
    // laid out its bits; only the bounds are checked: something, but less than the full 5000.
    RecordingWarnings warnings;
    auto out = decode_flate(truncated, FilterParams{}, StreamLimits{}, warnings);
    ASSERT_TRUE(out.ok());
    EXPECT_FALSE(out.value().empty());
    EXPECT_LT(out.value().size(), 5000u);
    EXPECT_TRUE(warnings.records.empty());
}

TEST(Flate, FailsWhenBothAttemptsFail) {
    // A stored block whose length and its complement disagree, in both framings.
    const Bytes garbage = {0x01, 0x05, 0x00, 0x05, 0x00, 'x'};
    // As zlib, 0x0105 is 261, which is not a multiple of 31, so the header check fails and the raw
    // retry runs. As raw deflate, 0x01 opens a final stored block with length 5, whose complement
    // should be 0xFFFA but reads 5.
    RecordingWarnings warnings;
    auto out = decode_flate(garbage, FilterParams{}, StreamLimits{}, warnings);
    ASSERT_FALSE(out.ok());
    // The reported error is the second attempt's, hence "deflate" and not "zlib"; the first
    // failure survives only as the retry warning.
    EXPECT_EQ(out.error().message(), "deflate decompression error: invalid stored block lengths");
    EXPECT_EQ(out.error().context, std::vector<std::string>{"decompressing FlateDecode data"});
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{retry_warning});
}

TEST(Flate, KeepsWhatCameBeforeCorruptData) {
    // A zlib header, one whole stored block, then a stored block whose length
    // and its complement disagree: the first block's bytes are the page text
    // a damaged stream still holds.
    const std::string text = "BT (kept) Tj ET\n";
    // The text has 16 bytes, so the length is 10 00 and its complement EF FF. The high bytes are
    // fixed, so the text must stay under 256 bytes.
    Bytes damaged = {0x78, 0x01, 0x00, std::uint8_t(text.size()), 0x00, std::uint8_t(~text.size()), 0xFF};
    damaged.insert(damaged.end(), text.begin(), text.end());
    damaged.insert(damaged.end(), {0x01, 0x05, 0x00, 0x05, 0x00, 'x'});
    RecordingWarnings warnings;
    auto out = decode_flate(damaged, FilterParams{}, StreamLimits{}, warnings);
    ASSERT_TRUE(out.ok()) << out.error().message();
    EXPECT_EQ(out.value(), bytes_of(text));
    // A single record also shows that no raw retry took place: the header was valid and output
    // already existed when the second block failed.
    ASSERT_EQ(warnings.records.size(), 1u);
    EXPECT_EQ(warnings.records[0].first, FilterWarningKind::DecodeError);
    EXPECT_EQ(warnings.records[0].second,
              "FlateDecode: zlib decompression error: invalid stored block lengths, keeping the 16 bytes decoded "
              "before it");
}

TEST(Flate, InflateStreamNamesItsFraming) {
    Bytes out;
    // Called without decode_flate around it, so no retry can hide the zlib error. The bytes "no"
    // read as 0x6E6F, which leaves 30 when divided by 31, so the header check fails.
    auto zlib = inflate_stream(bytes_of("not deflate"), 100, FlateFraming::Zlib, out);
    ASSERT_FALSE(zlib.ok());
    EXPECT_EQ(zlib.error().message(), "zlib decompression error: incorrect header check");
}

TEST(Flate, OutputCapIsExactAndNeverRetried) {
    StreamLimits limits;
    limits.max_decompressed_size = 1000;
    // The cap is inclusive: 1000 bytes pass and 1001 fail. The empty warning list in both rounds
    // shows that hitting the cap is not taken for a bad header.
    for (std::uint64_t length : {1000u, 1001u}) {
        SCOPED_TRACE(length);
        RecordingWarnings warnings;
        auto out = decode_flate(test::zero_run_zlib(length), FilterParams{}, limits, warnings);
        EXPECT_TRUE(warnings.records.empty());
        if (length == 1000) {
            ASSERT_TRUE(out.ok());
            EXPECT_EQ(out.value(), Bytes(1000, 0));
        } else {
            ASSERT_FALSE(out.ok());
            EXPECT_EQ(out.error(), FilterError::size_limit(1000));
            EXPECT_EQ(out.error().message(), "decompressed size limit (1000 bytes) exceeded");
        }
    }
    // A raw stream over the cap fails on the retry, under its context.
    RecordingWarnings warnings;
    auto out = decode_flate(raw_of(Bytes(2000, 'r')), FilterParams{}, limits, warnings);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), "decompressed size limit (1000 bytes) exceeded");
    EXPECT_EQ(out.error().context, std::vector<std::string>{"decompressing FlateDecode data"});
}

TEST(Flate, BombStopsAtTheDefaultCap) {
    // One byte more than 250 MiB of zeros, from about 1.6 MB of input; the
    // exact boundary is shown with a small cap above.
    const std::uint64_t cap = StreamLimits{}.max_decompressed_size;
    RecordingWarnings warnings;
    auto out = decode_flate(test::zero_run_zlib(cap + 1), FilterParams{}, StreamLimits{}, warnings);
    ASSERT_FALSE(out.ok());
    // The number is 250 * 1024 * 1024, so this text must change along with the default cap. The
    // empty context below marks a failure on the first attempt, since the raw retry adds one.
    EXPECT_EQ(out.error().message(), "decompressed size limit (262144000 bytes) exceeded");
    EXPECT_TRUE(out.error().context.empty());
    EXPECT_TRUE(warnings.records.empty());
}

TEST(Flate, AppliesThePredictorAfterInflating) {
    FilterParams params;
    params.predictor = 12;
    params.columns = 2;
    RecordingWarnings warnings;
    // Inflates to two rows of a filter byte and two data bytes. The second row is Up, so 1 and 1
    // are added to the 1 and 2 above, giving 2 and 3.
    auto out = decode_flate(zlib_of({0, 1, 2, 2, 1, 1}), params, StreamLimits{}, warnings);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value(), (Bytes{1, 2, 2, 3}));

    // The stream itself inflates, so the error comes from the predictor step and carries that
    // step's context.
    params.predictor = 7;
    out = decode_flate(zlib_of({0, 1, 2}), params, StreamLimits{}, warnings);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), "unsupported predictor: 7");
    EXPECT_EQ(out.error().context, std::vector<std::string>{"applying predictor"});
}

}  // namespace flate_test
}  // namespace zarn::pdf
