/*
 * Checks opening a PDF with a list of wanted pages, where the page tree is descended by its /Count
 * values instead of being walked whole. open_for_pages opens bytes with or without such a list and
 * returns the document with the sink that recorded its warnings. A sound tree keeps
 * descended_pages set and the page list empty, while a doubtful one must end up as the whole walk
 * leaves it. Later tests ask for pages the descent did not find, and run descend_page_tree
 * directly on a resolver that decrypts.
 */
#include "pdf/src/document/page_descent.h"

#include "pdf/src/document/page.h"
#include "pdf/src/limits.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace page_descent_test {

using testing::file_with_objects;
using testing::kinds_and_messages;
using testing::TestDocument;

using Found = std::vector<std::pair<std::uint64_t, ObjRef>>;

// With std::nullopt the whole tree is walked, which gives the tests their reference result. An
// empty list is different: it is still a selection, of no pages.
TestDocument open_for_pages(const std::string& bytes, std::optional<std::vector<std::uint64_t>> pages) {
    auto sink = std::make_shared<testing::RecordingSink>();
    PdfOpenOptions options;
    options.diagnostics = sink;
    options.pages = std::move(pages);
    auto document = open_pdf_document(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::move(options));
    return {std::move(document), std::move(sink)};
}

// Pages 5 and 6 under node 3, pages 7, 8 and 9 under node 4.
const std::vector<std::string> two_level_tree = {
    "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>",
    "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 /Parent 2 0 R >>",
    "<< /Type /Pages /Kids [7 0 R 8 0 R 9 0 R] /Count 3 /Parent 2 0 R >>",
    "<< /Type /Page /Parent 3 0 R >>",
    "<< /Type /Page /Parent 3 0 R >>",
    "<< /Type /Page /Parent 4 0 R >>",
    "<< /Type /Page /Parent 4 0 R >>",
    "<< /Type /Page /Parent 4 0 R >>",
};

// Only the nodes on the way down and their kids are read: object 1 is the
// catalog and 2 the root.
TEST(DescendPageTree, FindsTheAskedPagesByCount) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> wanted;
        Found found;
        std::uint64_t parsed;
    };
    // Reaching page 0 reads objects 1 and 2, the root's kids 3 and 4, and node 3's kids 5 and 6:
    // six in all. Page 3 lies past node 3's count of 2, so it is entry 3 - 2 = 1 of node 4, object
    // 8; that reads 1 to 4 and 7 to 9, seven objects. Pages 0 and 4 need both nodes' kids, all
    // nine. Index 7 is beyond the count of 5 and costs no read.
    const Case cases[] = {
        {"first page", {0}, {{0, {5, 0}}}, 6},
        {"a page of the second node", {3}, {{3, {8, 0}}}, 7},
        {"one page of each node", {0, 4}, {{0, {5, 0}}, {4, {9, 0}}}, 9},
        {"past the last page is left out", {1, 7}, {{1, {6, 0}}}, 6},
    };
    const std::string file = file_with_objects(two_level_tree);
    auto whole = open_for_pages(file, std::nullopt);
    ASSERT_TRUE(whole.document.ok()) << whole.document.error().text();
    ASSERT_EQ(whole.document.value().pages.size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, sink] = open_for_pages(file, c.wanted);
        ASSERT_TRUE(document.ok()) << document.error().text();
        PdfDocument& opened = document.value();
        ASSERT_TRUE(opened.descended_pages);
        EXPECT_EQ(opened.descended_pages->found, c.found);
        // Taken before a handle is made, so it measures the opening alone.
        EXPECT_EQ(opened.resolver->objects_parsed, c.parsed);
        // The descent leaves the flat list empty, so the page count has to come from the root's
        // /Count.
        EXPECT_TRUE(opened.pages.empty());
        EXPECT_EQ(pdf_page_count(opened), 5u);
        EXPECT_EQ(opened.metadata.page_count, 5u);
        for (const auto& [index, ref] : c.found) {
            auto page = pdf_page_handle(opened, index);
            ASSERT_TRUE(page.ok()) << page.error().text();
            EXPECT_EQ(page.value().page_ref, whole.document.value().pages[index]);
        }
        // The handles above needed no walk.
        EXPECT_TRUE(opened.descended_pages);
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

// Nodes 2, 3, ... each the only kid of the one before, with their counts,
// so node n sits at depth n - 2; the last is a page.
std::vector<std::string> counted_chain(std::uint32_t page_depth) {
    // For page_depth 2 this gives nodes 2 and 3, then page 4. One page hangs below every node, so
    // each /Count of 1 is right and gives the descent no reason to give way.
    std::vector<std::string> objects;
    for (std::uint32_t depth = 0; depth < page_depth; ++depth)
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(depth + 3) + " 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page >>");
    return objects;
}

// A tree the descent cannot take on trust opens as the whole walk opens it:
// the same pages, count and warnings, in the same order.
TEST(DescendPageTree, DamagedTreesOpenAsTheWholeWalkDoes) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;  // numbered from 2; 2 is the root
        std::optional<std::uint32_t> no_endobj = std::nullopt;  // an object whose "endobj" is blanked out
    };
    // The lambda is called on the spot and lists references 3 to 302, matching the 300 pages
    // appended below. The count is right, so only the number of kids can turn the descent away.
    std::vector<std::string> flat = {"<< /Type /Pages /Kids [" + [] {
        std::string kids;
        for (std::uint32_t n = 3; n < 3 + 300; ++n)
            kids += std::to_string(n) + " 0 R ";
        return kids;
    }() + "] /Count 300 >>"};
    flat.insert(flat.end(), 300, "<< /Type /Page >>");
    // The two chains lie on either side of the depth limit of 64: here the page is object 67 at
    // depth 65, in the next it is object 66 at depth 64.
    std::vector<std::string> deep = counted_chain(65);
    std::vector<std::string> at_limit = counted_chain(64);
    // A right total is not enough for the descent: with untyped nodes or a kid of another type,
    // /Count 1 equals the one page the walk finds, and it must still give way. With a page listed
    // twice, the count of 2 matches the kids but the walk yields one page.
    const Case cases[] = {
        {"root counts more than its kids", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>", "<< /Type /Page >>",
                                            "<< /Type /Page >>"}},
        {"root counts fewer than its kids", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>", "<< /Type /Page >>",
                                             "<< /Type /Page >>"}},
        {"inner node without /Count", {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Pages /Kids [4 0 R] >>",
                                       "<< /Type /Page >>"}},
        {"indirect /Count", {"<< /Type /Pages /Kids [3 0 R] /Count 4 0 R >>", "<< /Type /Page >>", "1"}},
        {"count past the page limit", {"<< /Type /Pages /Kids [3 0 R] /Count 100001 >>", "<< /Type /Page >>"}},
        {"direct dictionary kid", {"<< /Type /Pages /Kids [<< /Type /Page >> 3 0 R] /Count 2 >>",
                                   "<< /Type /Page >>"}},
        {"page listed twice", {"<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", "<< /Type /Page >>"}},
        {"kid pointing back at the root", {"<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>", "<< /Type /Page >>"}},
        {"untyped nodes", {"<< /Kids [3 0 R] /Count 1 >>", "<< /Kids [4 0 R] /Count 1 >>", "<< /Type /Page >>"}},
        {"kid of another type", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>", "<< /Type /Template >>",
                                 "<< /Type /Page >>"}},
        {"kid that does not resolve", {"<< /Type /Pages /Kids [99 0 R 3 0 R] /Count 1 >>", "<< /Type /Page >>"}},
        {"/Pages without /Kids", {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Pages /MediaBox [0 0 1 1] /Count 1 >>"}},
        {"root that is a page", {"<< /Type /Page >>"}},
        {"page too deep", deep},
        {"more kids than the descent reads", flat},
        // Warnings of reading a node on the way come once, where the walk
        // sends them.
        {"page without endobj", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Page >>",
                                 "<< /Type /Page >>"},
         3},
        {"node without endobj", {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                                 "<< /Type /Page >>"},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = file_with_objects(c.objects);
        if (c.no_endobj) {
            const std::string header = std::to_string(*c.no_endobj) + " 0 obj\n";
            std::size_t at = file.find("endobj", file.find(header));
            // Six spaces replace six letters, so the file keeps its length and the objects after
            // this one stay at their offsets.
            file.replace(at, 6, "      ");
        }
        auto whole = open_for_pages(file, std::nullopt);
        ASSERT_TRUE(whole.document.ok()) << whole.document.error().text();
        // A page at the front, two pages that several of these files lack, and no page at all: the
        // selection must not change the outcome.
        for (const std::vector<std::uint64_t>& wanted : {std::vector<std::uint64_t>{0}, {1, 2}, {}}) {
            auto selected = open_for_pages(file, wanted);
            ASSERT_TRUE(selected.document.ok()) << selected.document.error().text();
            // Needed beside the comparisons below: in the chain that is too deep the walk finds no
            // pages, so the two page lists would be equal even if the descent had been kept.
            EXPECT_FALSE(selected.document.value().descended_pages);
            EXPECT_EQ(selected.document.value().pages, whole.document.value().pages);
            EXPECT_EQ(selected.document.value().metadata.page_count, whole.document.value().metadata.page_count);
            // Whole lists are compared, so a warning left over from the abandoned descent, or one
            // reported twice, fails here.
            EXPECT_EQ(kinds_and_messages(selected.sink->records), kinds_and_messages(whole.sink->records));
        }
    }
    // The deepest chain the walk takes is taken by the descent too.
    auto deepest = open_for_pages(file_with_objects(at_limit), std::vector<std::uint64_t>{0});
    ASSERT_TRUE(deepest.document.ok());
    ASSERT_TRUE(deepest.document.value().descended_pages);
    EXPECT_EQ(deepest.document.value().descended_pages->found, (Found{{0, {66, 0}}}));
}

// Off the way down, counts are taken on trust: node 4 says 2 but holds 3
// pages. Page 0 is found without reading node 4's kids; asking for a page
// the descent did not find walks the whole tree, whose list holds from
// then on.
TEST(DescendPageTree, APageNotFoundWalksTheWholeTree) {
    // The root's 3 equals the 1 + 2 its kids claim, so nothing read on the way to page 0
    // contradicts it. Walked whole, the tree has 1 + 3 = 4 pages.
    const std::vector<std::string> objects = {
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
        "<< /Type /Pages /Kids [5 0 R] /Count 1 >>",
        "<< /Type /Pages /Kids [6 0 R 7 0 R 8 0 R] /Count 2 >>",
        "<< /Type /Page >>",
        "<< /Type /Page >>",
        "<< /Type /Page >>",
        "<< /Type /Page >>",
    };
    auto [document, sink] = open_for_pages(file_with_objects(objects), std::vector<std::uint64_t>{0});
    ASSERT_TRUE(document.ok()) << document.error().text();
    PdfDocument& opened = document.value();
    ASSERT_TRUE(opened.descended_pages);
    EXPECT_EQ(pdf_page_count(opened), 3u);

    auto first = pdf_page_handle(opened, 0);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().page_ref, (ObjRef{5, 0}));
    EXPECT_TRUE(opened.descended_pages);

    // Asking for this page changes the document: the list is filled, descended_pages is cleared,
    // and the page count goes from the promised 3 to the 4 really there.
    auto third = pdf_page_handle(opened, 2);
    ASSERT_TRUE(third.ok()) << third.error().text();
    EXPECT_EQ(third.value().page_ref, (ObjRef{7, 0}));
    EXPECT_FALSE(opened.descended_pages);
    EXPECT_EQ(opened.pages, (std::vector<ObjRef>{{5, 0}, {6, 0}, {7, 0}, {8, 0}}));
    EXPECT_EQ(pdf_page_count(opened), 4u);
    EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
}

// A walk made late may find fewer pages than /Count promised.
TEST(DescendPageTree, APagePromisedButMissingIsOutOfRange) {
    // The counts agree at 1 + 2 = 3, so index 2 looks valid after opening. Node 4 has a single
    // kid, though, and the walk finds just pages 3 and 5.
    const std::vector<std::string> objects = {
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
        "<< /Type /Page >>",
        "<< /Type /Pages /Kids [5 0 R] /Count 2 >>",
        "<< /Type /Page >>",
    };
    auto [document, sink] = open_for_pages(file_with_objects(objects), std::vector<std::uint64_t>{0});
    ASSERT_TRUE(document.ok()) << document.error().text();
    auto missing = pdf_page_handle(document.value(), 2);
    ASSERT_FALSE(missing.ok());
    // The message gives the 2 pages walked, not the 3 promised, so the range is judged against the
    // walked list.
    EXPECT_EQ(missing.error().text(), "invalid structure: page index 2 out of range (document has 2 pages)");
}

// Decryption warns through the security handler's own sink: a page whose
// string does not decrypt makes the descent give way like any other
// warning, silently, and leaves the page to be read again with it.
TEST(DescendPageTree, DecryptionWarningsMakeItGiveWay) {
    testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // An AES string in a PDF starts with a 16-byte initialisation vector, so these 5 bytes are too
    // short to decrypt whatever the key is.
    pdf.object("<< /Type /Page /Note <0102030405> >>");
    pdf.xref_table();
    auto [resolver, sink] = testing::open_resolver(pdf.bytes());
    SecurityHandler handler;
    handler.file_key = std::string(16, '\x42');
    handler.record.version = 4;
    handler.record.revision = 4;
    handler.record.key_length = 128;
    handler.record.stream_method = CryptMethod::AESV2;
    handler.record.string_method = CryptMethod::AESV2;
    // The handler reports to the sink the test inspects, so a warning that went past the resolver
    // would still show up in the records.
    handler.diagnostics = sink;
    resolver.security_handler = std::make_shared<const SecurityHandler>(std::move(handler));

    EXPECT_FALSE(descend_page_tree(resolver, ObjRef{2, 0}, std::vector<std::uint64_t>{0}));
    EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    // A copy left in the cache would answer the next read without decrypting again, and the
    // warning would be lost.
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{3, 0}));
    EXPECT_EQ(resolver.security_handler->diagnostics, sink);

    // The page resolves in spite of the bad string: the failure costs one warning, and the 5 bytes
    // stay as they are.
    ASSERT_TRUE(resolve_object(resolver, ObjRef{3, 0}).ok());
    ASSERT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->records[0].message, "AES-128 string decryption failed (5 bytes), preserving raw bytes");
}

}  // namespace page_descent_test
}  // namespace zarn::pdf
