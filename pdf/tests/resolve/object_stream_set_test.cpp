#include "pdf/src/resolve/object_stream_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zarn::pdf {
namespace object_stream_set_test {

// A stream of `size` data bytes and no header, so that it counts `size`.
PreparedObjectStream stream_of(std::uint32_t number, std::size_t size) {
    PreparedObjectStream stream;
    stream.stream = number;
    stream.data.assign(size, 'x');
    stream.data.shrink_to_fit();
    return stream;
}

// One step on a set: a find when size is 0, an erase when it is erase_step,
// otherwise an insert of that many bytes.
constexpr std::size_t erase_step = std::size_t(-1);
struct Step {
    std::uint32_t num;
    std::size_t size;
};

TEST(ObjectStreamSet, KeepsTheMostRecentlyUsedWithinItsBudget) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::uint32_t> kept;  // most recently used first
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"the oldest leaves first", {{1, 4}, {2, 4}, {3, 4}}, {3, 2}, 8},
        {"a find counts as a use", {{1, 4}, {2, 4}, {1, 0}, {3, 4}}, {3, 1}, 8},
        {"as many leave as the newcomer needs", {{1, 4}, {2, 4}, {3, 10}}, {3}, 10},
        {"exactly the budget fits", {{1, 6}, {2, 4}}, {2, 1}, 10},
        {"a second insert replaces the first", {{1, 4}, {2, 4}, {1, 6}}, {1, 2}, 10},
        // Reading the objects of one huge stream must not decode it per object.
        {"larger than the whole budget is kept alone", {{1, 4}, {2, 11}}, {2}, 11},
        {"and leaves at the next insert", {{1, 4}, {2, 11}, {3, 2}}, {3}, 2},
        {"an erase frees its bytes", {{1, 4}, {2, 4}, {1, erase_step}, {3, 6}}, {3, 2}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectStreamSet set(10);
        for (const Step& step : c.steps) {
            if (step.size == 0) {
                EXPECT_NE(set.find(step.num), nullptr);
            } else if (step.size == erase_step) {
                set.erase(step.num);
            } else {
                const PreparedObjectStream& kept = set.insert(stream_of(step.num, step.size));
                EXPECT_EQ(kept.stream, step.num);
                EXPECT_EQ(kept.data.size(), step.size);
            }
        }
        EXPECT_EQ(set.numbers(), c.kept);
        EXPECT_EQ(set.size(), c.kept.size());
        EXPECT_EQ(set.bytes(), c.bytes);
    }
}

TEST(ObjectStreamSet, CountsTheHeaderBesideTheData) {
    PreparedObjectStream stream = stream_of(1, 100);
    stream.header.assign(3, ObjectStreamEntry{});
    stream.header.shrink_to_fit();
    stream.by_number.assign(3, {0, 0});
    stream.by_number.shrink_to_fit();
    const std::uint64_t expected = 100 + 3 * sizeof(ObjectStreamEntry) + 3 * sizeof(stream.by_number.front());
    EXPECT_EQ(prepared_stream_bytes(stream), expected);
    ObjectStreamSet set;
    set.insert(std::move(stream));
    EXPECT_EQ(set.bytes(), expected);
    set.clear();
    EXPECT_EQ(set.bytes(), 0u);
    EXPECT_EQ(set.find(1), nullptr);
}

}  // namespace object_stream_set_test
}  // namespace zarn::pdf
