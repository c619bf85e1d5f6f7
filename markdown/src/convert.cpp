/*
 * Turns a parsed Markdown tree into the core document model, moving text out of the source nodes
 * as it goes. Converter walks blocks and inlines recursively, gives each node it makes an
 * identifier from a private copy of the document's counter, and stops at the first error.
 * markdown_to_document runs it over a whole parse, in batches. StretchConverter keeps one
 * Converter alive across calls, so identifiers, the URL byte total and the first failure carry
 * over from one stretch to the next. Either way the source nodes are used up by the conversion.
 */
#include "markdown/src/convert.h"

#include "core/src/limits.h"
#include "core/src/document/keywords.h"
#include "core/src/values.h"
#include "markdown/src/load.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace zarn::markdown {

namespace {

core::Document empty_document() {
    core::Document document = core::new_document();
    document.metadata = core::metadata_with_page_count(1);
    return document;
}

// Must be the one source of identifiers for its document while it lives. The document's counter is
// updated only in the destructor, so an identifier taken elsewhere in the meantime would be a
// duplicate, and that change to the counter would be overwritten. The document and the limits are
// held by reference and must outlive the converter.
class Converter {
public:
    Converter(core::Document& document, const ConvertLimits& limits)
        : m_document(document), m_limits(limits), m_next_id(document.next_node_id.load()) {}
    // Hands the identifiers taken back to the document's counter.
    ~Converter() { m_document.next_node_id.store(m_next_id); }

    core::Result<void> blocks(std::vector<MarkdownBlock>& blocks, std::vector<core::Block>& out);
    core::Result<void> inlines(std::vector<MarkdownInline>& inlines, std::vector<core::Inline>& out);
    // Uses up one identifier and drops its value, so the numbering moves on under the same limit
    // as for a real node.
    core::Result<void> take_id() {
        ZARN_TRY(next_id());
        return {};
    }

private:
    // The document's counter, kept here while this conversion alone builds
    // the document: the same identifiers and limit as alloc_node_id, without
    // an atomic operation per node.
    core::Result<core::NodeId> next_id() {
        // max_node_id itself may still be handed out. The call after that fails, and so do later
        // ones, since the counter no longer moves.
        if (m_next_id > core::limits::max_node_id)
            return core::Error("NodeId allocation limit exceeded");
        return m_next_id++;
    }
    core::Result<void> block(MarkdownBlock& block, std::vector<core::Block>& out);
    core::Result<void> table(TableBlock& table, std::vector<core::Block>& out);
    core::Result<core::TableRow> row(std::vector<MarkdownCell>& cells, std::uint64_t column_count, bool header);
    core::Result<std::string> link_url(const SharedUrl& url);

    core::Document& m_document;
    const ConvertLimits& m_limits;
    core::SeenUrls m_seen_urls;
    // Sum of link target lengths over the converter's whole life, not per call.
    std::uint64_t m_url_bytes = 0;
    std::uint64_t m_next_id;
};

core::Result<std::string> Converter::link_url(const SharedUrl& url) {
    const std::string& text = *url;
    // Counted per link, not per distinct target, because each converted link holds its own copy of
    // the string: ten links sharing a 200-byte URL add 2000. A total equal to the limit still
    // passes.
    m_url_bytes += text.size();
    if (m_url_bytes > m_limits.max_url_bytes)
        return core::resource_limit_error(m_url_bytes, m_limits.max_url_bytes, "link target");
    (void)core::register_hyperlink(m_document, m_seen_urls, text);
    return text;
}

// A source node gives at most one output node, so the reserve is enough. Empty text, code and
// alternative text are skipped before an identifier is taken, so when nothing is appended, no
// identifier was spent. On failure, out keeps the nodes converted before it.
core::Result<void> Converter::inlines(std::vector<MarkdownInline>& inlines, std::vector<core::Inline>& out) {
    out.reserve(out.size() + inlines.size());
    for (MarkdownInline& node : inlines) {
        core::Result<void> converted = std::visit(
            core::Overloaded{
                [&](TextInline& text) -> core::Result<void> {
                    if (text.text.empty())
                        return {};
                    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                    core::TextStyle style;
                    style.bold = text.bold;
                    style.italic = text.italic;
                    style.strikethrough = text.strikethrough;
                    out.push_back(core::Inline{core::TextInline{id, std::move(text.text), style}});
                    return {};
                },
                [&](CodeInline& code) -> core::Result<void> {
                    if (code.text.empty())
                        return {};
                    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                    out.push_back(core::Inline{core::CodeInline{id, std::move(code.text)}});
                    return {};
                },
                [&](LinkInline& link) -> core::Result<void> {
                    // The link takes its identifier before its children take theirs, so it has the
                    // lower number. A link is kept even when its content turns out empty.
                    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                    ZARN_TRY_ASSIGN(std::string url, link_url(link.url));
                    core::LinkInline converted{id, std::move(url), {}};
                    // Needs this-> because the parameter of the same name hides the method.
                    ZARN_TRY(this->inlines(link.children, converted.content));
                    out.push_back(core::Inline{std::move(converted)});
                    return {};
                },
                [&](ImageInline& image) -> core::Result<void> {
                    // The image itself is not kept, only its alternative text.
                    if (image.alt.empty())
                        return {};
                    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                    out.push_back(core::Inline{core::TextInline{id, std::move(image.alt), core::TextStyle{}}});
                    return {};
                },
                [&](SoftBreak&) -> core::Result<void> {
                    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                    out.push_back(core::Inline{core::SoftBreak{id}});
                    return {};
                },
                [&](HardBreak&) -> core::Result<void> {
                    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                    out.push_back(core::Inline{core::LineBreak{id}});
                    return {};
                },
            },
            node.value);
        ZARN_TRY(converted);
    }
    return {};
}

// Builds exactly column_count cells whatever the source row holds. With 3 columns, a row of 2
// cells gets a third with an empty paragraph, and a row of 4 loses its last.
core::Result<core::TableRow> Converter::row(std::vector<MarkdownCell>& cells, std::uint64_t column_count,
                                            bool header) {
    ZARN_TRY_ASSIGN(core::NodeId row_id, next_id());
    core::TableRow row{row_id, {}, header};
    row.cells.reserve(column_count);
    for (std::uint64_t i = 0; i < column_count; ++i) {
        // Identifiers run from the outside in: if the row took 10, the first cell is 11, its
        // paragraph 12 and a text in it 13. The paragraph stays even when empty, so its identifier
        // can be taken up front.
        ZARN_TRY_ASSIGN(core::NodeId cell_id, next_id());
        ZARN_TRY_ASSIGN(core::NodeId paragraph_id, next_id());
        core::ParagraphBlock paragraph{paragraph_id, {}};
        if (i < cells.size())
            ZARN_TRY(inlines(cells[i], paragraph.content));
        core::TableCell cell;
        cell.id = cell_id;
        cell.content.push_back(core::Block{std::move(paragraph)});
        row.cells.push_back(std::move(cell));
    }
    return row;
}

// The table reaches out only after all its rows are converted, so a failure leaves no partial
// table there, though the identifiers taken so far stay spent.
core::Result<void> Converter::table(TableBlock& table, std::vector<core::Block>& out) {
    ZARN_TRY_ASSIGN(core::NodeId id, next_id());
    core::Table converted;
    converted.rows.reserve(1 + table.rows.size());
    ZARN_TRY_ASSIGN(core::TableRow header, row(table.header, table.column_count, true));
    converted.rows.push_back(std::move(header));
    for (auto& cells : table.rows) {
        ZARN_TRY_ASSIGN(core::TableRow body, row(cells, table.column_count, false));
        converted.rows.push_back(std::move(body));
    }
    converted.num_columns = table.column_count;
    // Matches the single header row pushed ahead of the body rows.
    converted.header_row_count = 1;
    out.push_back(core::Block{core::TableBlock{id, std::move(converted)}});
    return {};
}

// Appends at most one block to out. Lists and quotes go back through blocks for their children, so
// the recursion is as deep as their nesting.
core::Result<void> Converter::block(MarkdownBlock& block, std::vector<core::Block>& out) {
    return std::visit(
        core::Overloaded{
            [&](HeadingBlock& heading) -> core::Result<void> {
                std::vector<core::Inline> content;
                // The content is converted first because a heading with nothing in it is dropped
                // and must not spend an identifier. The heading's number is therefore above its
                // content's: if its only text takes 5, the heading takes 6.
                ZARN_TRY(inlines(heading.inlines, content));
                if (content.empty())
                    return {};
                ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                out.push_back(core::Block{core::HeadingBlock{id, heading.level, std::move(content)}});
                return {};
            },
            [&](ParagraphBlock& paragraph) -> core::Result<void> {
                std::vector<core::Inline> content;
                // Same order as for a heading. A paragraph that holds only images without
                // alternative text yields no block.
                ZARN_TRY(inlines(paragraph.inlines, content));
                if (content.empty())
                    return {};
                ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                out.push_back(core::Block{core::ParagraphBlock{id, std::move(content)}});
                return {};
            },
            [&](CodeBlock& code) -> core::Result<void> {
                // Kept even when its text is empty, unlike inline code.
                ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                out.push_back(core::Block{core::CodeBlock{id, std::move(code.text), std::move(code.language)}});
                return {};
            },
            [&](ThematicBreakBlock&) -> core::Result<void> {
                ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                out.push_back(core::Block{core::ThematicBreakBlock{id}});
                return {};
            },
            [&](ListBlock& list) -> core::Result<void> {
                // Here the container comes first. With 20 as the next identifier, a list of one
                // item holding a one-text paragraph gives list 20, item 21, text 22 and paragraph
                // 23.
                ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                core::ListBlock converted;
                converted.id = id;
                converted.kind = list.ordered ? core::ListKind::Ordered : core::ListKind::Unordered;
                converted.start = list.start;
                converted.items.reserve(list.items.size());
                for (auto& item : list.items) {
                    ZARN_TRY_ASSIGN(core::NodeId item_id, next_id());
                    core::ListItem converted_item{item_id, {}};
                    ZARN_TRY(blocks(item, converted_item.content));
                    converted.items.push_back(std::move(converted_item));
                }
                out.push_back(core::Block{std::move(converted)});
                return {};
            },
            [&](TableBlock& table) -> core::Result<void> { return this->table(table, out); },
            [&](QuoteBlock& quote) -> core::Result<void> {
                ZARN_TRY_ASSIGN(core::NodeId id, next_id());
                // A quote becomes a section whose role marks it as a quotation. It is filled
                // completely before it is pushed.
                core::SectionBlock section{id, core::section_role_from_name("blockquote"), {}};
                ZARN_TRY(blocks(quote.blocks, section.children));
                out.push_back(core::Block{std::move(section)});
                return {};
            },
            [&](ImageBlock& image) -> core::Result<void> {
                // The image itself is not kept, only its alternative text.
                if (image.alt.empty())
                    return {};
                // The paragraph exists to carry the text, so this one image spends two
                // identifiers.
                ZARN_TRY_ASSIGN(core::NodeId paragraph_id, next_id());
                ZARN_TRY_ASSIGN(core::NodeId text_id, next_id());
                core::ParagraphBlock paragraph{paragraph_id, {}};
                paragraph.content.push_back(core::Inline{core::TextInline{text_id, std::move(image.alt), {}}});
                out.push_back(core::Block{std::move(paragraph)});
                return {};
            },
        },
        block.value);
}

// Leaves each converted node as a thematic break, so passing the same vector again would give a
// row of breaks instead of the content. After a failure, out holds the blocks that came before the
// failing one.
core::Result<void> Converter::blocks(std::vector<MarkdownBlock>& blocks, std::vector<core::Block>& out) {
    out.reserve(out.size() + blocks.size());
    for (MarkdownBlock& node : blocks) {
        ZARN_TRY(block(node, out));
        // The converted block is dropped at once, so its memory serves the
        // blocks that follow and the two trees never both stand whole.
        node.value = ThematicBreakBlock{};
    }
    return {};
}

// The top-level blocks in batches of a few thousand. Each batch is freed as
// soon as its blocks are converted, so the list of a long document's blocks,
// reserved for the parse, does not stand beside the finished Document.
std::vector<std::vector<MarkdownBlock>> into_batches(std::vector<MarkdownBlock> blocks) {
    constexpr std::size_t batch_size = 4096;
    std::vector<std::vector<MarkdownBlock>> batches;
    // 10000 blocks make batches of 4096, 4096 and 1808, and the reserve is 10000 / 4096 + 1 = 3.
    // An exact multiple reserves one too many; an empty list gives no batches.
    batches.reserve(blocks.size() / batch_size + 1);
    for (std::size_t begin = 0; begin < blocks.size(); begin += batch_size) {
        std::size_t end = std::min(blocks.size(), begin + batch_size);
        // Move iterators take each block's contents over, where plain ones would copy whole trees.
        // The emptied source vector is a by-value parameter, so its storage goes away with the
        // call.
        batches.emplace_back(std::make_move_iterator(blocks.begin() + std::ptrdiff_t(begin)),
                             std::make_move_iterator(blocks.begin() + std::ptrdiff_t(end)));
    }
    return batches;
}

}  // namespace

// The whole text counts as one page with index 0. No selection takes it, and so does a list such
// as 0 and 4; a list with just 1, or an empty list, does not.
bool selects_content(const core::OpenOptions& options) {
    if (!options.pages)
        return true;
    return std::find(options.pages->begin(), options.pages->end(), std::uint64_t(0)) != options.pages->end();
}

// Member order matters. The converter is built from document and limits, so both must be declared
// before it; its destructor, which writes the counter back, then runs while document still exists.
// Since the converter refers to its sibling members, a State must stay at the address where it was
// built, which the unique_ptr ensures.
struct StretchConverter::State {
    // this->limits is the member copy. The parameter would leave the converter with a reference
    // that may dangle after construction.
    explicit State(const ConvertLimits& limits) : limits(limits), converter(document, this->limits) {}

    // Supplies the identifier counter and receives the registered links; the converted blocks go
    // to the caller's out instead.
    core::Document document = empty_document();
    ConvertLimits limits;
    Converter converter;
    // The failure's message and kind, given again to any later stretch.
    std::optional<std::string> failure;
    core::ErrorKind failure_kind = core::ErrorKind::Unspecified;
};

StretchConverter::StretchConverter(const ConvertLimits& limits) : m_state(std::make_unique<State>(limits)) {}

// Defined here because destroying the unique_ptr needs State to be a complete type.
StretchConverter::~StretchConverter() = default;

// Once a failure is stored, the converter is not run again: an empty success goes to kept, which
// answers with the stored error.
core::Result<void> StretchConverter::convert(std::vector<MarkdownBlock>& blocks, std::vector<core::Block>& out) {
    return kept(m_state->failure ? core::Result<void>{} : m_state->converter.blocks(blocks, out));
}

core::Result<void> StretchConverter::convert_inlines(std::vector<MarkdownInline>& inlines,
                                                     std::vector<core::Inline>& out) {
    return kept(m_state->failure ? core::Result<void>{} : m_state->converter.inlines(inlines, out));
}

core::Result<void> StretchConverter::take_block_id() {
    return kept(m_state->failure ? core::Result<void>{} : m_state->converter.take_id());
}

// The first failure is returned as it came, after its message and kind are noted. Later calls get
// a new Error built from those two, and their argument is ignored.
core::Result<void> StretchConverter::kept(core::Result<void> converted) {
    if (m_state->failure)
        return core::Error(*m_state->failure, m_state->failure_kind);
    if (!converted.ok()) {
        m_state->failure = converted.error().message();
        m_state->failure_kind = core::classified_kind(converted.error());
    }
    return converted;
}

core::Result<core::Document> markdown_to_document(MarkdownDocument document, const core::OpenOptions& options,
                                                  const ConvertLimits& limits) {
    if (!selects_content(options))
        return empty_document();
    // The warnings reached the sink when the document was loaded; sending
    // them again here would report every fault twice.
    core::Document converted = empty_document();
    std::vector<std::vector<MarkdownBlock>> batches = into_batches(std::move(document.blocks));
    std::size_t total = 0;
    for (const auto& batch : batches)
        total += batch.size();
    // One reserve for all batches keeps the top-level array from being regrown and moved at each
    // batch, since blocks reserves only for the batch it is given.
    converted.content.reserve(total);
    {
        // The inner scope ends the converter before the return, so its destructor stores the next
        // free identifier in converted before the document is handed over.
        Converter converter(converted, limits);
        for (std::vector<MarkdownBlock>& batch : batches) {
            ZARN_TRY(converter.blocks(batch, converted.content));
            // clear would keep the capacity; swapping with an empty vector releases the batch's
            // memory now.
            std::vector<MarkdownBlock>().swap(batch);
        }
    }
    return converted;
}

}  // namespace zarn::markdown
