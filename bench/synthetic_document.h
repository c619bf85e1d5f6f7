// A large synthetic document for the writer benchmarks: sections of headings,
// styled paragraphs, lists and tables, spread over pages, with a presentation
// layer that gives every node a page and a box and some runs a styling entry.
#pragma once

#include "core/src/document/document.h"

#include <cstddef>

namespace zarn::bench {

core::Document make_synthetic_document(std::size_t block_count);

}  // namespace zarn::bench
