/*
 * Exercises a bounded map from glyph keys to text that drops its least recently used entry when
 * full. Entries go in through put and come back through get, and a successful lookup refreshes an
 * entry, so the reads in these tests help decide what is evicted next. The tests cover which key
 * fields tell entries apart, which entry leaves a full cache, and whether lookups stay right
 * through long churn.
 */
#include "font/src/glyph_text_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::font {
namespace glyph_text_cache_test {

GlyphTextKey key(std::uint32_t code, std::uint8_t length = 1, std::int32_t object = 10) {
    return {object, 0, length, code};
}

// Turns a null result into "<miss>", a text that no test stores. A hit also makes the entry the
// most recently used one.
std::string text_of(GlyphTextCache& cache, const GlyphTextKey& k) {
    const std::string* text = glyph_text_cache_get(cache, k);
    return text ? *text : "<miss>";
}

TEST(GlyphTextCache, KeysByFontCodeAndLength) {
    GlyphTextCache cache;
    glyph_text_cache_put(cache, key(0x41, 1), "A");
    glyph_text_cache_put(cache, key(0x41, 2), "wide");
    glyph_text_cache_put(cache, key(0x41, 1, 11), "other font");
    glyph_text_cache_put(cache, {10, 1, 1, 0x41}, "other generation");
    EXPECT_EQ(text_of(cache, key(0x41, 1)), "A");
    EXPECT_EQ(text_of(cache, key(0x41, 2)), "wide");
    EXPECT_EQ(text_of(cache, key(0x41, 1, 11)), "other font");
    EXPECT_EQ(text_of(cache, {10, 1, 1, 0x41}), "other generation");
    EXPECT_EQ(text_of(cache, key(0x42)), "<miss>");
    glyph_text_cache_put(cache, key(0x41, 1), "replaced");
    EXPECT_EQ(text_of(cache, key(0x41, 1)), "replaced");
    EXPECT_EQ(cache.size(), 4u);
}

TEST(GlyphTextCache, EvictsTheLeastRecentlyUsed) {
    GlyphTextCache cache;
    for (std::uint32_t code = 0; code < GlyphTextCache::capacity; ++code)
        glyph_text_cache_put(cache, key(code), std::to_string(code));
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_EQ(text_of(cache, key(0)), "0");  // touching code 0 makes code 1 the oldest
    glyph_text_cache_put(cache, key(1000), "new");
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_EQ(text_of(cache, key(1)), "<miss>");
    EXPECT_EQ(text_of(cache, key(0)), "0");
    EXPECT_EQ(text_of(cache, key(1000)), "new");
    glyph_text_cache_put(cache, key(2), "2 again");  // an existing key evicts nothing
    // Codes 2 to 255 together with 0 and 1000 make exactly 256 entries, so one wrong eviction
    // would show here as a miss.
    for (std::uint32_t code = 2; code < GlyphTextCache::capacity; ++code)
        EXPECT_NE(text_of(cache, key(code)), "<miss>") << code;
}

// Many rounds of eviction through keys that collide in the table keep every
// live entry reachable.
TEST(GlyphTextCache, StaysConsistentUnderChurn) {
    GlyphTextCache cache;
    for (std::uint32_t round = 0; round < 20; ++round) {
        for (std::uint32_t i = 0; i < 300; ++i) {
            // Codes of neighbouring rounds overlap, but the object number differs because 131 is
            // not a multiple of 3. It would match again after three rounds, when codes have moved
            // by 393, past the 300 of a round. So no key repeats and each put is an insertion.
            std::uint32_t code = round * 131 + i;
            glyph_text_cache_put(cache, key(code, 2, std::int32_t(i % 3)), std::to_string(code));
        }
        // The last 256 puts are exactly what the cache holds.
        for (std::uint32_t i = 300 - 256; i < 300; ++i) {
            std::uint32_t code = round * 131 + i;
            ASSERT_EQ(text_of(cache, key(code, 2, std::int32_t(i % 3))), std::to_string(code))
                << "round " << round << " code " << code;
        }
    }
    EXPECT_EQ(cache.size(), 256u);
}

}  // namespace glyph_text_cache_test
}  // namespace zarn::font
