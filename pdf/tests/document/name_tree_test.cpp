#include "pdf/src/document/name_tree.h"

#include "pdf/src/resolve/tree_nodes.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace name_tree_test {

using testing::file_with_objects;
using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::open_test_document;

constexpr auto resource_limit = PdfWarningKind::ResourceLimit;

struct Lookup {
    std::string found;  // the display form of the value, "none" when not found
    std::uint64_t entries = 0;
    std::vector<KindAndMessage> warnings;
};

// Looks `name` up in the tree whose root is object 3; `objects` are 3, 4, ...
// (object 2 is an empty page tree).
Lookup look_up(const std::vector<std::string>& objects, std::string_view name) {
    std::vector<std::string> all{"<< /Type /Pages /Kids [] /Count 0 >>"};
    all.insert(all.end(), objects.begin(), objects.end());
    auto [opened, sink] = open_test_document(file_with_objects(all));
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (!opened.ok())
        return {};
    PdfResolver& resolver = *opened.value().resolver;
    auto root = resolve_dict(resolver, ObjRef{3, 0});
    EXPECT_TRUE(root.ok());
    if (!root.ok())
        return {};
    sink->records.clear();
    NameTreeWalk walk;
    std::optional<PdfObject> found = walk_name_tree(resolver, root.value(), name, 0, walk, *sink);
    return {found ? display(*found) : "none", walk.entries, kinds_and_messages(sink->records)};
}

struct TreeCase {
    const char* name;
    std::vector<std::string> objects;  // 3, 4, ...
    std::string key;
    std::string found;
    std::uint64_t entries;
};

TEST(NameTree, Lookups) {
    const TreeCase cases[] = {
        {"leaf hit", {"<< /Names [(a) 1 (b) 2] >>"}, "b", "2", 2},
        {"leaf miss", {"<< /Names [(a) 1 (b) 2] >>"}, "c", "none", 2},
        {"keys other than strings count but never match", {"<< /Names [/b 1 (b) 2] >>"}, "b", "2", 2},
        {"three elements examine one pair", {"<< /Names [(a) 1 (b)] >>"}, "b", "none", 1},
        {"one element examines nothing", {"<< /Names [(a)] >>"}, "a", "none", 0},
        {"reference value resolved", {"<< /Names [(a) 4 0 R] >>", "[1 /Fit]"}, "a", "[1 /Fit]", 1},
        {"unresolvable value", {"<< /Names [(a) 9 0 R (a) 2] >>"}, "a", "none", 1},
        {"dictionary value kept whole", {"<< /Names [(a) << /D [1 /Fit] >>] >>"}, "a", "<< /D [1 /Fit] >>", 1},
        {"/Names wins over /Kids", {"<< /Names [(x) 1] /Kids [4 0 R] >>", "<< /Names [(a) 2] >>"}, "a", "none", 1},
        {"/Names not an array reads /Kids", {"<< /Names 5 /Kids [4 0 R] >>", "<< /Names [(a) 2] >>"}, "a", "2", 1},
        {"kids in order, first hit wins",
         {"<< /Kids [4 0 R 5 0 R] >>", "<< /Names [(a) 1] >>", "<< /Names [(b) 2] >>"}, "b", "2", 2},
        {"direct kid", {"<< /Kids [<< /Names [(a) 1] >>] >>"}, "a", "1", 1},
        {"unresolvable and odd kids skipped", {"<< /Kids [9 0 R 7 (x) 4 0 R] >>", "<< /Names [(a) 1] >>"}, "a", "1",
         1},
        {"limits rule a node out", {"<< /Kids [4 0 R] >>", "<< /Limits [(b) (c)] /Names [(a) 1] >>"}, "a", "none",
         0},
        {"a prefix sorts first", {"<< /Limits [(ab) (b)] /Names [(a) 1] >>"}, "a", "none", 0},
        {"a key above the upper limit", {"<< /Limits [(a) (ab)] /Names [(abc) 1] >>"}, "abc", "none", 0},
        {"limits of other shapes are ignored", {"<< /Limits [/a /b] /Names [(z) 1] >>"}, "z", "1", 1},
        {"the same kid twice is read once",
         {"<< /Kids [4 0 R 4 0 R] >>", "<< /Names [(a) 1 (b) 2] >>"}, "c", "none", 2},
        {"cyclic kids", {"<< /Kids [4 0 R] >>", "<< /Kids [5 0 R] >>", "<< /Kids [4 0 R 3 0 R] >>"}, "a", "none",
         0},
        {"no /Names and no /Kids", {"<< /Foo 1 >>"}, "a", "none", 0},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lookup lookup = look_up(c.objects, c.key);
        EXPECT_EQ(lookup.found, c.found);
        EXPECT_EQ(lookup.entries, c.entries);
        EXPECT_EQ(lookup.warnings, std::vector<KindAndMessage>{});
    }
}

// A chain of `nodes` nodes from object 3 down to a leaf holding (a) 1; the
// root also has a leaf holding (a) 2 as its second kid.
std::vector<std::string> chain_with_sibling(std::uint32_t nodes) {
    const std::uint32_t leaf = 3 + nodes - 1;
    std::vector<std::string> objects;
    for (std::uint32_t n = 3; n < leaf; ++n)
        objects.push_back("<< /Kids [" + std::to_string(n + 1) + " 0 R" +
                          (n == 3 ? " " + std::to_string(leaf + 1) + " 0 R" : "") + "] >>");
    objects.push_back("<< /Names [(a) 1] >>");
    objects.push_back("<< /Names [(a) 2] >>");
    return objects;
}

TEST(NameTree, DepthLimitSkipsTheDeepNodeAndGoesOn) {
    // 33 nodes: the leaf at depth 32 is not read, its root's sibling is.
    Lookup lookup = look_up(chain_with_sibling(33), "a");
    EXPECT_EQ(lookup.found, "2");
    EXPECT_EQ(lookup.warnings,
              (std::vector<KindAndMessage>{{resource_limit, "name tree depth limit (32) reached, stopping lookup"}}));

    lookup = look_up(chain_with_sibling(32), "a");
    EXPECT_EQ(lookup.found, "1");
    EXPECT_EQ(lookup.warnings, std::vector<KindAndMessage>{});
}

TEST(NameTree, EntryLimitStopsEachLeafAfterIt) {
    // A first leaf of 50,000 pairs, then leaves each holding the name.
    std::string pairs;
    for (int i = 0; i < 50'000; ++i)
        pairs += "(k) 0 ";
    const std::string full_leaf = "<< /Names [" + pairs + "] >>";
    const KindAndMessage limit{resource_limit, "name tree entry limit (50000) reached, stopping lookup"};

    Lookup last_pair = look_up({"<< /Names [" + pairs.substr(6) + "(a) 1] >>"}, "a");
    EXPECT_EQ(last_pair.found, "1");
    EXPECT_EQ(last_pair.entries, 50'000u);
    EXPECT_EQ(last_pair.warnings, std::vector<KindAndMessage>{});

    Lookup one_past = look_up({"<< /Names [" + pairs + "(a) 1] >>"}, "a");
    EXPECT_EQ(one_past.found, "none");
    EXPECT_EQ(one_past.warnings, std::vector<KindAndMessage>{limit});

    Lookup later_leaves = look_up({"<< /Kids [4 0 R 5 0 R 6 0 R] >>", full_leaf, "<< /Names [(a) 1] >>",
                                   "<< /Names [(a) 2] >>"},
                                  "a");
    EXPECT_EQ(later_leaves.found, "none");
    EXPECT_EQ(later_leaves.warnings, (std::vector<KindAndMessage>{limit, limit}));
}

TEST(NameTree, RememberedNodesGiveTheSameLookupsWithoutBeingRead) {
    // A root (3) of two nodes: 4 with /Limits over the leaves 6 to 9, 5
    // without over the leaves 10 to 13. Leaf i holds (ki a) and (ki b) but
    // for two: leaf 4 has no /Limits, and leaf 6's /Limits lie, for it holds
    // (k9).
    std::vector<std::string> all{"<< /Type /Pages /Kids [] /Count 0 >>", "<< /Kids [4 0 R 5 0 R] >>",
                                 "<< /Limits [(k0a) (k3b)] /Kids [6 0 R 7 0 R 8 0 R 9 0 R] >>",
                                 "<< /Kids [10 0 R 11 0 R 12 0 R 13 0 R] >>"};
    for (int i = 0; i < 8; ++i) {
        const std::string k = "k" + std::to_string(i);
        const std::string limits = i == 4 ? "" : "/Limits [(" + k + "a) (" + k + "b)] ";
        const std::string second = i == 6 ? "(k9) 99" : "(" + k + "b) 1";
        all.push_back("<< " + limits + "/Names [(" + k + "a) " + std::to_string(10 * i) + " " + second + "] >>");
    }
    auto [opened, sink] = open_test_document(file_with_objects(all));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    PdfResolver& resolver = *opened.value().resolver;
    auto look = [&](std::string_view name) {
        auto root = resolve_dict(resolver, ObjRef{3, 0});
        EXPECT_TRUE(root.ok());
        NameTreeWalk walk;
        std::optional<PdfObject> found = walk_name_tree(resolver, root.value(), name, 0, walk, *sink);
        return found ? display(*found) : std::string("none");
    };
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"k0a", "0"}, {"k3a", "30"}, {"k4a", "40"}, {"k6a", "60"}, {"k7a", "70"}, {"k5c", "none"}, {"k9", "none"}};
    // The first round reads the nodes, the second goes through what it
    // remembered of them, the object cache emptied between the two: the
    // same values.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, value] : expected)
            EXPECT_EQ(look(name), value) << name << " in round " << round;
        clear_object_cache(resolver);
    }
    // Once the nodes are known and the leaves kept, a lookup reads only the
    // root: neither the nodes above its leaf nor the leaves.
    const std::uint64_t parsed = resolver.objects_parsed;
    EXPECT_EQ(look("k7a"), "70");
    EXPECT_EQ(resolver.objects_parsed - parsed, 1u);
    EXPECT_TRUE(sink->records.empty());
}

TEST(VisitedKids, EachReferenceEntersOnce) {
    // Object 0 generation 0 included, and generations told apart.
    const std::vector<std::pair<ObjRef, bool>> steps = {
        {{0, 0}, true}, {{0, 0}, false}, {{0, 1}, true},          {{7, 0}, true},
        {{7, 0}, false}, {{0, 1}, false}, {{4294967295u, 65535}, true}, {{4294967295u, 65535}, false},
    };
    VisitedKids visited;
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(visited.insert(steps[i].first), steps[i].second) << "step " << i;
    EXPECT_EQ(visited.size(), 4u);
}

TEST(VisitedKids, KeepsEveryReferenceAsTheTableGrows) {
    // Numbers that share their low bits, so that probes collide, through
    // several growths of the table.
    VisitedKids visited;
    for (std::uint32_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(visited.insert(ObjRef{i << 12, std::uint16_t(i % 3)})) << i;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        ASSERT_FALSE(visited.insert(ObjRef{i << 12, std::uint16_t(i % 3)})) << i;
        ASSERT_TRUE(visited.insert(ObjRef{i << 12, 3})) << i;
    }
    EXPECT_EQ(visited.size(), 10000u);
}

TEST(TreeNodes, LeavesAreKeptUpToTheirItemBound) {
    auto leaf = std::make_shared<const PdfObject>(PdfObject{PdfInteger{1}});
    TreeNodes nodes;
    nodes.remember_leaf(ObjRef{1, 0}, leaf, TreeNodes::max_leaf_items - 10);
    nodes.remember_leaf(ObjRef{2, 0}, leaf, 11);  // one item past the bound
    nodes.remember_leaf(ObjRef{3, 0}, leaf, 10);  // exactly up to it
    nodes.remember_leaf(ObjRef{4, 0}, leaf, 1);
    nodes.remember_leaf(ObjRef{5, 0}, nullptr, 0);
    EXPECT_EQ(nodes.find_leaf(ObjRef{1, 0}), leaf);
    EXPECT_EQ(nodes.find_leaf(ObjRef{2, 0}), nullptr);
    EXPECT_EQ(nodes.find_leaf(ObjRef{3, 0}), leaf);
    EXPECT_EQ(nodes.find_leaf(ObjRef{4, 0}), nullptr);
    EXPECT_EQ(nodes.find_leaf(ObjRef{5, 0}), nullptr);
    EXPECT_EQ(nodes.find_leaf(ObjRef{1, 1}), nullptr);  // another generation
}

}  // namespace name_tree_test
}  // namespace zarn::pdf
