#include "core/src/text_store.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {
namespace text_store_test {

TEST(TextStore, ViewsOutliveGrowthAndMoves) {
    TextStore store;
    std::vector<std::string_view> views;
    std::vector<std::string> texts;
    for (int i = 0; i < 20'000; ++i)
        texts.push_back(std::string(std::size_t(i % 50), char('a' + i % 26)));
    texts.push_back(std::string(100'000, 'z'));
    // A large text first, then small ones: the shared blocks start after it.
    texts.insert(texts.begin(), std::string(20'000, 'y'));
    for (const std::string& text : texts)
        views.push_back(store.keep(text));
    TextStore moved = std::move(store);
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(views[i], texts[i]) << i;
    EXPECT_TRUE(moved.keep("").empty());
}

}  // namespace text_store_test
}  // namespace zarn::core
