#include "app/src/format/pdf/page_blocks.h"

#include "app/src/format/pdf/presentation_records.h"
#include "core/src/document/builders.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarn::app {

namespace {

// Sizes up to 409.5 pt are counted in a flat table indexed by key; the rare
// larger ones are sorted and counted apart, so a page of a hundred thousand
// distinct sizes still costs one sort.
constexpr std::size_t flat_key_count = 4096;

constexpr double minimum_counted_size = 0.5;

// A table or image block with the height that places it among the lines.
struct PlacedBlock {
    double score = 0;
    core::Block block;
};

struct Histogram {
    std::vector<std::uint64_t> flat;
    std::vector<std::int32_t> other;
};

// A NaN size is counted (as 0), like any size not below the minimum.
bool counted(const core::TextSpan& span) { return !span.is_invisible && !(span.font_size < minimum_counted_size); }

// The winner of the histogram: the key with the largest count, and of keys
// with equal counts the smallest one.
struct BestKey {
    std::int32_t key = 0;
    std::uint64_t count = 0;

    void offer(std::int32_t candidate, std::uint64_t candidate_count) {
        if (candidate_count > count || (candidate_count == count && candidate_count > 0 && candidate < key)) {
            key = candidate;
            count = candidate_count;
        }
    }
};

std::int32_t size_key(double font_size) {
    return pdf::saturating_cast<std::int32_t>(std::round(font_size * 10.0));
}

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

void count_size(std::vector<std::uint64_t>& flat, std::vector<std::int32_t>& other, double font_size) {
    const std::int32_t key = size_key(font_size);
    if (key >= 0 && std::size_t(key) < flat_key_count) {
        if (flat.empty())
            flat.resize(flat_key_count);
        ++flat[std::size_t(key)];
    } else {
        other.push_back(key);
    }
}

// The most frequent key as a size; `other` is sorted in place.
double best_size(const std::vector<std::uint64_t>& flat, std::vector<std::int32_t>& other) {
    BestKey best;
    for (std::size_t key = 0; key < flat.size(); ++key)
        best.offer(std::int32_t(key), flat[key]);
    std::sort(other.begin(), other.end());
    for (std::size_t start = 0; start < other.size();) {
        std::size_t end = start;
        while (end < other.size() && other[end] == other[start])
            ++end;
        best.offer(other[start], end - start);
        start = end;
    }
    if (best.count == 0)
        return default_body_size;
    return double(best.key) / 10.0;
}

}  // namespace

double page_body_size(std::span<const core::TextLine> lines) {
    Histogram histogram;
    for (const core::TextLine& line : lines) {
        for (const core::TextSpan& span : line.spans) {
            if (counted(span))
                count_size(histogram.flat, histogram.other, span.font_size);
        }
    }
    return best_size(histogram.flat, histogram.other);
}

double document_body_size(const DocumentBodySize& sizes) {
    std::vector<std::int32_t> other = sizes.other;
    return best_size(sizes.flat, other);
}

void settle_short_page_levels(core::Document& document, const DocumentBodySize& sizes) {
    if (sizes.short_page_lines.empty())
        return;
    const double body_size = document_body_size(sizes);
    for (const DocumentBodySize::PendingLine& line : sizes.short_page_lines) {
        core::Block& block = document.content[line.block_index];
        const std::uint8_t level = heading_level(line.mean_size, std::max(body_size, line.page_body_size));
        if (auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
            if (level == 0)
                block = core::Block{core::ParagraphBlock{heading->id, std::move(heading->content)}};
            else
                heading->level = level;
        } else if (auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value); paragraph && level > 0) {
            block = core::Block{core::HeadingBlock{paragraph->id, level, std::move(paragraph->content)}};
        }
    }
}

std::uint8_t heading_level(double mean_size, double body_size) {
    if (!(body_size > 0))
        return 0;
    if (mean_size > 1.8 * body_size)
        return 1;
    if (mean_size > 1.5 * body_size)
        return 2;
    if (mean_size > 1.2 * body_size)
        return 3;
    return 0;
}

core::Result<void> append_page_blocks(PageBlockInput page, PageNodeContext& context,
                                      DocumentBodySize* document_sizes) {
    core::Document& document = context.document;
    const double body_size = page_body_size(page.lines);
    bool short_page = false;
    if (document_sizes) {
        std::size_t visible_lines = 0;
        for (const core::TextLine& line : page.lines) {
            bool visible = false;
            for (const core::TextSpan& span : line.spans) {
                visible = visible || !span.is_invisible;
                if (counted(span))
                    count_size(document_sizes->flat, document_sizes->other, span.font_size);
            }
            visible_lines += visible ? 1 : 0;
        }
        short_page = visible_lines < min_lines_for_page_body_size;
    }
    // Where each line block lands in the document, for the short pages.
    std::vector<double> line_means;

    std::vector<core::Block> line_blocks;
    std::vector<double> line_scores;
    line_blocks.reserve(page.lines.size());
    line_scores.reserve(page.lines.size());
    for (core::TextLine& line : page.lines) {
        std::vector<core::TextSpan>& spans = line.spans;
        std::erase_if(spans, [](const core::TextSpan& span) { return span.is_invisible; });
        if (spans.empty())
            continue;
        double size_sum = 0;
        double top = -std::numeric_limits<double>::infinity();
        for (const core::TextSpan& span : spans) {
            size_sum += span.font_size;
            top = pdf::fold_max(top, span.y + span.font_size);
        }
        const double mean_size = size_sum / double(spans.size());
        const std::uint8_t level = heading_level(mean_size, body_size);
        if (short_page)
            line_means.push_back(mean_size);
        ZARN_TRY_ASSIGN(std::vector<core::Inline> inlines, collect_line_inlines(std::move(spans), context));
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(document));
        set_page_assignment(context, id);
        if (level > 0)
            line_blocks.push_back(core::Block{core::HeadingBlock{id, level, std::move(inlines)}});
        else
            line_blocks.push_back(core::Block{core::ParagraphBlock{id, std::move(inlines)}});
        line_scores.push_back(top);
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
    std::size_t next_placed = 0;
    for (std::size_t line = 0; line < line_blocks.size(); ++line) {
        while (next_placed < placed.size() && placed[next_placed].score > line_scores[line])
            document.content.push_back(std::move(placed[next_placed++].block));
        if (short_page)
            document_sizes->short_page_lines.push_back({document.content.size(), line_means[line], body_size});
        document.content.push_back(std::move(line_blocks[line]));
    }
    for (; next_placed < placed.size(); ++next_placed)
        document.content.push_back(std::move(placed[next_placed].block));
    return {};
}

}  // namespace zarn::app
