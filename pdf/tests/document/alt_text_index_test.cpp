/*
 * Tests how alternate texts of a structure tree are indexed by page and marked-content id (MCID).
 * Small tagged files go through the whole document opening, after which the index is read directly
 * and through page_alt_texts. Two further tests build the tree in memory and call
 * index_structure_tree themselves, to reach the limits on depth and on copied text.
 */
#include "pdf/src/document/alt_text_index.h"
#include "pdf/src/limits.h"

#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/document/structure_tree_test_support.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace alt_text_index_test {

using testing::element_chain;
using testing::open_test_document;
using testing::RecordingSink;
using testing::tagged_file;

// What page_alt_texts must return for the page whose object number is `page`, including the
// entries it takes over from the unpaged map.
struct PageTexts {
    std::uint32_t page;
    McidTexts texts;
};

// One tagged file and its index. `objects` are numbered from 6, which is why the roots refer to 6
// 0 R and 7 0 R; pages 3 and 4 belong to the file around them.
struct IndexCase {
    const char* name;
    std::string root;
    std::vector<std::string> objects;
    McidTexts unpaged;
    std::vector<PageTexts> pages;  // page_alt_texts of each page asked for
};

TEST(AltTextIndex, TextsByPageAndMcid) {
    // A page lookup merges two maps, and the page's own entry wins. In the second case MCID 4 is
    // "A cat" on page 3 but "Unplaced" on page 4, while MCID 5 has no page and shows up on both.
    const IndexCase cases[] = {
        {"no structure tree", "", {}, {}, {{3, {}}}},
        {"figure on a page, and the same MCID without page",
         "<< /K [6 0 R 7 0 R] >>",
         {"<< /S /Figure /Alt (A cat) /Pg 3 0 R /K 4 >>", "<< /S /Figure /Alt (Unplaced) /K [4 5] >>"},
         {{4, "Unplaced"}, {5, "Unplaced"}},
         {{3, {{4, "A cat"}, {5, "Unplaced"}}}, {4, {{4, "Unplaced"}, {5, "Unplaced"}}}}},
        {"a section's text holds below it until a nearer one",
         "<< /K 6 0 R >>",
         {"<< /S /Sect /Alt (Section) /K [<< /S /P /K 0 >> << /S /Figure /Alt (Own) /K 1 >> "
          "<< /S /P /K [2 << /S /Span /K 3 >>] >>] >>"},
         {{0, "Section"}, {1, "Own"}, {2, "Section"}, {3, "Section"}},
         {}},
        {"no text in force gives no entry, ObjectRef kids none either",
         "<< /K [6 0 R] >>",
         {"<< /S /Div /K [0 9 0 R << /S /Figure /Alt (Deep) /K [1 9 0 R] >>] >>"},
         {{1, "Deep"}},
         {}},
        {"the page is the nearest /Pg above; siblings keep their own",
         "<< /K 6 0 R >>",
         {"<< /S /Div /Pg 3 0 R /K [<< /S /Figure /Alt (On 3) /K 0 >> << /S /Figure /Pg 4 0 R /Alt (On 4) /K 1 >> "
          "<< /S /Figure /Alt (Also 3) /K 2 >>] >>"},
         {},
         {{3, {{0, "On 3"}, {2, "Also 3"}}}, {4, {{1, "On 4"}}}, {5, {}}}},
        {"a later entry for the same MCID replaces the earlier",
         "<< /K [6 0 R 7 0 R] >>",
         {"<< /S /Figure /Alt (First) /K 0 >>", "<< /S /Figure /Alt (Second) /K 0 >>"},
         {{0, "Second"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, sink] = open_test_document(tagged_file(c.root, c.objects));
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const AltTextIndex& index = opened.value().alt_text_index;
        EXPECT_EQ(index.unpaged, c.unpaged);
        for (const auto& page : c.pages) {
            SCOPED_TRACE(page.page);
            EXPECT_EQ(page_alt_texts(index, ObjRef{page.page, 0}), page.texts);
        }
        // Covers opening as well as indexing: none of these trees may cause a warning, not even
        // the one with a repeated MCID.
        EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
    }
}

TEST(AltTextIndex, WalkStopsAtDepth100) {
    RecordingSink sink;
    // The chain goes 50 levels past the limit, so the walk has to stop by itself and not because
    // the tree ends.
    const std::optional<std::vector<StructElem>> tree = std::vector<StructElem>{element_chain(150, "Top")};
    const AltTextIndex index = index_structure_tree(tree, sink);
    McidTexts expected;
    // Levels count from 0, so the 100 levels walked give MCIDs 0 to 99, all with the text handed
    // to the chain.
    for (std::uint32_t level = 0; level < 100; ++level)
        expected[level] = "Top";
    EXPECT_EQ(index.unpaged, expected);
    EXPECT_TRUE(index.by_page.empty());
}

// One long text over many MCIDs would be copied once per MCID.
TEST(AltTextIndex, CopiedTextIsBounded) {
    StructElem figure;
    figure.struct_type = "Figure";
    // 1 << 20 is 1,048,576 bytes, a power of two that divides the limit evenly and so leaves no
    // partial text to consider.
    figure.alt = std::string(1 << 20, 'a');
    for (std::uint32_t mcid = 0; mcid < 100; ++mcid)
        figure.kids.emplace_back().value = struct_kid::MarkedContent{mcid};
    RecordingSink sink;
    const AltTextIndex index = index_structure_tree(std::vector<StructElem>{figure}, sink);
    // 67108864 / 1048576 = 64, so 64 of the 100 MCIDs keep the text. Reaching the limit exactly is
    // allowed; the 65th copy would pass it.
    EXPECT_EQ(index.unpaged.size(), limits::max_alt_text_index_bytes / (1 << 20));
    // The other 36 MCIDs share a single warning. It carries neither an offset nor a page, as the
    // limit applies to the whole document.
    EXPECT_EQ(sink.records, (std::vector<PdfWarning>{{std::nullopt, std::nullopt,
                                                       "alternate texts exceed 67108864 bytes, ignoring the rest",
                                                       PdfWarningKind::ResourceLimit, core::WarningLevel::Warning}}));
}

}  // namespace alt_text_index_test
}  // namespace zarn::pdf
