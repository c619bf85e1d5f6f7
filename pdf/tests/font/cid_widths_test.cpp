/*
 * Builds /W arrays in memory and checks how they are read into a map or a list of CID widths.
 * Small helpers make the two entry forms, a range with one width and a first CID with an array,
 * and join them into one flat array. The cases push past two separate limits, on distinct CIDs and
 * on width assignments. They also check that the order of entries for different CIDs does not
 * matter to the map but is kept in the list.
 */
#include "pdf/src/font/loader/cid_widths.h"
#include "pdf/src/limits.h"

#include "pdf/tests/font/loader_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace cid_widths_test {

using testing::loader_messages;
using testing::LoaderMessage;
using testing::resolver_with;
using testing::warning;

std::vector<PdfObject> range(std::int64_t first, std::int64_t last, double width) {
    return {PdfInteger{first}, PdfInteger{last}, PdfReal{width}};
}

// Entries lie side by side in /W without a wrapper, so their objects are spliced in one by one.
// The entry is taken by value and can be moved from.
void append(std::vector<PdfObject>& w, std::vector<PdfObject> entry) {
    w.insert(w.end(), std::make_move_iterator(entry.begin()), std::make_move_iterator(entry.end()));
}

PdfArray widths_array(std::size_t count) {
    PdfArray array;
    array.items.assign(count, PdfObject(PdfInteger{7}));
    return array;
}

TEST(ReadCidWidths, DistinctCidLimit) {
    // 15 full ranges hold 983,040 CIDs; a run of 20,000 then stops at
    // 1,000,000, and the next entry finds the map full.
    std::vector<PdfObject> w;
    for (std::int64_t k = 0; k < 15; ++k)
        append(w, range(k * 65'536, k * 65'536 + 65'535, 1));
    append(w, {PdfInteger{983'040}, widths_array(20'000)});
    append(w, {PdfInteger{2'000'000}, widths_array(1)});
    append(w, {PdfInteger{3'000'000}, widths_array(1)});
    auto [resolver, sink] = resolver_with({testing::object("null")});
    font::CidWidthMap map = read_cid_widths(resolver, w);
    EXPECT_EQ(map.size(), limits::max_cid_widths);
    EXPECT_EQ(map.entries().back().cid, 999'999u);
    // The run that is cut short and the two entries after it share one warning.
    EXPECT_EQ(loader_messages(*sink), std::vector<LoaderMessage>{warning(
                                          PdfWarningKind::FontError,
                                          "/W array: width entries exceeded limit (1000000), truncating")});
}

TEST(ReadCidWidths, OverlappingRangesAreBoundedByTheWidthsSet) {
    // The same 65,536 CIDs over and over: few distinct CIDs, but every range
    // costs its size.
    std::vector<PdfObject> w;
    for (int k = 0; k < 70; ++k)
        append(w, range(0, 65'535, k));
    auto [resolver, sink] = resolver_with({testing::object("null")});
    font::CidWidthMap map = read_cid_widths(resolver, w);
    EXPECT_EQ(map.size(), 65'536u);
    // 61 ranges fit under 4,000,000 widths; the 62nd is cut after its first
    // 2,304 widths.
    EXPECT_EQ(map.find(2'303), 61.0);
    // Range number k, counted from 0, gives width k, and a later range overwrites an earlier one.
    // 61 x 65,536 = 3,997,696 leaves 2,304 assignments for width 61, so CID 2,304 still has 60
    // from the range before.
    EXPECT_EQ(map.find(2'304), 60.0);
    EXPECT_EQ(loader_messages(*sink), std::vector<LoaderMessage>{warning(
                                          PdfWarningKind::FontError,
                                          "/W array: width assignments exceeded limit (4000000), truncating")});
}

TEST(ReadCidWidths, DescendingOrderBuildsTheSameMap) {
    std::vector<PdfObject> ascending;
    std::vector<PdfObject> descending;
    // The remainder by 97 gives neighbouring CIDs different widths, so a width put on the wrong
    // CID shows.
    for (std::int64_t cid = 0; cid < 5'000; ++cid) {
        append(ascending, {PdfInteger{cid}, PdfArray{{PdfInteger{cid % 97}}}});
        append(descending, {PdfInteger{4'999 - cid}, PdfArray{{PdfInteger{(4'999 - cid) % 97}}}});
    }
    auto [resolver, sink] = resolver_with({testing::object("null")});
    EXPECT_EQ(read_cid_widths(resolver, descending), read_cid_widths(resolver, ascending));
    EXPECT_TRUE(sink->records.empty());
}

TEST(CidWidthList, ArrayOrderWithDuplicatesUpToTheBound) {
    std::vector<PdfObject> w;
    // The name takes up CID 6 without giving it a width, so 70.5 belongs to CID 7.
    append(w, {PdfInteger{5}, PdfArray{{PdfInteger{50}, PdfName{"x"}, PdfReal{70.5}}}});
    append(w, range(1, 2, 10));
    append(w, {PdfString{"skipped"}});
    append(w, {PdfInteger{5}, PdfArray{{PdfInteger{51}}}});
    append(w, range(0, 99'999, 3));  // too large, skipped
    EXPECT_EQ(cid_width_list(w, 100),
              (std::vector<font::CidWidth>{{5, 50}, {7, 70.5}, {1, 10}, {2, 10}, {5, 51}}));
    // The bound counts widths, not entries: both come from the first entry.
    EXPECT_EQ(cid_width_list(w, 2), (std::vector<font::CidWidth>{{5, 50}, {7, 70.5}}));
}

}  // namespace cid_widths_test
}  // namespace zarn::pdf
