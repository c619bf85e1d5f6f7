#include "pdf/src/table/union_find.h"

namespace zarn::pdf {

std::size_t find_root(std::vector<std::size_t>& parent, std::size_t a) {
    // Path halving: every entry passed is pointed at its grandparent and the
    // walk goes on from there, so later walks are shorter.
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}

void union_find_union(std::vector<std::size_t>& parent, std::size_t a, std::size_t b) {
    std::size_t root_a = find_root(parent, a);
    std::size_t root_b = find_root(parent, b);
    if (root_a != root_b)
        parent[root_b] = root_a;
}

}  // namespace zarn::pdf
