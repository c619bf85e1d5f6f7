#include "app/src/format/pdf/page_blocks.h"

#include "app/src/format/pdf/presentation_records.h"
#include "core/src/document/builders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarn::app {

namespace {

// A table or image block with the height that places it among the lines.
struct PlacedBlock {
    double score = 0;
    core::Block block;
};

// Tables and images by score, highest first, keeping their collection order
// on equal scores (tables were collected before images). NaN scores compare
// with nothing, so they are set apart first and follow all the others in
// their own order; the sort then sees only numbers.
void order_placed_blocks(std::vector<PlacedBlock>& placed) {
    auto numbers_end = std::stable_partition(placed.begin(), placed.end(),
                                             [](const PlacedBlock& record) { return !std::isnan(record.score); });
    std::stable_sort(placed.begin(), numbers_end,
                     [](const PlacedBlock& a, const PlacedBlock& b) { return a.score > b.score; });
}

}  // namespace

core::Result<void> append_page_blocks(PageBlockInput page, PageNodeContext& context, HeadingEvidence* headings) {
    core::Document& document = context.document;
    // A page converted alone settles its own headings.
    HeadingEvidence own_headings;
    HeadingEvidence& evidence = headings ? *headings : own_headings;
    SizeHistogram page_sizes;
    std::vector<LineShape> shapes;
    std::vector<TitleKey> title_keys;
    std::vector<TitleKey> title_leads;
    shapes.reserve(page.lines.size());

    std::vector<core::Block> line_blocks;
    std::vector<double> line_scores;
    line_blocks.reserve(page.lines.size());
    line_scores.reserve(page.lines.size());
    for (core::TextLine& line : page.lines) {
        std::vector<core::TextSpan>& spans = line.spans;
        std::erase_if(spans, [](const core::TextSpan& span) { return span.is_invisible; });
        if (spans.empty())
            continue;
        const std::string text = line_text(spans);
        shapes.push_back(measure_line(spans, text, line.set_apart, page_sizes));
        if (evidence.wants_title_keys()) {
            title_keys.push_back(title_key(text));
            title_leads.push_back(title_key(text_before_wide_gap(spans)));
        }
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines, collect_line_inlines(std::move(spans), context));
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
        set_page_assignment(context, id);
        line_blocks.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
        // The top edge of the line's highest span; NaN tops are passed over.
        line_scores.push_back(shapes.back().top);
    }

    std::vector<PlacedBlock> placed;
    placed.reserve(page.tables.size() + page.images.size());
    for (const core::PageTable& table : page.tables) {
        const double score = table.bbox ? table.bbox->y_max : 0.0;
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
        set_page_assignment(context, id);
        if (table.bbox)
            set_geometry(context, id, *table.bbox);
        ZARN_TRY_ASSIGN(std::vector<core::TableRow> rows, core::collect_table_rows(document, table.rows));
        core::Table converted{std::move(rows), table.num_columns, table.header_row_count,
                              table.may_continue_from_previous, table.may_continue_to_next};
        placed.push_back({score, core::Block{core::TableBlock{id, std::move(converted)}}});
    }

    const core::BoundingBox& rect = page.page_rect;
    const double page_area = (rect.x_max - rect.x_min) * (rect.y_max - rect.y_min);
    for (core::PageImage& image : page.images) {
        document.images.push_back(
            core::ImageAsset{std::move(image.data), image.format, image.width, image.height, image.bits_per_component});
        const std::uint64_t asset_index = document.images.size() - 1;
        double score = 0.0;
        if (image.bbox) {
            const core::BoundingBox& box = *image.bbox;
            score = box.y_max;
            // A page-filling image (a scan, a background) goes after the text
            // laid over it.
            const double area = (box.x_max - box.x_min) * (box.y_max - box.y_min);
            if (page_area > 0 && area > 0.8 * page_area)
                score = -std::numeric_limits<double>::infinity();
        }
        // A single pixel stretched over its box is a painted rule or dot
        // (a distiller draws rules so, thousands to a document), never a
        // picture: it is drawn, but takes no place among the page's blocks.
        if (image.width == 1 && image.height == 1) {
            if (image.bbox && context.presentation)
                context.presentation->image_placements.push_back(
                    image_placement(image, *image.bbox, asset_index, context.page_index));
            continue;
        }
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
        set_page_assignment(context, id);
        if (image.bbox) {
            set_geometry(context, id, *image.bbox);
            if (context.presentation)
                context.presentation->image_placements.push_back(
                    image_placement(image, *image.bbox, asset_index, context.page_index));
        }
        placed.push_back({score, core::Block{core::ImageBlock{id, core::ImageRef{asset_index}, std::move(image.alt_text)}}});
    }

    // Each table or image goes before the first line whose top lies below its
    // score. Records scored NaN or minus infinity lie above no line and end
    // the page. (A line's top ignores NaN, so it is never NaN itself.)
    order_placed_blocks(placed);
    std::vector<std::size_t> line_block_indices;
    line_block_indices.reserve(line_blocks.size());
    std::size_t next_placed = 0;
    for (std::size_t line = 0; line < line_blocks.size(); ++line) {
        while (next_placed < placed.size() && placed[next_placed].score > line_scores[line])
            document.content.push_back(std::move(placed[next_placed++].block));
        line_block_indices.push_back(document.content.size());
        document.content.push_back(std::move(line_blocks[line]));
    }
    for (; next_placed < placed.size(); ++next_placed)
        document.content.push_back(std::move(placed[next_placed].block));
    evidence.add_page(context.page_index, shapes, line_block_indices, title_keys, title_leads, page_sizes,
                      page.page_rect);
    if (!headings)
        settle_heading_levels(document, own_headings);
    return {};
}

}  // namespace zarn::app
