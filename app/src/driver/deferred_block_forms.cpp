#include "app/src/driver/deferred_block_forms.h"

#include "app/src/output/json_content.h"
#include "app/src/output/json_value.h"
#include "app/src/output/text_writer.h"

#include <cstring>
#include <utility>
#include <variant>

namespace zarn::app {

TextBlockForm::TextBlockForm() : m_sink(m_text), m_out(m_sink) {}

DeferredLayout TextBlockForm::layout() const {
    return DeferredLayout{DeferredLayout::Paragraphs::RunOn, DeferredLayout::HeadingText::AsParagraph, 255};
}

// A string sink never fails, so finishing only hands the bytes over.
void TextBlockForm::block(const core::Block& block) {
    write_text(block, m_out);
    (void)m_out.finish();
}

void TextBlockForm::paragraph(std::span<const core::Inline> inlines) {
    write_inlines_text(inlines, m_out);
    (void)m_out.finish();
}

void TextBlockForm::heading(std::span<const core::Inline> inlines) { paragraph(inlines); }

MarkdownBlockForm::MarkdownBlockForm(const core::Document& document, const core::Presentation* presentation)
    : m_writer(document, Citations::On) {
    m_writer.presentation = presentation;
}

DeferredLayout MarkdownBlockForm::layout() const {
    return DeferredLayout{DeferredLayout::Paragraphs::Apart, DeferredLayout::HeadingText::OwnForm, 6};
}

// Text escaped as the start of a line is the start of a paragraph's or a
// list item's text, which each marks itself; a block written after others
// never starts where an earlier one left the mark.
void MarkdownBlockForm::block(const core::Block& block) {
    m_writer.line_start = std::string::npos;
    render_markdown_block(m_writer, block, 0);
}

void MarkdownBlockForm::lead(core::NodeId paragraph) { write_citation_comment(m_writer, paragraph); }

void MarkdownBlockForm::paragraph(std::span<const core::Inline> inlines) {
    render_markdown_paragraph_text(m_writer, inlines);
}

void MarkdownBlockForm::heading(std::span<const core::Inline> inlines) {
    m_writer.line_start = std::string::npos;
    render_markdown_heading_text(m_writer, inlines);
}

std::string encode_json_paragraph_lead(const JsonParagraphLead& lead) {
    std::string bytes(lead.page ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t), '\0');
    const std::uint64_t id = lead.id;
    std::memcpy(bytes.data(), &id, sizeof id);
    if (lead.page)
        std::memcpy(bytes.data() + sizeof id, &*lead.page, sizeof *lead.page);
    return bytes;
}

JsonParagraphLead decode_json_paragraph_lead(std::string_view bytes) {
    JsonParagraphLead lead;
    std::uint64_t value = 0;
    if (bytes.size() != sizeof value && bytes.size() != 2 * sizeof value)
        return lead;
    std::memcpy(&value, bytes.data(), sizeof value);
    lead.id = core::NodeId(value);
    if (bytes.size() == 2 * sizeof value) {
        std::memcpy(&value, bytes.data() + sizeof value, sizeof value);
        lead.page = value;
    }
    return lead;
}

// The levels are written as numbers, none too deep; no form of a heading's
// text is its own.
constexpr DeferredLayout json_layout{DeferredLayout::Paragraphs::Apart, DeferredLayout::HeadingText::AsParagraph,
                                     255};

// A block sits in the document's "content" array, itself in the document's
// object; a paragraph's inlines one level deeper, in the block's object.
constexpr std::size_t content_depth = 2;

JsonBlockForm::JsonBlockForm(JsonStyle style) : m_style(style), m_sink(m_text), m_out(m_sink) {}

DeferredLayout JsonBlockForm::layout() const { return json_layout; }

// A string sink never fails, so finishing only hands the bytes over.
void JsonBlockForm::block(const core::Block& block) {
    JsonWriter json(m_out, m_style, content_depth, JsonPlace::Placed);
    write_block_json(json, block);
    (void)m_out.finish();
}

void JsonBlockForm::lead(core::NodeId paragraph) { m_text += encode_json_paragraph_lead({paragraph, {}}); }

void JsonBlockForm::paragraph(std::span<const core::Inline> inlines) {
    JsonWriter json(m_out, m_style, content_depth + 1, JsonPlace::Placed);
    json.begin_array();
    for (const core::Inline& node : inlines)
        write_inline_json(json, node);
    json.end_array();
    (void)m_out.finish();
}

JsonLinesBlockForm::JsonLinesBlockForm(const core::Presentation* presentation)
    : m_presentation(presentation), m_sink(m_text), m_out(m_sink) {}

DeferredLayout JsonLinesBlockForm::layout() const { return json_layout; }

std::optional<std::uint64_t> JsonLinesBlockForm::page_of(core::NodeId id) const {
    if (m_presentation) {
        if (const std::uint64_t* page = m_presentation->page_assignments.get(id))
            return *page;
    }
    return std::nullopt;
}

void JsonLinesBlockForm::block(const core::Block& block) {
    const std::optional<std::uint64_t> page = page_of(core::block_id(block));
    JsonWriter json(m_out, JsonStyle::Compact);
    write_block_record(json, block, page);
    m_out.put('\n');
    (void)m_out.finish();
}

void JsonLinesBlockForm::lead(core::NodeId paragraph) {
    m_text += encode_json_paragraph_lead({paragraph, page_of(paragraph)});
}

void JsonLinesBlockForm::paragraph(std::span<const core::Inline> inlines) {
    JsonArray array;
    array.reserve(inlines.size());
    for (const core::Inline& node : inlines)
        array.push_back(inline_to_json_value(node));
    JsonWriter json(m_out, JsonStyle::Compact);
    write_json_value(json, JsonValue(std::move(array)));
    (void)m_out.finish();
}

}  // namespace zarn::app
