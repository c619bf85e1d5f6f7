#include "pdf/src/table/union_find.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
std::size_t find_root(std::vector<std::size_t>&, std::size_t a) { return a; }

// Stand-in until the real one lands.
void union_find_union(std::vector<std::size_t>&, std::size_t, std::size_t) {}

}  // namespace zarn::pdf
