#include "doc/src/text.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "doc/src/hyperlink_field.h"
#include "doc/src/limits.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace zarn::doc {
namespace {

constexpr char32_t field_begin = 0x13;
constexpr char32_t field_separator = 0x14;
constexpr char32_t field_end = 0x15;
constexpr char32_t paragraph_mark = 0x0D;
constexpr char32_t cell_mark = 0x07;
constexpr char32_t dropped = 0xFFFF'FFFF;  // a value no decoder yields
constexpr std::size_t max_open_fields = 10'000;

// What a special character of story text becomes: itself, another
// character, or nothing. Marks are split at later and pass unchanged; any
// other control character but tab and line feed is dropped (anchors 0x01 and 0x08, note
// and annotation marks 0x02-0x05, stray field characters, DEL, C1).
char32_t cleaned(char32_t c) {
    switch (c) {
    case 0x09:  // tab
    case 0x0A:  // line feed
    case paragraph_mark:
    case cell_mark:
        return c;
    case 0x0B:  // line break
    case 0x0C:  // page or section break: neither ends a paragraph
        return U'\n';
    case 0x1E: return 0x2011;  // non-breaking hyphen
    case 0x1F: return 0x00AD;  // optional hyphen
    default: return c < 0x20 || (c >= 0x7F && c < 0xA0) ? dropped : c;
    }
}

// Whether a character is plain text, kept as it is: neither a control
// character nor one of the marks and field characters below 0x20.
bool plain(char32_t c) { return (c >= 0x20 && c < 0x7F) || c >= 0xA0; }

// The decoders yield only scalar values, so the length follows from the
// value alone.
std::uint64_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// A field not yet ended: where its text starts in the story buffer,
// whether its separator has been seen (its result is being read), and for
// a HYPERLINK field the target its instruction named.
struct OpenField {
    std::uint32_t begin = 0;  // the story's text is far below 2^32 characters
    bool in_result = false;
    std::string url;
};

// Answers whether a file position is hidden. Positions arrive mostly in
// rising order, so the range last looked at is tried first, then the next
// one, before a binary search.
class HiddenText {
public:
    explicit HiddenText(std::span<const CpRange> ranges) : m_ranges(ranges) {}

    bool none() const { return m_ranges.empty(); }

        bool covers(std::uint32_t cp) {
        if (m_ranges.empty())
            return false;
        if (!fits(m_at, cp)) {
            if (m_at < m_ranges.size() && fits(m_at + 1, cp)) {
                ++m_at;
            } else {
                auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), cp,
                                              [](std::uint32_t value, const CpRange& r) { return value < r.cp_start; });
                m_at = std::size_t(after - m_ranges.begin());
            }
        }
        return m_at > 0 && cp < m_ranges[m_at - 1].cp_end;
    }

private:
    // Whether `at` ranges start at or before cp and the one after does not.
    bool fits(std::size_t at, std::uint32_t cp) const {
        return (at == 0 || m_ranges[at - 1].cp_start <= cp) && (at == m_ranges.size() || cp < m_ranges[at].cp_start);
    }

    std::span<const CpRange> m_ranges;
    std::size_t m_at = 0;  // the number of ranges starting at or before the last position
};

// The target of the field instruction `text` when it is a HYPERLINK
// field's, else empty. Only such an instruction is copied out.
std::string link_target(std::span<const PieceChar> text) {
    constexpr std::string_view keyword = "HYPERLINK";
    if (text.size() > limits::max_link_instruction)
        return {};
    std::size_t at = 0;
    while (at < text.size() && text[at].code_point == U' ')
        ++at;
    if (text.size() - at < keyword.size())
        return {};
    for (std::size_t k = 0; k < keyword.size(); ++k) {
        const char32_t c = text[at + k].code_point;
        if (c != char32_t(keyword[k]) && c != char32_t(keyword[k] - 'A' + 'a'))
            return {};
    }
    std::string instruction;
    char buffer[4];
    for (const PieceChar& c : text.subspan(at))
        instruction.append(buffer, core::encode_utf8(c.code_point, buffer));
    return hyperlink_target(instruction).value_or(std::string());
}

std::optional<ParagraphMark> mark_of(char32_t c) {
    if (c == paragraph_mark)
        return ParagraphMark::Paragraph;
    if (c == cell_mark)
        return ParagraphMark::Cell;
    return std::nullopt;
}

// Whether the stretch ended by `mark` makes a record: a cell always does,
// so tables keep their empty cells; other stretches only when not empty.
bool keeps(ParagraphMark mark, std::size_t length) { return mark == ParagraphMark::Cell || length > 0; }

DocParagraph make_paragraph(std::span<const PieceChar> stretch, std::uint32_t mark_cp, ParagraphMark mark) {
    DocParagraph paragraph;
    paragraph.cp_start = stretch.empty() ? mark_cp : stretch.front().cp;
    paragraph.cp_end = mark_cp;
    paragraph.mark = mark;
    // Most paragraphs are ASCII at consecutive CPs: one byte a character
    // and no break. The test has no early exit, so it runs as a tight loop.
    unsigned plain = 1;
    const std::uint32_t first_cp = paragraph.cp_start;
    for (std::size_t i = 0; i < stretch.size(); ++i)
        plain &= unsigned(stretch[i].code_point < 0x80) & unsigned(stretch[i].cp == first_cp + std::uint32_t(i));
    if (plain != 0) {
        paragraph.text.resize(stretch.size());
        char* const out = paragraph.text.data();
        for (std::size_t i = 0; i < stretch.size(); ++i)
            out[i] = char(stretch[i].code_point);
        return paragraph;
    }
    std::size_t length = 0;
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        length += utf8_length(stretch[i].code_point);
        breaks += i > 0 && stretch[i].cp != stretch[i - 1].cp + 1 ? 1 : 0;
    }
    // Four spare bytes let every character be written in place.
    paragraph.text.resize(length + 4);
    paragraph.cp_breaks.reserve(breaks);
    char* const begin = paragraph.text.data();
    char* out = begin;
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        if (i > 0 && stretch[i].cp != stretch[i - 1].cp + 1)
            paragraph.cp_breaks.push_back({std::uint32_t(out - begin), stretch[i].cp});
        out += core::encode_utf8(stretch[i].code_point, out);
    }
    paragraph.text.resize(length);
    return paragraph;
}

// Builds the story's paragraphs, with their file CPs, as fields resolve.
// The text of the innermost open field always sits at the end of the
// buffer, so a field's separator drops its instruction by cutting the
// buffer back to where the field began, and a field's end leaves its value
// in place: every character is stored once and removed at most once. At a
// mark with no field open the buffer is final: it is cut into paragraphs
// and emptied, so it holds little more than one paragraph at a time.
//
// The decoded text is measured as it arrives, before fields and cleaning:
// its UTF-8 bytes are counted up to the character that passes the limit,
// where the assembly stops taking. Paragraphs past the count limit are
// counted but not made.
class StoryAssembly {
public:
    StoryAssembly(std::uint32_t end_cp, std::span<const CpRange> hidden, std::size_t expected_paragraphs)
        : m_hidden(hidden), m_end_cp(end_cp) {
        m_text.reserve(4096);
        m_paragraphs.reserve(std::size_t(std::min<std::uint64_t>(expected_paragraphs, max_story_paragraphs)));
    }

    // Takes a block; false once the story has passed the size limit.
    bool take(std::span<const PieceChar> block) {
        const PieceChar* at = block.data();
        const PieceChar* const end = at + block.size();
        while (at < end) {
            // With nothing hidden, a stretch of plain characters is kept as
            // it is, appended at once. Its bytes are summed first and the
            // limit checked once; only a stretch that passes it is counted
            // again a character at a time, to stop where the limit passed.
            const PieceChar* plain_end = at;
            if (m_hidden.none()) {
                std::uint64_t bytes = 0;
                while (plain_end < end && plain(plain_end->code_point)) {
                    const char32_t c = plain_end->code_point;
                    bytes += 1 + std::uint64_t(c >= 0x80) + std::uint64_t(c >= 0x800) + std::uint64_t(c >= 0x10000);
                    ++plain_end;
                }
                if (m_bytes + bytes > max_story_text_bytes) {
                    for (const PieceChar* each = at; each < plain_end; ++each) {
                        m_bytes += utf8_length(each->code_point);
                        if (m_bytes > max_story_text_bytes)
                            return false;
                    }
                }
                m_bytes += bytes;
            }
            if (plain_end > at) {
                m_text.insert(m_text.end(), at, plain_end);
                at = plain_end;
                continue;
            }
            m_bytes += utf8_length(at->code_point);
            if (m_bytes > max_story_text_bytes)
                return false;
            take_char(*at++);
        }
        return true;
    }

    // Moves the paragraphs made so far into `out`, and into `links` the
    // links no open field can still precede: those ended while no field
    // stays open around them.
    void take_ready(std::vector<DocParagraph>& out, std::vector<DocLink>& links) {
        out.insert(out.end(), std::make_move_iterator(m_paragraphs.begin()),
                   std::make_move_iterator(m_paragraphs.end()));
        m_paragraphs.clear();
        const std::size_t settled = m_fields.empty() ? m_links.size() : m_links_before_open;
        links.insert(links.end(), std::make_move_iterator(m_links.begin()),
                     std::make_move_iterator(m_links.begin() + std::ptrdiff_t(settled)));
        m_links.erase(m_links.begin(), m_links.begin() + std::ptrdiff_t(settled));
        m_links_before_open = 0;
    }
    std::size_t ready_paragraphs() const { return m_paragraphs.size(); }

    bool too_large() const { return m_bytes > max_story_text_bytes; }
    std::uint64_t bytes() const { return m_bytes; }
    std::uint64_t paragraph_count() const { return m_count; }

    // The paragraphs. Fields still open at the story's end give their values
    // innermost first, after the text before the outermost one; what
    // follows the last mark ends at the story's end.
    DocStory finish() {
        if (!m_fields.empty()) {
            // Field k's stretch runs from its begin to the next field's
            // begin. Reversing the whole tail and then each stretch where it
            // landed puts the stretches in reverse order with their text
            // forwards.
            const std::size_t base = m_fields.front().begin;
            const std::size_t total = m_text.size();
            std::reverse(m_text.begin() + std::ptrdiff_t(base), m_text.end());
            for (std::size_t k = 0; k < m_fields.size(); ++k) {
                const std::size_t begin = m_fields[k].begin;
                const std::size_t end = k + 1 < m_fields.size() ? m_fields[k + 1].begin : total;
                std::reverse(m_text.begin() + std::ptrdiff_t(base + (total - end)),
                             m_text.begin() + std::ptrdiff_t(base + (total - begin)));
            }
            m_fields.clear();
        }
        const std::size_t tail = split_buffer();
        if (tail < m_text.size())
            emit(std::span<const PieceChar>(m_text).subspan(tail), m_end_cp, ParagraphMark::StoryEnd);
        return DocStory{std::move(m_paragraphs), std::move(m_links)};
    }

private:
    void take_char(PieceChar piece_char) {
        const char32_t c = piece_char.code_point;
        const bool structural = c == field_begin || c == field_separator || c == field_end || c == cell_mark;
        if (!structural && m_hidden.covers(piece_char.cp))
            return;
        // Most characters are plain text: kept as they are.
        if (plain(c)) {
            m_text.push_back(piece_char);
            return;
        }
        if (c == field_begin) {
            // Deeper nesting than any document uses is taken as damage: the
            // begin is dropped, so open fields cost bounded memory.
            if (m_fields.size() < max_open_fields) {
                if (m_fields.empty())
                    m_links_before_open = m_links.size();
                m_fields.push_back({std::uint32_t(m_text.size()), false, {}});
            }
            return;
        }
        if (c == field_separator && !m_fields.empty()) {
            OpenField& field = m_fields.back();
            if (!field.in_result) {
                field.url = link_target(std::span<const PieceChar>(m_text).subspan(field.begin));
                m_text.resize(field.begin);
                field.in_result = true;
            }
            return;
        }
        if (c == field_end && !m_fields.empty()) {
            end_field();
            return;
        }
        // A stray separator or end, with no field open, is cleaned away.
        piece_char.code_point = cleaned(c);
        if (piece_char.code_point == dropped)
            return;
        m_text.push_back(piece_char);
        const std::optional<ParagraphMark> mark = mark_of(piece_char.code_point);
        if (!mark)
            return;
        if (!m_fields.empty()) {
            m_marks_held = true;
            return;
        }
        if (m_marks_held) {
            split_buffer();
        } else {
            // No mark came while a field was open, so this one is the
            // buffer's only mark: the buffer before it is the paragraph.
            const std::size_t length = m_text.size() - 1;
            if (keeps(*mark, length))
                emit(std::span<const PieceChar>(m_text).first(length), piece_char.cp, *mark);
        }
        m_text.clear();
        m_marks_held = false;
    }

    // A link's text is the field's result, all of it still at the end of
    // the buffer; its file positions run from its first character's to its
    // last's, so nothing but the ends is looked at.
    void end_field() {
        OpenField& field = m_fields.back();
        if (field.in_result && !field.url.empty() && field.begin < m_text.size()) {
            const std::uint32_t first = m_text[field.begin].cp;
            const std::uint32_t last = m_text.back().cp;
            if (first <= last && last < std::numeric_limits<std::uint32_t>::max())
                m_links.push_back({first, last + 1, std::move(field.url)});
        }
        m_fields.pop_back();
    }

    // Cuts the buffer into paragraphs at its marks; the index after the
    // last mark.
    std::size_t split_buffer() {
        const std::span<const PieceChar> all(m_text);
        std::size_t start = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::optional<ParagraphMark> mark = mark_of(all[i].code_point);
            if (!mark)
                continue;
            if (keeps(*mark, i - start))
                emit(all.subspan(start, i - start), all[i].cp, *mark);
            start = i + 1;
        }
        return start;
    }

    void emit(std::span<const PieceChar> stretch, std::uint32_t mark_cp, ParagraphMark mark) {
        if (++m_count <= max_story_paragraphs)
            m_paragraphs.push_back(make_paragraph(stretch, mark_cp, mark));
    }

    std::vector<PieceChar> m_text;
    // Whether a mark went into the buffer while a field was open: only then
    // can the buffer hold a mark before its last character.
    bool m_marks_held = false;
    std::vector<OpenField> m_fields;
    std::vector<DocParagraph> m_paragraphs;
    std::vector<DocLink> m_links;
    // How many links had ended when the outermost open field began.
    std::size_t m_links_before_open = 0;
    HiddenText m_hidden;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_count = 0;
    std::uint32_t m_end_cp = 0;
};

}  // namespace

core::Result<DocStory> read_story(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                                  std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label,
                                  std::span<const CpRange> hidden, std::size_t expected_paragraphs) {
    if (first_cp >= end_cp)
        return DocStory();

    const std::string context = core::format("assembling {} text from piece table", label);
    StoryAssembly assembly(end_cp, hidden, expected_paragraphs);
    core::Result<void> walked = walk_piece_chars(pieces, word_document, first_cp, end_cp,
                                                 [&](std::span<const PieceChar> block) { return assembly.take(block); });
    if (!walked.ok())
        return std::move(walked).error().with_context(context);
    if (assembly.too_large())
        return core::Error(
            core::format("{} text too large: {} bytes, maximum is {}", label, assembly.bytes(), max_story_text_bytes),
            core::ErrorKind::ResourceLimit);
    DocStory story = assembly.finish();
    if (assembly.paragraph_count() > max_story_paragraphs)
        return core::Error(core::format("too many {} paragraphs: {}, maximum is {}", label,
                                        assembly.paragraph_count(), max_story_paragraphs),
                           core::ErrorKind::ResourceLimit);
    return story;
}

struct StoryWalk::State {
    State(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
          std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label, std::span<const CpRange> hidden)
        : walk(pieces, word_document, first_cp, end_cp), assembly(end_cp, hidden, 0), label(label),
          done(first_cp >= end_cp) {}

    PieceCharWalk walk;
    StoryAssembly assembly;
    std::string label;
    bool done = false;
};

StoryWalk::StoryWalk(std::span<const Piece> pieces, const containers::CfbStreamStretches& word_document,
                     std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label,
                     std::span<const CpRange> hidden)
    : m_state(std::make_unique<State>(pieces, word_document, first_cp, end_cp, label, hidden)) {}

StoryWalk::~StoryWalk() = default;

core::Result<bool> StoryWalk::next(std::size_t paragraphs, std::vector<DocParagraph>& out,
                                   std::vector<DocLink>& links) {
    State& state = *m_state;
    if (state.done)
        return false;
    while (state.assembly.ready_paragraphs() < std::max<std::size_t>(paragraphs, 1)) {
        auto block = state.walk.next();
        if (!block.ok()) {
            state.done = true;
            return std::move(block).error().with_context(
                core::format("assembling {} text from piece table", state.label));
        }
        if (block.value().empty()) {
            state.done = true;
            break;
        }
        if (!state.assembly.take(block.value())) {
            state.done = true;
            return core::Error(core::format("{} text too large: {} bytes, maximum is {}", state.label,
                                            state.assembly.bytes(), max_story_text_bytes),
                               core::ErrorKind::ResourceLimit);
        }
    }
    if (state.done) {
        DocStory rest = state.assembly.finish();
        if (state.assembly.paragraph_count() > max_story_paragraphs)
            return core::Error(core::format("too many {} paragraphs: {}, maximum is {}", state.label,
                                            state.assembly.paragraph_count(), max_story_paragraphs),
                               core::ErrorKind::ResourceLimit);
        out.insert(out.end(), std::make_move_iterator(rest.paragraphs.begin()),
                   std::make_move_iterator(rest.paragraphs.end()));
        links.insert(links.end(), std::make_move_iterator(rest.links.begin()),
                     std::make_move_iterator(rest.links.end()));
        return false;
    }
    state.assembly.take_ready(out, links);
    return true;
}

core::Result<DocStory> read_story(std::span<const Piece> pieces, std::span<const std::uint8_t> word_document,
                                  std::uint32_t first_cp, std::uint32_t end_cp, std::string_view label,
                                  std::span<const CpRange> hidden) {
    return read_story(pieces, containers::CfbStreamStretches(word_document), first_cp, end_cp, label, hidden);
}

core::Result<std::vector<DocParagraph>> extract_story_text(std::span<const Piece> pieces,
                                                           std::span<const std::uint8_t> word_document,
                                                           std::uint32_t first_cp, std::uint32_t end_cp,
                                                           std::string_view label) {
    ZARN_TRY_ASSIGN(DocStory story, read_story(pieces, word_document, first_cp, end_cp, label, {}));
    return std::move(story.paragraphs);
}

}  // namespace zarn::doc
