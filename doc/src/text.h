// The text of one story of a Word 97-2003 document, cut into paragraphs:
// fields resolved to their shown result (or their instruction when they
// show none), anchors and note marks dropped, breaks made line feeds, and
// the text split at paragraph marks (0x0D) and at cell and row marks
// (0x07), each piece remembering the mark that ended it. Every piece keeps
// the file's character positions, so the formatting runs, heading styles
// and table flags read at those positions stay right however much text
// the cleaning removed.
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"
#include "doc/src/boxed_list.h"
#include "doc/src/piece_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::doc {

// The mark that ended a piece of story text.
enum class ParagraphMark : std::uint8_t {
    Paragraph,  // 0x0D
    Cell,       // 0x07: the end of a table cell, or of a table row
    StoryEnd,   // the story ended without a mark
};

// Where a paragraph's characters stop following each other in the file: the
// character at byte `offset` of the text sits at file position `cp`, and
// the characters after it at cp + 1, cp + 2 ... up to the next break.
struct CpBreak {
    std::uint32_t offset = 0;
    std::uint32_t cp = 0;
    bool operator==(const CpBreak&) const = default;
};

struct DocParagraph {
    std::string text;  // cleaned, without its mark; empty only for a cell
    // File positions: the first character's, and the mark's (for a piece
    // ended by the story's end, the story's end).
    std::uint32_t cp_start = 0;
    std::uint32_t cp_end = 0;
    ParagraphMark mark = ParagraphMark::Paragraph;
    // The first character is at cp_start; a removed field instruction, a
    // dropped anchor or a character of two CPs leaves a break. Most
    // paragraphs have none.
    BoxedList<CpBreak> cp_breaks;
    bool operator==(const DocParagraph&) const = default;
};

// Calls visit(offset, length, cp) for each character of the paragraph: its
// byte offset and UTF-8 length in the text, and its file position.
template <class Visit>
void for_each_char_cp(const DocParagraph& paragraph, Visit&& visit) {
    const std::string& text = paragraph.text;
    std::size_t next_break = 0;
    std::uint32_t cp = paragraph.cp_start;
    for (std::size_t offset = 0; offset < text.size();) {
        if (next_break < paragraph.cp_breaks.size() && paragraph.cp_breaks[next_break].offset == offset)
            cp = paragraph.cp_breaks[next_break++].cp;
        const auto lead = std::uint8_t(text[offset]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, text.size() - offset);
        visit(offset, length, cp);
        offset += length;
        ++cp;
    }
}

// File positions first..end - 1.
struct CpRange {
    std::uint32_t cp_start = 0;
    std::uint32_t cp_end = 0;
    bool operator==(const CpRange&) const = default;
};

// A link: the file positions of the text a HYPERLINK field shows, from its
// first character's to one past its last's, and the field's target.
struct DocLink {
    std::uint32_t cp_start = 0;
    std::uint32_t cp_end = 0;
    std::string url;
    bool operator==(const DocLink&) const = default;
};

struct DocStory {
    std::vector<DocParagraph> paragraphs;
    std::vector<DocLink> links;  // in the order their fields end
};

// Most bytes of one story's text and most pieces one story is cut into.
inline constexpr std::uint64_t max_story_text_bytes = 52'428'800;
inline constexpr std::uint64_t max_story_paragraphs = 10'000'000;

// The paragraphs of the story at CPs [first_cp, end_cp); `label` names it in
// messages ("body", "footnote", "endnote", "header/footer"). An empty or
// reversed range gives no paragraph and reads no piece.
//
// A field (0x13 .. 0x14 .. 0x15) gives its result when it has a separator,
// else its instruction; fields still open at the story's end give their
// values there, innermost first; a separator or end with no field open is
// dropped; a field begun more than 10,000 deep is taken as damage and its
// begin dropped. Line and page breaks (0x0B, 0x0C) become "\n", 0x1E becomes
// U+2011 and 0x1F U+00AD; every other control character (anchors, note and
// annotation marks, separators, C1 controls) is dropped, so only tab and
// line feed reach the text.
//
// Errors: the piece table's, under "assembling {label} text from piece
// table"; "{label} text too large: {n} bytes, maximum is 52428800", where n
// counts the decoded text before fields and cleaning, up to the character
// that passed the limit (checked as each character arrives, so the text
// stored stays within the limit);
// "too many {label} paragraphs: {n}, maximum is 10000000", where n counts
// every paragraph of the story; none past the limit is made.
core::Result<std::vector<DocParagraph>> extract_story_text(std::span<const Piece> pieces,
                                                           std::span<const std::uint8_t> word_document,
                                                           std::uint32_t first_cp, std::uint32_t end_cp,
                                                           std::string_view label);

// The same, leaving out the characters whose file positions fall in
// `hidden` (sorted by cp_start, disjoint: deleted and hidden text) and
// keeping the links of the story's HYPERLINK fields. A hidden paragraph mark
// joins its paragraph to the next, as Word shows it; cell marks and field
// characters stay, so tables and fields keep their shape. A link is kept
// when its field has a separator, shows some text and its instruction, of at
// most limits::max_link_instruction characters, names a target.
// `expected_paragraphs`, when the caller knows about how many paragraphs
// the story holds, has room made for that many (at most
// max_story_paragraphs) at once, instead of the list growing through
// copies of itself; more still fit, as the list grows past it.
core::Result<DocStory> read_story(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                                  std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label,
                                  std::span<const CpRange> hidden, std::size_t expected_paragraphs = 0);

// The story of read_story read a stretch at a time, so that its text never
// stands whole. Each next() moves at least `paragraphs` more paragraphs
// (fewer only at the story's end) into `out`, and into `links` the links of
// the fields that have ended with no field still open around them; all the
// stretches together give read_story's paragraphs and links, in its order,
// and its errors at the same characters. False once the story is done: what
// that call gave was its last. The pieces, the stream and `hidden` are
// borrowed.
class StoryWalk {
public:
    StoryWalk(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
              std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label, std::span<const CpRange> hidden);
    ~StoryWalk();
    StoryWalk(const StoryWalk&) = delete;
    StoryWalk& operator=(const StoryWalk&) = delete;

    core::Result<bool> next(std::size_t paragraphs, std::vector<DocParagraph>& out, std::vector<DocLink>& links);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The same over a stream in one piece.
core::Result<DocStory> read_story(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                  std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label,
                                  std::span<const CpRange> hidden);

}  // namespace zarn::doc
