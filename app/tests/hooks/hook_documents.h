// Small documents for the hook tests, and a one-line picture of a content
// tree so a case can state the whole expected content in one string.
#pragma once

#include "app/src/output/json_reader.h"
#include "core/src/document/document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::app::testing {

inline core::Inline text_inline(core::NodeId id, std::string text) {
    return core::Inline{core::TextInline{id, std::move(text), core::TextStyle{}}};
}
inline core::Block para(core::NodeId id, std::string text) {
    return core::Block{core::ParagraphBlock{id, {text_inline(id + 1000, std::move(text))}}};
}
inline core::Block page_break(core::NodeId id) { return core::Block{core::PageBreakBlock{id}}; }
inline core::Block section(core::NodeId id, std::vector<core::Block> children) {
    return core::Block{core::SectionBlock{id, std::nullopt, std::move(children)}};
}
// A shape of the default kind, without a name or alternative text.
inline core::Block shape(core::NodeId id, std::vector<core::Block> children) {
    core::ShapeBlock block;
    block.id = id;
    block.children = std::move(children);
    return core::Block{std::move(block)};
}

// A document holding `content`, its counter past every identifier used
// above (the tests keep their own identifiers below 5000).
inline core::Document document_of(std::vector<core::Block> content, std::uint64_t next_id = 5000) {
    core::Document document = core::new_document();
    document.content = std::move(content);
    document.next_node_id = next_id;
    return document;
}

// Gives the document a presentation with pages of these heights (612 wide).
inline void add_pages(core::Document& document, std::vector<double> heights) {
    core::Presentation& presentation = core::presentation_mut(document);
    for (std::size_t i = 0; i < heights.size(); ++i)
        presentation.pages.push_back(core::PageDef{i, 612, heights[i], 0, 0, 0});
}

inline JsonValue json(std::string_view text) {
    std::optional<JsonValue> value = read_json(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : JsonValue();
}

inline std::string inline_texts(const std::vector<core::Inline>& inlines) {
    std::string out;
    for (const core::Inline& node : inlines)
        if (const auto* text = std::get_if<core::TextInline>(&node.value))
            out += text->text;
    return out;
}

// "P(a) H2(b) T2x1h1[c|d;e] C(x) PB S{...}": paragraphs, headings with
// level, tables (columns x rows, header rows, cell texts), code blocks,
// page breaks and sections.
inline std::string picture(const std::vector<core::Block>& blocks) {
    std::string out;
    for (const core::Block& block : blocks) {
        if (!out.empty())
            out += ' ';
        std::visit(
            [&](const auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (std::is_same_v<T, core::ParagraphBlock>) {
                    out += "P(" + inline_texts(node.content) + ")";
                } else if constexpr (std::is_same_v<T, core::HeadingBlock>) {
                    out += "H" + std::to_string(node.level) + "(" + inline_texts(node.content) + ")";
                } else if constexpr (std::is_same_v<T, core::TableBlock>) {
                    const core::Table& table = node.table;
                    out += "T" + std::to_string(table.num_columns) + "x" + std::to_string(table.rows.size()) + "h" +
                           std::to_string(table.header_row_count) + "[";
                    for (std::size_t r = 0; r < table.rows.size(); ++r) {
                        if (r > 0)
                            out += ';';
                        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                            if (c > 0)
                                out += '|';
                            out += picture(table.rows[r].cells[c].content);
                        }
                    }
                    out += "]";
                } else if constexpr (std::is_same_v<T, core::CodeBlock>) {
                    out += "C(" + node.text + (node.language ? "," + *node.language : std::string()) + ")";
                } else if constexpr (std::is_same_v<T, core::PageBreakBlock>) {
                    out += "PB";
                } else if constexpr (std::is_same_v<T, core::SectionBlock>) {
                    out += "S{" + picture(node.children) + "}";
                } else {
                    out += "?";
                }
            },
            block.value);
    }
    return out;
}

}  // namespace zarn::app::testing
