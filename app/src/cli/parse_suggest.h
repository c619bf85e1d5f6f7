// Suggesting the known name a mistyped option, subcommand or value was
// probably meant to be.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zarn::app::cli {

// The candidate closest to `word` by edit distance (an insertion, deletion,
// substitution or swap of neighbours each count one; letter case is ignored),
// when it is close enough to be a likely typo: at most one edit in three
// characters of the candidate, and at least one edit allowed. Ties go to the
// earlier candidate. Nothing when no candidate is that close.
std::optional<std::string_view> closest_name(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace zarn::app::cli
