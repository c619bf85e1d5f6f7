// InlineScratch: the indexes the inline parser builds over a text, kept from
// one text to the next so that parsing a document's many short texts does
// not allocate them anew for each.
#pragma once

#include "markdown/src/document.h"
#include "markdown/src/inline/emphasis.h"
#include "markdown/src/inline/label_lookup.h"
#include "markdown/src/inline/link_close.h"
#include "markdown/src/inline/text_index.h"

namespace zarn::markdown {

// What one scan collects before the emphasis pass.
struct InlineBuffers {
    std::vector<MarkdownInline> inlines;
    std::vector<Delimiter> delimiters;
};

struct InlineScratch {
    TextIndex index;
    LinkCloseTable closes;
    LabelLookup labels;
    InlineBuffers top_level;  // for the outermost call; nested calls have their own
    EmphasisScratch emphasis;
};

}  // namespace zarn::markdown
