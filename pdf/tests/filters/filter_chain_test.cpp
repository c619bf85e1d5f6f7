/*
 * Checks how filter steps are chained: names are mapped to filters, each step's output is the next
 * one's input, and a step's parameters act on that step alone. Most tests build encoded data with
 * deflate or hex, run it through the chain and compare the bytes, the warnings and the error
 * context. The later tests cover the limits on chain length, compression ratio and output size,
 * which either cut the output with a warning or fail the chain. Those limits depend on one
 * another, so their numbers are chosen to lie just on either side of a boundary.
 */
#include "pdf/src/object/filters/filter_chain.h"

#include "core/src/inflate.h"
#include "pdf/src/object/filters/filter_kind.h"
#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace zarn::pdf {
namespace filter_chain_test {

using test::Bytes;
using test::bytes_of;
using test::RecordingWarnings;

// Makes a chain step; with no parameters given, the defaults apply, so no predictor runs.
FilterStep step(std::string name, FilterParams params = {}) {
    return {std::move(name), std::move(params)};
}

// Encodes bytes as the hex filter reads them, high digit first, with the end marker added. The
// output is 2n + 1 bytes long for n bytes of input.
std::string hex_of(const Bytes& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out + ">";
}

TEST(FilterKind, FullNamesAndAbbreviations) {
    struct Case {
        std::string_view name;
        std::optional<FilterKind> kind;
    };
    // Names match exactly, including case, and an unknown one gives no kind instead of a guess.
    // JBIG2Decode and JPXDecode have no short form here, so "JPX" is unknown.
    const Case cases[] = {
        {"FlateDecode", FilterKind::Flate},
        {"Fl", FilterKind::Flate},
        {"LZWDecode", FilterKind::Lzw},
        {"LZW", FilterKind::Lzw},
        {"ASCII85Decode", FilterKind::Ascii85},
        {"A85", FilterKind::Ascii85},
        {"ASCIIHexDecode", FilterKind::AsciiHex},
        {"AHx", FilterKind::AsciiHex},
        {"RunLengthDecode", FilterKind::RunLength},
        {"RL", FilterKind::RunLength},
        {"CCITTFaxDecode", FilterKind::Ccitt},
        {"CCF", FilterKind::Ccitt},
        {"JBIG2Decode", FilterKind::Jbig2},
        {"DCTDecode", FilterKind::Dct},
        {"DCT", FilterKind::Dct},
        {"JPXDecode", FilterKind::Jpx},
        {"Crypt", std::nullopt},
        {"flatedecode", std::nullopt},
        {"JPX", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filter_from_name(c.name), c.kind);
    }
}

// Each limit here would reject or cut nine bytes if it were applied, so the unchanged output shows
// that an empty chain skips the checks.
TEST(FilterChain, NoFiltersKeepsTheBytesWhateverTheLimits) {
    StreamLimits limits;
    limits.max_decompressed_size = 1;
    limits.ratio_check_threshold = 0;
    limits.max_decompression_ratio = 0;
    RecordingWarnings warnings;
    auto out = decode_filter_chain(bytes_of("raw bytes"), {}, limits, warnings);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value(), bytes_of("raw bytes"));
}

TEST(FilterChain, RunsStepsInOrder) {
    const Bytes plain = bytes_of("q 1 0 0 1 0 0 cm Q");
    const Bytes zlib = core::deflate_zlib(plain, 6).value();
    struct Case {
        const char* name;
        Bytes input;
        std::vector<FilterStep> steps;
        Bytes expected;
        std::vector<std::string> warnings;
    };
    // An image filter hands its input on with a warning, and the chain goes on: "41>" passes
    // JPXDecode unchanged and is then read as hex, giving "A". Empty Flate input is not an error
    // and gives no warning.
    const Case cases[] = {
        {"hex then flate, mixed names", bytes_of(hex_of(zlib)), {step("AHx"), step("FlateDecode")}, plain, {}},
        {"flate then image pass-through",
         zlib,
         {step("Fl"), step("DCTDecode")},
         plain,
         {"image filter DCTDecode not decoded, passing through raw data"}},
        {"abbreviated image name",
         plain,
         {step("DCT")},
         plain,
         {"image filter DCT not decoded, passing through raw data"}},
        {"filter after an image filter sees its data",
         bytes_of("41>"),
         {step("JPXDecode"), step("AHx")},
         bytes_of("A"),
         {"image filter JPXDecode not decoded, passing through raw data"}},
        {"empty flate stream", {}, {step("FlateDecode")}, {}, {}},
        {"failed bi-level decode passes through",
         bytes_of("G4"),
         {step("CCF")},
         bytes_of("G4"),
         {"CCITTFaxDecode: decoding failed, passing through raw data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWarnings warnings;
        // No bi-level decoders are passed, which is why the CCF case falls back to its input.
        auto out = decode_filter_chain(c.input, c.steps, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok()) << out.error().message();
        EXPECT_EQ(out.value(), c.expected);
        EXPECT_EQ(warnings.messages(), c.warnings);
        for (const auto& record : warnings.records)
            EXPECT_EQ(record.first, FilterWarningKind::UnsupportedFilter);
    }
}

TEST(FilterChain, PredictorFollowsItsOwnStep) {
    FilterParams predicted;
    // Each row is a tag byte followed by `columns` data bytes, so the ten bytes below are two rows
    // of five. The tag 1 selects Sub for its row, even though the predictor is given as 12. Sub
    // adds the byte to the left: 1, 1+1, 2+1, 3+1.
    predicted.predictor = 12;
    predicted.columns = 4;
    // Two PNG rows of type Sub: 1 1 1 1 -> 1 2 3 4.
    const Bytes rows = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const Bytes decoded = {1, 2, 3, 4, 1, 2, 3, 4};
    // Each pair is a code and its width in bits. After the clear code 256, code 1 gives one byte,
    // and 258, 259 and 260 each repeat the string before with one byte more: 1 + 2 + 3 + 4 = 10.
    // Code 257 ends the data.
    const Bytes lzw = test::lzw_codes({{256, 9}, {1, 9}, {258, 9}, {259, 9}, {260, 9}, {257, 9}});  // ten 0x01 bytes
    const Bytes flate = core::deflate_zlib(lzw, 6).value();

    RecordingWarnings warnings;
    // The predictor belongs to the second step. Applied after Flate it would work on the packed
    // LZW codes and spoil them before they could be read.
    auto after_lzw = decode_filter_chain(flate, std::vector{step("FlateDecode"), step("LZWDecode", predicted)},
                                         StreamLimits{}, warnings);
    ASSERT_TRUE(after_lzw.ok());
    EXPECT_EQ(after_lzw.value(), decoded);

    // The same predictor on the Flate step runs on the LZW codes instead.
    auto after_flate = decode_filter_chain(core::deflate_zlib(rows, 6).value(),
                                           std::vector{step("FlateDecode", predicted)}, StreamLimits{}, warnings);
    ASSERT_TRUE(after_flate.ok());
    EXPECT_EQ(after_flate.value(), decoded);
    EXPECT_TRUE(warnings.records.empty());
}

TEST(FilterChain, UnknownNamesFailUnderTheirContext) {
    struct Case {
        std::string name;
        std::string message;
        std::string context;
    };
    // The name goes into both the message and the context. The byte 0xFF is not valid UTF-8, so it
    // is replaced by U+FFFD, the bytes EF BF BD, and the error text stays valid UTF-8.
    const Case cases[] = {
        {"Crypt", "unsupported stream filter: Crypt", "applying filter /Crypt"},
        {"flatedecode", "unsupported stream filter: flatedecode", "applying filter /flatedecode"},
        {"X\xFFY", "unsupported stream filter: X\xEF\xBF\xBDY", "applying filter /X\xEF\xBF\xBDY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWarnings warnings;
        auto out =
            decode_filter_chain(bytes_of("41>"), std::vector{step("AHx"), step(c.name)}, StreamLimits{}, warnings);
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.error().message(), c.message);
        // The context holds one entry, for the step that failed; the hex step that ran before it
        // adds none.
        EXPECT_EQ(out.error().context, std::vector<std::string>{c.context});
    }
}

TEST(FilterChain, StepErrorsGetTheFilterName) {
    StreamLimits limits;
    limits.max_decompressed_size = 10;
    RecordingWarnings warnings;
    // In run-length data a length byte of 0x81, or 129, repeats the next byte 257 - 129 = 128
    // times, well above the limit of 10.
    auto out = decode_filter_chain(Bytes{0x81, 'x'}, std::vector{step("RL")}, limits, warnings);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), "decompressed size limit (10 bytes) exceeded");
    EXPECT_EQ(out.error().context, std::vector<std::string>{"applying filter /RL"});

    FilterParams bad;
    bad.predictor = 5;
    out = decode_filter_chain(core::deflate_zlib(Bytes{1}, 6).value(), std::vector{step("Fl", bad)}, StreamLimits{},
                              warnings);
    ASSERT_FALSE(out.ok());
    // Context is listed from the inside out: the predictor that failed comes first, then the
    // filter step it belongs to.
    EXPECT_EQ(out.error().context, (std::vector<std::string>{"applying predictor", "applying filter /Fl"}));
}

TEST(FilterChain, LongChainsAreCutAtSixteen) {
    // Seventeen hex passes over data encoded sixteen times: the last is dropped.
    Bytes data = bytes_of("ok");
    // Each pass turns n bytes into 2n + 1, so the two bytes of "ok" grow to 196,607 after sixteen
    // passes.
    for (int i = 0; i < 16; ++i)
        data = bytes_of(hex_of(data));
    // Running a seventeenth step would be noticed either way: "ok" is not hex and would be lost
    // with more warnings, and the unknown name would fail the chain. The second case also shows
    // that a name past the cut is not held against the stream.
    for (const char* seventeenth : {"AHx", "NoSuchFilter"}) {
        SCOPED_TRACE(seventeenth);
        std::vector<FilterStep> steps(16, step("ASCIIHexDecode"));
        steps.push_back(step(seventeenth));
        RecordingWarnings warnings;
        auto out = decode_filter_chain(data, steps, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out.value(), bytes_of("ok"));
        ASSERT_EQ(warnings.records.size(), 1u);
        EXPECT_EQ(warnings.records[0].first, FilterWarningKind::InvalidState);
        EXPECT_EQ(warnings.records[0].second, "filter chain depth 17 exceeds limit 16, truncating");
    }
}

// A decoder that answers every bi-level stream with an image of a set size,
// as a blank fax page gives megabytes of pixels from a few hundred bytes.
struct SizedImages final : BilevelDecoders {
    // Bytes in each image, whatever columns, rows or input the decoder is given.
    std::size_t size = 0;
    std::optional<Bytes> decode_ccitt(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t, std::int64_t,
                                      bool) override {
        return Bytes(size, 0xFF);
    }
    core::Result<std::optional<Bytes>, FilterError> decode_jbig2(std::span<const std::uint8_t>,
                                                                 std::optional<std::span<const std::uint8_t>>,
                                                                 const StreamLimits&) override {
        return std::optional<Bytes>(Bytes(size, 0xFF));
    }
};

TEST(FilterChain, OutputPastTheRatioIsCutToTheLimit) {
    // Zeros deflated, the raw stream padded after its end to a set length.
    struct Case {
        std::size_t raw_length;
        std::size_t output_length;
        std::size_t kept;
        std::optional<std::string> warning;
    };
    // The output kept is the larger of the threshold, 10,485,760 bytes, and 100 times the raw
    // length. 11,000 raw bytes would allow 1,100,000, so the threshold wins; 104,858 allow
    // 10,485,800, just enough for the output; 150,000 allow 15,000,000.
    const Case cases[] = {
        {11'000, 10'485'760, 10'485'760, std::nullopt},  // at the threshold: not checked
        // Never cut below the threshold.
        {11'000, 10'485'761, 10'485'760, "decompression ratio above 100:1, keeping the first 10485760 bytes"},
        {104'858, 10'485'761, 10'485'761, std::nullopt},  // ratio 100
        {150'000, 20'971'520, 15'000'000, "decompression ratio above 100:1, keeping the first 15000000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output_length);
        Bytes raw = core::deflate_zlib(Bytes(c.output_length, 0), 9).value();
        // Ensures that the resize below only pads. If it shortened the stream, the test would
        // measure a truncated stream and not the ratio.
        ASSERT_LE(raw.size(), c.raw_length);
        // The ratio is taken against the whole raw length, padding included, so this sets it
        // exactly however well the zeros were packed.
        raw.resize(c.raw_length, 0);
        RecordingWarnings warnings;
        auto out = decode_filter_chain(raw, std::vector{step("FlateDecode")}, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok()) << out.error().message();
        EXPECT_EQ(out.value().size(), c.kept);
        if (c.warning) {
            ASSERT_EQ(warnings.records.size(), 1u);
            EXPECT_EQ(warnings.records[0].first, FilterWarningKind::DecodeError);
            EXPECT_EQ(warnings.records[0].second, *c.warning);
        } else {
            EXPECT_TRUE(warnings.records.empty());
        }
    }
}

TEST(FilterChain, DecodedBilevelImagesAreSparedTheRatio) {
    SizedImages images;
    // Has to be a multiple of 1728, the width used when neither /Columns nor an image width is
    // given: the CCITT step drops a partial last row, and the size would no longer match.
    images.size = 1728 * 12'000;  // 20 MiB of pixels, whole fax rows, from one byte
    for (const char* filter : {"CCITTFaxDecode", "JBIG2Decode"}) {
        SCOPED_TRACE(filter);
        RecordingWarnings warnings;
        auto out = decode_filter_chain(Bytes{0}, std::vector{step(filter)}, StreamLimits{}, warnings, &images);
        ASSERT_TRUE(out.ok()) << out.error().message();
        EXPECT_EQ(out.value().size(), images.size);
        EXPECT_TRUE(warnings.records.empty());
    }
    // A bi-level step that passes its input through spares nothing: the
    // Flate bomb before it is cut as usual.
    RecordingWarnings warnings;
    Bytes raw = core::deflate_zlib(Bytes(20'971'520, 0), 9).value();
    auto out = decode_filter_chain(raw, std::vector{step("FlateDecode"), step("JBIG2Decode")}, StreamLimits{},
                                   warnings, nullptr);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value().size(), 10'485'760u);
    // One warning comes from the ratio cut and one from the JBIG2 step, which had no decoder and
    // passed its input through.
    EXPECT_EQ(warnings.records.size(), 2u);
}

TEST(FilterChain, FlateOutputPastTheRatioKeepsItsStart) {
    // 20 MiB of a repeated line from 100 KiB of raw bytes (the stream,
    // padded after its end): the first 10 MiB are kept.
    std::string line = "BT (x) Tj ET\n";
    Bytes plain;
    // Whole lines are added until the size is reached, so the text may run a few bytes past 20
    // MiB.
    while (plain.size() < 20'971'520)
        plain.insert(plain.end(), line.begin(), line.end());
    Bytes raw = core::deflate_zlib(plain, 9).value();
    ASSERT_LT(raw.size(), 102'400u);
    // 102,400 raw bytes allow 10,240,000 bytes at 100:1, a little less than the threshold, so the
    // threshold decides how much is kept.
    raw.resize(102'400, 0);
    RecordingWarnings warnings;
    auto out = decode_filter_chain(raw, std::vector{step("FlateDecode")}, StreamLimits{}, warnings);
    ASSERT_TRUE(out.ok()) << out.error().message();
    ASSERT_EQ(out.value().size(), 10'485'760u);
    // Compares only as far as the output goes; unlike a run of zeros, the text would show a cut
    // that kept the wrong part.
    EXPECT_TRUE(std::equal(out.value().begin(), out.value().end(), plain.begin()));
    EXPECT_EQ(warnings.messages(),
              std::vector<std::string>{"decompression ratio above 100:1, keeping the first 10485760 bytes"});
}

// Content is often a long run of short operators that compresses far better
// than 100:1: it is read whole, and cut only past the size limit, keeping
// its start with a ResourceLimit warning (data fails there instead).
TEST(FilterChain, ContentIsCutOnlyBySizeAndKeepsItsStart) {
    std::string line = "q Q BT ET 0 0 1 1 re n\n";
    Bytes plain;
    while (plain.size() < 20'971'520)
        plain.insert(plain.end(), line.begin(), line.end());
    const Bytes raw = core::deflate_zlib(plain, 9).value();
    // The division rounds down, so the ratio is at least 101:1 and the data would be cut if the
    // ratio were checked for content.
    ASSERT_GT(plain.size() / raw.size(), 100u);
    struct Case {
        std::uint64_t size_limit;
        StreamUse use;
        std::optional<std::size_t> kept;  // nothing: the chain fails
        std::vector<std::string> warnings;
    };
    // The first two cases differ only in the limit and the last two only in the use: with the same
    // limit of 1,000,000 bytes, content keeps its first 1,000,000 and data fails.
    const Case cases[] = {
        {262'144'000, StreamUse::Content, plain.size(), {}},
        {1'000'000, StreamUse::Content, 1'000'000,
         {"content stream decodes to more than 1000000 bytes, reading the first 1000000"}},
        {1'000'000, StreamUse::Data, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size_limit);
        StreamLimits limits;
        limits.max_decompressed_size = c.size_limit;
        RecordingWarnings warnings;
        auto out = decode_filter_chain(raw, std::vector{step("FlateDecode")}, limits, warnings, nullptr, c.use);
        // Checked before the branch on `kept`, so it also covers the failing case, which must
        // report an error and no warning.
        EXPECT_EQ(warnings.messages(), c.warnings);
        if (!c.kept) {
            ASSERT_FALSE(out.ok());
            // The error must be the size limit itself, carrying the limit that was set, and not
            // some other failure of the step.
            const auto* size = std::get_if<FilterSizeLimit>(&out.error().value);
            ASSERT_NE(size, nullptr);
            EXPECT_EQ(size->limit, c.size_limit);
            continue;
        }
        ASSERT_TRUE(out.ok()) << out.error().message();
        ASSERT_EQ(out.value().size(), *c.kept);
        EXPECT_TRUE(std::equal(out.value().begin(), out.value().end(), plain.begin()));
        for (const auto& record : warnings.records)
            EXPECT_EQ(record.first, FilterWarningKind::ResourceLimit);
    }
}

}  // namespace filter_chain_test
}  // namespace zarn::pdf
