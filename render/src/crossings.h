// Where an outline's edges cross one scan line, and the stable ordering of
// those crossings by x that the even-odd and nonzero rules walk. Shared by
// the scan converters of clip planes and pattern fills.
#pragma once

#include <vector>

namespace zarn::render {

struct Crossing {
    double x = 0;
    int winding = 0;  // +1 for an edge running down the page image, −1 up
};

// Sorts by x, ascending; crossings at equal x keep their order. Callers
// leave out crossings whose x is not a number, so the order is total. A
// scan line rarely meets more than a handful of edges: short lists are
// insertion-sorted in place, without the scratch buffer a merge sort takes.
void sort_crossings(std::vector<Crossing>& crossings);

}  // namespace zarn::render
