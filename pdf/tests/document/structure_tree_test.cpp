/*
 * Builds structure trees from small tagged PDFs and compares them with a compact text form, then
 * checks what is read back from them page by page. The table tests go through expect_trees, which
 * writes a catalog value and numbered objects into a file, opens it and renders the tree. The
 * depth test also hands a dictionary straight to build_structure_tree and an in-memory chain
 * straight to collect_page_mcids. The last tests follow the tree into page_mcids and the alternate
 * text index, whose results depend on kid order and on each element's page.
 */
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/limits.h"

#include "pdf/src/document/alt_text_index.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/document/structure_tree_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace structure_tree_test {

using testing::element_chain;
using testing::open_test_document;
using testing::page_mcids;
using testing::tagged_file;
using testing::tree_text;

struct TreeCase {
    const char* name;
    std::string root;  // the catalog's /StructTreeRoot value; empty for none
    std::vector<std::string> objects;  // objects 6, 7, ...
    // Expected text: struct type, "@" and the page's object number, the alternate text in quotes,
    // then the kids in parentheses, so "Sect@4'A cat'(P(0) 1)" is a Sect on page object 4 holding
    // a P and MCID 1. "none" means there is no tree at all, while an empty string means a tree
    // without elements. A kid reference that could not be followed prints as "9 0 R".
    std::string tree;
};

// Opens the file and checks its tree; the open never fails because of it,
// and nothing is reported.
void expect_trees(const std::vector<TreeCase>& cases) {
    // A failed open ends the whole table, because ASSERT_TRUE returns from this helper; a wrong
    // tree or an unexpected record lets the next case run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, sink] = open_test_document(tagged_file(c.root, c.objects));
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        EXPECT_EQ(tree_text(opened.value().structure_tree), c.tree);
        EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
    }
}

// A root or /K that does not resolve gives "none", but a readable root whose /K holds nothing
// usable gives an empty tree. An integer is treated by its place: as /K itself it is wrapped in an
// element without a type, "(5)", and inside the root array it is skipped. A marked-content
// reference in that array is wrapped too, and its page moves to the wrapper: "@3(4)".
TEST(StructureTree, RootShapes) {
    expect_trees({
        {"no /StructTreeRoot", "", {}, "none"},
        {"root without /K", "<< /Type /StructTreeRoot >>", {}, ""},
        {"root by reference", "6 0 R", {"<< /Type /StructTreeRoot /K << /S /P /K 0 >> >>"}, "P(0)"},
        {"root that does not resolve", "9 0 R", {}, "none"},
        {"root neither dictionary nor stream", "[<< /S /P >>]", {}, "none"},
        {"root a stream", "6 0 R", {"<< /K << /S /P /K 1 >> /Length 0 >>\nstream\n\nendstream"}, "P(1)"},
        {"/K that does not resolve", "<< /K 9 0 R >>", {}, "none"},
        {"/K by reference to an array", "<< /K 6 0 R >>", {"[7 0 R]", "<< /S /P /K 3 >>"}, "P(3)"},
        {"/K a bare MCID is wrapped", "<< /K 5 >>", {}, "(5)"},
        {"/K a negative integer", "<< /K -5 >>", {}, ""},
        {"/K of another type", "<< /K (text) >>", {}, ""},
        {"integer inside the root array", "<< /K [5] >>", {}, ""},
        {"root array skips what is no element",
         "<< /K [9 0 R 6 0 R 7 0 R << /S /H1 >> null] >>",
         {"<< /S /P >>", "(text)"},
         "P() H1()"},
        {"marked-content reference at the root keeps its page",
         "<< /K [<< /Type /MCR /MCID 4 /Pg 3 0 R >>] >>", {}, "@3(4)"},
        {"dictionary with neither /S nor /MCID", "<< /K [<< /Type /OBJR /Obj 3 0 R >>] >>", {}, ""},
        {"/S that is not a name", "<< /K << /S (P) /K 0 >> >>", {}, ""},
        {"/K a stream", "<< /K 6 0 R >>", {"<< /S /P /Length 0 >>\nstream\n\nendstream"}, ""},
        {"reference chain at the root", "<< /K 6 0 R >>", {"7 0 R", "<< /S /P /K 2 >>"}, "P(2)"},
    });
}

// The same target can behave differently as an array item and as /K itself. A missing object stays
// in an array as the kid "9 0 R" but leaves /K empty, and a reference to an integer counts as an
// MCID under /K but is dropped from an array. MCIDs are cut to 32 bits, so 4294967297, which is
// 2^32 + 1, becomes 1, while negative ones are dropped rather than wrapped.
TEST(StructureTree, ElementFieldsAndKids) {
    const std::string root = "<< /K 6 0 R >>";
    expect_trees({
        {"integers and a marked-content reference, whose /Pg is not kept", root,
         {"<< /S /P /K [0 1 << /Type /MCR /Pg 3 0 R /MCID 2 >>] >>"}, "P(0 1 2)"},
        {"/S bytes that are not UTF-8", root, {"<< /S /Fig#FFure#C3 >>"}, "Fig\xEF\xBF\xBDure\xEF\xBF\xBD()"},
        {"page, alternate text and nesting", root,
         {"<< /S /Sect /Pg 4 0 R /Alt (A cat) /K [<< /S /P /K 0 >> 1] >>"}, "Sect@4'A cat'(P(0) 1)"},
        {"alternate text in UTF-16", root, {"<< /S /Figure /Alt <FEFF00E9> >>"}, "Figure'\xC3\xA9'()"},
        {"empty alternate text", root, {"<< /S /Figure /Alt () >>"}, "Figure()"},
        {"alternate text not a string", root, {"<< /S /Figure /Alt /Cat >>"}, "Figure()"},
        {"/Pg not a reference", root, {"<< /S /P /Pg 3 >>"}, "P()"},
        {"MCID kept as its low 32 bits", root, {"<< /S /P /K [4294967297] >>"}, "P(1)"},
        {"negative integers dropped", root, {"<< /S /P /K [-1 2 << /MCID -3 >>] >>"}, "P(2)"},
        {"kid reference to a missing object", root, {"<< /S /P /K [0 9 0 R] >>"}, "P(0 9 0 R)"},
        {"/K reference to a missing object", root, {"<< /S /P /K 9 0 R >>"}, "P()"},
        {"/K reference to an integer", root, {"<< /S /P /K 7 0 R >>", "3"}, "P(3)"},
        {"/K reference to an array", root, {"<< /S /P /K 7 0 R >>", "[0 << /S /Span /K 1 >>]"},
         "P(0 Span(1))"},
        {"kid reference to a non-dictionary", root, {"<< /S /P /K [7 0 R 8 0 R 1] >>", "(text)", "4"}, "P(1)"},
        {"kid references to an element, a stream element and a marked-content reference", root,
         {"<< /S /Div /K [7 0 R 8 0 R 9 0 R] >>", "<< /S /P /Pg 5 0 R /K 0 >>",
          "<< /S /Span /Length 0 >>\nstream\n\nendstream", "<< /Type /MCR /MCID 7 /S /P >>"},
         "Div(P@5(0) Span() 7)"},
        {"array items of other types", root, {"<< /S /P /K [[0] /Name (text) 1.5 true null 3] >>"}, "P(3)"},
        {"/K a direct dictionary without /S", root, {"<< /S /P /K << /Type /OBJR /Obj 3 0 R >> >>"}, "P()"},
        {"element shared by two parents is built under each", root,
         {"<< /S /Div /K [7 0 R 7 0 R] >>", "<< /S /Span /K 0 >>"}, "Div(Span(0) Span(0))"},
    });
}

// A repeated reference is a cycle only when it lies on the path from the root to the current
// element; the shared Span in the test before this one is built twice. In the first case 6 leads
// to 7, whose kid 6 is already open, so it stays as the reference "6 0 R". When /K itself closes
// the cycle, the element just ends up without kids.
TEST(StructureTree, CyclesEndAtTheReferenceAlreadyFollowed) {
    expect_trees({
        {"element that is its own grandchild", "<< /K [6 0 R] >>",
         {"<< /S /Div /K [7 0 R] >>", "<< /S /P /K [0 6 0 R] >>"}, "Div(P(0 6 0 R))"},
        {"element that is its own kid", "<< /K [6 0 R] >>", {"<< /S /Div /K [1 6 0 R] >>"}, "Div(1 6 0 R)"},
        {"/K naming the element itself", "<< /K 6 0 R >>", {"<< /S /Div /K 6 0 R >>"}, "Div()"},
        {"/K reference leading back to its own array", "<< /K 6 0 R >>",
         {"<< /S /Div /K 7 0 R >>", "[0 << /S /P /K 7 0 R >>]"}, "Div(0 P())"},
        {"root /K naming the root", "6 0 R", {"<< /K 6 0 R >>"}, "none"},
    });
}

// The deepest chain walked: kids at depth 100 are never built.
TEST(StructureTree, DepthLimit) {
    // 150 elements nested directly, each holding its level as MCID and the
    // next element: one /K level per element.
    PdfObject nested = PdfDictionary{};
    // Built from the inside out: level 149 comes first and each lower level wraps what is there,
    // so level 0 ends up outermost.
    for (std::int64_t level = 149; level >= 0; --level) {
        PdfDictionary element;
        element.insert("S", PdfName{"Div"});
        PdfArray kids;
        kids.items.push_back(PdfInteger{level});
        // The innermost element gets its MCID alone, since nested is still the empty placeholder
        // at that point.
        if (level < 149)
            kids.items.push_back(std::move(nested));
        element.insert("K", std::move(kids));
        nested = std::move(element);
    }
    PdfDictionary root;
    root.insert("K", std::move(nested));
    PdfDictionary catalog;
    catalog.insert("StructTreeRoot", std::move(root));

    // The opened file has no structure tree of its own; it lends its resolver to the hand-made
    // catalog.
    auto [opened, sink] = open_test_document(tagged_file("", {}));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto tree = build_structure_tree(*opened.value().resolver, catalog);
    ASSERT_TRUE(tree && tree->size() == 1);
    const StructElem* element = &tree->front();
    // Depths 0 to 98 each hold their MCID and the next element. The loop leaves element at depth
    // 99, which exists but has lost even its own MCID, since its kids would be at depth 100.
    for (std::uint32_t depth = 0; depth < 99; ++depth) {
        ASSERT_EQ(element->kids.size(), 2u) << depth;
        EXPECT_EQ(element->kids[0], (StructKid{struct_kid::MarkedContent{depth}}));
        const auto* child = std::get_if<struct_kid::Element>(&element->kids[1].value);
        ASSERT_TRUE(child);
        element = &child->element;
    }
    EXPECT_EQ(element->struct_type, "Div");
    EXPECT_EQ(element->kids, std::vector<StructKid>{});

    // A followed reference counts one level more, so a chain of kid
    // references reaches depth 99 after 50 elements.
    std::vector<std::string> objects;
    // Objects 6 to 155 each name the next one, and the last names the absent 156, which the walk
    // does not reach.
    for (int n = 6; n < 156; ++n)
        objects.push_back("<< /S /Div /K [" + std::to_string(n + 1) + " 0 R] >>");
    auto [chained, chained_sink] = open_test_document(tagged_file("<< /K 6 0 R >>", objects));
    ASSERT_TRUE(chained.ok());
    std::string expected;
    // Objects 6 to 55 appear. The fiftieth closes empty: a reference past the depth limit leaves
    // no "56 0 R" behind, unlike a missing or cyclic one.
    for (int n = 0; n < 50; ++n)
        expected += "Div(";
    EXPECT_EQ(tree_text(chained.value().structure_tree), expected + std::string(50, ')'));

    // The walks stop at depth 100 on a deeper tree made in memory.
    const StructElem deep = element_chain(150);
    // The builder cuts its own trees at the same depth, so a tree from a file could not show that
    // the walk has a limit too. Here the element at depth 99 still gives its MCID, so 0 to 99 are
    // expected.
    std::vector<std::uint32_t> mcids;
    collect_page_mcids(deep, ObjRef{3, 0}, mcids, 0);
    std::vector<std::uint32_t> expected_mcids;
    for (std::uint32_t level = 0; level < 100; ++level)
        expected_mcids.push_back(level);
    EXPECT_EQ(mcids, expected_mcids);
}

// Every level lists the same child twice: 2^30 elements if each shared
// subtree were expanded in full.
TEST(StructureTree, SharedSubtreesStopAtTheNodeBudget) {
    // Objects 6 to 35 make 30 doubling levels above the leaf, object 36. Even at two depth levels
    // for each followed reference the chain stays near 60, below the depth limit, so the node
    // budget has to stop it.
    std::vector<std::string> objects;
    for (int n = 6; n < 36; ++n)
        objects.push_back("<< /S /Div /K [" + std::to_string(n + 1) + " 0 R " + std::to_string(n + 1) + " 0 R] >>");
    objects.push_back("<< /S /P /Pg 3 0 R /Alt (leaf) /K [0 1] >>");

    const auto start = std::chrono::steady_clock::now();
    auto [opened, sink] = open_test_document(tagged_file("<< /K [6 0 R] >>", objects));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const PdfDocument& document = opened.value();
    const std::vector<std::uint32_t> mcids = page_mcids(document.structure_tree, ObjRef{3, 0});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Generous even for a sanitizer build; the unbounded build would not end.
    EXPECT_LT(elapsed, std::chrono::seconds(60));

    // One warning in total, however many branches are cut off, and the open still succeeds. The
    // number is part of the compared text here and in the next test.
    EXPECT_EQ(sink->records,
              (std::vector<PdfWarning>{{std::nullopt, std::nullopt,
                                        "structure tree exceeds 1000000 nodes, ignoring the rest",
                                        PdfWarningKind::ResourceLimit, core::WarningLevel::Warning}}));
    // What was built before the budget ran out is kept and walked.
    ASSERT_TRUE(document.structure_tree && document.structure_tree->size() == 1);
    // Each leaf copy adds MCIDs 0 and 1 again, so more than 1000 entries show that many copies
    // were built before the cut.
    EXPECT_GT(mcids.size(), 1000u);
    EXPECT_LT(mcids.size(), limits::max_structure_tree_nodes);
    // The index keeps one text for each MCID, however many copies of the leaf carry it.
    EXPECT_EQ(page_alt_texts(document.alt_text_index, ObjRef{3, 0}),
              (McidTexts{{0, "leaf"}, {1, "leaf"}}));
}

TEST(StructureTree, LongTextOnASharedElementCostsNodes) {
    // 2^12 copies of a 64 KiB alternate text would be 256 MiB; the text's
    // weight stops the build long before.
    std::vector<std::string> objects;
    // Twelve doubling levels, objects 6 to 17, over the figure in object 18. That is 2^13 - 1 =
    // 8191 elements, far below the budget, so counting elements alone would not raise the warning.
    for (int n = 6; n < 18; ++n)
        objects.push_back("<< /S /Div /K [" + std::to_string(n + 1) + " 0 R " + std::to_string(n + 1) + " 0 R] >>");
    objects.push_back("<< /S /Figure /Alt (" + std::string(65536, 'a') + ") >>");
    auto [opened, sink] = open_test_document(tagged_file("<< /K [6 0 R] >>", objects));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    ASSERT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->records[0].message, "structure tree exceeds 1000000 nodes, ignoring the rest");
}

// Two top-level elements on pages 3 and 4; an element without /Pg gives its
// marked content to whichever page is asked for, also below an element of
// another page.
TEST(CollectPageMcids, ElementsOfOtherPagesGiveOnlyTheirKids) {
    // Object 9 does not exist, so its reference stays in the tree as a kid and must add nothing to
    // any page.
    auto [opened, sink] = open_test_document(tagged_file(
        "<< /K [6 0 R 7 0 R] >>",
        {"<< /S /Sect /Pg 3 0 R /K [0 << /S /P /K [1 2] >> 9 0 R 3 << /S /P /Pg 4 0 R /K 4 >>] >>",
         "<< /S /Sect /Pg 4 0 R /K [0 << /S /Span /K [5 5] >> 1] >>"}));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const auto& tree = opened.value().structure_tree;
    struct Case {
        ObjRef page;
        std::vector<std::uint32_t> mcids;
    };
    // For page 4 the first Sect withholds its own 0 and 3 but passes on 1 and 2 from the P without
    // a page and 4 from the P on page 4; the second Sect then gives 0, 5, 5 and 1. Order and
    // duplicates are kept, and an element without /Pg does not take its parent's page.
    const Case cases[] = {
        {{3, 0}, {0, 1, 2, 3, 5, 5}},
        {{4, 0}, {1, 2, 4, 0, 5, 5, 1}},
        {{5, 0}, {1, 2, 5, 5}},
        {{3, 1}, {1, 2, 5, 5}},  // another generation is another page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(reference_text(c.page));
        EXPECT_EQ(page_mcids(tree, c.page), c.mcids);
    }
}

// A LibreOffice document with tagged export (make_tagged_fixture.py): two
// pages of headings, paragraphs, a list, a drawn box and a text frame with
// alternate texts.
TEST(StructureTree, TaggedFileWrittenByLibreOffice) {
    auto [opened, sink] = open_test_document(testing::read_file(testing::fixture_path("tagged.pdf")));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const PdfDocument& document = opened.value();
    EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
    ASSERT_EQ(document.pages.size(), 2u);
    const ObjRef first = document.pages[0];
    const ObjRef second = document.pages[1];
    // Page numbers are taken from the opened document, so the expected text does not depend on how
    // the fixture numbers its objects.
    const std::string p1 = "@" + std::to_string(first.num);
    const std::string p2 = "@" + std::to_string(second.num);
    // The box is drawn first but anchored to a later paragraph; the picture
    // is an artifact, so its figure has no content.
    EXPECT_EQ(tree_text(document.structure_tree),
              "Figure" + p1 + "'Box - A drawn box'(0) Document" + p1 + "(H1" + p1 + "(1) Standard" + p1 +
                  "(2) Standard" + p1 + "(Figure" + p1 + "'Square - A red square'()) Standard" + p1 +
                  "(3) Standard" + p1 + "(4 Div" + p1 + "'Frame - A text frame'(Frame contents" + p1 +
                  "(9))) L" + p1 + "(LI" + p1 + "(LBody" + p1 + "(Standard" + p1 + "(5 6))) LI" + p1 + "(LBody" +
                  p1 + "(Standard" + p1 + "(7 8)))) Standard" + p2 + "(0) Standard" + p2 + "(1))");

    // Structure order: the frame's paragraph (9) stands where the frame is
    // anchored, before the list.
    EXPECT_EQ(page_mcids(document.structure_tree, first), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 9, 5, 6, 7, 8}));
    // MCIDs start again on each page, so 0 and 1 here are different content from 0 and 1 on the
    // first page.
    EXPECT_EQ(page_mcids(document.structure_tree, second), (std::vector<std::uint32_t>{0, 1}));
    // The frame's text reaches MCID 9 although that belongs to the nested "Frame contents"
    // element. The red square has no marked content, so its text has no entry.
    EXPECT_EQ(page_alt_texts(document.alt_text_index, first),
              (McidTexts{{0, "Box - A drawn box"}, {9, "Frame - A text frame"}}));
    EXPECT_EQ(page_alt_texts(document.alt_text_index, second), McidTexts{});
}

}  // namespace structure_tree_test
}  // namespace zarn::pdf
