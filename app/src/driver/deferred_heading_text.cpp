#include "app/src/driver/deferred_heading_text.h"

#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/src/document/heading_bold.h"
#include "core/src/limits.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace zarn::app {

namespace {

// Whether any text inline is bold, links included: only then can settling a
// heading change how its inlines are written.
bool any_bold(const std::vector<core::Inline>& content, std::uint32_t depth) {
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

void normalize_one(core::Block& block) {
    std::vector<core::Block> one;
    one.push_back(std::move(block));
    normalize_nested_blocks(one, 0);
    block = std::move(one.front());
}

}  // namespace

DeferredHeadingText::DeferredHeadingText(std::size_t memory_limit) : m_bytes(memory_limit) {}

void DeferredHeadingText::keep(std::string_view bytes, PieceKind kind) {
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
    m_pieces.push_back(Piece{std::uint32_t(std::min(bytes.size(), most)), kind});
    for (std::size_t start = most; start < bytes.size(); start += most)
        m_pieces.push_back(Piece{std::uint32_t(std::min(bytes.size() - start, most)), PieceKind::Continued});
    m_bytes.append(bytes);
}

void DeferredHeadingText::add(std::vector<core::Block>& blocks) {
    StringSink sink(m_text);
    OutputWriter out(sink);
    for (core::Block& block : blocks) {
        m_text.clear();
        auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value);
        if (!paragraph) {
            normalize_one(block);
            write_text(block, out);
            (void)out.finish();
            keep(m_text, PieceKind::Block);
            continue;
        }
        ++m_paragraphs;
        // A heading clears its all-over bold before the text is normalised,
        // as the whole document is settled and then normalised.
        std::vector<core::Inline> heading;
        if (any_bold(paragraph->content, 0)) {
            heading = paragraph->content;
            core::clear_uniform_heading_bold(heading);
        }
        normalize_one(block);
        paragraph = std::get_if<core::ParagraphBlock>(&block.value);
        write_inlines_text(paragraph->content, out);
        (void)out.finish();
        keep(m_text, PieceKind::Paragraph);
        if (heading.empty())
            continue;
        std::vector<core::Block> heading_block;
        heading_block.push_back(core::Block{core::ParagraphBlock{paragraph->id, std::move(heading)}});
        normalize_nested_blocks(heading_block, 0);
        const std::size_t paragraph_length = m_text.size();
        write_inlines_text(std::get<core::ParagraphBlock>(heading_block.front().value).content, out);
        (void)out.finish();
        const std::string_view paragraph_text = std::string_view(m_text).substr(0, paragraph_length);
        const std::string_view heading_text = std::string_view(m_text).substr(paragraph_length);
        if (heading_text != paragraph_text)
            keep(heading_text, PieceKind::HeadingForm);
    }
    blocks.clear();
}

core::Result<void> DeferredHeadingText::write(std::span<const std::uint8_t> levels, ByteSink& sink) {
    OutputWriter out(sink);
    std::string text;
    std::string heading_text;
    bool started = false;
    bool previous_paragraph = false;
    std::size_t paragraph = 0;
    for (std::size_t i = 0; i < m_pieces.size();) {
        const Piece& piece = m_pieces[i];
        // A piece with the pieces that continue it.
        auto read_whole = [&](std::size_t& at, std::string& into) -> core::Result<void> {
            ZARN_TRY(m_bytes.read(m_pieces[at].length, into));
            std::string more;
            for (++at; at < m_pieces.size() && m_pieces[at].kind == PieceKind::Continued; ++at) {
                ZARN_TRY(m_bytes.read(m_pieces[at].length, more));
                into += more;
            }
            return {};
        };
        ZARN_TRY(read_whole(i, text));
        std::uint8_t level = 0;
        bool is_paragraph = false;
        bool has_heading_form = false;
        if (piece.kind == PieceKind::Paragraph) {
            level = paragraph < levels.size() ? levels[paragraph] : 0;
            ++paragraph;
            is_paragraph = level == 0;
            if (i < m_pieces.size() && m_pieces[i].kind == PieceKind::HeadingForm) {
                ZARN_TRY(read_whole(i, heading_text));
                has_heading_form = true;
            }
        }
        if (started && !(previous_paragraph && is_paragraph))
            out.put('\n');
        started = true;
        previous_paragraph = is_paragraph;
        if (piece.kind != PieceKind::Paragraph) {
            out.write(text);
            continue;
        }
        if (level == 0) {
            out.write(text);
        } else {
            for (std::uint8_t k = 0; k < level; ++k)
                out.put('#');
            out.put(' ');
            out.write(has_heading_form ? heading_text : text);
        }
        out.put('\n');
    }
    return out.finish();
}

}  // namespace zarn::app
