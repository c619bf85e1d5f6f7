// Emphasis: after the scan of one inline text, runs of '*' and '_' are
// paired into emphasis (one character of each run) and strong emphasis (two),
// which become the italic and bold flags of the text between them.
#pragma once

#include "markdown/src/document.h"

#include <cstddef>
#include <vector>

namespace zarn::markdown {

// One run of '*' or '_' as the scan found it; its text is inlines[inline_index].
struct Delimiter {
    std::size_t inline_index = 0;
    std::size_t run_length = 0;
    std::size_t remaining = 0;  // characters not yet used by a pair
    char character = '*';
    bool can_open = false;
    bool can_close = false;
    bool active = true;
};

// Working memory of resolve_emphasis, kept between calls.
struct EmphasisScratch {
    std::vector<std::size_t> previous;
    std::vector<std::size_t> next;
    std::vector<std::int64_t> bold_steps;
    std::vector<std::int64_t> italic_steps;
};

// Pairs the delimiters, closers taken in order, each with the nearest earlier
// opener of the same character (under the rule of three); the inlines
// strictly between a pair get bold or italic, also the text inside links.
// Afterwards each run's text keeps only its unused characters, and text
// inlines left empty and without any flag are removed.
//
// Work is linear in the number of delimiters: delimiters that can no longer
// pair leave the search list, a failed search for one kind of closer is not
// repeated below the point it reached, and flags are summed over ranges and
// set once at the end.
void resolve_emphasis(std::vector<MarkdownInline>& inlines, std::vector<Delimiter>& delimiters,
                      EmphasisScratch& scratch);

// Sets the flags on a text inline, and on the text inlines among a link's
// children (recursively); other inlines are left alone.
void apply_emphasis_flags(MarkdownInline& node, bool bold, bool italic);

}  // namespace zarn::markdown
