/*
 * Checks how document_outline turns the linked bookmark dictionaries of a PDF into a tree of
 * OutlineItem values with titles, page indexes and top positions. Helpers write small files whose
 * objects are numbered in the order they are added, and read_outline opens such a file and returns
 * the items with the warnings raised while reading them. The tests cover broken links, cycles, the
 * depth and count limits, the forms a destination can take, and lookups in name trees. Damage in
 * the outline is expected to cost only the affected part and perhaps a warning; reading still
 * returns a list.
 */
#include "pdf/src/document/outline.h"

#include "pdf/src/document/open_document.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/document/outline_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace outline_test {

using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::MiniPdf;
using testing::open_test_document;

constexpr auto invalid_state = PdfWarningKind::InvalidState;
constexpr auto resource_limit = PdfWarningKind::ResourceLimit;

// Object 1 is the catalog with `catalog` inside, 2 an empty page tree,
// `objects` follow as 3, 4, ...
std::string outline_file(const std::string& catalog, const std::vector<std::string>& objects) {
    // The references in the callers' strings rely on this order, so an object added before the
    // loop would shift all of them.
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    pdf.object("<< /Type /Pages /Kids [] /Count 0 >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

using testing::outline_text;

// Holds the warnings without their position; read_outline checks that part itself.
struct OutlineRead {
    std::vector<OutlineItem> items;
    std::vector<KindAndMessage> warnings;
};

// Uses EXPECT and an early return because the fatal ASSERT macros need a function returning void.
OutlineRead read_outline(const std::string& file) {
    auto [opened, sink] = open_test_document(file);
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (!opened.ok())
        return {};
    // Drops whatever opening the file reported, so the list holds only warnings from reading the
    // outline.
    sink->records.clear();
    // Braces evaluate their elements from left to right, so the outline is read before the sink
    // is. Passing both as ordinary function arguments would leave that order open.
    OutlineRead read{document_outline(opened.value()), kinds_and_messages(sink->records)};
    // KindAndMessage does not carry these two fields, so they are checked here for every test that
    // reads through this function.
    for (const PdfWarning& record : sink->records) {
        EXPECT_EQ(record.offset, std::nullopt);
        EXPECT_EQ(record.page_index, std::nullopt);
    }
    return read;
}

// Expected trees are written as text: children in parentheses after their parent, siblings
// separated by a space. An empty title leaves only its separator, so two untitled items before é
// give two spaces and é.
TEST(DocumentOutline, Shapes) {
    struct Case {
        const char* name;
        std::string catalog;
        std::vector<std::string> objects;  // 3, 4, ...
        std::string outline;
        // The default lets the cases that expect no warning leave this field out.
        std::vector<KindAndMessage> warnings = {};
    };
    const std::string root = "/Outlines 3 0 R";
    // Items are reached through /First and /Next alone. In "nesting and order", object 4 (A) has
    // the child 5 (B) and the sibling 6 (C), giving "A(B) C". An object already visited ends its
    // chain without a warning, and that includes the /Outlines dictionary: C's /Next 3 0 R adds
    // nothing. A title that is missing, unresolvable or no string becomes empty, also silently,
    // while an item that cannot be read costs a warning but keeps the siblings before it.
    const Case cases[] = {
        {"no /Outlines", "", {}, ""},
        {"direct /Outlines", "/Outlines << /First 3 0 R >>", {"<< /Title (A) >>"}, ""},
        {"/First not a reference", root, {"<< /First << /Title (A) >> >>"}, ""},
        {"nesting and order",
         root,
         {"<< /First 4 0 R /Last 6 0 R >>", "<< /Title (A) /Next 6 0 R /First 5 0 R >>", "<< /Title (B) >>",
          "<< /Title (C) /Prev 4 0 R >>"},
         "A(B) C"},
        {"missing and non-string titles are empty",
         root,
         {"<< /First 4 0 R >>", "<< /Next 5 0 R >>", "<< /Title /Name /Next 6 0 R >>", "<< /Title <FEFF00E9> >>"},
         "  \xC3\xA9"},
        {"indirect titles",
         root,
         {"<< /First 4 0 R >>", "<< /Title 7 0 R /Next 5 0 R >>", "<< /Title 9 0 R /Next 6 0 R >>",
          "<< /Title 4 0 R >>", "(Indirect)"},
         "Indirect  "},
        {"/Next back to an earlier sibling ends the chain",
         root,
         {"<< /First 4 0 R >>", "<< /Title (A) /Next 5 0 R >>", "<< /Title (B) /Next 4 0 R >>"},
         "A B"},
        {"a child pointing at its parent",
         root,
         {"<< /First 4 0 R >>", "<< /Title (A) /First 5 0 R /Next 6 0 R >>", "<< /Title (B) /First 4 0 R >>",
          "<< /Title (C) /Next 3 0 R >>"},
         "A(B) C"},
        {"unresolvable third sibling",
         root,
         {"<< /First 4 0 R >>", "<< /Title (A) /First 6 0 R /Next 5 0 R >>", "<< /Title (B) /Next 9 0 R >>",
          "<< /Title (a) >>"},
         "A(a) B",
         {{invalid_state, "failed to resolve bookmark entry 9 0 R: invalid structure: object 9 not found in xref "
                          "table"}}},
        {"/Outlines that does not resolve", "/Outlines 9 0 R", {}, "",
         {{invalid_state, "failed to resolve /Outlines dict: invalid structure: object 9 not found in xref table"}}},
        {"item that is no dictionary", root, {"<< /First 4 0 R >>", "(A)"}, "",
         {{invalid_state, "failed to resolve bookmark entry 4 0 R: invalid structure: expected dictionary, got "
                          "string\n  while resolving 4 0 R as dictionary"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineRead read = read_outline(outline_file(c.catalog, c.objects));
        EXPECT_EQ(outline_text(read.items), c.outline);
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

// Object 3 is the /Outlines dictionary; items 4, 5, ... each nest the next
// one as its only child.
std::vector<std::string> nested_items(std::uint32_t levels) {
    // Level 0 is object 4, so the child of a level is object level + 5. For two levels, object 4
    // has /First 5 0 R and object 5 ends the chain.
    std::vector<std::string> objects{"<< /First 4 0 R >>"};
    for (std::uint32_t level = 0; level < levels; ++level) {
        // The last item gets no /First; a reference to a missing object would add a warning of its
        // own and spoil the comparison.
        std::string next = level + 1 < levels ? " /First " + std::to_string(level + 5) + " 0 R" : "";
        objects.push_back("<< /Title (" + std::to_string(level) + ")" + next + " >>");
    }
    return objects;
}

// Follows the first child only, which is enough for a tree with one item per level. An empty list
// has depth 0.
std::uint32_t depth_of(const std::vector<OutlineItem>& items) {
    std::uint32_t depth = 0;
    for (const std::vector<OutlineItem>* level = &items; !level->empty(); level = &level->front().children)
        ++depth;
    return depth;
}

// Exactly 64 levels pass without a warning. One level more is cut and reported once, and 70 levels
// give the same single warning, because nothing below the cut is visited.
TEST(DocumentOutline, DepthLimit) {
    const KindAndMessage limit{resource_limit, "bookmark depth limit (64) reached, truncating subtree"};
    struct Case {
        std::uint32_t levels;
        std::uint32_t kept;
        std::vector<KindAndMessage> warnings;
    };
    const Case cases[] = {{64, 64, {}}, {65, 64, {limit}}, {70, 64, {limit}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        OutlineRead read = read_outline(outline_file("/Outlines 3 0 R", nested_items(c.levels)));
        EXPECT_EQ(depth_of(read.items), c.kept);
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

// Object 3 is the /Outlines dictionary; `count` items from 4 on form one
// chain through /Next.
std::vector<std::string> chained_items(std::uint32_t count) {
    // Numbered as in nested_items: item i is object i + 4 and its /Next is object i + 5, with the
    // last item ending the chain.
    std::vector<std::string> objects{"<< /First 4 0 R >>"};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string next = i + 1 < count ? " /Next " + std::to_string(i + 5) + " 0 R" : "";
        objects.push_back("<< /Title (" + std::to_string(i) + ")" + next + " >>");
    }
    return objects;
}

// The visited set holds 10,000 objects and the /Outlines dictionary takes one place, which leaves
// 9,999 for items. That many fit without a warning; the item after them triggers it.
TEST(DocumentOutline, CountLimitIncludesTheOutlinesDictionary) {
    const KindAndMessage limit{resource_limit, "bookmark count limit (10000) reached, skipping remaining"};
    struct Case {
        std::uint32_t items;
        std::size_t kept;
        std::vector<KindAndMessage> warnings;
    };
    const Case cases[] = {{9'999, 9'999, {}}, {10'000, 9'999, {limit}}, {12'000, 9'999, {limit}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        OutlineRead read = read_outline(outline_file("/Outlines 3 0 R", chained_items(c.items)));
        ASSERT_EQ(read.items.size(), c.kept);
        // Titles count from 0, so the last one kept must be "9998". This shows that the head of
        // the chain survives in order, not just the right number of items.
        EXPECT_EQ(read.items.back().title, std::to_string(c.kept - 1));
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

TEST(DocumentOutline, CountLimitWarnsOncePerChainThatGoesOn) {
    // An item whose children fill the set: its own chain then meets the
    // limit at its /Next and warns again.
    std::vector<std::string> objects{"<< /First 4 0 R >>", "<< /Title (P) /First 6 0 R /Next 5 0 R >>",
                                     "<< /Title (Q) >>"};
    // The list already holds objects 3 to 5, so i = 0 writes object 6 and points on to 7. The last
    // link leads to an object that does not exist, but the limit stops the walk before it.
    for (std::uint32_t i = 0; i < 10'000; ++i)
        objects.push_back("<< /Title (c) /Next " + std::to_string(i + 7) + " 0 R >>");
    OutlineRead read = read_outline(outline_file("/Outlines 3 0 R", objects));
    ASSERT_EQ(read.items.size(), 1u);
    // The /Outlines dictionary and P use two of the 10,000 places, which leaves 9,998 for the
    // children. Q finds the set full and is left out, hence the single item at the top.
    EXPECT_EQ(read.items[0].children.size(), 9'998u);
    const KindAndMessage limit{resource_limit, "bookmark count limit (10000) reached, skipping remaining"};
    EXPECT_EQ(read.warnings, (std::vector<KindAndMessage>{limit, limit}));
}

// Object 1 is the catalog with /Outlines 5 0 R and `catalog` inside, 2 the
// page tree of pages 3 and 4, 5 the /Outlines dictionary, 6 its one item
// with `item` inside; `objects` follow as 7, 8, ...
std::string destination_file(const std::string& item, const std::string& catalog = "",
                             const std::vector<std::string>& objects = {}) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R " + catalog + " >>");
    // Pages 3 and 4 have the page indexes 0 and 1, which is how the expected values below are to
    // be read.
    pdf.object("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.object("<< /First 6 0 R >>");
    pdf.object("<< /Title (T) " + item + " >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

TEST(DocumentOutline, DestinationPagesAndTops) {
    // A name tree of two leaves (7: root, 8 and 9: leaves, 10: an array the
    // tree refers to).
    const std::string tree = "/Names << /Dests 7 0 R >>";
    // Between them the two leaves hold the three kinds of value a name can have: an array, a
    // reference to an array, and a dictionary with the array under /D.
    const std::vector<std::string> tree_objects{
        "<< /Kids [8 0 R 9 0 R] >>", "<< /Limits [(a) (m)] /Names [(a) [3 0 R /Fit] (m) 10 0 R] >>",
        "<< /Limits [(n) (z)] /Names [(sec) << /D [4 0 R /XYZ 0 77 0] >>] >>", "[4 0 R /FitH 33]"};
    struct Case {
        const char* name;
        std::string item;
        std::string catalog;
        std::vector<std::string> objects;
        // Counted from 0 and empty when the item leads to no page; the top is empty when the
        // destination gives no vertical position.
        std::optional<std::uint64_t> page;
        std::optional<double> top;
    };
    // The top is the second number after /XYZ, the only one after /FitH and /FitBH, and the fourth
    // after /FitR, so [4 0 R /FitR 10 20 30 40] gives 40. An item with both /Dest and /A uses
    // /Dest, and a name found in the tree wins over the same name in the catalog's /Dests. The
    // name (b) lies within the limits of the first leaf but in none of its pairs, so it gives no
    // page. The page must be a reference to a page object: a plain number or object 5 is not
    // accepted.
    const Case cases[] = {
        {"/XYZ", "/Dest [4 0 R /XYZ 0 150 0]", "", {}, 1, 150.0},
        {"/XYZ without a top", "/Dest [3 0 R /XYZ null null null]", "", {}, 0, std::nullopt},
        {"/Fit", "/Dest [3 0 R /Fit]", "", {}, 0, std::nullopt},
        {"/FitH", "/Dest [3 0 R /FitH 90.5]", "", {}, 0, 90.5},
        {"/FitR", "/Dest [4 0 R /FitR 10 20 30 40]", "", {}, 1, 40.0},
        {"/FitR cut short", "/Dest [4 0 R /FitR 10 20]", "", {}, 1, std::nullopt},
        {"GoTo action", "/A << /S /GoTo /D [4 0 R /FitBH 12] >>", "", {}, 1, 12.0},
        {"GoTo action by reference", "/A 7 0 R", "", {"<< /S /GoTo /D [4 0 R /Fit] >>"}, 1, std::nullopt},
        {"destination by reference", "/Dest 7 0 R", "", {"[3 0 R /XYZ 5 6 0]"}, 0, 6.0},
        {"/Dest before /A", "/Dest [3 0 R /Fit] /A << /S /GoTo /D [4 0 R /Fit] >>", "", {}, 0, std::nullopt},
        {"URI action", "/A << /S /URI /URI (http://example.org) >>", "", {}, std::nullopt, std::nullopt},
        {"not a page", "/Dest [5 0 R /Fit]", "", {}, std::nullopt, std::nullopt},
        {"a page number", "/Dest [1 /Fit]", "", {}, std::nullopt, std::nullopt},
        {"name tree, dictionary value", "/A << /S /GoTo /D (sec) >>", tree, tree_objects, 1, 77.0},
        {"name tree, referenced value", "/Dest (m)", tree, tree_objects, 1, 33.0},
        {"name tree, array value", "/Dest (a)", tree, tree_objects, 0, std::nullopt},
        {"name outside every leaf", "/Dest (b)", tree, tree_objects, std::nullopt, std::nullopt},
        {"catalog /Dests", "/Dest /intro", "/Dests << /intro [3 0 R /XYZ 0 180 0] >>", {}, 0, 180.0},
        {"catalog /Dests by reference with /D", "/Dest /intro", "/Dests 7 0 R",
         {"<< /intro << /D [4 0 R /Fit] >> >>"}, 1, std::nullopt},
        {"the tree before /Dests", "/Dest (a)", tree + " /Dests << /a [4 0 R /Fit] >>", tree_objects, 0,
         std::nullopt},
        {"a name leading to itself", "/Dest /loop", "/Dests << /loop /loop >>", {}, std::nullopt, std::nullopt},
        {"no destination", "", "", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineRead read = read_outline(destination_file(c.item, c.catalog, c.objects));
        ASSERT_EQ(read.items.size(), 1u);
        // Checked in every case, as an item without a usable destination must still appear with
        // its title.
        EXPECT_EQ(read.items[0].title, "T");
        EXPECT_EQ(read.items[0].page_index, c.page);
        EXPECT_EQ(read.items[0].top, c.top);
        // Destinations that cannot be followed, even a name that leads to itself, are dropped
        // without a warning.
        EXPECT_EQ(read.warnings, std::vector<KindAndMessage>{});
    }
}

// Each destination has its own top (1, 3 or 5), so a target attached to the wrong item cannot go
// unnoticed.
TEST(DocumentOutline, TargetsStayWithTheirItemsThroughNesting) {
    // A(B C(D)) E, where B and D have no destination.
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.object("<< /First 6 0 R >>");
    // The items A to E are objects 6 to 10. A has its children at 7 and its sibling at 10, so
    // reading must come back from two levels of nesting before it reaches E.
    pdf.object("<< /Title (A) /Dest [3 0 R /XYZ 0 1 0] /First 7 0 R /Next 10 0 R >>");
    pdf.object("<< /Title (B) /Next 8 0 R >>");
    pdf.object("<< /Title (C) /Dest [4 0 R /XYZ 0 3 0] /First 9 0 R >>");
    pdf.object("<< /Title (D) >>");
    pdf.object("<< /Title (E) /Dest [4 0 R /XYZ 0 5 0] >>");
    pdf.xref_table();
    OutlineRead read = read_outline(pdf.bytes());
    // Stops the test if the shape is wrong, because the checks below index into the children
    // without testing their number.
    ASSERT_EQ(outline_text(read.items), "A(B C(D)) E");
    // 9 and -1 stand for "absent"; no page index or top in this file has these values.
    auto target = [](const OutlineItem& item) {
        return std::pair(item.page_index.value_or(9), item.top.value_or(-1));
    };
    EXPECT_EQ(target(read.items[0]), std::pair(std::uint64_t{0}, 1.0));
    // B sits between A and C, which both have targets, so a shift by one place would give it a
    // value here.
    EXPECT_EQ(target(read.items[0].children[0]), std::pair(std::uint64_t{9}, -1.0));
    EXPECT_EQ(target(read.items[0].children[1]), std::pair(std::uint64_t{1}, 3.0));
    EXPECT_EQ(target(read.items[0].children[1].children[0]), std::pair(std::uint64_t{9}, -1.0));
    EXPECT_EQ(target(read.items[1]), std::pair(std::uint64_t{1}, 5.0));
}

TEST(DocumentOutline, NameTreeReadOnceUnderTheLookupLimits) {
    // Two items naming destinations in a tree that refers to its own root:
    // the cycle is entered once, and both names are found.
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /Names << /Dests 7 0 R >> >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    pdf.object("<< /First 5 0 R >>");
    pdf.object("<< /Title (A) /Dest (x) /Next 6 0 R >>");
    pdf.object("<< /Title (B) /Dest (y) >>");
    // The root lists itself before the real leaf, so a walk that did not remember visited nodes
    // would not get as far as object 8.
    pdf.object("<< /Kids [7 0 R 8 0 R] >>");
    pdf.object("<< /Names [(x) [3 0 R /XYZ 0 10 0] (y) [3 0 R /XYZ 0 20 0]] >>");
    pdf.xref_table();
    OutlineRead read = read_outline(pdf.bytes());
    ASSERT_EQ(read.items.size(), 2u);
    // Both names lead to the same page, so the tops are what tells the two results apart.
    EXPECT_EQ(read.items[0].top, 10.0);
    EXPECT_EQ(read.items[1].top, 20.0);
    EXPECT_EQ(read.warnings, std::vector<KindAndMessage>{});

    // A leaf of more pairs than a lookup may examine.
    std::string pairs;
    // Writes n0 to n50000, which is 50,001 pairs, one more than the limit.
    for (int i = 0; i < 50'001; ++i)
        pairs += "(n" + std::to_string(i) + ") [3 0 R /Fit] ";
    MiniPdf large;
    // The whole tree is a single leaf without /Limits, written directly into the catalog.
    large.object("<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R /Names << /Dests << /Names [" + pairs +
                 "] >> >> >>");
    large.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    large.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    large.object("<< /First 5 0 R >>");
    // n7 lies early in the leaf and must still be found, although the limit is reached later in
    // the same read.
    large.object("<< /Title (A) /Dest (n7) /Next 6 0 R >>");
    // n50000 is the 50,001st pair, the first one beyond the limit.
    large.object("<< /Title (B) /Dest (n50000) >>");
    large.xref_table();
    read = read_outline(large.bytes());
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].page_index, 0u);
    EXPECT_EQ(read.items[1].page_index, std::nullopt);
    // Two items look up names, yet the limit is reported once, because the tree is read once and
    // its result serves both.
    EXPECT_EQ(read.warnings, (std::vector<KindAndMessage>{
                                 {resource_limit, "name tree entry limit (50000) reached, stopping lookup"}}));
}

TEST(DocumentOutline, ClosedDocumentHasNone) {
    auto [opened, sink] = open_test_document(outline_file("/Outlines 3 0 R", chained_items(2)));
    ASSERT_TRUE(opened.ok());
    // Reading the outline first proves that the file has one, so the empty result below can only
    // come from dropping the resolver.
    ASSERT_EQ(document_outline(opened.value()).size(), 2u);
    opened.value().resolver.reset();
    // A closed document gives an empty list and not an error, so callers cannot tell it from a
    // document without bookmarks.
    EXPECT_EQ(document_outline(opened.value()), std::vector<OutlineItem>{});
}

}  // namespace outline_test
}  // namespace zarn::pdf
