// The page operations of a presentation, one page per slide: its text, its
// lines and spans with bold and italic from the character runs, and its
// metadata. They read the slide as it is and never fail or warn; the
// backend checks the slide index before it calls them.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "ppt/src/document.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ppt {

// A piece of a block's text and the character run that styles it. `text`
// points into the text that was split; `run` into the run list, never null.
struct PptRunPiece {
    std::string_view text;
    const PptCharRun* run = nullptr;
};

struct PptSplitText {
    std::vector<PptRunPiece> pieces;
    std::string_view remaining;  // the characters after the last run's piece
};

// Splits UTF-8 `text` into one piece per run, in run order. A run takes
// characters until it has counted at least its char_count in UTF-16 units
// (a character above U+FFFF counts two), checked after each character, so a
// run of 0 still takes one character while text remains; runs after the
// text ran out take nothing and yield no piece. A malformed UTF-8 sequence
// is walked as one character per lead byte and never split.
PptSplitText ppt_split_runs(std::string_view text, std::span<const PptCharRun> runs);

// The spans of one block, all at x 0 and the given y, with no font or size:
// one span of the whole text without runs or with a single run, else one
// per run piece and a plain one for any text the runs leave over. Titles
// and centred body text are bold unless a single run says otherwise.
std::vector<core::TextSpan> ppt_block_spans(const PptTextBlock& block, double y);

// The non-empty block texts, then "\n[Notes]" and the non-empty notes texts
// when there are any, joined with "\n".
std::string ppt_slide_text(const PptSlide& slide);

// One line per non-empty block, then one per non-empty notes block, each
// with its line number as y and baseline.
std::vector<core::TextLine> ppt_slide_lines(const PptSlide& slide);

// The spans of the non-empty blocks, then one plain span per non-empty notes
// block; the y of each block's spans is the number of spans before them.
std::vector<core::TextSpan> ppt_slide_spans(const PptSlide& slide);

core::DocumentMetadata ppt_metadata(const PptDocument& document);

// Bold by default: titles and centred body text.
bool ppt_is_bold_by_default(PptTextType type);

}  // namespace zarn::ppt
