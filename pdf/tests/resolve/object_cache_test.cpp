#include "pdf/src/resolve/object_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarn::pdf {
namespace {

PdfObject integer(std::int64_t value) { return PdfInteger{value}; }

std::vector<std::uint32_t> cached_numbers(const ObjectCache& cache, std::uint32_t up_to) {
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t n = 1; n <= up_to; ++n) {
        if (cache.contains(ObjRef{n, 0}))
            numbers.push_back(n);
    }
    return numbers;
}

TEST(ObjectCache, EvictsLeastRecentlyUsed) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> hits;  // after inserting 1, 2, 3
        std::vector<std::uint32_t> kept;  // after inserting 4 and 5
    };
    const Case cases[] = {
        {"insertion order", {}, {3, 4, 5}},
        {"hit on the oldest", {1}, {1, 4, 5}},
        {"hits on all, 2 last", {2, 1, 3, 2}, {2, 4, 5}},
        {"repeated hits on one", {3, 3, 3, 1, 1}, {1, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectCache cache(3);
        for (std::uint32_t n = 1; n <= 3; ++n)
            cache.insert(ObjRef{n, 0}, integer(n));
        for (std::uint32_t n : c.hits)
            ASSERT_NE(cache.find(ObjRef{n, 0}), nullptr);
        cache.insert(ObjRef{4, 0}, integer(4));
        cache.insert(ObjRef{5, 0}, integer(5));
        EXPECT_EQ(cached_numbers(cache, 5), c.kept);
        EXPECT_EQ(cache.size(), 3u);
    }
}

TEST(ObjectCache, ReplacingAnEntryEvictsNothing) {
    ObjectCache cache(2);
    cache.insert(ObjRef{1, 0}, integer(1));
    cache.insert(ObjRef{2, 0}, integer(2));
    cache.insert(ObjRef{1, 0}, integer(10));
    EXPECT_EQ(cached_numbers(cache, 2), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(*cache.find(ObjRef{1, 0}), integer(10));
    // 2 is now the least recently used.
    cache.insert(ObjRef{3, 0}, integer(3));
    EXPECT_EQ(cached_numbers(cache, 3), (std::vector<std::uint32_t>{1, 3}));
}

// An erased entry leaves stale heap entries behind; eviction must skip them
// and still take the least recently used of the rest.
TEST(ObjectCache, EraseLeavesTheOrderOfTheRest) {
    ObjectCache cache(3);
    for (std::uint32_t n = 1; n <= 3; ++n)
        cache.insert(ObjRef{n, 0}, integer(n));
    cache.erase(ObjRef{1, 0});
    cache.erase(ObjRef{9, 0});
    EXPECT_EQ(cached_numbers(cache, 3), (std::vector<std::uint32_t>{2, 3}));
    std::vector<ObjRef> refs = cache.refs();
    std::sort(refs.begin(), refs.end(), [](ObjRef a, ObjRef b) { return a.num < b.num; });
    EXPECT_EQ(refs, (std::vector<ObjRef>{{2, 0}, {3, 0}}));
    cache.insert(ObjRef{4, 0}, integer(4));
    cache.insert(ObjRef{5, 0}, integer(5));
    EXPECT_EQ(cached_numbers(cache, 5), (std::vector<std::uint32_t>{3, 4, 5}));
}

TEST(ObjectCache, GenerationIsPartOfTheKey) {
    ObjectCache cache;
    cache.insert(ObjRef{5, 0}, integer(50));
    cache.insert(ObjRef{5, 1}, integer(51));
    EXPECT_EQ(*cache.find(ObjRef{5, 0}), integer(50));
    EXPECT_EQ(*cache.find(ObjRef{5, 1}), integer(51));
    EXPECT_EQ(cache.find(ObjRef{5, 2}), nullptr);
}

TEST(ObjectCache, HitsDoNotGrowTheHeapWithoutBound) {
    ObjectCache cache(4);
    for (std::uint32_t n = 1; n <= 4; ++n)
        cache.insert(ObjRef{n, 0}, integer(n));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NE(cache.find(ObjRef{1, 0}), nullptr);
        ASSERT_LE(cache.heap_size(), 4 * cache.capacity());
    }
    // The rebuilt heap still evicts in order of last use: 2 is the oldest.
    cache.insert(ObjRef{5, 0}, integer(5));
    EXPECT_EQ(cached_numbers(cache, 5), (std::vector<std::uint32_t>{1, 3, 4, 5}));
}

TEST(ObjectCache, ZeroCapacityAndClear) {
    ObjectCache off(0);
    off.insert(ObjRef{1, 0}, integer(1));
    EXPECT_EQ(off.size(), 0u);
    EXPECT_EQ(off.find(ObjRef{1, 0}), nullptr);

    ObjectCache cache(2);
    cache.insert(ObjRef{1, 0}, integer(1));
    cache.insert(ObjRef{2, 0}, integer(2));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.heap_size(), 0u);
    cache.insert(ObjRef{3, 0}, integer(3));
    cache.insert(ObjRef{4, 0}, integer(4));
    cache.insert(ObjRef{5, 0}, integer(5));
    EXPECT_EQ(cached_numbers(cache, 5), (std::vector<std::uint32_t>{4, 5}));
}

// A shared entry is the cache's own object, not a copy, and stays whole for
// its holder after the cache has let it go.
TEST(ObjectCache, SharedEntriesOutliveEviction) {
    ObjectCache cache(1);
    cache.insert(ObjRef{1, 0}, integer(1));
    SharedObject held = cache.find_shared(ObjRef{1, 0});
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held.get(), cache.find(ObjRef{1, 0}));
    cache.insert(ObjRef{2, 0}, integer(2));
    EXPECT_FALSE(cache.contains(ObjRef{1, 0}));
    EXPECT_EQ(*held, integer(1));
    EXPECT_EQ(cache.find_shared(ObjRef{1, 0}), nullptr);
}

}  // namespace
}  // namespace zarn::pdf
