// Bold that a heading wears throughout: its style, not emphasis. Readers
// whose heading text comes out bold in every run (from the heading style, or
// written run by run as some producers do) clear it, so a heading reads the
// same whatever format carried it.
#pragma once

#include "core/src/document/content.h"

#include <vector>

namespace zarn::core {

// When every text inline holding more than white space is bold (those in
// links included), clears bold on every text inline; a heading with some
// plain text, or with no text, keeps its bold where it stands. Links deeper
// than limits::max_nesting_depth are neither read nor changed.
void clear_uniform_heading_bold(std::vector<Inline>& content);

}  // namespace zarn::core
