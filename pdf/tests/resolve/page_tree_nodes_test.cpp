/*
 * Checks a store of page tree nodes keyed by object number and generation: remember() reports
 * whether a node is kept, and find() returns the kept node or null. Dictionaries built with
 * node_with() and integers() go in, and what comes out must equal them except for /Kids, which
 * comes back as an empty array. One weight limit covers both a single large node and the sum of
 * many small ones.
 */
#include "pdf/src/resolve/page_tree_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace page_tree_nodes_test {

PdfArray integers(std::size_t count) {
    PdfArray array;
    for (std::size_t i = 0; i < count; ++i)
        array.items.push_back(PdfInteger{std::int64_t(i)});
    return array;
}

PdfDictionary node_with(std::vector<PdfDictionaryEntry> entries) {
    PdfDictionary dict;
    dict.entries = std::move(entries);
    return dict;
}

TEST(PageTreeNodes, KeepsNodesWithoutTheirKids) {
    struct Case {
        const char* name;
        PdfDictionary node;
        bool kept;
        std::vector<std::string> keys;  // of the kept node, in order
    };
    // The 100,000 kids do not keep the first node out, because they are dropped, while max_weight
    // integers under /Resources do. A long string counts too, so weight is more than a count of
    // entries.
    const Case cases[] = {
        {"kids emptied, the rest as it was",
         node_with({{"Type", PdfName{"Pages"}}, {"Kids", integers(100'000)}, {"Rotate", PdfInteger{90}}}),
         true,
         {"Type", "Kids", "Rotate"}},
        {"no kids", node_with({{"MediaBox", integers(4)}}), true, {"MediaBox"}},
        {"an inline value past the store's weight",
         node_with({{"Kids", PdfArray{}}, {"Resources", integers(PageTreeNodes::max_weight)}}),
         false,
         {}},
        {"a long string past it",
         node_with({{"Junk", PdfString{std::string(16 * PageTreeNodes::max_weight, 'x')}}}),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageTreeNodes nodes;
        EXPECT_EQ(nodes.remember(ObjRef{7, 0}, c.node), c.kept);
        const PdfDictionary* kept = nodes.find(ObjRef{7, 0});
        ASSERT_EQ(kept != nullptr, c.kept);
        // The generation is part of the key: a node kept for 7 0 must not answer for 7 1.
        EXPECT_EQ(nodes.find(ObjRef{7, 1}), nullptr);
        if (!kept)
            continue;
        std::vector<std::string> keys;
        for (const PdfDictionaryEntry& entry : kept->entries) {
            keys.push_back(entry.key);
            if (entry.key == "Kids")
                EXPECT_EQ(entry.value, PdfObject{PdfArray{}});
            else
                EXPECT_EQ(entry.value, *c.node.find(entry.key));
        }
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(PageTreeNodes, TheWeightBoundsTheWholeStore) {
    // Each node weighs about 1,000: the store fills, then refuses, and a node
    // kept already stays kept as it was.
    PageTreeNodes nodes;
    const PdfDictionary node = node_with({{"Resources", integers(1000)}});
    std::uint32_t kept = 0;
    for (std::uint32_t num = 1; num <= 200; ++num)
        kept += nodes.remember(ObjRef{num, 0}, node);
    EXPECT_GT(kept, 50u);
    EXPECT_LT(kept, 70u);
    EXPECT_EQ(nodes.size(), kept);
    // The nodes weigh the same, so the first refusal is followed only by refusals: if 60 fit,
    // number 61 is the first one missing.
    EXPECT_EQ(nodes.find(ObjRef{kept + 1, 0}), nullptr);
    // The store is full by now, yet this returns true because object 1 is already in it. The empty
    // dictionary offered here must not replace the node.
    EXPECT_TRUE(nodes.remember(ObjRef{1, 0}, node_with({})));
    ASSERT_NE(nodes.find(ObjRef{1, 0}), nullptr);
    EXPECT_EQ(*nodes.find(ObjRef{1, 0}), node);
}

}  // namespace page_tree_nodes_test
}  // namespace zarn::pdf
