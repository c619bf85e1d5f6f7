#include "pdf/src/resolve/decoded_content_cache.h"

#include "pdf/src/limits.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace decoded_content_cache_test {

using testing::resolver_over;

SharedBytes bytes_of(std::size_t size) { return std::make_shared<const std::vector<std::uint8_t>>(size, 'x'); }

// One step on a cache: a find when size is 0, otherwise an insert of that
// many bytes.
struct Step {
    std::uint32_t num;
    std::size_t size;
};

TEST(DecodedContentCache, KeepsTheMostRecentlyUsedWithinItsBudget) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::uint32_t> kept;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"the oldest leaves first", {{1, 4}, {2, 4}, {3, 4}}, {2, 3}, 8},
        {"a find counts as a use", {{1, 4}, {2, 4}, {1, 0}, {3, 4}}, {1, 3}, 8},
        {"as many leave as the newcomer needs", {{1, 4}, {2, 4}, {3, 10}}, {3}, 10},
        {"larger than the whole budget is not kept", {{1, 4}, {2, 11}}, {1}, 4},
        {"a second insert replaces the first", {{1, 4}, {1, 6}}, {1}, 6},
        {"exactly the budget fits", {{1, 6}, {2, 4}}, {1, 2}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedContentCache cache(10);
        for (const Step& step : c.steps) {
            if (step.size == 0)
                cache.find(ObjRef{step.num, 0});
            else
                cache.insert(ObjRef{step.num, 0}, bytes_of(step.size));
        }
        std::vector<std::uint32_t> kept;
        for (std::uint32_t num = 1; num <= 3; ++num)
            if (cache.find(ObjRef{num, 0}))
                kept.push_back(num);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(cache.bytes(), c.bytes);
    }
}

// The number of decodes is counted by the debug line each one writes.
struct Decodes {
    std::size_t count = 0;
    std::vector<SharedBytes> results;
};

Decodes decode_each(PdfResolver& resolver, const PdfStream& stream, const std::vector<std::optional<ObjRef>>& refs) {
    Decodes decodes;
    ::setenv("ZARN_JBIG2_DEBUG", "", 1);
    ::testing::internal::CaptureStderr();
    for (const auto& ref : refs) {
        auto result = decode_content_stream(resolver, stream, ref);
        EXPECT_TRUE(result.ok());
        decodes.results.push_back(result.ok() ? result.value() : nullptr);
    }
    std::string printed = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ZARN_JBIG2_DEBUG");
    for (char c : printed)
        decodes.count += c == '\n';
    return decodes;
}

// Content too large for the decoded-stream cache, such as a page content
// stream shared by many pages, is decoded twice per document within the
// content budget, and kept from its second decoding: content read once is
// never held. Without a reference, every use decodes.
TEST(DecodeContentStream, LargeContentIsKeptFromItsSecondDecoding) {
    const std::string big(limits::max_decoded_cache_entry + 1, ' ');
    struct Case {
        const char* name;
        std::uint64_t budget;
        std::vector<std::optional<ObjRef>> refs;
        std::size_t decodes;
        std::size_t kept;
    };
    const ObjRef a{1, 0};
    const ObjRef b{2, 0};
    const Case cases[] = {
        {"one use", limits::max_decoded_content_bytes, {a}, 1, 0},
        {"one stream, four uses", limits::max_decoded_content_bytes, {a, a, a, a}, 2, 1},
        {"two streams in turn", limits::max_decoded_content_bytes, {a, b, a, b, a, b}, 4, 2},
        {"no reference", limits::max_decoded_content_bytes, {std::nullopt, std::nullopt}, 2, 0},
        {"a budget for one of the two", big.size() + 10, {a, b, a, b, a, b}, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = resolver_over(big, {});
        resolver.decoded_content = DecodedContentCache(c.budget);
        const PdfStream stream{PdfDictionary{}, 0, big.size()};
        Decodes decodes = decode_each(resolver, stream, c.refs);
        EXPECT_EQ(decodes.count, c.decodes);
        EXPECT_EQ(resolver.decoded_content.size(), c.kept);
        EXPECT_LE(resolver.decoded_content.bytes(), c.budget);
        for (const SharedBytes& result : decodes.results)
            ASSERT_TRUE(result && result->size() == big.size());
        // The decoded-stream cache keeps no large data.
        EXPECT_TRUE(resolver.decoded_cache.empty());
    }
}

// Small content stays with the decoded-stream cache; clearing the caches
// empties both.
TEST(DecodeContentStream, SmallContentStaysInTheDecodedStreamCache) {
    const std::string big(limits::max_decoded_cache_entry + 1, ' ');
    auto [resolver, sink] = resolver_over(big, {});
    const PdfStream small{PdfDictionary{}, 0, 100};
    Decodes decodes = decode_each(resolver, small, {ObjRef{1, 0}, ObjRef{1, 0}});
    EXPECT_EQ(decodes.count, 1u);
    EXPECT_EQ(resolver.decoded_content.size(), 0u);
    EXPECT_EQ(resolver.decoded_cache.size(), 1u);

    const PdfStream large{PdfDictionary{}, 0, big.size()};
    for (int use = 0; use < 2; ++use)
        ASSERT_TRUE(decode_content_stream(resolver, large, ObjRef{2, 0}).ok());
    EXPECT_EQ(resolver.decoded_content.size(), 1u);
    clear_object_cache(resolver);
    EXPECT_EQ(resolver.decoded_content.size(), 0u);
    EXPECT_EQ(resolver.decoded_content.bytes(), 0u);
    EXPECT_TRUE(resolver.decoded_cache.empty());
    // The notes of streams seen go too: the next use is a first one again.
    ASSERT_TRUE(decode_content_stream(resolver, large, ObjRef{2, 0}).ok());
    EXPECT_EQ(resolver.decoded_content.size(), 0u);
}

}  // namespace decoded_content_cache_test
}  // namespace zarn::pdf
