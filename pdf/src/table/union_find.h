// The disjoint sets that join crossing points into components: a parent list
// with path halving and no balancing (the root of b takes the root of a as its
// parent), so the roots are the same on every run.
#pragma once

#include <cstddef>
#include <vector>

namespace zarn::pdf {

std::size_t find_root(std::vector<std::size_t>& parent, std::size_t a);
void union_find_union(std::vector<std::size_t>& parent, std::size_t a, std::size_t b);

}  // namespace zarn::pdf
