/*
 * Decodes hand-placed byte ranges and whole streams, and checks the bytes, errors, warnings and
 * cache entries that come of it. Most tests lay a PdfStream directly over a short string with an
 * empty cross-reference map, so an offset is simply an index into that string. The globals test
 * builds a whole file instead, because its parameters hold references that must resolve. The
 * sink's records show whether a call really decoded or was answered from the cache.
 */
#include "pdf/src/limits.h"
#include "pdf/src/resolve/stream_data.h"

#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace stream_data_test {

using testing::MiniPdf;
using testing::open_resolver;
using testing::resolver_over;
using Kind = PdfWarningKind;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The range is taken as given, so a test can describe a stream that starts or ends past the file.
PdfStream stream_at(std::uint64_t offset, std::uint64_t length, PdfDictionary dict = {}) {
    return PdfStream{std::move(dict), offset, length};
}

PdfDictionary filter_dict(std::string name) {
    PdfDictionary dict;
    dict.insert("Filter", PdfName{std::move(name)});
    return dict;
}

TEST(DecodeStreamData, BoundsAgainstTheFile) {
    auto [resolver, sink] = resolver_over("0123456789", {});

    // 4 + 100 is 104, past the 10 bytes of the file, so the 6 bytes from index 4 remain. Object 7
    // is not in the empty map; the decode does not need it to be.
    auto clamped = decode_stream_data(resolver, stream_at(4, 100), ObjRef{7, 0});
    ASSERT_TRUE(clamped.ok());
    EXPECT_EQ(text_of(clamped.value()), "456789");
    EXPECT_EQ(sink->records,
              (std::vector<PdfWarning>{pdf_warning_at(
                  4, Kind::StreamExtendsPastEof, "stream extends past EOF (offset 4 + length 100 > file size 10), clamping")}));

    // A huge length must not wrap around when added to the offset.
    auto huge = decode_stream_data(resolver, stream_at(9, UINT64_MAX), std::nullopt);
    // In 64 bits 9 + UINT64_MAX wraps to 8, which would pass for an end inside the file. The one
    // byte left at index 9 must come back instead.
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(text_of(huge.value()), "9");

    // An offset equal to the file size is the first one that fails; offset 9 above still gave a
    // byte.
    auto beyond = decode_stream_data(resolver, stream_at(10, 1), std::nullopt);
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().text(), "invalid structure at offset 10: stream data offset 10 is beyond EOF (10)");
}

TEST(DecodeStreamData, CachesSmallResultsByReference) {
    auto [resolver, sink] = resolver_over("0123456789", {});
    // Too long on purpose: each real decode leaves one clamping warning, so counting records
    // counts decodes.
    const PdfStream past_end = stream_at(4, 100);

    // Without a reference nothing is cached: every call decodes and warns.
    ASSERT_TRUE(decode_stream_data(resolver, past_end, std::nullopt).ok());
    ASSERT_TRUE(decode_stream_data(resolver, past_end, std::nullopt).ok());
    EXPECT_EQ(sink->records.size(), 2u);
    EXPECT_TRUE(resolver.decoded_cache.empty());

    // With one, the second call is answered from the cache, silently.
    sink->records.clear();
    ASSERT_TRUE(decode_stream_data(resolver, past_end, ObjRef{7, 0}).ok());
    auto again = decode_stream_data(resolver, past_end, ObjRef{7, 0});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(text_of(again.value()), "456789");
    // The one record is from the first call; the second returned the same bytes without decoding.
    EXPECT_EQ(sink->records.size(), 1u);

    // Clearing the object cache must drop decoded stream data too, not only parsed objects.
    clear_object_cache(resolver);
    EXPECT_TRUE(resolver.decoded_cache.empty());
}

TEST(DecodeStreamData, CacheBounds) {
    // Has to be larger than max_decoded_cache_entry, so that the first decode exceeds the limit
    // and the second can match it exactly.
    std::string big(2 * 1024 * 1024, 'x');
    auto [resolver, sink] = resolver_over(big, {});

    ASSERT_TRUE(decode_stream_data(resolver, stream_at(0, big.size()), ObjRef{1, 0}).ok());
    EXPECT_TRUE(resolver.decoded_cache.empty());
    // The limit is inclusive: a result of exactly this size is kept, under the same reference
    // whose larger result was not.
    ASSERT_TRUE(decode_stream_data(resolver, stream_at(0, limits::max_decoded_cache_entry), ObjRef{1, 0}).ok());
    EXPECT_EQ(resolver.decoded_cache.size(), 1u);

    // References 2 to 65 add 64 results to the one already held, 65 in all. The cache must stop at
    // its capacity, so this loop has to grow if the capacity is ever raised above 65.
    for (std::uint32_t n = 2; n <= 65; ++n)
        ASSERT_TRUE(decode_stream_data(resolver, stream_at(n, 10), ObjRef{n, 0}).ok());
    EXPECT_EQ(resolver.decoded_cache.size(), decoded_cache_capacity);
    // The newest result must survive; which older ones make way is left open.
    EXPECT_TRUE(resolver.decoded_cache.contains(cache_key(ObjRef{65, 0})));
}

TEST(DecodeStreamData, FilterFailuresAreNotCached) {
    auto [resolver, sink] = resolver_over("0123456789", {});
    // A reference is passed, so a successful result of this size would have been cached.
    auto failed = decode_stream_data(resolver, stream_at(0, 10, filter_dict("Bogus")), ObjRef{1, 0});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().context().back(), "decoding stream data through filter chain");
    EXPECT_TRUE(resolver.decoded_cache.empty());
}

TEST(DecodeStreamData, DebugLineForEveryDecodeOutsideTheCache) {
    auto [resolver, sink] = resolver_over("414243>", {});
    ::setenv("ZARN_JBIG2_DEBUG", "", 1);
    ::testing::internal::CaptureStderr();
    // The first call decodes and prints, the second has the same reference and is answered from
    // the cache, and the third has no reference and decodes again.
    auto first = decode_stream_data(resolver, stream_at(0, 7, filter_dict("AHx")), ObjRef{7, 0});
    auto cached = decode_stream_data(resolver, stream_at(0, 7, filter_dict("AHx")), ObjRef{7, 0});
    auto plain = decode_stream_data(resolver, stream_at(0, 3), std::nullopt);
    // Capture and variable are both undone before the assertions, because a failing ASSERT leaves
    // the test at once and later tests would inherit the setting.
    std::string printed = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ZARN_JBIG2_DEBUG");
    ASSERT_TRUE(first.ok() && cached.ok() && plain.ok());
    EXPECT_EQ(text_of(first.value()), "ABC");
    // The length is that of the raw data: 7 for "414243>", not the 3 bytes it decodes to. The
    // filter name is printed as byte values, 65, 72, 120 for "AHx".
    EXPECT_EQ(printed,
              "decode_stream_data: obj_ref=Some(ObjRef { num: 7, gen: 0 }) data.len=7 "
              "filter=Some(\"Name([65, 72, 120])\")\n"
              "decode_stream_data: obj_ref=None data.len=3 filter=None\n");
}

// Records the globals the JBIG2 step hands over.
class RecordingBilevel final : public BilevelDecoders {
public:
    std::optional<std::vector<std::uint8_t>> decode_ccitt(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t,
                                                          std::int64_t, bool) override {
        return std::nullopt;
    }
    core::Result<std::optional<std::vector<std::uint8_t>>, FilterError> decode_jbig2(
        std::span<const std::uint8_t>, std::optional<std::span<const std::uint8_t>> globals,
        const StreamLimits&) override {
        ++calls;
        // Copies the bytes, since the span need not outlive the call, and keeps absent globals
        // distinct from empty ones.
        seen = globals ? std::optional<std::string>(std::string(globals->begin(), globals->end())) : std::nullopt;
        return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1});
    }

    int calls = 0;
    std::optional<std::string> seen;
};

TEST(DecodeStreamData, FindsJbig2Globals) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.stream("4748>", "/Filter /AHx");  // 2: the globals, "GH" once decoded
    const std::uint32_t first_case = pdf.next_number();
    struct Case {
        const char* name;
        std::string dict;
        std::optional<std::string> globals;
    };
    // In the paired case null belongs to /AHx and the dictionary to /JBIG2Decode, so parameters
    // are matched to filters by position. Object 1 is the catalog, a dictionary without data, and
    // 99 is not in the file.
    const Case cases[] = {
        {"parameters dictionary", "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 2 0 R >>", "GH"},
        {"paired array element", "/Filter [/AHx /JBIG2Decode] /DecodeParms [null << /JBIG2Globals 2 0 R >>]", "GH"},
        {"reference as parameters", "/Filter [/JBIG2Decode] /DecodeParms [2 0 R]", std::nullopt},
        {"direct globals dictionary", "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals << /A 1 >> >>",
         std::nullopt},
        {"globals object missing", "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 99 0 R >>", std::nullopt},
        {"globals not a stream", "/Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 1 0 R >>", std::nullopt},
    };
    // Written in table order, which lets the loop below find each case by counting up from
    // first_case. Empty data is enough because the recording decoder ignores it.
    for (const auto& c : cases)
        pdf.stream("", c.dict);
    pdf.xref_table();

    auto [resolver, sink] = open_resolver(pdf.bytes());
    auto decoders = std::make_shared<RecordingBilevel>();
    resolver.bilevel_decoders = decoders;
    std::uint32_t number = first_case;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjRef ref{number++, 0};
        auto stream = resolve_stream(resolver, ref);
        ASSERT_TRUE(stream.ok()) << stream.error().text();
        // Without the reset, "GH" from an earlier case could stand in for a decoder that was not
        // called. Records are cleared after resolving, so only the decode's own warnings count.
        decoders->seen.reset();
        sink->records.clear();
        auto decoded = decode_stream_data(resolver, stream.value(), ref);
        ASSERT_TRUE(decoded.ok()) << decoded.error().text();
        EXPECT_EQ(decoders->seen, c.globals);
        // Whatever keeps the globals away says nothing.
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

}  // namespace stream_data_test
}  // namespace zarn::pdf
