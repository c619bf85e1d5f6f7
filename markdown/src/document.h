// MarkdownDocument: what the Markdown reader makes of its input, a tree of
// Markdown blocks and inlines with the reader's own warnings. The page
// operations read it and the conversion consumes it into a core Document.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::markdown {

struct MarkdownInline;
struct MarkdownBlock;

// A link or image target. Every use of one reference definition holds the
// same string, so a long URL referenced many times is stored once.
using SharedUrl = std::shared_ptr<const std::string>;

SharedUrl make_url(std::string url);

// Inline variants, in their declared order.
struct TextInline {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool operator==(const TextInline&) const = default;
};
struct CodeInline {
    std::string text;
    bool operator==(const CodeInline&) const = default;
};
struct LinkInline {
    SharedUrl url;  // never null
    std::vector<MarkdownInline> children;
    // Compares the URL texts, not where they are stored.
    bool operator==(const LinkInline& other) const;
};
struct ImageInline {
    std::string alt;  // the raw text between the brackets
    SharedUrl url;    // never null
    bool operator==(const ImageInline& other) const;
};
struct SoftBreak {
    bool operator==(const SoftBreak&) const = default;
};
struct HardBreak {
    bool operator==(const HardBreak&) const = default;
};

struct MarkdownInline {
    std::variant<TextInline, CodeInline, LinkInline, ImageInline, SoftBreak, HardBreak> value;
    bool operator==(const MarkdownInline&) const = default;
};

// A table cell is the inline content of its text.
using MarkdownCell = std::vector<MarkdownInline>;

// Block variants, in their declared order.
struct HeadingBlock {
    std::vector<MarkdownInline> inlines;
    std::uint8_t level = 1;  // 1 to 6
    bool operator==(const HeadingBlock&) const = default;
};
struct ParagraphBlock {
    std::vector<MarkdownInline> inlines;
    bool operator==(const ParagraphBlock&) const = default;
};
struct CodeBlock {
    std::string text;  // lines joined with "\n", no final newline
    std::optional<std::string> language;
    bool operator==(const CodeBlock&) const = default;
};
struct ThematicBreakBlock {
    bool operator==(const ThematicBreakBlock&) const = default;
};
struct ListBlock {
    std::vector<std::vector<MarkdownBlock>> items;
    std::uint64_t start = 1;  // the first item's number; 1 for a bullet list
    bool ordered = false;
    bool operator==(const ListBlock&) const = default;
};
// Rows keep the cell counts of the text (at most 1,024 each); only the page
// operations and the conversion even them out to column_count.
struct TableBlock {
    std::vector<MarkdownCell> header;
    std::vector<std::vector<MarkdownCell>> rows;
    std::uint64_t column_count = 1;  // 1 to 1,024, from the delimiter row
    bool operator==(const TableBlock&) const = default;
};
struct QuoteBlock {
    std::vector<MarkdownBlock> blocks;
    bool operator==(const QuoteBlock&) const = default;
};
// A paragraph whose only content was one image.
struct ImageBlock {
    std::string alt;
    SharedUrl url;  // never null
    bool operator==(const ImageBlock& other) const;
};

struct MarkdownBlock {
    std::variant<HeadingBlock, ParagraphBlock, CodeBlock, ThematicBreakBlock, ListBlock, TableBlock, QuoteBlock,
                 ImageBlock>
        value;
    bool operator==(const MarkdownBlock&) const = default;
};

// A fault the reader met; `kind` is the reader's own kind name
// ("UnclosedCodeFence", "TableCellMismatch", ...).
struct MarkdownWarning {
    std::string kind;
    std::string message;
    bool operator==(const MarkdownWarning&) const = default;
};

struct MarkdownDocument {
    std::vector<MarkdownBlock> blocks;       // in source order
    std::vector<MarkdownWarning> warnings;  // in the order raised, at most 1,001
};

}  // namespace zarn::markdown
