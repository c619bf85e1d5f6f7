/*
 * Runs a tiling pattern's content as a nested run and packs what it painted into a cell that
 * several fills can share. A request is answered from the kept cells if possible, then checked for
 * recursion and depth, then charged to the budgets, and only then run. The paint has to be moved
 * out while the nested run is still in place, because its output is separate from the page's. The
 * same packing serves any other nested run whose paint is to be kept.
 */
#include "pdf/src/content/interpreter/pattern_cell.h"

#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/interpreter/form_xobject.h"
#include "pdf/src/content/interpreter/nested_run.h"
#include "pdf/src/content/interpreter/span_box.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/content/paint_resources.h"
#include "pdf/src/limits.h"

#include "core/src/document/presentation.h"

#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

// Marks a cell as running for as long as it runs.
class RunningCell {
public:
    // pattern_cell refuses a reference that is already marked, so the insert is new and the
    // matching erase cannot remove an outer cell's mark. A tile without a reference leaves no mark
    // and is held back by the depth alone.
    RunningCell(PatternCells& cells, const std::optional<ObjRef>& ref) : m_cells(cells), m_ref(ref) {
        if (m_ref)
            m_cells.running.insert(*m_ref);
        ++m_cells.depth;
    }
    // Undoing both in the destructor keeps the set and the depth right even when the cell's run
    // ends in an exception.
    ~RunningCell() {
        if (m_ref)
            m_cells.running.erase(*m_ref);
        --m_cells.depth;
    }
    // A copy would erase the mark and lower the depth a second time.
    RunningCell(const RunningCell&) = delete;
    RunningCell& operator=(const RunningCell&) = delete;

private:
    PatternCells& m_cells;
    std::optional<ObjRef> m_ref;
};

// Each part set here stands in for the run's own while the cell runs. The resource tables are read
// from the tile's /Resources alone, so names in the cell do not reach the page's tables.
NestedRunParts cell_parts(ContentInterpreter& run, const TilingPattern::Tile& tile) {
    PdfResolver& resolver = *run.environment.resolver;
    PdfDiagnosticsSink& sink = *run.environment.sink;
    NestedRunParts parts;
    parts.text.emplace();
    parts.marked.emplace();
    // A fresh state: the CTM, and the space patterns inside the cell are
    // placed in, are the pattern space; no clip, default colours.
    parts.graphics.emplace();
    // Images are kept for drawing only where the page keeps their samples;
    // text keeps its glyph lists as the page's does.
    CollectSwitches collect = run.collect;
    collect.images = run.collect.images && run.collect.image_samples == core::ImageSamples::Kept;
    parts.collect = collect;
    // The cell's images count against the page's image limits: it starts
    // from what the page and the cells before it hold.
    RunOutput& output = parts.output.emplace();
    output.image_bytes = run.output.image_bytes;
    // The new output has no images yet, so the total goes in here: a page with 3 images of its own
    // and 2 in earlier cells starts the cell at 5.
    output.images_in_cells = run.output.images.size() + run.output.images_in_cells;
    parts.path.emplace();
    ColorSpaceTables color_spaces;
    color_spaces.references = load_resource_category(tile.resources, "ColorSpace", resolver, sink);
    color_spaces.direct_patterns = load_pattern_color_spaces(tile.resources, resolver);
    parts.color_spaces = std::move(color_spaces);
    parts.pattern_resources = load_pattern_resources(tile.resources, resolver);
    parts.shading_resources = load_shading_resources(tile.resources, resolver);
    parts.named_resources = load_named_resource_refs(tile.resources, resolver, sink, *run.fonts.direct);
    return parts;
}

core::SharedName shared_name(const std::shared_ptr<const std::string>& name) {
    return name ? core::SharedName(std::optional<std::string>(*name)) : core::SharedName();
}

// Assets and placements grow in step, one of each per image, so the placement at index n refers to
// the asset at index n.
void keep_images(core::PatternCell& cell, std::vector<PdfImage> images) {
    cell.images.reserve(images.size());
    cell.image_placements.reserve(images.size());
    for (PdfImage& image : images) {
        core::ImagePlacement& placement = cell.image_placements.emplace_back();
        // Turns origin and size into corners: x 10, y 20, w 30, h 40 becomes 10, 20, 40, 60.
        placement.bbox = core::BoundingBox{image.x, image.y, image.x + image.w, image.y + image.h};
        // Read before the asset is pushed, when the size is still the index the asset will get.
        placement.asset_index = cell.images.size();
        placement.width = image.width;
        placement.height = image.height;
        placement.color_space = std::move(image.color_space);
        placement.z_index = image.z_index;
        placement.is_mask = image.is_mask;
        placement.mask_color = image.mask_color;
        placement.soft_mask = std::move(image.soft_mask);
        placement.soft_mask_width = image.soft_mask_width;
        placement.soft_mask_height = image.soft_mask_height;
        placement.ctm = image.ctm;
        placement.alpha = image.alpha;
        placement.blend_mode = image.blend_mode;
        placement.clip = std::move(image.clip);
        placement.mask_group = std::move(image.mask_group);
        cell.images.push_back(core::ImageAsset{std::move(image.data), asset_format(image.filter), image.width,
                                               image.height, image.bits_per_component});
    }
}

void keep_text(core::PatternCell& cell, std::vector<PdfTextSpan> spans) {
    cell.text_runs.reserve(spans.size());
    for (PdfTextSpan& span : spans) {
        core::RawSpan& raw = cell.text_runs.emplace_back();
        raw.bbox = raw_span_box(span);
        raw.font_name = shared_name(span.font_name);
        raw.font_id = shared_name(span.font_id);
        // These are shared pointers, so the comparison is by object and not by text; the key is
        // left unset when both point to the same string.
        if (span.font_key != span.font_id)
            raw.font_key = shared_name(span.font_key);
        raw.font_size = span.font_size;
        raw.is_invisible = span.is_invisible;
        raw.alpha = span.alpha;
        raw.blend_mode = span.blend_mode;
        raw.clip = std::move(span.clip);
        raw.mask_group = std::move(span.mask_group);
        // Moves only the TextRun base of the span. It has to follow raw_span_box, which reads the
        // whole span.
        static_cast<core::TextRun&>(raw) = std::move(static_cast<core::TextRun&>(span));
    }
}

}  // namespace

// Call this while the nested run is in place; afterwards run.output is the caller's again and its
// paint would be taken instead. The image byte count is not carried over, so callers save it
// themselves.
void keep_nested_paint(core::PatternCell& cell, ContentInterpreter& run) {
    cell.paths = std::move(run.output.paint_paths);
    cell.shadings = std::move(run.output.paint_shadings);
    cell.patterns = std::move(run.output.paint_patterns);
    keep_images(cell, std::move(run.output.images));
    keep_text(cell, std::move(run.output.spans));
}

std::shared_ptr<const core::PatternCell> pattern_cell(ContentInterpreter& run, const TilingPattern::Tile& tile) {
    PatternCells& cells = run.pattern_cells;
    if (tile.stream_ref) {
        auto found = cells.by_pattern.find(*tile.stream_ref);
        if (found != cells.by_pattern.end())
            return found->second;
        // If A's cell fills with B and B's cell fills with A, the inner A is found running and
        // gets null. B is then kept with that fill painted flat.
        if (cells.running.contains(*tile.stream_ref))
            return nullptr;
    }
    // This also stops chains of tiles without references, which the running set cannot see. A
    // refusal is not kept, so the same pattern can still run from a shallower place.
    if (cells.depth >= limits::max_pattern_cell_depth)
        return nullptr;
    // The operators are charged first; when they cannot be paid, no form run is taken from the
    // document's budget.
    if (!spend_operators(run, form_run_cost(tile.content.size())) ||
        !spend_document(run, ContentBudgetKind::FormRuns, 1))
        return nullptr;

    auto cell = std::make_shared<core::PatternCell>();
    std::uint64_t image_bytes = run.output.image_bytes;
    {
        const RunningCell running(cells, tile.stream_ref);
        NestedRun nested(run, cell_parts(run, tile));
        // The content is viewed in place and not copied, so the tile must stay unchanged until the
        // run ends.
        interpret_content(run, std::string_view(reinterpret_cast<const char*>(tile.content.data()),
                                                tile.content.size()));
        keep_nested_paint(*cell, run);
        // The nested count began at the page's own, so it replaces that count and is not added:
        // 500 bytes before and 200 in the cell give 700. It is read here because the nested output
        // is gone after this block.
        image_bytes = run.output.image_bytes;
    }
    run.output.image_bytes = image_bytes;
    run.output.images_in_cells += cell->image_placements.size();
    if (tile.stream_ref)
        cells.by_pattern.emplace(*tile.stream_ref, cell);
    return cell;
}

}  // namespace zarn::pdf
