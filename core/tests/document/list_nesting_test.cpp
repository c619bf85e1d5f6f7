#include "core/src/document/list_nesting.h"

#include "core/src/document/block_text.h"
#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zarn::core {
namespace list_nesting_test {

ListItem item(const char* text) {
    return ListItem{0, {Block{ParagraphBlock{0, {Inline{TextInline{0, text, {}}}}}}}};
}

// The list written one item a line: the item's paragraph after an indent of
// two spaces a level and the marker of its list: "-" for unordered, else the
// numbering's first letter and the list's start ("d1", "a3").
void outline(const ListBlock& list, std::size_t depth, std::string& out) {
    for (const ListItem& entry : list.items) {
        for (const Block& block : entry.content) {
            if (const auto* nested = std::get_if<ListBlock>(&block.value)) {
                outline(*nested, depth + 1, out);
                continue;
            }
            out += std::string(depth * 2, ' ');
            if (list.kind == ListKind::Unordered) {
                out += "- ";
            } else {
                const char* numbering[] = {"d", "a", "A", "i", "I"};
                out += numbering[static_cast<int>(list.numbering)] + std::to_string(list.start) + " ";
            }
            write_block_text(block, out, 0);
            out += '\n';
        }
    }
}

struct Entry {
    std::uint8_t level;
    ListLevelFormat format;
    const char* text;
};

std::string nest(const std::vector<Entry>& entries) {
    Document document = new_document();
    ListNesting nesting;
    for (const Entry& entry : entries)
        EXPECT_TRUE(nesting.add(document, entry.level, entry.format, item(entry.text)).ok());
    auto block = nesting.finish(document);
    EXPECT_TRUE(block.ok());
    EXPECT_TRUE(nesting.empty());
    if (!block.ok() || !block.value())
        return "(none)";
    std::string out;
    outline(std::get<ListBlock>(block.value()->value), 0, out);
    return out;
}

TEST(ListNesting, LevelsBecomeNestedLists) {
    const ListLevelFormat decimal{ListKind::Ordered, ListNumbering::Decimal, 1};
    const ListLevelFormat letters{ListKind::Ordered, ListNumbering::LowerLetter, 1};
    const ListLevelFormat roman{ListKind::Ordered, ListNumbering::LowerRoman, 3};
    const ListLevelFormat bullet{};
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing added", {}, "(none)"},
        {"flat", {{0, decimal, "one"}, {0, decimal, "two"}}, "d1 one\nd1 two\n"},
        // The nested level keeps its own kind and numbering, and the item
        // after it goes on in the outer list.
        {"nested then back",
         {{0, decimal, "one"}, {1, letters, "a"}, {1, letters, "b"}, {0, decimal, "two"}},
         "d1 one\n  a1 a\n  a1 b\nd1 two\n"},
        {"three levels closed at once",
         {{0, bullet, "x"}, {1, decimal, "y"}, {2, roman, "z"}, {0, bullet, "w"}},
         "- x\n  d1 y\n    i3 z\n- w\n"},
        // Level 2 under level 0 is one list, not an empty level 1 between.
        {"skipped level", {{0, decimal, "one"}, {2, letters, "deep"}}, "d1 one\n  a1 deep\n"},
        // A level above the first item's has no list to open: it joins the
        // outermost one.
        {"shallower than the first item", {{1, letters, "a"}, {0, decimal, "one"}}, "a1 a\na1 one\n"},
        // A new nested list after the first closed takes its own format.
        {"second nested list", {{0, decimal, "one"}, {1, letters, "a"}, {0, decimal, "two"}, {1, roman, "c"}},
         "d1 one\n  a1 a\nd1 two\n  i3 c\n"},
        {"level past the cap joins the deepest",
         {{0, decimal, "top"}, {limits::max_list_levels - 1, letters, "deep"}, {255, roman, "deeper"}},
         "d1 top\n  a1 deep\n  a1 deeper\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nest(c.entries), c.expected);
    }
}

TEST(ListNesting, ListsTakeIdentifiersAsTheyClose) {
    Document document = new_document();
    ListNesting nesting;
    const ListLevelFormat format{ListKind::Ordered, ListNumbering::Decimal, 1};
    ASSERT_TRUE(nesting.add(document, 0, format, item("one")).ok());
    ASSERT_TRUE(nesting.add(document, 1, format, item("a")).ok());
    ASSERT_TRUE(nesting.add(document, 0, format, item("two")).ok());  // closes the nested list: 0
    ASSERT_TRUE(nesting.add(document, 1, format, item("b")).ok());
    auto block = nesting.finish(document);  // nested list 1, outer list 2
    ASSERT_TRUE(block.ok());
    ASSERT_TRUE(block.value());
    const auto& outer = std::get<ListBlock>(block.value()->value);
    EXPECT_EQ(outer.id, 2u);
    ASSERT_EQ(outer.items.size(), 2u);
    ASSERT_EQ(outer.items[0].content.size(), 2u);
    EXPECT_EQ(block_id(outer.items[0].content[1]), 0u);
    ASSERT_EQ(outer.items[1].content.size(), 2u);
    EXPECT_EQ(block_id(outer.items[1].content[1]), 1u);
}

TEST(ListNesting, RunningOutOfIdentifiersFails) {
    Document document = new_document();
    ListNesting nesting;
    ASSERT_TRUE(nesting.add(document, 0, {}, item("one")).ok());
    ASSERT_TRUE(nesting.add(document, 1, {}, item("a")).ok());
    document.next_node_id = limits::max_node_ids;
    EXPECT_FALSE(nesting.add(document, 0, {}, item("two")).ok());
    EXPECT_FALSE(nesting.finish(document).ok());
}

}  // namespace list_nesting_test
}  // namespace zarn::core
