#include "pdf/src/table/candidate_fold.h"

namespace zarn::pdf {

// Stand-in until the real one lands.
void add_candidate_tables(std::vector<PdfTable>&, std::vector<PdfTable>) {}

}  // namespace zarn::pdf
