/*
 * Tests page handles and the box, rotation and resources worked out from them, with inheritance
 * through /Parent. page_file and nested_page write small files with the attributes on the page,
 * its parent or further up; the tests open them, take a handle and compare the result with its
 * warnings or error text. The lookups treat bad values differently: an unusable box is passed
 * over, a /Rotate that does not resolve ends the search with 0 and a warning, and resources of the
 * wrong type are an error. rect_from_array is tested alone on hand-made objects.
 */
#include "pdf/src/document/page.h"

#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace page_test {

using testing::file_with_objects;
using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::open_test_document;

// Object 2 is the root /Pages node with the attributes `root`, 3 the page
// with `page` (and /Parent 2 0 R), 4 and on `extra`.
std::string page_file(const std::string& root, const std::string& page, std::vector<std::string> extra = {}) {
    // The page's text comes after the fixed /Parent entry, so a test that passes its own /Parent
    // writes the key twice. The first of extra becomes object 4, which the indirect cases refer
    // to.
    std::vector<std::string> objects{"<< /Type /Pages /Kids [3 0 R] " + root + " >>",
                                     "<< /Type /Page /Parent 2 0 R " + page + " >>"};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return file_with_objects(objects);
}

// A handle borrows from the document: its resolver and catalog are pointers into it, so the
// document has to outlive the handle and stay in place.
TEST(PageHandle, MadeForEveryPageAndRefusedOutOfRange) {
    auto [opened, sink] = open_test_document(page_file("/Rotate 90", "/MediaBox [0 0 10 20]"));
    ASSERT_TRUE(opened.ok());
    PdfDocument& document = opened.value();
    auto page = pdf_page_handle(document, 0);
    ASSERT_TRUE(page.ok()) << page.error().text();
    EXPECT_EQ(page.value().index, 0u);
    EXPECT_EQ(page.value().page_ref, (ObjRef{3, 0}));
    EXPECT_NE(page.value().dict.find("MediaBox"), nullptr);
    EXPECT_EQ(page.value().resolver, document.resolver.get());
    EXPECT_EQ(page.value().font_asset_registry, document.font_asset_registry);
    // The catalog is cached before the handle is made.
    ASSERT_TRUE(document.catalog);
    EXPECT_EQ(page.value().catalog, &document.catalog);

    auto beyond = pdf_page_handle(document, 1);
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().text(), "invalid structure: page index 1 out of range (document has 1 pages)");
}

// The added reference names an object the file does not have. Index 1 then passes the range check,
// and the failure comes from resolving the dictionary, with the page index added as context.
TEST(PageHandle, PageThatNoLongerResolves) {
    auto [opened, sink] = open_test_document(page_file("", ""));
    ASSERT_TRUE(opened.ok());
    opened.value().pages.push_back(ObjRef{42, 0});
    auto page = pdf_page_handle(opened.value(), 1);
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error().text(),
              "invalid structure: object 42 not found in xref table\n  while resolving page 1 dictionary");
}

// The search for /CropBox runs through the page and its ancestors before a /MediaBox is
// considered, so an inherited crop box beats the page's own media box. A box with too few numbers
// or a reference that fails counts as absent, without a warning, and the search goes on upwards.
TEST(PageBox, CropBeforeMediaAlongTheAncestors) {
    struct Case {
        const char* name;
        std::string root;
        std::string page;
        PageRect box;
    };
    // In the row with non-numbers, (x) counts as 0: the corners are (10.5, 0) and (-3, 20), and
    // sorting each axis gives -3, 0, 10.5, 20.
    const Case cases[] = {
        {"own media box", "", "/MediaBox [0 0 612 792]", {0, 0, 612, 792}},
        {"corners in any order", "", "/MediaBox [612 792 0 0]", {0, 0, 612, 792}},
        {"reals and non-numbers", "", "/MediaBox [10.5 (x) -3 20]", {-3, 0, 10.5, 20}},
        {"own crop box wins", "", "/CropBox [1 2 3 4] /MediaBox [0 0 612 792]", {1, 2, 3, 4}},
        {"inherited crop box beats own media box", "/CropBox [5 5 50 50]", "/MediaBox [0 0 612 792]",
         {5, 5, 50, 50}},
        {"invalid own crop box does not hide an inherited one", "/CropBox [5 5 50 50]",
         "/CropBox [0 0 612] /MediaBox [0 0 612 792]", {5, 5, 50, 50}},
        {"three numbers go on to the ancestors", "/MediaBox [0 0 300 400]", "/MediaBox [0 0 612]",
         {0, 0, 300, 400}},
        {"indirect box", "", "/MediaBox 4 0 R", {0, 0, 100, 200}},
        {"unresolvable box is skipped", "/MediaBox [0 0 7 8]", "/MediaBox 99 0 R", {0, 0, 7, 8}},
        {"zero size kept", "", "/MediaBox [10 10 10 10]", {10, 10, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, sink] = open_test_document(page_file(c.root, c.page, {"[0 0 100 200]"}));
        ASSERT_TRUE(opened.ok());
        auto page = pdf_page_handle(opened.value(), 0);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page_box(page.value()), c.box);
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

// Both entries are present but unusable, one a string and the other an array of two numbers, so
// neither search finds a box and the default is taken.
TEST(PageBox, LetterFallbackWithItsWarning) {
    auto [opened, sink] = open_test_document(page_file("/MediaBox (none)", "/CropBox [1 2]"));
    ASSERT_TRUE(opened.ok());
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page_box(page.value()), (PageRect{0, 0, 612, 792}));
    ASSERT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->records[0],
              (PdfWarning{std::nullopt, 0, "no valid /CropBox or /MediaBox, using US Letter fallback (612x792)",
                          PdfWarningKind::InvalidState, core::WarningLevel::Warning}));
}

// The corners are (NaN, 5) and (3, NaN). Each axis has one usable number, which serves for both
// sides: x runs from 3 to 3 and y from 5 to 5. Comparisons with NaN are false, so a plain
// less-than sort would make the result depend on the order of the corners.
TEST(RectFromArray, NotANumberTakesTheOtherCorner) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PdfArray array{{PdfReal{nan}, PdfInteger{5}, PdfInteger{3}, PdfReal{nan}}};
    auto rect = rect_from_array(array);
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (PageRect{3, 5, 3, 5}));
    // Exactly four elements are required; a fifth is not ignored.
    EXPECT_FALSE(rect_from_array(PdfArray{{PdfInteger{1}, PdfInteger{2}, PdfInteger{3}, PdfInteger{4},
                                           PdfInteger{5}}}));
    // An object that is not an array gives no rectangle. A reference inside an array, as in the
    // last check, counts as 0 like other non-numbers.
    EXPECT_FALSE(rect_from_array(PdfDictionary{}));
    // Elements are not followed.
    EXPECT_EQ(rect_from_array(PdfArray{{ObjRef{1, 0}, PdfInteger{2}, PdfInteger{3}, PdfInteger{4}}}),
              (PageRect{0, 2, 3, 4}));
}

// Values are folded into a single turn: -90 + 360 = 270 and 450 - 360 = 90. An integer that is not
// a multiple of 90, or a real even if it equals 90, gives 0 without a warning.
TEST(PageRotation, InheritedAndNormalised) {
    struct Case {
        const char* name;
        std::string root;
        std::string page;
        std::uint32_t rotation;
        bool warned = false;
    };
    // In the unresolvable row the page's own broken /Rotate hides the parent's 90: unlike the
    // search for a box, this one does not go on from there.
    const Case cases[] = {
        {"absent", "", "", 0},
        {"own", "", "/Rotate 90", 90},
        {"negative", "", "/Rotate -90", 270},
        {"beyond a turn", "", "/Rotate 450", 90},
        {"not a right angle", "", "/Rotate 45", 0},
        {"real", "", "/Rotate 90.0", 0},
        {"inherited", "/Rotate 180", "", 180},
        {"own wins", "/Rotate 180", "/Rotate 270", 270},
        {"indirect", "", "/Rotate 4 0 R", 270},
        {"unresolvable", "/Rotate 90", "/Rotate 99 0 R", 0, true},
        {"unresolvable in an ancestor", "/Rotate 99 0 R", "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, sink] = open_test_document(page_file(c.root, c.page, {"-90"}));
        ASSERT_TRUE(opened.ok());
        auto page = pdf_page_handle(opened.value(), 0);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page_rotation(page.value()), c.rotation);
        std::vector<KindAndMessage> expected;
        if (c.warned)
            expected.push_back({PdfWarningKind::InvalidState, "could not resolve /Rotate, defaulting to 0"});
        EXPECT_EQ(kinds_and_messages(sink->records), expected);
        // The warning must name the page even where the broken entry is the root's.
        for (const auto& record : sink->records)
            EXPECT_EQ(record.page_index, 0u);
    }
}

// Pages nested `depth` levels below the root node 2 (nodes 2 .. 2 + depth -
// 1, the page last), with `resources` in the node at `holder` levels above
// the page.
std::string nested_page(std::uint32_t depth, std::uint32_t holder, const std::string& resources) {
    // The holder is node 2 + depth - holder: with depth 12 and holder 10 that is node 4, ten above
    // page 14. Holder 0 is the page itself, and a holder larger than depth, like 99, puts the
    // resources nowhere.
    std::vector<std::string> objects;
    for (std::uint32_t level = 0; level < depth; ++level) {
        std::uint32_t number = level + 2;
        std::string parent = level == 0 ? "" : " /Parent " + std::to_string(number - 1) + " 0 R";
        // Here level is below depth, so the difference is at least 1 and cannot match holder 0,
        // which is left to the page.
        std::string own = depth - level == holder ? " /Resources " + resources : "";
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(number + 1) + " 0 R]" + parent + own + " >>");
    }
    std::string own = holder == 0 ? " /Resources " + resources : "";
    objects.push_back("<< /Type /Page /Parent " + std::to_string(depth + 1) + " 0 R" + own + " >>");
    return file_with_objects(objects);
}

// Finding nothing is not an error: the result is then a dictionary without /Font. That holds for
// the loop too, where page 3 and root 2 name each other as parent and the search still has to end.
TEST(InheritedResources, NearestHolderWithinTenAncestors) {
    struct Case {
        const char* name;
        std::string file;
        bool found;  // the /Font entry of the resources is there
    };
    // The tenth and eleventh rows differ only in which node holds /Resources, 4 or 3 above page
    // 14, and so pin the limit. In the last row the root has a /Font, but the page's /Parent is a
    // string, so the search does not reach it; the file still opens because the tree is walked
    // through /Kids.
    const Case cases[] = {
        {"own", nested_page(3, 0, "<< /Font << >> >>"), true},
        {"parent", nested_page(3, 1, "<< /Font << >> >>"), true},
        {"tenth ancestor", nested_page(12, 10, "<< /Font << >> >>"), true},
        {"eleventh ancestor is too far", nested_page(12, 11, "<< /Font << >> >>"), false},
        {"none anywhere", nested_page(3, 99, ""), false},
        {"parent loop", page_file("/Parent 3 0 R", ""), false},
        {"parent not a reference", file_with_objects({"<< /Type /Pages /Kids [3 0 R] /Resources << /Font 1 >> >>",
                                                      "<< /Type /Page /Parent (2 0 R) >>"}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, sink] = open_test_document(c.file);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        auto page = pdf_page_handle(opened.value(), 0);
        ASSERT_TRUE(page.ok());
        auto resources = inherited_resources(*page.value().resolver, page.value());
        ASSERT_TRUE(resources.ok()) << resources.error().text();
        EXPECT_EQ(resources.value().find("Font") != nullptr, c.found);
    }
}

// The error text begins with the cause and adds a line for each step outwards, which tells a
// failure on the page from one on an ancestor.
TEST(InheritedResources, ResolutionFailuresAreErrors) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
    };
    const Case cases[] = {
        {"own resources not a dictionary", page_file("", "/Resources [1]"),
         "invalid structure: expected dictionary for key /Resources, got array\n  while resolving page /Resources"},
        {"own resources missing", page_file("", "/Resources 99 0 R"),
         "invalid structure: object 99 not found in xref table\n  while resolving /Resources reference"
         "\n  while resolving page /Resources"},
        {"inherited resources not a dictionary", page_file("/Resources 7", ""),
         "invalid structure: expected dictionary for key /Resources, got integer"
         "\n  while resolving inherited /Resources"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, sink] = open_test_document(c.file);
        ASSERT_TRUE(opened.ok());
        auto page = pdf_page_handle(opened.value(), 0);
        ASSERT_TRUE(page.ok());
        auto resources = inherited_resources(*page.value().resolver, page.value());
        ASSERT_FALSE(resources.ok());
        EXPECT_EQ(resources.error().text(), c.text);
    }

    // A parent that does not resolve: the page is reached through the tree,
    // but its /Parent names another object.
    auto [opened, sink] = open_test_document(page_file("", "/Parent 99 0 R"));
    // page_file has already written /Parent 2 0 R, so the dictionary holds the key twice and the
    // later 99 0 R is the one used.
    ASSERT_TRUE(opened.ok());
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    auto resources = inherited_resources(*page.value().resolver, page.value());
    // The page has no /Resources of its own, so the search must go through its parent. A reference
    // that fails on the way is an error, unlike a /Parent that is no reference at all.
    ASSERT_FALSE(resources.ok());
    EXPECT_EQ(resources.error().text(),
              "invalid structure: object 99 not found in xref table\n  while resolving parent /Pages node");
}

}  // namespace page_test
}  // namespace zarn::pdf
