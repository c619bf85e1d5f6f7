// The horizontal-rule and text-alignment candidates folded into the list of
// accepted tables: a candidate that overlaps no accepted table is appended;
// one that overlaps a ruled table with at least three and at least twice its
// columns takes its place (a finer reading of the same grid); any other
// overlapping candidate is dropped.
#pragma once

#include "pdf/src/table/table_records.h"

#include <vector>

namespace zarn::pdf {

void add_candidate_tables(std::vector<PdfTable>& accepted, std::vector<PdfTable> candidates);

}  // namespace zarn::pdf
