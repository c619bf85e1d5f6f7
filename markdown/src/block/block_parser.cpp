#include "markdown/src/block/block_parser.h"

#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/values.h"
#include "markdown/src/block/line_kind.h"
#include "markdown/src/block/lines.h"
#include "markdown/src/inline/inline_parser.h"
#include "markdown/src/inline/plain_lines.h"
#include "markdown/src/limits.h"
#include "markdown/src/references.h"
#include "markdown/src/table/pipe_table.h"
#include "markdown/src/text/white_space.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace zarn::markdown {

static_assert(limits::max_block_depth <= core::limits::max_nesting_depth,
              "blocks below the deepest level writers walk would be lost");

namespace {

template <class Kind>
constexpr std::size_t kind_index = [] {
    LineKind probe{Kind{}};
    return probe.value.index();
}();

template <class Kind>
constexpr LineTraits trait_of = line_kind_trait(kind_index<Kind>);

// The traits an unchanged line adds to the run that borrows it.
LineTraits traits_of(const LineKind& kind, std::string_view line) {
    LineTraits traits = line_kind_trait(kind.value.index());
    if (line.starts_with("  "))
        traits |= two_space_indent_trait;
    return traits;
}

// The leading spaces a list item's continuation line loses: four, three or
// two (a single space and tabs stay).
std::size_t continuation_indent(std::string_view line) {
    if (line.starts_with("    "))
        return 4;
    if (line.starts_with("   "))
        return 3;
    if (line.starts_with("  "))
        return 2;
    return 0;
}

// A setext underline: after trimming, '=' or '-' first and only that
// character and spaces.
std::optional<std::uint8_t> setext_level(std::string_view line) {
    std::string_view trimmed = trim(line);
    if (trimmed.empty() || (trimmed[0] != '=' && trimmed[0] != '-'))
        return std::nullopt;
    char mark = trimmed[0];
    for (char c : trimmed) {
        if (c != mark && c != ' ')
            return std::nullopt;
    }
    return std::uint8_t(mark == '=' ? 1 : 2);
}

// The image a paragraph consists of, breaks aside, if any.
const ImageInline* lone_image(const std::vector<MarkdownInline>& inlines) {
    const ImageInline* image = nullptr;
    std::size_t others = 0;
    for (const MarkdownInline& node : inlines) {
        if (std::holds_alternative<SoftBreak>(node.value) || std::holds_alternative<HardBreak>(node.value))
            continue;
        ++others;
        image = std::get_if<ImageInline>(&node.value);
    }
    return others == 1 ? image : nullptr;
}

// Joined text kept past this size is freed after the paragraph that needed it.
constexpr std::size_t large_join_bytes = std::size_t(1) << 20;

// A paragraph handed on in parts sends its settled inlines on whenever this
// much of its text has gathered, or this many lines.
constexpr std::size_t paragraph_part_bytes = std::size_t(1) << 20;
constexpr std::size_t paragraph_part_lines = 8192;

class BlockParser;

// What every level of one document shares: the references, the warnings and
// buffers reused from block to block.
struct BlockContext {
    const LinkReferences& references;
    WarningList& warnings;
    // Set when the top-level blocks are handed on in stretches.
    BlockStretchConsumer* consumer = nullptr;
    // The levels being parsed, the document first.
    std::vector<BlockParser*> levels;
    InlineScratch inline_scratch;
    std::vector<std::string_view> lines;  // of the paragraph or code block being read
    std::string joined;                   // those lines joined
    PlainLines plain;                     // or their inlines, while they are plain text
    // The lines of the quote or list item being gathered at each depth. A
    // nested level reads its lines from the collector of the depth above
    // while it fills its own, so each depth has one; a deque keeps them in place.
    std::deque<LineCollector> collectors;
};

// Joins the lines with "\n" into `out`, replacing what it held.
std::string_view join_into(std::span<const std::string_view> lines, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i];
    }
    return out;
}

// A new string sized exactly: the text moves on into the Document, where
// room left over from growing it would stay for the whole run.
std::string join_lines(std::span<const std::string_view> lines) {
    std::size_t size = lines.empty() ? 0 : lines.size() - 1;
    for (std::string_view line : lines)
        size += line.size();
    std::string out;
    out.reserve(size);
    join_into(lines, out);
    return out;
}

// How a paragraph reads on: the line is added (and may be the last), ends
// the paragraph unread, or is the delimiter row of a table the paragraph's
// last line heads.
struct ParagraphStep {
    enum class Action : std::uint8_t { Add, AddLast, End, Table };
    Action action = Action::End;
    std::string_view text = {};
};

ParagraphStep paragraph_step(std::string_view line) {
    using Action = ParagraphStep::Action;
    if (is_blank(line))
        return {Action::End};
    LineKind kind = classify_line(line);
    if (std::holds_alternative<ThematicBreakLine>(kind.value))
        return {Action::AddLast, trim(line)};
    if (std::holds_alternative<PipeRowLine>(kind.value)) {
        if (is_delimiter_row(line))
            return {Action::Table};
        return {Action::Add, trim(line)};
    }
    if (std::holds_alternative<ParagraphLine>(kind.value))
        return {Action::Add, line};
    return {Action::End};
}

// Whether the paragraph whose latest line is `last`, read on from `ahead`,
// ends as a setext heading.
bool ends_as_heading(LineCursor ahead, std::string_view last) {
    using Action = ParagraphStep::Action;
    for (; !ahead.at_end(); ahead.advance()) {
        ParagraphStep step = paragraph_step(ahead.line());
        if (step.action == Action::Table)
            return false;
        if (step.action == Action::End)
            break;
        last = step.text;
        if (step.action == Action::AddLast)
            break;
    }
    return setext_level(last).has_value();
}

// What a level is the content of.
enum class Level : std::uint8_t { Document, Quote, ListItem };

// One level: the document, or the content of one block quote or list item.
class BlockParser {
public:
    BlockParser(std::span<const LineRun> runs, std::uint32_t depth, BlockContext& context, Level level)
        : m_lines(runs), m_depth(depth), m_context(context), m_level(level) {}

    std::vector<MarkdownBlock> parse() &&;
    // Whether this level was opened on the consumer, its blocks handed on
    // there rather than returned.
    bool opened() const { return m_opened; }

    // Room for the blocks a level is expected to make, so that a long
    // document's block list is not moved again and again while it grows.
    void expect_blocks(std::size_t count) { m_blocks.reserve(count); }
    // The top level hands its blocks on in stretches, to the context's
    // consumer, rather than keeping them.
    void hand_on_in_stretches() { m_opened = true; }

private:
    std::vector<MarkdownInline> inlines(std::string_view text) {
        return parse_markdown_inlines(text, m_context.references, 0, &m_context.warnings, &m_context.inline_scratch);
    }
    void emit(MarkdownBlock block) { m_blocks.push_back(std::move(block)); }
    void hand_on() {
        m_context.consumer->take(m_blocks);
        m_blocks.clear();
    }
    // Whether a paragraph of this level may be handed on in parts: the
    // blocks are streamed, and every enclosing level is a quote.
    bool may_open() const {
        if (!m_context.consumer)
            return false;
        for (const BlockParser* level : m_context.levels) {
            if (level->m_level == Level::ListItem)
                return false;
        }
        return true;
    }
    void open_levels();
    void paragraph_part(std::vector<MarkdownInline>& inlines) {
        m_context.consumer->paragraph_part(inlines);
        inlines.clear();
    }
    LineCollector& collector() {
        if (m_context.collectors.size() <= m_depth)
            m_context.collectors.resize(m_depth + 1);
        LineCollector& lines = m_context.collectors[m_depth];
        lines.clear();
        return lines;
    }
    // The joined text of a very long paragraph is let go once parsed rather
    // than kept, at its size, for the paragraphs after it.
    void release_large_join() {
        if (m_context.joined.capacity() > large_join_bytes)
            std::string().swap(m_context.joined);
    }
    // Line numbers count from 1 at the start of this level's content.
    std::size_t line_number() const { return m_lines.position() + 1; }

    void link_definition(const LinkDefinitionLine& definition);
    void fenced_code(const FenceOpenLine& opener);
    void indented_code(std::string_view first);
    void list(bool ordered, std::uint64_t start, std::string_view first);
    std::vector<MarkdownBlock> list_item(std::string_view first, bool ordered);
    void block_quote();
    void pipe_row(std::string_view header);
    void paragraph(std::string_view first);
    void table(std::string_view header);

    LineCursor m_lines;
    std::uint32_t m_depth;
    BlockContext& m_context;
    Level m_level;
    bool m_opened = false;
    std::vector<MarkdownBlock> m_blocks;
};

// Opens every enclosing quote not yet open on the consumer, handing on the
// blocks each level made before it, so that a paragraph of this level can
// follow in parts.
void BlockParser::open_levels() {
    std::vector<BlockParser*>& levels = m_context.levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        BlockParser& level = *levels[i];
        if (!level.m_blocks.empty()) {
            m_context.consumer->take(level.m_blocks);
            level.m_blocks.clear();
        }
        if (i + 1 < levels.size() && !levels[i + 1]->m_opened) {
            m_context.consumer->open_quote();
            levels[i + 1]->m_opened = true;
        }
    }
}

// Top-level blocks handed on together: enough that handing them costs
// nothing much, few enough that a stretch of them stays small.
constexpr std::size_t stretch_blocks = 256;

std::vector<MarkdownBlock> BlockParser::parse() && {
    m_context.levels.push_back(this);
    while (!m_lines.at_end()) {
        LineKind kind = classify_line(m_lines.line());
        std::visit(core::Overloaded{
                       [&](const BlankLine&) { m_lines.advance(); },
                       [&](const LinkDefinitionLine& definition) { link_definition(definition); },
                       [&](const AtxHeadingLine& heading) {
                           m_lines.advance();
                           emit(MarkdownBlock{HeadingBlock{inlines(heading.text), heading.level}});
                       },
                       [&](const ThematicBreakLine&) {
                           m_lines.advance();
                           emit(MarkdownBlock{ThematicBreakBlock{}});
                       },
                       [&](const FenceOpenLine& opener) {
                           m_lines.advance();
                           fenced_code(opener);
                       },
                       [&](const IndentedCodeLine& code) {
                           m_lines.advance();
                           indented_code(code.text);
                       },
                       [&](const BulletItemLine& item) { list(false, 1, item.text); },
                       [&](const OrderedItemLine& item) { list(true, item.number, item.text); },
                       [&](const BlockQuoteLine&) { block_quote(); },
                       [&](const PipeRowLine& row) { pipe_row(row.trimmed); },
                       [&](const ParagraphLine& line) { paragraph(line.line); },
                   },
                   kind.value);
        // An open level (the streamed document, or a quote opened for a
        // long paragraph or for many blocks) hands its blocks on as they
        // gather: a quote of a whole book's paragraphs is not held to its
        // end.
        if (m_blocks.size() >= stretch_blocks) {
            if (!m_opened && m_level == Level::Quote && may_open())
                open_levels();
            if (m_opened)
                hand_on();
        }
    }
    m_context.levels.pop_back();
    if (m_opened) {
        if (!m_blocks.empty())
            hand_on();
        return {};
    }
    return std::move(m_blocks);
}

// A definition gives nothing to show; the line after one without a title
// goes with it when it holds only a title, rather than making a paragraph
// of the title.
void BlockParser::link_definition(const LinkDefinitionLine& definition) {
    m_lines.advance();
    if (!definition.has_title && !m_lines.at_end() && parse_link_title_line(trim(m_lines.line())))
        m_lines.advance();
}

void BlockParser::fenced_code(const FenceOpenLine& opener) {
    std::vector<std::string_view>& content = m_context.lines;
    content.clear();
    bool closed = false;
    while (!m_lines.at_end()) {
        std::string_view line = m_lines.line();
        std::string_view trimmed = trim(line);
        m_lines.advance();
        if (trimmed.size() >= opener.run_length && trimmed.find_first_not_of(opener.fence) == std::string_view::npos) {
            closed = true;
            break;
        }
        // Remove up to the opener's indent (a tab counts four).
        std::size_t removed = 0;
        std::size_t width = 0;
        while (width < opener.indent && removed < line.size() && (line[removed] == ' ' || line[removed] == '\t')) {
            width += line[removed] == '\t' ? 4 : 1;
            ++removed;
        }
        content.push_back(line.substr(removed));
    }
    if (!closed)
        m_context.warnings.push("UnclosedCodeFence",
                                core::format("unclosed fenced code block at line {}", line_number()));
    std::optional<std::string> language;
    if (opener.language)
        language = std::string(*opener.language);
    emit(MarkdownBlock{CodeBlock{join_lines(content), std::move(language)}});
}

void BlockParser::indented_code(std::string_view first) {
    std::vector<std::string_view>& content = m_context.lines;
    content.assign(1, first);
    while (!m_lines.at_end()) {
        std::string_view line = m_lines.line();
        if (is_blank(line))
            content.push_back(std::string_view());
        else if (line.starts_with('\t'))
            content.push_back(line.substr(1));
        else if (line.starts_with("    "))
            content.push_back(line.substr(4));
        else
            break;
        m_lines.advance();
    }
    while (!content.empty() && content.back().empty())
        content.pop_back();
    emit(MarkdownBlock{CodeBlock{join_lines(content), std::nullopt}});
}

void BlockParser::list(bool ordered, std::uint64_t start, std::string_view first) {
    // The text of a line that continues this list: an item of its own kind.
    auto next_item = [ordered](const LineKind& kind) -> std::optional<std::string_view> {
        if (ordered) {
            if (const auto* item = std::get_if<OrderedItemLine>(&kind.value))
                return item->text;
        } else if (const auto* item = std::get_if<BulletItemLine>(&kind.value)) {
            return item->text;
        }
        return std::nullopt;
    };

    ListBlock list{{}, ordered ? start : 1, ordered};
    m_lines.advance();
    list.items.push_back(list_item(first, ordered));
    while (!m_lines.at_end()) {
        if (!is_blank(m_lines.line())) {
            std::optional<std::string_view> text = next_item(classify_line(m_lines.line()));
            if (!text)
                break;
            m_lines.advance();
            list.items.push_back(list_item(*text, ordered));
            continue;
        }
        // Blank lines between items of one list are consumed; otherwise the
        // list ends at the first of them.
        LineCursor ahead = m_lines;
        while (!ahead.at_end() && is_blank(ahead.line()))
            ahead.advance();
        if (ahead.at_end())
            break;
        std::optional<std::string_view> text = next_item(classify_line(ahead.line()));
        if (!text)
            break;
        m_lines = ahead;
        m_lines.advance();
        list.items.push_back(list_item(*text, ordered));
    }
    if (m_depth >= limits::max_block_depth) {
        // No container opens at the deepest level: its items' paragraphs
        // join this level, where every writer still reaches them.
        for (std::vector<MarkdownBlock>& item : list.items) {
            for (MarkdownBlock& block : item)
                emit(std::move(block));
        }
        return;
    }
    emit(MarkdownBlock{std::move(list)});
}

std::vector<MarkdownBlock> BlockParser::list_item(std::string_view first, bool ordered) {
    // Kinds a list item takes as continuation lines without change (lines
    // starting with two spaces lose them, so they are changed).
    const LineTraits passing = trait_of<ParagraphLine> | trait_of<PipeRowLine> | trait_of<LinkDefinitionLine> |
                               trait_of<IndentedCodeLine> |
                               (ordered ? trait_of<BulletItemLine> : trait_of<OrderedItemLine>);
    const std::size_t own_kind = ordered ? kind_index<OrderedItemLine> : kind_index<BulletItemLine>;

    LineCollector& lines = collector();
    lines.add_changed(first);
    while (!m_lines.at_end()) {
        if ((m_lines.run_traits() & ~passing) == 0) {
            lines.add_run(m_lines.take_rest_of_run());
            continue;
        }
        std::string_view line = m_lines.line();
        if (is_blank(line))
            break;
        LineKind kind = classify_line(line);
        std::size_t index = kind.value.index();
        // An item of the list's own kind ends the item whatever its indent,
        // so an indented bullet is the next item, not a nested list.
        if (index == kind_index<AtxHeadingLine> || index == kind_index<BlockQuoteLine> ||
            index == kind_index<ThematicBreakLine> || index == kind_index<FenceOpenLine> || index == own_kind)
            break;
        if (std::size_t indent = continuation_indent(line))
            lines.add_changed(line.substr(indent));
        else
            lines.add_unchanged(m_lines, traits_of(kind, line));
        m_lines.advance();
    }

    std::vector<MarkdownBlock> blocks;
    if (m_depth < limits::max_block_depth) {
        blocks = BlockParser(lines.runs(), m_depth + 1, m_context, Level::ListItem).parse();
        if (blocks.empty())
            blocks.push_back(MarkdownBlock{ParagraphBlock{inlines(lines.joined())}});
        return blocks;
    }
    m_context.warnings.push("MaxDepthExceeded",
                            core::format("list nesting depth exceeded at line {}", line_number()));
    blocks.push_back(MarkdownBlock{ParagraphBlock{inlines(lines.joined())}});
    return blocks;
}

void BlockParser::block_quote() {
    LineCollector& lines = collector();
    lines.add_quoted(m_lines);
    m_lines.advance();
    while (!m_lines.at_end()) {
        // Lazy continuation lines passed down whole by an enclosing quote.
        if ((m_lines.run_traits() & ~trait_of<ParagraphLine>) == 0) {
            lines.add_run(m_lines.take_rest_of_run());
            continue;
        }
        std::string_view line = m_lines.line();
        std::string_view trimmed = trim(line);
        if (trimmed.empty())
            break;
        if (trimmed.starts_with('>')) {
            lines.add_quoted(m_lines);
        } else {
            LineKind kind = classify_line(line);
            if (!std::holds_alternative<ParagraphLine>(kind.value))
                break;
            lines.add_unchanged(m_lines, traits_of(kind, line));
        }
        m_lines.advance();
    }

    if (m_depth >= limits::max_block_depth) {
        m_context.warnings.push("MaxDepthExceeded",
                                core::format("blockquote nesting depth exceeded at line {}", line_number()));
        // The quote's text joins this level as a paragraph; a quote block
        // here would put it past the depth any writer walks.
        emit(MarkdownBlock{ParagraphBlock{inlines(lines.joined())}});
        return;
    }
    BlockParser nested(lines.runs(), m_depth + 1, m_context, Level::Quote);
    std::vector<MarkdownBlock> blocks = std::move(nested).parse();
    if (nested.opened()) {
        m_context.consumer->close_quote();
        return;
    }
    emit(MarkdownBlock{QuoteBlock{std::move(blocks)}});
}

void BlockParser::pipe_row(std::string_view header) {
    LineCursor ahead = m_lines;
    ahead.advance();
    m_lines.advance();
    if (!ahead.at_end() && is_delimiter_row(ahead.line())) {
        table(header);
        return;
    }
    // A lone '|' line is a paragraph of its own; the next line is not joined.
    emit(MarkdownBlock{ParagraphBlock{inlines(header)}});
}

void BlockParser::table(std::string_view header) {
    TableBlock table;
    table.header = parse_table_row(header, m_context.references, &m_context.inline_scratch);
    table.column_count = delimiter_column_count(m_lines.line());
    m_lines.advance();
    while (!m_lines.at_end()) {
        std::string_view trimmed = trim(m_lines.line());
        if (trimmed.empty() || trimmed.find('|') == std::string_view::npos)
            break;
        table.rows.push_back(parse_table_row(trimmed, m_context.references, &m_context.inline_scratch));
        m_lines.advance();
    }
    check_table_cells(m_context.warnings, table.header.size(), table.rows, table.column_count);
    emit(MarkdownBlock{std::move(table)});
}

void BlockParser::paragraph(std::string_view first) {
    // While every line is plain text the inlines are built a line at a time
    // and nothing is joined, so a long quoted paragraph costs its text once.
    // From the first line with inline syntax in it on, the lines are joined
    // as they come and parsed as one text, which follows the plain lines'
    // inlines; so a paragraph of a million lines costs its text once and no
    // record per line. `last` is the latest line, `rest_first` the first
    // joined one (held apart until a second comes), `rest_count` the number
    // joined and `before_last` the length of the joined text before the last
    // line (its '\n' included).
    PlainLines& plain = m_context.plain;
    plain.clear();
    std::string& joined = m_context.joined;
    joined.clear();
    std::string_view last = first;
    std::string_view rest_first;
    std::size_t rest_count = 0;
    std::size_t before_last = 0;
    std::size_t count = 1;
    if (is_plain_line(first)) {
        plain.add(first);
    } else {
        rest_first = first;
        rest_count = 1;
    }
    auto add = [&](std::string_view line) {
        if (rest_count == 0 && is_plain_line(line)) {
            plain.add(line);
        } else if (rest_count == 0) {
            rest_first = line;
            rest_count = 1;
        } else {
            if (rest_count == 1)
                joined.assign(rest_first);
            joined += '\n';
            before_last = joined.size();
            joined += line;
            ++rest_count;
        }
        last = line;
        ++count;
    };
    // When the blocks are streamed, a long run of plain lines is handed on
    // in parts as it is read, unless the paragraph turns out a heading: its
    // settled inlines cannot change, whatever follows (see PlainLines).
    enum class Parts : std::uint8_t { Undecided, Handed, Whole };
    Parts parts = Parts::Undecided;
    std::size_t held_bytes = 0;
    std::vector<MarkdownInline> part;
    auto hand_on_settled = [&] {
        if (parts == Parts::Undecided) {
            parts = may_open() && !ends_as_heading(m_lines, last) ? Parts::Handed : Parts::Whole;
            if (parts == Parts::Handed)
                open_levels();
        }
        if (parts == Parts::Handed && plain.settled_count() > 0) {
            plain.take_settled(part);
            paragraph_part(part);
        }
        held_bytes = 0;
    };
    using Action = ParagraphStep::Action;
    m_lines.advance();
    bool into_table = false;
    while (!m_lines.at_end()) {
        ParagraphStep step = paragraph_step(m_lines.line());
        if (step.action == Action::End)
            break;
        if (step.action == Action::Table) {
            into_table = true;
            break;
        }
        add(step.text);
        m_lines.advance();
        if (step.action == Action::AddLast)
            break;
        held_bytes += step.text.size();
        if (rest_count == 0 && parts != Parts::Whole &&
            (held_bytes >= paragraph_part_bytes || plain.settled_count() >= 2 * paragraph_part_lines))
            hand_on_settled();
    }
    // The inlines of the plain lines, then of `rest`, the text after them.
    auto after_plain = [&](std::vector<MarkdownInline> rest) {
        if (plain.count() == 0)
            return rest;
        return plain.take_followed_by(std::move(rest));
    };
    // The inlines of the text before the last line, without the '\n' that
    // parts them.
    auto all_but_last = [&] {
        if (rest_count == 0)
            return plain.take_all_but_last();
        if (rest_count == 1)
            return plain.take();
        return after_plain(inlines(std::string_view(joined).substr(0, before_last - 1)));
    };
    // The last part of a paragraph handed on in parts.
    auto close_parts = [&](std::vector<MarkdownInline> rest) {
        paragraph_part(rest);
        m_context.consumer->close_paragraph();
    };

    if (into_table) {
        // The last line is the table's header; the lines before it stay a paragraph.
        if (parts == Parts::Handed)
            close_parts(all_but_last());
        else if (count >= 2)
            emit(MarkdownBlock{ParagraphBlock{all_but_last()}});
        table(last);
        release_large_join();
        return;
    }
    if (count >= 2 && parts != Parts::Handed) {
        if (std::optional<std::uint8_t> level = setext_level(last)) {
            emit(MarkdownBlock{HeadingBlock{all_but_last(), *level}});
            release_large_join();
            return;
        }
    }
    std::vector<MarkdownInline> content = rest_count == 0   ? plain.take()
                                          : rest_count == 1 ? after_plain(inlines(rest_first))
                                                            : after_plain(inlines(joined));
    release_large_join();
    if (parts == Parts::Handed) {
        close_parts(std::move(content));
        return;
    }
    if (const ImageInline* image = lone_image(content)) {
        emit(MarkdownBlock{ImageBlock{image->alt, image->url}});
        return;
    }
    emit(MarkdownBlock{ParagraphBlock{std::move(content)}});
}

// Turns "\r\n" and lone "\r" into "\n"; `storage` holds the result when
// anything changed.
std::string_view normalize_line_ends(std::string_view text, std::string& storage) {
    std::size_t first = text.find('\r');
    if (first == std::string_view::npos)
        return text;
    storage.reserve(text.size());
    storage.assign(text.substr(0, first));
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] != '\r') {
            storage += text[i];
            continue;
        }
        storage += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return storage;
}

}  // namespace

namespace {

// Parses the text at the top level, its blocks kept or handed to `consumer`.
std::vector<MarkdownBlock> parse_top_level(std::string_view text, WarningList& warnings,
                                           BlockStretchConsumer* consumer) {
    std::string normalized;
    std::string_view lines_text = normalize_line_ends(text, normalized);
    LinkReferences references = collect_link_references(lines_text);
    LineRun all = text_lines(lines_text);
    BlockContext context{references, warnings, consumer, {}, {}, {}, {}, {}, {}};
    BlockParser parser(std::span<const LineRun>(&all, 1), 0, context, Level::Document);
    if (consumer) {
        parser.hand_on_in_stretches();
        parser.expect_blocks(stretch_blocks);
    } else {
        // Most documents make fewer than one top-level block per 64 bytes;
        // untouched room costs address space only.
        parser.expect_blocks(std::min<std::size_t>(lines_text.size() / 64 + 16, std::size_t(1) << 20));
    }
    return std::move(parser).parse();
}

}  // namespace

std::vector<MarkdownBlock> parse_markdown(std::string_view text, WarningList& warnings) {
    return parse_top_level(text, warnings, nullptr);
}

void parse_markdown_stretches(std::string_view text, WarningList& warnings, BlockStretchConsumer& consumer) {
    (void)parse_top_level(text, warnings, &consumer);
}

}  // namespace zarn::markdown
