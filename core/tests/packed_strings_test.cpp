#include "core/src/packed_strings.h"

#include <gtest/gtest.h>

namespace zarn::core {
namespace packed_strings_test {

struct Entry {
    std::string_view name;
    int value;
};

// Empty strings at the ends and between others share their neighbours'
// offsets; a NUL or a byte above 0x7F is an ordinary character.
constexpr std::array<Entry, 6> entries{{
    {"", 0},
    {"alpha", 1},
    {"", 2},
    {std::string_view("nul\0inside", 10), 3},
    {"\xC3\xA9t\xC3\xA9", 4},
    {"", 5},
}};
constexpr auto name_of = [](const Entry& entry) { return entry.name; };
constexpr auto names = pack_strings<packed_length(entries, name_of)>(entries, name_of);

TEST(PackedStrings, GivesBackEveryStringWithItsLength) {
    static_assert(names.size() == entries.size());
    static_assert(names.chars.size() == 5 + 10 + 5);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(names[i], entries[i].name);
        EXPECT_EQ(names[i].size(), entries[i].name.size());
    }
}

TEST(PackedStrings, PlainStringListsAndEmptyTables) {
    constexpr std::array<std::string_view, 3> words{"one", "", "three"};
    constexpr auto packed = pack_strings<packed_length(words)>(words);
    static_assert(packed[2] == "three");  // usable while compiling
    EXPECT_EQ(packed[0], "one");
    EXPECT_EQ(packed[1], "");
    EXPECT_EQ(packed[2], "three");

    constexpr std::array<std::string_view, 0> none{};
    constexpr auto empty = pack_strings<packed_length(none)>(none);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.starts[0], 0u);
}

}  // namespace packed_strings_test
}  // namespace zarn::core
