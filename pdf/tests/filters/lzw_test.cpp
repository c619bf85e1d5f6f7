#include "pdf/src/object/filters/lzw.h"

#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace zarn::pdf {
namespace lzw_test {

using test::Bytes;
using test::bytes_of;
using test::lzw_codes;
using test::RecordingWarnings;

// A plain LZW encoder that picks code widths the way a decoder with the given
// early change will read them: it tracks the decoder's table, which trails
// its own by one entry.
Bytes lzw_encode(const Bytes& plain, bool early_change) {
    std::map<Bytes, std::uint32_t> table;
    for (std::uint32_t i = 0; i < 256; ++i)
        table[Bytes{static_cast<std::uint8_t>(i)}] = i;
    std::uint32_t next_code = 258;
    std::uint32_t decoder_size = 258;
    std::uint32_t emitted = 0;
    int width = 9;
    std::vector<std::pair<std::uint32_t, int>> codes{{256, 9}};
    auto emit = [&](std::uint32_t code) {
        codes.emplace_back(code, width);
        if (emitted++ > 0)
            ++decoder_size;
        if (width < 12 && decoder_size + (early_change ? 1 : 0) >= (1u << width))
            ++width;
    };
    Bytes current;
    for (std::uint8_t byte : plain) {
        Bytes longer = current;
        longer.push_back(byte);
        if (table.count(longer)) {
            current = std::move(longer);
            continue;
        }
        emit(table[current]);
        table[longer] = next_code++;
        current = {byte};
    }
    if (!current.empty())
        emit(table[current]);
    codes.emplace_back(257, width);
    EXPECT_LT(next_code, 4096u) << "fixture too long for a table without clears";
    return lzw_codes(codes);
}

Bytes noise(std::size_t length) {
    Bytes out(length);
    std::uint32_t state = 7;
    for (auto& byte : out) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 28);  // 16 symbols: long enough strings to repeat
    }
    return out;
}

TEST(Lzw, DecodesCodeSequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, int>> codes;
        Bytes expected;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"clear, A, B, AB, end", {{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}, bytes_of("ABAB"), {}},
        {"code defined by itself", {{65, 9}, {258, 9}}, bytes_of("AAA"), {}},
        {"no end code", {{65, 9}, {66, 9}}, bytes_of("AB"), {}},
        {"bytes after the end code", {{65, 9}, {257, 9}, {66, 9}}, bytes_of("A"), {}},
        {"out of range",
         {{65, 9}, {66, 9}, {67, 9}, {300, 9}, {65, 9}},
         bytes_of("ABC"),
         {"LZWDecode: code 300 out of range (table size 260)"}},
        {"self code without a previous string",
         {{256, 9}, {258, 9}},
         {},
         {"LZWDecode: unexpected code with no previous entry"}},
        {"clear forgets the previous string",
         {{65, 9}, {256, 9}, {258, 9}},
         bytes_of("A"),
         {"LZWDecode: unexpected code with no previous entry"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWarnings warnings;
        auto out = decode_lzw(lzw_codes(c.codes), FilterParams{}, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out.value(), c.expected);
        EXPECT_EQ(warnings.messages(), c.warnings);
    }
}

TEST(Lzw, EarlyChangeDecidesWhenCodesWiden) {
    // Long enough to pass 511 and 1023 entries: both width switches happen.
    const Bytes plain = noise(6000);
    for (bool early : {true, false}) {
        SCOPED_TRACE(early);
        FilterParams params;
        params.early_change = early ? 1 : 0;
        Bytes encoded = lzw_encode(plain, early);
        RecordingWarnings warnings;
        auto out = decode_lzw(encoded, params, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out.value(), plain);
        EXPECT_TRUE(warnings.records.empty());

        // Read with the other setting, the widths part ways one code apart.
        params.early_change = early ? 0 : 1;
        auto mismatched = decode_lzw(encoded, params, StreamLimits{}, warnings);
        ASSERT_TRUE(mismatched.ok());
        EXPECT_NE(mismatched.value(), plain);
    }
}

// Codes 65, 258, 259, ...: each the code being defined, so each string is one
// byte longer than the last, the table fills up and output grows quadratically.
std::vector<std::pair<std::uint32_t, int>> growing_codes(std::uint32_t last) {
    std::vector<std::pair<std::uint32_t, int>> codes{{65, 9}};
    std::uint32_t size = 258;  // the decoder's table size before each code
    int width = 9;
    for (std::uint32_t code = 258; code <= last; ++code) {
        codes.emplace_back(code, width);
        ++size;
        if (width < 12 && size + 1 >= (1u << width))
            ++width;
    }
    return codes;
}

TEST(Lzw, FullTableKeepsDecodingAtTwelveBits) {
    auto codes = growing_codes(4095);
    codes.emplace_back(66, 12);  // after the table is full
    codes.emplace_back(4095, 12);
    RecordingWarnings warnings;
    auto out = decode_lzw(lzw_codes(codes), FilterParams{}, StreamLimits{}, warnings);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(warnings.records.empty());
    // Strings of 1 to 3839 'A's, then "B", then the longest string again.
    const std::size_t runs = 3839;
    ASSERT_EQ(out.value().size(), runs * (runs + 1) / 2 + 1 + runs);
    EXPECT_EQ(out.value()[runs * (runs + 1) / 2], 'B');
}

TEST(Lzw, OutputCapEndsTheStep) {
    StreamLimits limits;
    limits.max_decompressed_size = 100;
    RecordingWarnings warnings;
    auto out = decode_lzw(lzw_codes(growing_codes(300)), FilterParams{}, limits, warnings);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), "decompressed size limit (100 bytes) exceeded");
}

TEST(Lzw, PredictorErrorsCarryTheirContext) {
    FilterParams params;
    params.predictor = 12;
    params.columns = -1;
    RecordingWarnings warnings;
    auto out = decode_lzw(lzw_codes({{65, 9}}), params, StreamLimits{}, warnings);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().message(), "negative predictor params: columns=-1, colors=1, bpc=8");
    EXPECT_EQ(out.error().context, std::vector<std::string>{"applying predictor after LZW"});
}

}  // namespace lzw_test
}  // namespace zarn::pdf
