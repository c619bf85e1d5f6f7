#include "doc/src/convert.h"

#include "core/src/document/builders.h"
#include "doc/src/run_index.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <utility>

namespace zarn::doc {
namespace {

// Outline levels past 8 mark body text.
constexpr std::uint8_t body_text_outline_level = 9;
constexpr std::size_t list_levels = 9;

// The style of a character run as the model holds it: size in points and
// the font's name when the run names a font the table has.
core::TextStyling run_styling(const DocCharRun& run, std::span<const std::string> fonts) {
    core::TextStyling styling;
    if (run.font_size)
        styling.font_size = double(*run.font_size) / 2;
    if (run.font_index && *run.font_index < fonts.size())
        styling.font_name = fonts[*run.font_index];
    return styling;
}

core::Result<core::Inline> text_inline(core::Document& document, std::string_view text, const DocCharRun* run,
                                       const InlineSources& sources) {
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
    core::TextInline inline_text{id, std::string(text), {}};
    if (run) {
        inline_text.style.bold = run->bold.value_or(false);
        inline_text.style.italic = run->italic.value_or(false);
        if (!sources.text_styling)
            return core::Inline{std::move(inline_text)};
        core::TextStyling styling = run_styling(*run, sources.fonts);
        if (styling.font_size || styling.font_name)
            ZARN_TRY(core::presentation_mut(document).text_styling.set(id, std::move(styling)));
    }
    return core::Inline{std::move(inline_text)};
}

// A list being gathered, one per level still open: the outermost first.
struct OpenList {
    std::uint16_t list_format = 0;
    std::uint8_t level = 0;
    core::ListBlock block;
};

// Gathers consecutive list paragraphs into lists nested by level. A
// paragraph one level deeper than the open list starts a list inside the
// open list's last item; one at a shallower level closes the deeper lists.
// A paragraph of another list override, and any other block, closes all.
// Numbers count on per override and level across interruptions, and a
// level starts anew after an item of a shallower level, as Word numbers.
class ListGatherer {
public:
    explicit ListGatherer(core::Document& out) : m_out(out) {}

    core::Result<void> add(const DocListItemPlace& where, core::ListItem item) {
        if (!m_open.empty() && m_open.front().list_format != where.list_format)
            close_all();
        while (!m_open.empty() && m_open.back().level > where.level)
            close_innermost();
        const std::uint64_t number = count(where);
        if (m_open.empty() || m_open.back().level < where.level) {
            ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(m_out));
            core::ListBlock block{id, {}, where.place.kind, number, where.place.numbering};
            m_open.push_back(OpenList{where.list_format, where.level, std::move(block)});
        }
        m_open.back().block.items.push_back(std::move(item));
        return {};
    }

    void close_all() {
        while (!m_open.empty())
            close_innermost();
    }

private:
    std::uint64_t count(const DocListItemPlace& where) {
        std::array<std::optional<std::uint64_t>, list_levels>& numbers = m_numbers[where.list_format];
        const std::size_t level = std::min<std::size_t>(where.level, list_levels - 1);
        std::optional<std::uint64_t>& number = numbers[level];
        number = number ? *number + (*number < UINT64_MAX ? 1 : 0) : where.place.start;
        for (std::size_t deeper = level + 1; deeper < list_levels; ++deeper)
            numbers[deeper].reset();
        return *number;
    }

    void close_innermost() {
        core::ListBlock block = std::move(m_open.back().block);
        m_open.pop_back();
        if (m_open.empty())
            m_out.content.push_back(core::Block{std::move(block)});
        else
            m_open.back().block.items.back().content.push_back(core::Block{std::move(block)});
    }

    core::Document& m_out;
    std::vector<OpenList> m_open;  // at most nine, one per level
    std::unordered_map<std::uint16_t, std::array<std::optional<std::uint64_t>, list_levels>> m_numbers;
};

}  // namespace

std::optional<std::uint8_t> doc_heading_level(const ParaRunIndex& runs, const DocStyleSheet& styles,
                                              const DocParagraph& paragraph) {
    const DocParaRun* run = runs.first_overlapping(paragraph.cp_start, paragraph.cp_end);
    if (!run)
        return std::nullopt;
    if (run->format.outline_level) {
        const std::uint8_t outline = *run->format.outline_level;
        if (outline >= body_text_outline_level)
            return std::nullopt;
        return std::uint8_t(std::min(outline + 1, 6));
    }
    if (!styles.styles.empty())
        return doc_style_heading_level(styles, run->istd);
    if (run->istd < 1 || run->istd > 9)
        return std::nullopt;
    return std::uint8_t(std::min<std::uint16_t>(run->istd, 6));
}

std::optional<DocListItemPlace> doc_list_item_place(const ParaRunIndex& runs, const DocStyleSheet& styles,
                                                    const DocListTables& lists, const DocParagraph& paragraph) {
    const DocParaRun* run = runs.first_overlapping(paragraph.cp_start, paragraph.cp_end);
    if (!run)
        return std::nullopt;
    const DocParagraphFormat format = doc_resolve_paragraph_format(styles, run->istd, run->format);
    if (!format.list_format)
        return std::nullopt;
    const std::uint8_t level = format.list_level.value_or(0);
    const std::optional<DocListPlace> place = doc_list_place(lists, *format.list_format, level);
    if (!place)
        return std::nullopt;
    return DocListItemPlace{*format.list_format, std::min<std::uint8_t>(level, list_levels - 1), *place};
}

core::Result<std::vector<core::Inline>> doc_paragraph_inlines(core::Document& document, const DocParagraph& paragraph,
                                                              const InlineSources& sources,
                                                              core::SeenUrls& seen_urls) {
    // The slices of nearly every paragraph fit in a few slots on the stack;
    // only a paragraph of more runs gathers them in a list.
    std::array<RunSlice, 16> few;
    std::vector<RunSlice> many;
    std::size_t count = 0;
    visit_run_slices(paragraph, sources.character_runs, [&](const RunSlice& slice) {
        if (count < few.size()) {
            few[count] = slice;
        } else {
            if (many.empty())
                many.assign(few.begin(), few.end());
            many.push_back(slice);
        }
        ++count;
        return true;
    });
    const std::span<const RunSlice> slices = many.empty() ? std::span<const RunSlice>(few).first(count)
                                                          : std::span<const RunSlice>(many);
    std::vector<core::Inline> inlines;
    const std::vector<LinkStretch> stretches = link_stretches(paragraph, sources.links);
    inlines.reserve(slices.size());
    // The link inline the last piece went into, while the next piece still
    // belongs to the same link.
    const DocLink* open_link = nullptr;
    std::size_t stretch = 0;
    for (const RunSlice& slice : slices) {
        std::size_t offset = std::size_t(slice.text.data() - paragraph.text.data());
        const std::size_t end = offset + slice.text.size();
        while (offset < end) {
            while (stretch < stretches.size() && stretches[stretch].end <= offset)
                ++stretch;
            const bool linked = stretch < stretches.size() && stretches[stretch].begin <= offset;
            const std::size_t piece_end =
                linked ? std::min(end, stretches[stretch].end)
                       : std::min(end, stretch < stretches.size() ? stretches[stretch].begin : end);
            const std::string_view text = std::string_view(paragraph.text).substr(offset, piece_end - offset);
            offset = piece_end;
            if (!linked) {
                open_link = nullptr;
                ZARN_TRY_ASSIGN(core::Inline piece, text_inline(document, text, slice.run, sources));
                inlines.push_back(std::move(piece));
                continue;
            }
            const DocLink* link = stretches[stretch].link;
            if (link != open_link) {
                ZARN_TRY_ASSIGN(core::NodeId link_id, core::alloc_node_id(document));
                (void)core::register_hyperlink(document, seen_urls, link->url);
                inlines.push_back(core::Inline{core::LinkInline{link_id, link->url, {}}});
                open_link = link;
            }
            ZARN_TRY_ASSIGN(core::Inline piece, text_inline(document, text, slice.run, sources));
            std::get_if<core::LinkInline>(&inlines.back().value)->content.push_back(std::move(piece));
        }
    }
    return inlines;
}

core::Result<std::vector<core::Block>> doc_story_blocks(core::Document& document,
                                                        std::span<const DocParagraph> paragraphs,
                                                        const InlineSources& sources, core::SeenUrls& seen_urls) {
    std::vector<core::Block> blocks;
    for (const DocParagraph& paragraph : paragraphs) {
        if (paragraph.text.empty())
            continue;
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                        doc_paragraph_inlines(document, paragraph, sources, seen_urls));
        blocks.emplace_back().value.emplace<core::ParagraphBlock>(core::ParagraphBlock{id, std::move(inlines)});
    }
    return blocks;
}

namespace {

// The headers (or footers) as one section, placed where they show: headers
// before the body, footers after everything.
core::Result<void> push_page_section(core::Document& document, std::span<const DocParagraph> paragraphs,
                                     core::SectionRoleKind role, const InlineSources& sources,
                                     core::SeenUrls& seen_urls) {
    ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, doc_story_blocks(document, paragraphs, sources, seen_urls));
    if (blocks.empty())
        return {};
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
    document.content.emplace_back(core::SectionBlock{id, core::SectionRole{role, {}}, std::move(blocks)});
    return {};
}

}  // namespace

namespace {

// Lets a paragraph's text go once its inlines hold it.
void release_text(DocParagraph& paragraph) {
    std::string().swap(paragraph.text);
    std::vector<CpBreak>().swap(paragraph.cp_breaks);
}

// Converted stories are let go whole.
void release_story(std::vector<DocParagraph>& paragraphs) { std::vector<DocParagraph>().swap(paragraphs); }

}  // namespace

core::Result<core::Document> doc_to_document(DocDocument document, DocConversion conversion) {
    core::Document out = core::new_document();
    out.metadata = document.metadata;
    const ParaRunIndex paragraph_runs(document.paragraph_runs);
    const InlineSources sources{document.character_runs, document.fonts, document.links, conversion.text_styling};
    core::SeenUrls seen_urls;
    ListGatherer lists(out);
    // Each table goes where it stands in the body, before the paragraph
    // that follows it; a table without a position goes after the body.
    std::size_t next_table = 0;
    auto push_tables_before = [&](std::size_t paragraph_index) -> core::Result<void> {
        std::size_t end = next_table;
        while (end < std::min(document.tables.size(), document.table_positions.size()) &&
               document.table_positions[end] <= paragraph_index)
            ++end;
        if (end == next_table)
            return {};
        lists.close_all();
        ZARN_TRY(core::push_table_blocks(
            out, std::span<const core::PageTable>(document.tables).subspan(next_table, end - next_table)));
        next_table = end;
        return {};
    };
    ZARN_TRY(push_page_section(out, document.headers, core::SectionRoleKind::Header, sources, seen_urls));
    release_story(document.headers);
    // Every body paragraph and table adds one block at most, and the
    // sections after them one each: room for all at once, so the list of
    // blocks is never copied as it grows.
    out.content.reserve(out.content.size() + document.paragraphs.size() + document.tables.size() + 5);
    for (std::size_t k = 0; k < document.paragraphs.size(); ++k) {
        ZARN_TRY(push_tables_before(k));
        DocParagraph& paragraph = document.paragraphs[k];
        if (paragraph.text.empty())
            continue;
        // A heading stays a heading when it is numbered too, as outline
        // numbering makes every heading of a document.
        const std::optional<std::uint8_t> level = doc_heading_level(paragraph_runs, document.styles, paragraph);
        const std::optional<DocListItemPlace> list_place =
            level ? std::nullopt
                  : doc_list_item_place(paragraph_runs, document.styles, document.lists, paragraph);
        if (list_place) {
            ZARN_TRY_ASSIGN(core::NodeId item_id, core::alloc_node_id(out));
            ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
            ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                            doc_paragraph_inlines(out, paragraph, sources, seen_urls));
            release_text(paragraph);
            core::ListItem item{item_id, {}};
            item.content.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
            ZARN_TRY(lists.add(*list_place, std::move(item)));
            continue;
        }
        lists.close_all();
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines, doc_paragraph_inlines(out, paragraph, sources, seen_urls));
        release_text(paragraph);
        core::Block& block = out.content.emplace_back();
        if (level)
            block.value.emplace<core::HeadingBlock>(core::HeadingBlock{id, *level, std::move(inlines)});
        else
            block.value.emplace<core::ParagraphBlock>(core::ParagraphBlock{id, std::move(inlines)});
    }
    lists.close_all();
    ZARN_TRY(core::push_table_blocks(
        out, std::span<const core::PageTable>(document.tables).subspan(next_table)));

    release_story(document.paragraphs);

    const std::pair<std::string_view, std::vector<DocParagraph>*> sections[] = {
        {"text-boxes", &document.text_boxes},
        {"footnotes", &document.footnotes},
        {"endnotes", &document.endnotes},
        {"headers-footers", &document.headers_footers},
    };
    for (const auto& [name, paragraphs] : sections) {
        ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, doc_story_blocks(out, *paragraphs, sources, seen_urls));
        ZARN_TRY(core::push_section(out, name, std::move(blocks)));
        release_story(*paragraphs);
    }
    ZARN_TRY(push_page_section(out, document.footers, core::SectionRoleKind::Footer, sources, seen_urls));
    return out;
}

}  // namespace zarn::doc
