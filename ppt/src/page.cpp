/*
 * Turns one slide's text blocks and notes into plain text, lines or spans. Block styling goes
 * through append_block_spans, which takes its fallback weight from ppt_is_bold_by_default and,
 * when a block has several runs, its pieces from ppt_split_runs. Notes bypass that path and go
 * straight to plain_span, so they carry neither bold nor italic. No state is kept between calls.
 */
#include "ppt/src/page.h"

#include <cstdint>
#include <utility>

namespace zarn::ppt {

namespace {

// The byte length of the character starting at `position`: its lead byte
// and the continuation bytes after it, so damaged text is never split inside
// a sequence and never read past its end.
std::size_t character_length(std::string_view text, std::size_t position) {
    // The byte at `position` is taken unchecked, even a stray continuation byte, so the result is
    // at least 1 and a loop adding it always advances.
    std::size_t end = position + 1;
    while (end < text.size() && (std::uint8_t(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - position;
}

// Four-byte sequences are the characters above U+FFFF, which a surrogate
// pair holds in the units that runs count.
std::uint64_t utf16_units(char lead) { return std::uint8_t(lead) >= 0xF0 ? 2 : 1; }

core::TextSpan plain_span(std::string text, double y, bool bold, bool italic) {
    core::TextSpan span;
    span.text = std::move(text);
    span.y = y;
    span.is_bold = bold;
    span.is_italic = italic;
    return span;
}

void append_block_spans(const PptTextBlock& block, double y, std::vector<core::TextSpan>& out) {
    const bool type_bold = ppt_is_bold_by_default(block.text_type);
    if (!block.runs || block.runs->empty()) {
        out.push_back(plain_span(block.text, y, type_bold, false));
        return;
    }
    const std::vector<PptCharRun>& runs = *block.runs;
    // A single run styles the whole text whatever its char_count says. Only here does a run
    // without a bold value fall back to the text type's default; with several runs it means not
    // bold.
    if (runs.size() == 1) {
        out.push_back(plain_span(block.text, y, runs.front().bold.value_or(type_bold),
                                 runs.front().italic.value_or(false)));
        return;
    }
    const PptSplitText split = ppt_split_runs(block.text, runs);
    for (const PptRunPiece& piece : split.pieces)
        out.push_back(plain_span(std::string(piece.text), y, piece.run->bold.value_or(false),
                                 piece.run->italic.value_or(false)));
    if (!split.remaining.empty())
        out.push_back(plain_span(std::string(split.remaining), y, false, false));
}

}  // namespace

bool ppt_is_bold_by_default(PptTextType type) {
    switch (type) {
    case PptTextType::Title:
    case PptTextType::CenterTitle:
    case PptTextType::CenterBody:
        return true;
    case PptTextType::Body:
    case PptTextType::Notes:
    case PptTextType::Other:
    case PptTextType::HalfBody:
        return false;
    }
    return false;
}

// The pieces hold pointers into `text` and `runs`, so both must outlive the result.
PptSplitText ppt_split_runs(std::string_view text, std::span<const PptCharRun> runs) {
    PptSplitText split;
    std::size_t position = 0;
    for (const PptCharRun& run : runs) {
        if (position >= text.size())
            break;  // the runs after the text's end cover nothing
        const std::size_t start = position;
        std::uint64_t counted = 0;
        while (position < text.size()) {
            // The lead byte must be read before `position` moves on. For a run of 2 over "a", a
            // four-byte character and "b", the count goes 1, then 3, and the piece ends after 5
            // bytes, leaving "b" to the next run.
            counted += utf16_units(text[position]);
            position += character_length(text, position);
            if (counted >= run.char_count)
                break;
        }
        split.pieces.push_back({text.substr(start, position - start), &run});
    }
    split.remaining = text.substr(position);
    return split;
}

// An empty block is not skipped here: with no run or one it gives a single empty span, with
// several it gives none.
std::vector<core::TextSpan> ppt_block_spans(const PptTextBlock& block, double y) {
    std::vector<core::TextSpan> spans;
    append_block_spans(block, y, spans);
    return spans;
}

std::string ppt_slide_text(const PptSlide& slide) {
    std::string out;
    bool first = true;
    auto append_piece = [&](std::string_view piece) {
        if (!first)
            out += '\n';
        first = false;
        out += piece;
    };
    for (const PptTextBlock& block : slide.text_blocks)
        if (!block.text.empty())
            append_piece(block.text);
    bool marked = false;
    for (const PptTextBlock& notes : slide.notes) {
        if (notes.text.empty())
            continue;
        // The marker's own newline follows the joining one, so block "A" with note "B" gives
        // "A\n\n[Notes]\nB". Without any block text the result starts with "\n[Notes]".
        if (!marked)
            append_piece("\n[Notes]");
        marked = true;
        append_piece(notes.text);
    }
    return out;
}

std::vector<core::TextLine> ppt_slide_lines(const PptSlide& slide) {
    std::vector<core::TextLine> lines;
    double y = 0;
    for (const PptTextBlock& block : slide.text_blocks) {
        if (block.text.empty())
            continue;
        core::TextLine& line = lines.emplace_back();
        append_block_spans(block, y, line.spans);
        line.baseline = y;
        y += 1;
    }
    for (const PptTextBlock& notes : slide.notes) {
        if (notes.text.empty())
            continue;
        core::TextLine& line = lines.emplace_back();
        line.spans.push_back(plain_span(notes.text, y, false, false));
        line.baseline = y;
        y += 1;
    }
    return lines;
}

std::vector<core::TextSpan> ppt_slide_spans(const PptSlide& slide) {
    std::vector<core::TextSpan> spans;
    // The size is taken before the call appends anything, so all spans of a block share one y. If
    // the first block gives three spans at y 0, the next block's are at y 3, whereas
    // ppt_slide_lines would put it at 1.
    for (const PptTextBlock& block : slide.text_blocks)
        if (!block.text.empty())
            append_block_spans(block, double(spans.size()), spans);
    for (const PptTextBlock& notes : slide.notes)
        if (!notes.text.empty())
            spans.push_back(plain_span(notes.text, double(spans.size()), false, false));
    return spans;
}

core::DocumentMetadata ppt_metadata(const PptDocument& document) { return document.metadata; }

}  // namespace zarn::ppt
