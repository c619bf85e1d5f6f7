#include "doc/src/boxed_list.h"

#include "doc/src/properties.h"
#include "doc/src/text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zarn::doc {
namespace boxed_list_test {

using List = BoxedList<CpBreak>;

std::vector<CpBreak> listed(const List& list) { return std::vector<CpBreak>(list.begin(), list.end()); }

// However a list came to hold its items, it reads, compares and copies as
// the vector of those items: an empty list that once reserved room or had
// its items taken is the same as one never filled.
TEST(DocBoxedList, ReadsAsItsItemsHoweverBuilt) {
    const std::vector<CpBreak> two = {{0, 5}, {3, 9}};
    auto reserved_only = [] {
        List list;
        list.reserve(4);
        return list;
    };
    auto pushed = [&] {
        List list;
        list.reserve(2);
        for (const CpBreak& item : two)
            list.push_back(item);
        return list;
    };
    auto taken = [&] {
        List list(two);
        std::vector<CpBreak> items = std::move(list).take();
        return std::pair{std::move(list), items};
    };
    struct Case {
        const char* name;
        List list;
        std::vector<CpBreak> expect;
    };
    const Case cases[] = {
        {"default", List(), {}},
        {"from an empty vector", List(std::vector<CpBreak>{}), {}},
        {"reserved, nothing pushed", reserved_only(), {}},
        {"pushed", pushed(), two},
        {"from a vector", List(two), two},
        {"from a braced list", List{{0, 5}, {3, 9}}, two},
        {"items taken", taken().first, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list.empty(), c.expect.empty());
        EXPECT_EQ(c.list.size(), c.expect.size());
        EXPECT_EQ(listed(c.list), c.expect);
        EXPECT_EQ(c.list.items(), c.expect);
        EXPECT_EQ(c.list, List(c.expect));
        const List copy = c.list;
        EXPECT_EQ(copy, c.list);
        for (std::size_t k = 0; k < c.expect.size(); ++k)
            EXPECT_EQ(c.list[k], c.expect[k]);
    }
    EXPECT_EQ(taken().second, two);
}

// A copy owns its items: changing it leaves the original as it was.
TEST(DocBoxedList, CopyIsIndependent) {
    List original{{0, 5}};
    List copy = original;
    copy.push_back({1, 7});
    EXPECT_EQ(listed(original), (std::vector<CpBreak>{{0, 5}}));
    EXPECT_EQ(listed(copy), (std::vector<CpBreak>{{0, 5}, {1, 7}}));
    List assigned;
    assigned = original;
    original.push_back({2, 8});
    EXPECT_EQ(listed(assigned), (std::vector<CpBreak>{{0, 5}}));
}

// The records counted by the tens of thousands per document pay one
// pointer for a list they rarely have.
TEST(DocBoxedList, KeepsTheRecordsSmall) {
    EXPECT_EQ(sizeof(List), sizeof(void*));
    EXPECT_LE(sizeof(DocParagraph), 56u);
    EXPECT_LE(sizeof(DocParaRun), 32u);
}

}  // namespace boxed_list_test
}  // namespace zarn::doc
