#include "doc/src/convert.h"

#include "core/src/document/builders.h"
#include "doc/src/body_walk.h"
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
        std::vector<core::Block>& into = m_open.empty() ? m_out.content : m_open.back().block.items.back().content;
        into.emplace_back().value.emplace<core::ListBlock>(std::move(block));
    }

    core::Document& m_out;
    std::vector<OpenList> m_open;  // at most nine, one per level
    std::unordered_map<std::uint16_t, std::array<std::optional<std::uint64_t>, list_levels>> m_numbers;
};

}  // namespace

namespace {

// The heading level and list place of a paragraph whose first overlapping
// paragraph run is `run`.
std::optional<std::uint8_t> heading_level_of(const DocParaRun* run, const DocStyleSheet& styles) {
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

std::optional<DocListItemPlace> list_item_place_of(const DocParaRun* run, const DocStyleSheet& styles,
                                                   const DocListTables& lists) {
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

}  // namespace

std::optional<std::uint8_t> doc_heading_level(const ParaRunIndex& runs, const DocStyleSheet& styles,
                                              const DocParagraph& paragraph) {
    return heading_level_of(runs.first_overlapping(paragraph.cp_start, paragraph.cp_end), styles);
}

std::optional<DocListItemPlace> doc_list_item_place(const ParaRunIndex& runs, const DocStyleSheet& styles,
                                                    const DocListTables& lists, const DocParagraph& paragraph) {
    return list_item_place_of(runs.first_overlapping(paragraph.cp_start, paragraph.cp_end), styles, lists);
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
    document.content.emplace_back().value = core::SectionBlock{id, core::SectionRole{role, {}}, std::move(blocks)};
    return {};
}

}  // namespace

namespace {

// Lets a paragraph's text go once its inlines hold it.
void release_text(DocParagraph& paragraph) {
    std::string().swap(paragraph.text);
    paragraph.cp_breaks = {};
}

// Converted stories are let go whole.
void release_story(std::vector<DocParagraph>& paragraphs) { std::vector<DocParagraph>().swap(paragraphs); }

// The header or footer section of `story`, which is let go once converted.
core::Result<void> push_edge_section(core::Document& document, std::vector<DocParagraph>& story,
                                     core::SectionRoleKind role, const InlineSources& sources,
                                     core::SeenUrls& seen_urls) {
    ZARN_TRY(push_page_section(document, story, role, sources, seen_urls));
    release_story(story);
    return {};
}

}  // namespace

// Where the conversion stands: the header section comes first, the body
// a stretch at a time, then the side sections one a step, the footer
// section last.
enum class DocStage : std::uint8_t { Headers, Body, Sections, Footers, Done };

struct DocStretchConverter::State {
    State(DocDocument document, std::optional<DocBodySource> body, DocConversion conversion)
        : source(std::move(document)),
          body_source(std::move(body)),
          out(core::new_document()),
          paragraph_runs(body_source ? ParaRunList(body_source->paragraph_runs) : ParaRunList(source.paragraph_runs)),
          sources{source.character_runs, source.fonts, source.links, conversion.text_styling},
          lists(out) {
        out.metadata = source.metadata;
        if (body_source)
            body_walk = std::make_unique<DocBodyWalk>(*body_source, body_source->paragraph_runs);
    }

    // The next stretch of a walked body, after the tables the last one
    // left after its paragraphs. The body's paragraphs look up only the
    // body's links, the other stories only theirs: no link of one reaches
    // into the other.
    core::Result<void> fetch_body(std::size_t count) {
        ZARN_TRY(push_tables_before(SIZE_MAX));
        DocTables stretch;
        ZARN_TRY_ASSIGN(bool more, body_walk->next(count, stretch, body_links));
        body_done = !more;
        source.paragraphs = std::move(stretch.paragraphs);
        source.tables = std::move(stretch.tables);
        source.table_positions = std::move(stretch.table_positions);
        next_paragraph = 0;
        next_table = 0;
        sources.links = body_done ? std::span<const DocLink>(source.links) : std::span<const DocLink>(body_links);
        return {};
    }

    // The body tables standing before the paragraph `paragraph_index`.
    core::Result<void> push_tables_before(std::size_t paragraph_index) {
        std::size_t end = next_table;
        while (end < std::min(source.tables.size(), source.table_positions.size()) &&
               source.table_positions[end] <= paragraph_index)
            ++end;
        if (end == next_table)
            return {};
        lists.close_all();
        ZARN_TRY(core::push_table_blocks(
            out, std::span<const core::PageTable>(source.tables).subspan(next_table, end - next_table)));
        next_table = end;
        return {};
    }

    core::Result<void> push_body_paragraph(DocParagraph& paragraph) {
        // A heading stays a heading when it is numbered too, as outline
        // numbering makes every heading of a document.
        const DocParaRun* run = paragraph_runs.first_overlapping(paragraph.cp_start, paragraph.cp_end);
        const std::optional<std::uint8_t> level = heading_level_of(run, source.styles);
        const std::optional<DocListItemPlace> list_place =
            level ? std::nullopt : list_item_place_of(run, source.styles, source.lists);
        if (list_place) {
            ZARN_TRY_ASSIGN(core::NodeId item_id, core::alloc_node_id(out));
            ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(out));
            ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines,
                            doc_paragraph_inlines(out, paragraph, sources, seen_urls));
            release_text(paragraph);
            core::ListItem item{item_id, {}};
            item.content.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
            return lists.add(*list_place, std::move(item));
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
        return {};
    }

    // Up to `count` body paragraphs with the tables before them; past the
    // last, the open lists and the tables left over.
    core::Result<void> push_body(std::size_t count) {
        if (body_walk && !body_done && next_paragraph == source.paragraphs.size())
            ZARN_TRY(fetch_body(count));
        if (body_walk && !body_done && next_paragraph == source.paragraphs.size())
            return {};
        const std::size_t end = next_paragraph + std::min(count, source.paragraphs.size() - next_paragraph);
        for (; next_paragraph < end; ++next_paragraph) {
            ZARN_TRY(push_tables_before(next_paragraph));
            DocParagraph& paragraph = source.paragraphs[next_paragraph];
            if (!paragraph.text.empty())
                ZARN_TRY(push_body_paragraph(paragraph));
        }
        if (next_paragraph < source.paragraphs.size() || (body_walk && !body_done))
            return {};
        lists.close_all();
        ZARN_TRY(core::push_table_blocks(out, std::span<const core::PageTable>(source.tables).subspan(next_table)));
        next_table = source.tables.size();
        release_story(source.paragraphs);
        std::vector<core::PageTable>().swap(source.tables);
        stage = DocStage::Sections;
        return {};
    }

    core::Result<void> push_side_section() {
        const std::pair<std::string_view, std::vector<DocParagraph>*> sections[] = {
            {"text-boxes", &source.text_boxes},
            {"footnotes", &source.footnotes},
            {"endnotes", &source.endnotes},
            {"headers-footers", &source.headers_footers},
        };
        const auto& [name, paragraphs] = sections[next_section];
        ZARN_TRY_ASSIGN(std::vector<core::Block> blocks, doc_story_blocks(out, *paragraphs, sources, seen_urls));
        ZARN_TRY(core::push_section(out, name, std::move(blocks)));
        release_story(*paragraphs);
        if (++next_section == std::size(sections))
            stage = DocStage::Footers;
        return {};
    }

    DocDocument source;
    std::optional<DocBodySource> body_source;
    std::unique_ptr<DocBodyWalk> body_walk;  // when the body is walked
    std::vector<DocLink> body_links;          // the walked body's, so far
    bool body_done = false;
    core::Document out;
    const ParaRunIndex paragraph_runs;
    InlineSources sources;
    core::SeenUrls seen_urls;
    ListGatherer lists;
    DocStage stage = DocStage::Headers;
    std::size_t next_paragraph = 0;
    std::size_t next_table = 0;  // each table goes before the paragraph that follows it
    std::size_t next_section = 0;
};

DocStretchConverter::DocStretchConverter(DocDocument document, DocConversion conversion)
    : m_state(std::make_unique<State>(std::move(document), std::nullopt, conversion)) {}

DocStretchConverter::DocStretchConverter(DocTextDocument document, DocConversion conversion)
    : m_state(std::make_unique<State>(std::move(document.document), std::move(document.body), conversion)) {}

DocStretchConverter::~DocStretchConverter() = default;

core::Document& DocStretchConverter::document() { return m_state->out; }

core::Result<bool> DocStretchConverter::next(std::size_t paragraphs) {
    State& state = *m_state;
    switch (state.stage) {
    case DocStage::Headers:
        ZARN_TRY(push_edge_section(state.out, state.source.headers, core::SectionRoleKind::Header, state.sources,
                                   state.seen_urls));
        state.stage = DocStage::Body;
        return true;
    case DocStage::Body: ZARN_TRY(state.push_body(paragraphs)); return true;
    case DocStage::Sections: ZARN_TRY(state.push_side_section()); return true;
    case DocStage::Footers:
        ZARN_TRY(push_edge_section(state.out, state.source.footers, core::SectionRoleKind::Footer, state.sources,
                                   state.seen_urls));
        state.stage = DocStage::Done;
        return true;
    case DocStage::Done: return false;
    }
    return false;
}

core::Result<core::Document> doc_to_document(DocDocument document, DocConversion conversion) {
    // Every body paragraph and table adds one block at most, and the
    // sections around them one each: room for all at once, so the list of
    // blocks is never copied as it grows.
    const std::size_t blocks = document.paragraphs.size() + document.tables.size() + 6;
    DocStretchConverter converter(std::move(document), conversion);
    converter.document().content.reserve(blocks);
    for (;;) {
        ZARN_TRY_ASSIGN(bool more, converter.next(SIZE_MAX));
        if (!more)
            break;
    }
    return std::move(converter.document());
}

namespace {

// The link stretches of a paragraph: one per link it reaches when its
// characters sit at consecutive positions, else counted one by one.
std::uint64_t link_stretch_count(const DocParagraph& paragraph, std::span<const DocLink> links) {
    if (links.empty())
        return 0;
    if (!paragraph.cp_breaks.empty())
        return link_stretches(paragraph, links).size();
    std::uint64_t count = 0;
    auto link = std::partition_point(links.begin(), links.end(),
                                     [&](const DocLink& each) { return each.cp_end <= paragraph.cp_start; });
    for (; link != links.end() && link->cp_start < paragraph.cp_end; ++link)
        ++count;
    return count;
}

}  // namespace

std::uint64_t doc_node_id_bound(const DocDocument& document) {
    // The slices of character runs number at most max_formatting_slices
    // over all the stories (doc_open drops the runs past that), and one per
    // paragraph without runs. Each gives one inline piece, and each link
    // stretch three more: its link inline and the two cuts it makes.
    std::uint64_t bound = document.character_runs.empty() ? 0 : max_formatting_slices;
    // The six sections, and per paragraph its own node with a list and a
    // list item around it.
    bound += 6;
    for (const std::vector<DocParagraph>* story : text_stories(document))
        for (const DocParagraph& paragraph : *story)
            if (!paragraph.text.empty())
                bound += (document.character_runs.empty() ? 4 : 3) +
                         3 * link_stretch_count(paragraph, document.links);
    // A table, its rows, and per cell the cell, a paragraph and its text.
    for (const core::PageTable& table : document.tables) {
        bound += 1 + table.rows.size();
        for (const core::PageTableRow& row : table.rows)
            bound += 3 * row.cells.size();
    }
    return bound;
}

}  // namespace zarn::doc
