#include "pdf/src/resolve/object_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zarn::pdf {
namespace object_cache_test {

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

// However the cache is used, its heap and the room the heap holds stay
// within twice its capacity, and compacting keeps the order of last use.
TEST(ObjectCache, HeapStaysWithinItsBound) {
    enum class Use { HitOne, ReplaceOne, NewKeys, HitsAndNewKeys };
    struct Case {
        const char* name;
        std::size_t capacity;
        Use use;
        std::vector<std::uint32_t> kept;  // after the uses, inserting one new key
    };
    const Case cases[] = {
        // 1 is hot; 2 is the oldest of the rest and goes.
        {"hits on one object", 4, Use::HitOne, {1, 3, 4, 2001}},
        {"one object replaced over and over", 4, Use::ReplaceOne, {1, 3, 4, 2001}},
        {"hits on a capacity of one", 1, Use::HitOne, {2001}},
        // Keys 1997 to 2000 were inserted last; the oldest of them goes.
        {"a long run of new keys", 4, Use::NewKeys, {1998, 1999, 2000, 2001}},
        {"new keys with a hot object", 4, Use::HitsAndNewKeys, {1, 1999, 2000, 2001}},
        // Not a power of two: doubling alone would overshoot the bound.
        {"new keys into an odd capacity", 5, Use::NewKeys, {1997, 1998, 1999, 2000, 2001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectCache cache(c.capacity);
        for (std::uint32_t n = 1; n <= c.capacity; ++n)
            cache.insert(ObjRef{n, 0}, integer(n));
        for (std::uint32_t i = 0; i < 2000; ++i) {
            switch (c.use) {
            case Use::HitOne:
                ASSERT_NE(cache.find(ObjRef{1, 0}), nullptr);
                break;
            case Use::ReplaceOne:
                cache.insert(ObjRef{1, 0}, integer(i));
                break;
            case Use::NewKeys:
                cache.insert(ObjRef{i + 1, 0}, integer(i));
                break;
            case Use::HitsAndNewKeys:
                ASSERT_NE(cache.find(ObjRef{1, 0}), nullptr);
                if (i > 0)
                    cache.insert(ObjRef{i + 1, 0}, integer(i));
                break;
            }
            ASSERT_LE(cache.heap_size(), cache.heap_bound());
            ASSERT_LE(cache.heap_room(), cache.heap_bound());
        }
        cache.insert(ObjRef{2001, 0}, integer(2001));
        EXPECT_EQ(cached_numbers(cache, 2001), c.kept);
    }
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

}  // namespace object_cache_test
}  // namespace zarn::pdf
