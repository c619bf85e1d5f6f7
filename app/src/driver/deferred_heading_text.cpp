/*
 * Turns blocks into tagged, length-prefixed pieces as they arrive and joins them once the heading
 * levels are known. Adding normalises a block, has the form write it and appends the bytes to the
 * spill buffer; reading back takes the pieces in the same order, matches paragraphs to levels by
 * position and passes them to a receiver that, for write(), puts in the empty lines and heading
 * marks. The piece count tells the reader when to stop, so both sides must count by the same rule.
 */
#include "app/src/driver/deferred_heading_text.h"

#include "app/src/format/normalize.h"
#include "core/src/document/heading_bold.h"
#include "core/src/limits.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>

namespace zarn::app {

namespace {

// Whether any text inline is bold, links included: only then can settling a
// heading change how its inlines are written.
bool any_bold(const std::vector<core::Inline>& content, std::uint32_t depth) {
    // Bounds the recursion through nested links; content deeper than the limit counts as not bold.
    if (depth > core::limits::max_nesting_depth)
        return false;
    for (const core::Inline& node : content) {
        if (const auto* text = std::get_if<core::TextInline>(&node.value)) {
            if (text->style.bold)
                return true;
        } else if (const auto* link = std::get_if<core::LinkInline>(&node.value)) {
            if (any_bold(link->content, depth + 1))
                return true;
        }
    }
    return false;
}

// The normaliser works on a list of blocks, so the block is moved into a list of one and its
// result moved back. Pointers into the block's old value must be fetched again afterwards.
void normalize_one(core::Block& block) {
    std::vector<core::Block> one;
    one.push_back(std::move(block));
    normalize_nested_blocks(one, 0);
    block = std::move(one.front());
}

// Normalises the inlines as those of a paragraph.
void normalize_inlines(std::vector<core::Inline>& inlines, core::NodeId id) {
    std::vector<core::Block> one;
    one.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
    normalize_nested_blocks(one, 0);
    if (auto* paragraph = std::get_if<core::ParagraphBlock>(&one.front().value))
        inlines = std::move(paragraph->content);
}

}  // namespace

DeferredHeadingText::DeferredHeadingText(DeferredLayout layout, std::size_t memory_limit)
    : m_layout(layout), m_bytes(memory_limit) {}

void DeferredHeadingText::keep(std::string_view bytes, PieceKind kind) {
    // One byte for the kind and at most ten for the length, since 64 bits at seven a byte need
    // ten.
    char header[11];
    std::size_t size = 0;
    header[size++] = char(kind);
    std::uint64_t length = bytes.size();
    // The high bit says that more length bytes follow: 300 is kept as 0xAC 0x02. An empty piece
    // still gets its one zero byte, which the reader expects.
    do {
        const auto low = std::uint8_t(length & 0x7F);
        length >>= 7;
        header[size++] = char(length ? low | 0x80 : low);
    } while (length);
    m_bytes.append(std::string_view(header, size));
    m_bytes.append(bytes);
}

core::Result<std::uint8_t> DeferredHeadingText::read_piece(std::string& into) {
    ZARN_TRY_ASSIGN(const std::uint8_t kind, m_bytes.read_byte());
    std::uint64_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        ZARN_TRY_ASSIGN(const std::uint8_t byte, m_bytes.read_byte());
        // Shifting a 64-bit value by 64 or more is undefined, so bytes past that point are
        // consumed without adding to the length.
        if (shift < 64)
            length |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    if (length > SIZE_MAX)
        return core::Error("reading a temporary file back: a piece too long");
    ZARN_TRY(m_bytes.read(std::size_t(length), into));
    return kind;
}

void DeferredHeadingText::add(std::vector<core::Block>& blocks, DeferredBlockForm& form) {
    // Refers to the form's own buffer, so whatever the form writes next shows up here; it is
    // emptied before each block.
    std::string& text = form.output();
    for (core::Block& block : blocks) {
        text.clear();
        auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value);
        ++m_pieces;
        if (!paragraph) {
            normalize_one(block);
            form.block(block);
            keep(text, PieceKind::Block);
            continue;
        }
        ++m_paragraphs;
        form.lead(paragraph->id);
        if (!text.empty()) {
            keep(text, PieceKind::Lead);
            // A lead counts as a piece because the reading loop takes it in a round of its own. A
            // heading form is not counted, as it is read in the same round as its paragraph.
            ++m_pieces;
            text.clear();
        }
        // A heading clears its all-over bold before the text is normalised,
        // as the whole document is settled and then normalised.
        std::vector<core::Inline> heading;
        // The copy has to be taken before the block itself is normalised below. Without bold, both
        // forms start from the same inlines and no copy is needed.
        if (any_bold(paragraph->content, 0)) {
            heading = paragraph->content;
            core::clear_uniform_heading_bold(heading);
            normalize_inlines(heading, paragraph->id);
        }
        normalize_one(block);
        paragraph = std::get_if<core::ParagraphBlock>(&block.value);
        form.paragraph(paragraph->content);
        // The heading form is appended behind the paragraph form, and this length marks the cut.
        // The views are taken only after both are written, since appending may move the buffer.
        const std::size_t paragraph_length = text.size();
        if (!heading.empty())
            form.heading(heading);
        else if (m_layout.heading_text == DeferredLayout::HeadingText::OwnForm)
            form.heading(paragraph->content);
        const std::string_view paragraph_text = std::string_view(text).substr(0, paragraph_length);
        const std::string_view heading_text = std::string_view(text).substr(paragraph_length);
        // One piece serves both forms when they agree. If a form wrote "**Title**" and then
        // "Title", the cut at 9 gives two different texts and both are kept.
        if (text.size() == paragraph_length || heading_text == paragraph_text) {
            keep(paragraph_text, PieceKind::Paragraph);
            continue;
        }
        // The first kind announces that a second text follows; the kind stored with that second
        // piece is not looked at when reading.
        keep(paragraph_text, PieceKind::ParagraphAndHeading);
        keep(heading_text, PieceKind::Paragraph);
    }
    blocks.clear();
}

core::Result<void> DeferredHeadingText::read_back(std::span<const std::uint8_t> levels, SettledBlocks& settled) {
    std::string text;
    std::string heading_text;
    std::string lead;
    std::size_t paragraph = 0;
    for (std::uint64_t piece = 0; piece < m_pieces; ++piece) {
        ZARN_TRY_ASSIGN(const std::uint8_t kind, read_piece(text));
        if (kind == std::uint8_t(PieceKind::Lead)) {
            std::swap(lead, text);
            continue;
        }
        if (kind == std::uint8_t(PieceKind::Block)) {
            settled.block(text);
            continue;
        }
        const bool has_heading_form = kind == std::uint8_t(PieceKind::ParagraphAndHeading);
        // The heading text is read even when the level turns out to be 0, otherwise the next round
        // would take it for a paragraph of its own.
        if (has_heading_form)
            ZARN_TRY(read_piece(heading_text));
        // Indexed by paragraph, not by piece: for a block, a paragraph, a block and a paragraph,
        // the levels used are levels[0] and levels[1].
        const std::uint8_t level = paragraph < levels.size() ? levels[paragraph] : 0;
        ++paragraph;
        settled.paragraph(lead, level > 0 && has_heading_form ? heading_text : text, level);
        lead.clear();
    }
    return {};
}

namespace {

// The blocks as text or Markdown lines.
class SettledText final : public SettledBlocks {
public:
    SettledText(OutputWriter& out, DeferredLayout layout) : m_out(out), m_layout(layout) {}

    void block(std::string_view bytes) override {
        // The separator goes before a block and not after it, so the output neither begins nor
        // ends with an extra empty line. No line feed is added after the bytes, which must bring
        // their own.
        if (m_started)
            m_out.put('\n');
        m_started = true;
        m_previous_paragraph = false;
        m_out.write(bytes);
    }

    void paragraph(std::string_view lead, std::string_view text, std::uint8_t level) override {
        // Consecutive paragraphs of plain text run on line by line; every
        // other pair of blocks is parted by an empty line.
        const bool runs_on =
            m_layout.paragraphs == DeferredLayout::Paragraphs::RunOn && m_previous_paragraph && level == 0;
        if (m_started && !runs_on)
            m_out.put('\n');
        m_started = true;
        // A heading does not count as a paragraph here, so the text after it is parted from it.
        // With run-on paragraphs, "a", "b" and "c" at levels 0, 0 and 2 give "a\nb\n\n## c\n".
        m_previous_paragraph = level == 0;
        m_out.write(lead);
        if (level > 0) {
            // Level 9 with a deepest heading of 6 gets six marks.
            const std::uint8_t marks = std::min(level, m_layout.deepest_heading);
            for (std::uint8_t k = 0; k < marks; ++k)
                m_out.put('#');
            m_out.put(' ');
        }
        m_out.write(text);
        m_out.put('\n');
    }

private:
    OutputWriter& m_out;
    DeferredLayout m_layout;
    bool m_started = false;
    bool m_previous_paragraph = false;
};

}  // namespace

core::Result<void> DeferredHeadingText::write(std::span<const std::uint8_t> levels, ByteSink& sink) {
    OutputWriter out(sink);
    SettledText settled(out, m_layout);
    ZARN_TRY(read_back(levels, settled));
    // The single writes are not checked on the way, so a failure of the sink is returned from
    // here.
    return out.finish();
}

}  // namespace zarn::app
