/*
 * Checks how a document hands out node identifiers and how one is written as text. Each allocation
 * returns the value of next_node_id and steps it on, so the counter is the only state these tests
 * watch, through the limit and through a move of the document.
 */
#include "core/src/document/document.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace node_id_test {

TEST(NodeId, NewDocumentHandsOutConsecutiveIdentifiersFromZero) {
    Document document = new_document();
    for (NodeId expected : {0u, 1u, 2u}) {
        auto id = alloc_node_id(document);
        ASSERT_TRUE(id.ok());
        EXPECT_EQ(id.value(), expected);
    }
}

TEST(NodeId, AllocationStopsAtTheLimitAndTheCounterStays) {
    Document document = new_document();
    // Puts the counter on the last valid identifier directly, which saves sixteen million
    // allocations.
    document.next_node_id = 15'999'999;
    auto last = alloc_node_id(document);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.value(), 15'999'999u);
    // Repeated because a refusal that still stepped the counter would pass once and drift on later
    // attempts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto refused = alloc_node_id(document);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().text(), "NodeId allocation limit exceeded");
        EXPECT_EQ(document.next_node_id.load(), 16'000'000u);
    }
}

TEST(NodeId, MovedDocumentContinuesItsCounter) {
    Document document = new_document();
    (void)alloc_node_id(document);
    (void)alloc_node_id(document);
    Document moved = std::move(document);
    EXPECT_EQ(alloc_node_id(moved).value(), 2u);
}

TEST(NodeId, TextFormHasNoPaddingOrSign) {
    struct Case {
        NodeId id;
        std::string text;
    };
    const Case cases[] = {{0, "node:0"}, {42, "node:42"}, {15'999'999, "node:15999999"}};
    for (const auto& c : cases) {
        // The text already in the string shows that fmt_node_id appends and does not overwrite.
        std::string out = "x ";
        fmt_node_id(c.id, out);
        EXPECT_EQ(out, "x " + c.text);
    }
}

}  // namespace node_id_test
}  // namespace zarn::core
