#include "pdf/src/content/interpreter/pattern_cell.h"

#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/interpreter/form_xobject.h"
#include "pdf/src/content/interpreter/nested_run.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/content/paint_resources.h"
#include "pdf/src/limits.h"

#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

// Marks a cell as running for as long as it runs.
class RunningCell {
public:
    RunningCell(PatternCells& cells, const std::optional<ObjRef>& ref) : m_cells(cells), m_ref(ref) {
        if (m_ref)
            m_cells.running.insert(*m_ref);
        ++m_cells.depth;
    }
    ~RunningCell() {
        if (m_ref)
            m_cells.running.erase(*m_ref);
        --m_cells.depth;
    }
    RunningCell(const RunningCell&) = delete;
    RunningCell& operator=(const RunningCell&) = delete;

private:
    PatternCells& m_cells;
    std::optional<ObjRef> m_ref;
};

NestedRunParts cell_parts(ContentInterpreter& run, const TilingPattern::Tile& tile) {
    PdfResolver& resolver = *run.environment.resolver;
    PdfDiagnosticsSink& sink = *run.environment.sink;
    NestedRunParts parts;
    parts.text.emplace();
    parts.marked.emplace();
    // A fresh state: the CTM, and the space patterns inside the cell are
    // placed in, are the pattern space; no clip, default colours.
    parts.graphics.emplace();
    CollectSwitches collect = run.collect;
    collect.images = false;
    collect.glyphs = false;
    parts.collect = collect;
    parts.output.emplace();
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

}  // namespace

std::shared_ptr<const core::PatternCell> pattern_cell(ContentInterpreter& run, const TilingPattern::Tile& tile) {
    PatternCells& cells = run.pattern_cells;
    if (tile.stream_ref) {
        auto found = cells.by_pattern.find(*tile.stream_ref);
        if (found != cells.by_pattern.end())
            return found->second;
        if (cells.running.contains(*tile.stream_ref))
            return nullptr;
    }
    if (cells.depth >= limits::max_pattern_cell_depth)
        return nullptr;
    if (!spend_operators(run, form_run_cost(tile.content.size())) ||
        !spend_document(run, ContentBudgetKind::FormRuns, 1))
        return nullptr;

    auto cell = std::make_shared<core::PatternCell>();
    {
        const RunningCell running(cells, tile.stream_ref);
        NestedRun nested(run, cell_parts(run, tile));
        interpret_content(run, std::string_view(reinterpret_cast<const char*>(tile.content.data()),
                                                tile.content.size()));
        cell->paths = std::move(run.output.paint_paths);
        cell->shadings = std::move(run.output.paint_shadings);
        cell->patterns = std::move(run.output.paint_patterns);
    }
    if (tile.stream_ref)
        cells.by_pattern.emplace(*tile.stream_ref, cell);
    return cell;
}

}  // namespace zarn::pdf
