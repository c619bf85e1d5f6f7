// ContentInterpreter: the run context of one content run (a page's content,
// or an annotation appearance) and of the Form XObjects and Type 3 glyph
// procedures run inside it. interpret_content executes content bytes against
// it and leaves every result in its output lists; faults in the content
// become warnings on the run's sink, never errors. The context is a record
// of sub-records, one per concern (graphics state, text object, output,
// path, resources, fonts, guards...), so that a nested run can set aside
// and restore whole ones.
//
// A run context belongs to one thread for the whole run. It borrows the
// document's resolver, which must outlive it.
#pragma once

#include "pdf/src/content/interpreter/graphics_state.h"
#include "pdf/src/content/interpreter/image_record.h"
#include "pdf/src/content/interpreter/operand.h"
#include "pdf/src/content/interpreter/path_ops/device_polylines.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/content/resource_tables.h"
#include "pdf/src/document/content_budget.h"
#include "pdf/src/document/direct_fonts.h"
#include "pdf/src/document/shared_maps.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/document/paint.h"
#include "core/src/document/presentation.h"
#include "core/src/geometry.h"
#include "core/src/values.h"
#include "font/src/glyph_text_cache.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarn::pdf {

// One open marked-content sequence's replacement text.
struct ActualTextEntry {
    std::optional<std::string> text;
    bool used = false;  // a span has taken the text
};

// The font and name strings of the previous span, which spare the lock on
// the document's font-name cache while one font keeps showing text.
struct LastFontStrings {
    ObjRef font;
    FontNameStrings strings;
};

// Where a Form XObject drew nothing only because a guard refused something
// inside it: at least this deep, with at least this many saved states and
// these forms in progress, the same refusals would come again.
struct GuardedEmptyForm {
    std::uint32_t form_depth = 0;
    std::size_t saved_states = 0;
    std::vector<ObjRef> forms_in_progress;
};

// What a run borrows from its creator: the document's resolver, which must
// outlive the run, and the sink that receives every warning of the run
// stamped with the page index.
struct RunEnvironment {
    std::optional<std::uint64_t> page_index;
    PdfResolver* resolver = nullptr;  // never null in a run
    std::shared_ptr<PdfDiagnosticsSink> sink = null_pdf_diagnostics();  // never null
};

// What a run collects besides its spans, set by the creator before the run.
struct CollectSwitches {
    bool paths = false;   // path construction, clipping and path items
    bool paint = false;   // paint paths for the presentation layer (with paths)
    bool images = true;   // image XObjects and inline images
    // With images: what of their data is decoded and kept.
    core::ImageSamples image_samples = core::ImageSamples::Kept;
    // Spans carry their per-glyph lists (advances, codes, glyph ids, boxes).
    // A caller that reads none of them saves four allocations per span.
    bool glyphs = true;
    // With paths: which path items are kept, when the caller reads only
    // some (table detection reads no curve pieces or fills); null keeps
    // all. Items left out still count toward the page's item limit, so the
    // limit cuts the page where it would with every item kept.
    bool (*keep_path_item)(const core::PathShape& shape) = nullptr;
};

// The current graphics state and the states q saved.
struct GraphicsStack {
    GraphicsState state;
    std::vector<GraphicsState> saved_states;
};

// The text object: BT starts one with both matrices at the identity. Not
// part of the graphics state, so q and Q leave it alone.
struct TextObject {
    core::Transform text_matrix;  // Tm
    core::Transform line_matrix;  // Tlm
    bool in_text_object = false;
    // The runs shown in a clipping render mode (4 to 7): ET narrows the
    // clip to their glyphs.
    std::vector<core::RawSpan> clip_runs;
    // A budget left text of a clipping mode out, so no clip is made: the
    // region would lack its glyphs.
    bool clip_runs_dropped = false;
};

// Marked content: mcid_stack and actual_text_stack are parallel, one entry
// per recorded sequence, innermost last; deeper sequences are only counted.
struct MarkedContent {
    std::uint64_t depth = 0;
    std::vector<std::optional<std::uint32_t>> mcid_stack;
    std::vector<ActualTextEntry> actual_text_stack;
};

// What the run produces, and the paint order the spans, images and
// painting operators share.
struct RunOutput {
    std::vector<PdfTextSpan> spans;
    std::vector<PathItem> path_items;
    // The path items made, kept or not: what the item limit counts.
    std::size_t path_items_made = 0;
    // Their page index is left 0 for the caller to set.
    std::vector<core::PaintPath> paint_paths;
    // The shadings sh painted and the areas filled with a tiling pattern;
    // their page index is left 0 too. All three take their z index from
    // z_counter, the order of text, images and path items too.
    std::vector<core::PaintShading> paint_shadings;
    std::vector<core::PaintPattern> paint_patterns;
    // Images placed by Do and BI, at most limits::max_images_per_run, whose
    // data adds up to image_bytes (at most limits::max_image_bytes_per_run).
    std::vector<PdfImage> images;
    std::uint64_t image_bytes = 0;
    // Images kept by the pattern cells run so far, which count against the
    // run's image limit as its own do (their bytes are in image_bytes).
    std::uint64_t images_in_cells = 0;
    std::uint32_t z_counter = 0;
};

// The path under construction, kept across non-path operators until a
// painting operator or n ends it, with the scratch painting and clipping
// build it in.
struct CurrentPath {
    std::vector<SubpathOp> subpath_ops;
    std::vector<core::PathSegment> paint_segments;  // only when collecting paint
    std::optional<core::Point> subpath_start;       // only when collecting paint
    std::optional<core::Point> current_point;       // only when collecting paint
    // The end of the last operation in subpath_ops other than a ClosePath,
    // (0, 0) when there is none: the first control point of v, kept here
    // so that v after a long run of h does not walk back over them.
    core::Point end_point;
    bool pending_clip = false;  // W or W* waits for the painting operator
    // The clip in force before that W or W*: the painting operator that
    // follows strokes under it, the new clip taking effect only after.
    ClipPaths clip_before_pending = {};
    DevicePolylines polyline_scratch;  // reused by every painting and clipping operator
};

// Fonts of the run, each loaded once: from the document's cache when it has
// the font, otherwise loaded and added to it.
struct RunFonts {
    std::unordered_map<ObjRef, std::shared_ptr<const LoadedFont>, ObjRefHash> loaded;
    std::shared_ptr<LoadedFontCache> shared;  // the document's; may be null in tests
    std::shared_ptr<FontNameCache> name_cache = std::make_shared<FontNameCache>();
    std::shared_ptr<DirectFontRegistry> direct = std::make_shared<DirectFontRegistry>();
    std::optional<LastFontStrings> last_strings;
};

// What text showing keeps between strings: decoded code texts, the text of
// probed Type 3 glyphs, and the per-glyph scratch lists that every measured
// string rewrites.
struct TextShowingScratch {
    font::GlyphTextCache glyph_text_cache;
    std::map<std::pair<ObjRef, std::string>, std::optional<std::string>> type3_glyph_texts;
    std::vector<double> glyph_advances;
    std::vector<std::uint8_t> glyph_codes;
    std::vector<std::uint16_t> glyph_ids;
    std::vector<core::BoundingBox> glyph_boxes;
};

// One page budget: what the run may still keep of one kind.
struct PageBudget {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;

    std::uint64_t room() const { return used < limit ? limit - used : 0; }
    bool spent() const { return used >= limit; }
};

// What one page run keeps at most of each kind, over its content and every
// nested run. A spent budget drops the rest of its kind for the whole run,
// with one ResourceLimit warning.
struct PageBudgets {
    PageBudget spans{limits::max_spans_per_run};
    PageBudget glyphs{limits::max_page_glyphs};
    PageBudget clip_points{limits::max_page_clip_points};
    PageBudget polygon_points{limits::max_page_polygon_points};
    PageBudget paint_elements{limits::max_page_paint_elements};
    PageBudget pattern_bytes{limits::max_page_pattern_bytes};  // tile content copied into pattern records
};

// The budgets and guards of a run. Nested runs (forms, glyph procedures)
// share them with the run that started them: nothing here is restarted or
// set aside for a nested run.
struct RunGuards {
    // The operator budget, spent by the content and by every nested run.
    // Once it is spent every interpret_content of the run returns.
    std::uint64_t operator_budget = limits::max_content_operators;
    std::uint64_t operators_run = 0;
    bool operator_budget_spent = false;
    // Form XObjects being run, checked by Do before it resolves an XObject.
    std::unordered_set<ObjRef, ObjRefHash> forms_in_progress;
    std::uint32_t form_depth = 0;
    // Type 3 glyph procedures being run, their nesting and how many ran.
    std::unordered_set<ObjRef, ObjRefHash> running_glyph_procedures;
    std::uint32_t type3_depth = 0;
    std::uint32_t type3_runs = 0;
    PageBudgets page;
    // The document's budget, shared by all its runs; null for a run on its
    // own (tests, tools).
    std::shared_ptr<ContentBudget> document;
};

// Warnings a run gives at most once.
struct RunWarned {
    bool path_limit = false;  // the operation and path-item limits share it
    bool clip_points = false;
    bool polygon_points = false;
    bool span_limit = false;
    bool glyph_budget = false;
    bool clip_budget = false;
    bool polygon_budget = false;
    bool paint_budget = false;
    bool pattern_budget = false;
    // Pattern names a fill asked for that the pattern table lacks, each
    // reported once (at most limits::max_missing_pattern_names of them).
    std::unordered_set<std::string> missing_patterns;
    // Colour-space resources that could not be read, each reported once (at
    // most limits::max_missing_pattern_names of them).
    std::unordered_set<std::string> bad_color_spaces = {};
};

// Form XObjects found to draw nothing, skipped when met again: the run's own
// verdicts, and the document's, shared by its runs (null unless the creator
// supplies it). Forms refused by a guard (cycle, depth, saved states, the
// operator budget) are counted: a form whose run saw a refusal may draw
// where it is not refused, so it is not recorded as empty, only as empty
// where it was.
struct FormVerdicts {
    std::unordered_set<EmptyFormKey, EmptyFormKeyHash> empty_forms;
    std::shared_ptr<EmptyFormXObjects> shared_empty_forms;
    std::uint64_t refusals = 0;
    std::unordered_map<EmptyFormKey, std::vector<GuardedEmptyForm>, EmptyFormKeyHash> guarded_empty_forms;
};

// Tiling pattern cells run on the page, by pattern object, so that a pattern
// filled with many times is run once; and the cells being run now, whose
// patterns their own content may not fill with again.
struct PatternCells {
    std::unordered_map<ObjRef, std::shared_ptr<const core::PatternCell>, ObjRefHash> by_pattern;
    std::unordered_set<ObjRef, ObjRefHash> running;
    std::uint32_t depth = 0;
};

// Soft-mask groups run on the page, each kept once for the group object and
// the CTM it was set under, so that a gs repeated before every record runs
// its group once; and the groups being run now.
struct SoftMaskGroupRun {
    ObjRef group;
    core::Transform ctm;
    core::SoftMaskSubtype subtype = core::SoftMaskSubtype::Alpha;
    core::Color backdrop = {};
    std::shared_ptr<const core::SoftMaskGroup> mask;
};
struct SoftMaskGroups {
    std::vector<SoftMaskGroupRun> kept;  // at most limits::max_soft_mask_groups
    std::unordered_set<ObjRef, ObjRefHash> running;
    std::uint32_t depth = 0;
    bool warned_limit = false;
};

// A nested run sets aside some of these sub-records as whole values (see
// nested_run.h) and shares the rest with its caller.
struct ContentInterpreter {
    RunEnvironment environment;
    CollectSwitches collect;
    GraphicsStack graphics;
    std::vector<Operand> operands;  // given since the last keyword
    TextObject text;
    MarkedContent marked;
    RunOutput output;
    CurrentPath path;
    ResourceTables resources;
    RunFonts fonts;
    TextShowingScratch showing;
    RunGuards guards;
    RunWarned warned;
    FormVerdicts forms;
    PatternCells pattern_cells;
    SoftMaskGroups soft_mask_groups = {};
};

// Executes content bytes to their end. Re-entrant: glyph procedures and Form
// XObjects run through it while an outer call is inside an operator.
void interpret_content(ContentInterpreter& run, std::string_view content);

// Executes a page's content parts in order, exactly as if they were joined
// with one space between them: the operand stack and a comment left open
// carry over from one part to the next. The parts are not copied, unless a
// string, array, dictionary or inline image runs past the end of a part;
// the content from it on is then joined and run as one.
void interpret_content(ContentInterpreter& run, std::span<const SharedBytes> parts);

// Spends `count` operators of the run's budget. When the budget cannot
// cover them the run stops: one ResourceLimit warning, and false from then on.
bool spend_operators(ContentInterpreter& run, std::uint64_t count);

// Spends `count` of one of the document's counts. When that count runs out
// the document's budget is spent: one ResourceLimit warning naming it (shown
// without -v), the run stops as when its operator budget is spent, and every
// later run of the document stops at its first operator. Always true for a
// run without a document budget.
bool spend_document(ContentInterpreter& run, ContentBudgetKind kind, std::uint64_t count);

// Whether a limit of the run has held output back: spans, glyphs, path
// items, clips, filled polygons or paint paths dropped, or the operator
// budget spent.
bool output_limited(const ContentInterpreter& run);

// Removes the top n operands into `out` (deepest first) and answers whether
// all n were numbers. When fewer than n are on the stack nothing is removed
// and the answer is false; when one was not a number the operands are gone
// all the same.
bool pop_numbers(ContentInterpreter& run, double* out, std::size_t n);

// pop_numbers for a fixed count, without allocating.
template <std::size_t N>
std::optional<std::array<double, N>> pop_operands(ContentInterpreter& run) {
    std::array<double, N> numbers{};
    if (!pop_numbers(run, numbers.data(), N))
        return std::nullopt;
    return numbers;
}

// A warning of the run (kind InvalidState unless given), stamped with its page.
void run_warning(ContentInterpreter& run, std::string message, PdfWarningKind kind = PdfWarningKind::InvalidState);
void run_info(ContentInterpreter& run, std::string message, PdfWarningKind kind = PdfWarningKind::InvalidState);

}  // namespace zarn::pdf
