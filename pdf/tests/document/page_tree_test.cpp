/*
 * Tests the whole walk of the page tree, which turns nested /Kids into a flat list of page
 * references. The tests write trees with objects numbered from 2, open them, and compare the pages
 * and the recorded warnings. Trouble below the root costs a page or a subtree, while a root that
 * cannot be read fails the open. The last two tests look into the resolver after the walk: which
 * leaves stay in the object cache, and how nodes leave it but keep a copy without kids for
 * inheritance.
 */
#include "pdf/src/document/page.h"
#include "pdf/src/document/page_tree.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace page_tree_test {

using testing::file_with_objects;
using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::open_test_document;

constexpr auto Tree = PdfWarningKind::InvalidPageTree;
constexpr auto Cycle = PdfWarningKind::PageTreeCycle;

// Keeps the object number and drops the generation, which is 0 throughout these trees.
std::vector<std::uint32_t> page_numbers(const PdfDocument& document) {
    std::vector<std::uint32_t> numbers;
    for (ObjRef ref : document.pages)
        numbers.push_back(ref.num);
    return numbers;
}

// Pages and warnings are both compared in order. A kid that is skipped costs only itself and what
// hangs below it; the siblings after it are still walked.
TEST(FlattenPageTree, PagesAndWarnings) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;  // numbered from 2; 2 is the root
        std::vector<std::uint32_t> pages;
        std::vector<KindAndMessage> warnings;
    };
    // Without a usable /Type, /Kids decides: a node that has it is walked, one without it is a
    // page. /Type (Page) is a string and not a name, so object 5 in the row on other types still
    // becomes a page, whereas /Template is a real type and is dropped silently. Leaves are
    // remembered like nodes, so a page listed twice is kept once and the second mention reported
    // as a cycle. Entry numbers in the messages are positions in /Kids counted from 0, bad entries
    // included.
    const Case cases[] = {
        {"depth first, left to right",
         {"<< /Type /Pages /Kids [3 0 R 6 0 R] >>", "<< /Type /Pages /Kids [4 0 R 5 0 R] >>", "<< /Type /Page >>",
          "<< /Type /Page >>", "<< /Type /Page >>"},
         {4, 5, 6},
         {}},
        {"direct dictionary kid",
         {"<< /Type /Pages /Kids [<< /Type /Page >> 3 0 R] >>", "<< /Type /Page >>"},
         {3},
         {{Tree, "/Kids entry 0 is dictionary instead of a reference, skipping"}}},
        {"kid of another type", {"<< /Type /Pages /Kids [3 0 R 7 (x)] >>", "<< /Type /Page >>"},
         {3},
         {{Tree, "/Kids entry 1 is integer instead of a reference, skipping"},
          {Tree, "/Kids entry 2 is string instead of a reference, skipping"}}},
        {"other type skipped silently, untyped leaf is a page",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>", "<< /Type /Template >>", "<< /MediaBox [0 0 1 1] >>",
          "<< /Type (Page) >>"},
         {4, 5},
         {}},
        {"untyped node with kids is walked",
         {"<< /Kids [3 0 R] >>", "<< /Kids [4 0 R] >>", "<< /Type /Page >>"}, {4}, {}},
        {"page listed twice", {"<< /Type /Pages /Kids [3 0 R 3 0 R] >>", "<< /Type /Page >>"},
         {3},
         {{Cycle, "cycle detected in page tree at 3 0 R, skipping subtree"}}},
        {"kid pointing back at the root", {"<< /Type /Pages /Kids [3 0 R 2 0 R] >>", "<< /Type /Page >>"},
         {3},
         {{Cycle, "cycle detected in page tree at 2 0 R, skipping subtree"}}},
        {"/Pages without /Kids but with page properties",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] >>", "<< /Type /Pages /MediaBox [0 0 1 1] >>",
          "<< /Type /Pages /Contents 9 0 R >>"},
         {3, 4},
         {{Tree, "/Pages node 3 0 R has no /Kids but has page properties, treating as leaf page"},
          {Tree, "/Pages node 4 0 R has no /Kids but has page properties, treating as leaf page"}}},
        {"/Pages without /Kids or page properties",
         {"<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Pages /Kids 4 0 R >>", "[]"},
         {},
         {{Tree, "/Pages node 3 0 R has no /Kids and no page properties, skipping"}}},
        {"every kid broken still opens",
         {"<< /Type /Pages /Kids [3 0 R 99 0 R] >>", "(not a dictionary)"},
         {},
         {{Tree, "/Kids entry 0 (3 0 R) could not be resolved: invalid structure: expected dictionary, got string"
                 "\n  while resolving 3 0 R as dictionary\n  while resolving page tree node 3 0 R, skipping"},
          {Tree, "/Kids entry 1 (99 0 R) could not be resolved: invalid structure: object 99 not found in xref "
                 "table\n  while resolving page tree node 99 0 R, skipping"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, sink] = open_test_document(file_with_objects(c.objects));
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_EQ(page_numbers(document.value()), c.pages);
        EXPECT_EQ(kinds_and_messages(sink->records), c.warnings);
        // This holds for zero pages too: where every kid is broken, the document opens with a
        // page_count of 0.
        EXPECT_EQ(document.value().metadata.page_count, c.pages.size());
    }
}

// The same damage in a kid is a warning, but without a root there is nothing to go on with, so the
// error is passed up and no document results.
TEST(FlattenPageTree, RootFailuresEndTheOpen) {
    struct Case {
        const char* name;
        std::string catalog_pages;  // the catalog's /Pages value
        std::vector<std::string> objects;
        std::string text;
    };
    const Case cases[] = {
        {"root missing", "9 0 R", {},
         "invalid structure: object 9 not found in xref table\n  while resolving page tree node 9 0 R"},
        {"root not a dictionary", "2 0 R", {"[1 2]"},
         "invalid structure: expected dictionary, got array\n  while resolving 2 0 R as dictionary"
         "\n  while resolving page tree node 2 0 R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is put together by hand because the catalog's /Pages value has to vary. In the
        // first case the catalog is the only object, so 9 0 R leads nowhere.
        testing::MiniPdf pdf;
        pdf.object("<< /Type /Catalog /Pages " + c.catalog_pages + " >>");
        for (const auto& body : c.objects)
            pdf.object(body);
        pdf.xref_table();
        auto [document, sink] = open_test_document(pdf.bytes());
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().text(), c.text);
    }
}

// Nodes 2, 3, ... each the only kid of the one before, so node n sits at
// depth n - 2; the last is a page.
std::string chain_of_nodes(std::uint32_t page_depth) {
    // For page_depth 2 the objects are node 2, node 3 and page 4. The nodes carry no /Count, since
    // the whole walk finds its pages without one.
    std::vector<std::string> objects;
    for (std::uint32_t depth = 0; depth < page_depth; ++depth)
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(depth + 3) + " 0 R] >>");
    objects.push_back("<< /Type /Page >>");
    return file_with_objects(objects);
}

TEST(FlattenPageTree, DepthLimit) {
    // Nodes 2 to 65 lie at depths 0 to 63, and the page, object 66, sits exactly at depth 64,
    // which is still allowed.
    auto at_limit = open_test_document(chain_of_nodes(64));
    ASSERT_TRUE(at_limit.document.ok());
    EXPECT_EQ(page_numbers(at_limit.document.value()), std::vector<std::uint32_t>{66});
    EXPECT_TRUE(at_limit.sink->records.empty());

    // One level more puts the page, object 67, at depth 65. The failure is reported against entry
    // 0 of its parent, and the document opens without pages.
    auto too_deep = open_test_document(chain_of_nodes(65));
    ASSERT_TRUE(too_deep.document.ok());
    EXPECT_TRUE(too_deep.document.value().pages.empty());
    EXPECT_EQ(kinds_and_messages(too_deep.sink->records),
              (std::vector<KindAndMessage>{
                  {Tree, "/Kids entry 0 (67 0 R) could not be resolved: invalid structure: page tree depth limit "
                         "(64) exceeded, skipping"}}));
}

// Pages past the limit are dropped one by one, so the three extra pages give three equal warnings
// and the open still succeeds.
TEST(FlattenPageTree, PageCountLimit) {
    std::string kids;
    // The first slot is held for the root, which can be written only once the kid list is
    // complete. Page i then lands in slot i + 1 and gets object number i + 3.
    std::vector<std::string> objects{""};
    for (std::uint32_t i = 0; i < limits::max_document_pages + 3; ++i) {
        kids += std::to_string(i + 3) + " 0 R ";
        objects.push_back("<< /Type /Page >>");
    }
    objects[0] = "<< /Type /Pages /Kids [";
    objects[0] += kids;
    objects[0] += "] >>";
    auto [document, sink] = open_test_document(file_with_objects(objects));
    ASSERT_TRUE(document.ok());
    ASSERT_EQ(document.value().pages.size(), limits::max_document_pages);
    // The first pages are the ones kept: the last has index 99999, so its object number is 99999 +
    // 3 = 100002.
    EXPECT_EQ(document.value().pages.back().num, limits::max_document_pages + 2);
    const KindAndMessage limit{PdfWarningKind::ResourceLimit,
                               "page count limit (100000) reached, ignoring remaining pages"};
    EXPECT_EQ(kinds_and_messages(sink->records), std::vector<KindAndMessage>(3, limit));
}

// The walk keeps the first pages' leaves cached for the runs and lets the
// later ones go; a page let go reads back the same dictionary when asked.
TEST(FlattenPageTree, LeavesPastTheKeptShareLeaveTheCache) {
    // Three more than the walk keeps cached, so there are pages on both sides of the line.
    const std::uint32_t page_count = page_tree_leaves_cached + 3;
    std::string kids;
    std::vector<std::string> objects{""};
    for (std::uint32_t i = 0; i < page_count; ++i) {
        kids += std::to_string(i + 3) + " 0 R ";
        // The rotation runs 0, 90, 180, 270 by index, so neighbouring pages differ and a page read
        // in place of the next one would show.
        objects.push_back("<< /Type /Page /Rotate " + std::to_string(i % 4 * 90) + " >>");
    }
    objects[0] = "<< /Type /Pages /Kids [" + kids + "] >>";
    auto [document, sink] = open_test_document(file_with_objects(objects));
    ASSERT_TRUE(document.ok()) << document.error().text();
    PdfDocument& opened = document.value();
    ASSERT_EQ(opened.pages.size(), page_count);
    // The page list keeps no spare room for the life of the document.
    EXPECT_EQ(opened.pages.capacity(), page_count);
    PdfResolver& resolver = *opened.resolver;
    struct Case {
        std::uint32_t index;
        bool cached;
    };
    // The middle two rows are the boundary itself, the last index kept and the first let go.
    const Case cases[] = {{0, true}, {page_tree_leaves_cached - 1, true}, {page_tree_leaves_cached, false},
                          {page_count - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const ObjRef page = opened.pages[c.index];
        // Asked before resolve_dict, which may put the page back into the cache.
        EXPECT_EQ(resolver.object_cache.contains(page), c.cached);
        // Only the rise of the counter matters: a cached page costs no parse, and one that was let
        // go costs a single parse.
        const std::uint64_t parsed = resolver.objects_parsed;
        auto dict = resolve_dict(resolver, page);
        ASSERT_TRUE(dict.ok());
        EXPECT_EQ(resolver.objects_parsed - parsed, c.cached ? 0u : 1u);
        const PdfObject* rotate = dict.value().find("Rotate");
        ASSERT_NE(rotate, nullptr);
        EXPECT_EQ(*rotate, PdfObject{PdfInteger{std::int64_t(c.index % 4 * 90)}});
    }
    // The root leaves the cache with its long /Kids; every page's inherited
    // entries come from the copy the resolver keeps without them.
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{2, 0}));
    EXPECT_NE(resolver.page_tree_nodes.find(ObjRef{2, 0}), nullptr);
    EXPECT_TRUE(sink->records.empty());
}

// The /Pages nodes leave the object cache once walked; the pages still find
// their inherited entries without reading a node again, and a walk that
// reads the tree again finds the same pages.
TEST(FlattenPageTree, NodesLetGoAreReadAgainWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;  // numbered from 2; 2 is the root
        std::vector<std::uint32_t> nodes;  // the nodes with kids
        std::vector<std::uint32_t> rotations;  // by page, inherited
    };
    // In the two-level tree pages 4 and 5 take 180 from node 3, while page 6 hangs from the root
    // and takes 90. The last row has no /Rotate at all: its node still leaves a copy, and the page
    // reads 0.
    const Case cases[] = {
        {"flat",
         {"<< /Type /Pages /Rotate 90 /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Page /Parent 2 0 R >>"},
         {2},
         {90, 90}},
        {"two levels, the nearer node wins",
         {"<< /Type /Pages /Rotate 90 /Kids [3 0 R 6 0 R] >>",
          "<< /Type /Pages /Parent 2 0 R /Rotate 180 /Kids [4 0 R 5 0 R] >>", "<< /Type /Page /Parent 3 0 R >>",
          "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 2 0 R >>"},
         {2, 3},
         {180, 180, 90}},
        {"untyped nodes", {"<< /Kids [3 0 R] /Rotate 270 >>", "<< /Kids [4 0 R] /Parent 2 0 R >>",
          "<< /Type /Page /Parent 3 0 R >>"},
         {2, 3},
         {270}},
        {"a node with nothing but kids", {"<< /Kids [3 0 R] >>", "<< /Type /Page /Parent 2 0 R >>"}, {2}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, sink] = open_test_document(file_with_objects(c.objects));
        ASSERT_TRUE(document.ok()) << document.error().text();
        PdfDocument& opened = document.value();
        PdfResolver& resolver = *opened.resolver;
        // The caches are looked at before the handles and the second walk below, since reading a
        // node again could change what they hold.
        for (std::uint32_t node : c.nodes) {
            EXPECT_FALSE(resolver.object_cache.contains(ObjRef{node, 0})) << node;
            const PdfDictionary* kept = resolver.page_tree_nodes.find(ObjRef{node, 0});
            ASSERT_NE(kept, nullptr) << node;
            const PdfObject* kids = kept->find("Kids");
            ASSERT_NE(kids, nullptr);
            // The copy keeps the /Kids key with an empty array. Taken for the real node it would
            // seem to have no pages below it, so the copy serves inheritance but not a walk.
            EXPECT_EQ(*kids, PdfObject{PdfArray{}});
        }
        const std::vector<std::uint32_t> pages = page_numbers(opened);
        // The loop below indexes rotations by page, so a difference in length has to stop the test
        // here.
        ASSERT_EQ(pages.size(), c.rotations.size());
        // Making the handles and climbing through /Parent must not raise this count: the leaves
        // come from the object cache and their ancestors from the kept copies.
        const std::uint64_t parsed = resolver.objects_parsed;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            auto page = pdf_page_handle(opened, i);
            ASSERT_TRUE(page.ok()) << page.error().text();
            EXPECT_EQ(page_rotation(page.value()), c.rotations[i]) << i;
        }
        // The leaves were cached; no node was parsed again for them.
        EXPECT_EQ(resolver.objects_parsed, parsed);

        // A second walk resolves the nodes whole and finds the same pages.
        std::vector<ObjRef> again;
        // Starts empty, because nodes remembered from the first walk would make this one take the
        // root for a cycle.
        VisitedNodes visited;
        ASSERT_TRUE(flatten_page_tree(resolver, *sink, ObjRef{2, 0}, again, visited, 0).ok());
        EXPECT_EQ(again, opened.pages);
        // Asking for the root as an ordinary object must also give the whole node, not the copy
        // with its kids taken out.
        auto root = resolve_dict(resolver, ObjRef{2, 0});
        ASSERT_TRUE(root.ok());
        const PdfObject* kids = root.value().find("Kids");
        ASSERT_NE(kids, nullptr);
        const auto* array = std::get_if<PdfArray>(&kids->value);
        ASSERT_NE(array, nullptr);
        // This tells the real node from the copy, where /Kids is present as well but empty.
        EXPECT_FALSE(array->items.empty());
        // The second walk reported to the same sink, so this covers the opening and both walks.
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

}  // namespace page_tree_test
}  // namespace zarn::pdf
