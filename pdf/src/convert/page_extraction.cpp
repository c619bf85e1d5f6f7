#include "pdf/src/convert/page_extraction.h"

#include "core/src/format.h"
#include "pdf/src/content/content_streams.h"
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/font_records.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/convert/annotation_appearances.h"
#include "pdf/src/document/annotation_entries.h"
#include "pdf/src/document/annotations.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/convert/page_records.h"
#include "pdf/src/document/alt_text_index.h"
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/src/table/extract_tables.h"
#include "pdf/src/table/ruling_lines.h"
#include "pdf/src/table/table_lines.h"
#include "pdf/src/table/table_span_fields.h"
#include "pdf/src/text/bidi_lines.h"
#include "pdf/src/text/off_page_spans.h"
#include "pdf/src/text/order.h"
#include "pdf/src/text/page_diagnostics.h"

#include <utility>

namespace zarn::pdf {

namespace {

struct PageSource {
    PdfDictionary resources;
    PageContents content;
};

// The page's resources and content parts. A failure of either leaves the
// page empty with a warning instead of failing the page, so that the other
// pages of a damaged document are still read.
void warn_page_left_empty(PdfPage& page, PdfError error) {
    page.diagnostics->warning(PdfWarning{std::nullopt, page.index,
                                         core::format("page left empty: {}", error.text()),
                                         PdfWarningKind::InvalidState, core::WarningLevel::Warning});
}

PageSource page_source(PdfPage& page) {
    PageSource source;
    auto resources = inherited_resources(*page.resolver, page);
    if (!resources.ok()) {
        warn_page_left_empty(page, std::move(resources).error().with_context("resolving page /Resources"));
        return source;
    }
    auto content = load_page_contents(*page.resolver, page.dict, page.index);
    if (!content.ok()) {
        warn_page_left_empty(page, std::move(content).error().with_context("reading page content stream"));
        return source;
    }
    source.resources = std::move(resources).value();
    source.content = std::move(content).value();
    return source;
}

// The page's own /Annots (never inherited) as an array, with a warning when
// it is there but is none.
std::optional<std::vector<PdfObject>> annots_array(PdfPage& page) {
    const PdfObject* annots = page.dict.find("Annots");
    if (!annots)
        return std::nullopt;
    if (const auto* array = std::get_if<PdfArray>(&annots->value))
        return array->items;
    const auto* ref = std::get_if<ObjRef>(&annots->value);
    if (!ref) {
        annotation_warning(page, "page /Annots is not an array or reference");
        return std::nullopt;
    }
    auto resolved = resolve_object(*page.resolver, *ref);
    if (!resolved.ok()) {
        annotation_warning(page, core::format("failed to resolve /Annots: {}", resolved.error().text()));
        return std::nullopt;
    }
    auto* array = std::get_if<PdfArray>(&resolved.value().value);
    if (!array) {
        annotation_warning(page, "page /Annots is not an array");
        return std::nullopt;
    }
    return std::move(array->items);
}

// Appends the text the page's annotations draw, or hold, to `spans`: the
// first annotation_limit entries of /Annots, with one appearance cycle set
// for all of them. Entries that are neither a dictionary nor a reference to
// one are passed over but count toward the limit.
void append_annotation_text(PdfPage& page, std::vector<PdfTextSpan>& spans) {
    const std::optional<std::vector<PdfObject>> annots = annots_array(page);
    if (!annots)
        return;
    AppearanceCycleSet seen;
    for (std::size_t i = 0; i < annots->size(); ++i) {
        if (i == annotation_limit) {
            annotation_warning(page, core::format("annotation limit ({}) reached, skipping remaining",
                                                  annotation_limit));
            return;
        }
        const PdfObject& entry = (*annots)[i];
        if (const auto* ref = std::get_if<ObjRef>(&entry.value)) {
            // Read through the cache's entry: an annotation is only looked at.
            SharedObject held;
            auto annotation = resolve_dict_shared(*page.resolver, *ref, held);
            if (!annotation.ok()) {
                annotation_warning(page, core::format("failed to resolve annotation {}: {}", reference_text(*ref),
                                                      annotation.error().text()));
                continue;
            }
            annotation_appearances(page, *annotation.value(), spans, seen);
        } else if (const PdfDictionary* annotation = dictionary_of(entry)) {
            annotation_appearances(page, *annotation, spans, seen);
        }
    }
}

// A copy of the span for reading order, without its per-glyph lists: they
// are moved aside while the rest is copied, so they are never copied.
PdfTextSpan span_without_glyphs(PdfTextSpan& span) {
    core::GlyphLists glyphs = std::exchange(span.glyphs, {});
    PdfTextSpan copy = span;
    span.glyphs = std::move(glyphs);
    return copy;
}

// The spans reading order consumes: the run's own when they are not kept,
// otherwise a copy.
std::vector<PdfTextSpan> spans_for_lines(std::vector<PdfTextSpan>& spans, const PageRunSwitches& switches) {
    if (!switches.keep_spans)
        return std::move(spans);
    if (switches.line_glyphs)
        return spans;
    std::vector<PdfTextSpan> copy;
    copy.reserve(spans.size());
    for (auto& span : spans)
        copy.push_back(span_without_glyphs(span));
    return copy;
}

// The lines' spans in line order, with only the fields table detection
// reads; each keeps the space line building put in front of its word, so
// that cells part their words where lines do. `line_of` receives the line
// of each.
std::vector<PdfTextSpan> spans_of_lines(const std::vector<PdfTextLine>& lines, std::vector<std::uint32_t>& line_of) {
    std::size_t count = 0;
    for (const PdfTextLine& line : lines)
        count += line.spans.size();
    std::vector<PdfTextSpan> spans;
    spans.reserve(count);
    line_of.clear();
    line_of.reserve(count);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (const PdfTextSpan& span : lines[l].spans) {
            copy_table_fields(spans.emplace_back(), span);
            line_of.push_back(std::uint32_t(l));
        }
    }
    return spans;
}

}  // namespace

std::vector<std::int32_t> page_structure_mcids(const PdfPage& page) {
    std::vector<std::int32_t> mcids;
    if (!page.structure_tree || !*page.structure_tree)
        return mcids;
    std::vector<std::uint32_t> found;
    for (const auto& element : **page.structure_tree)
        collect_page_mcids(element, page.page_ref, found, 0);
    mcids.reserve(found.size());
    for (auto mcid : found)
        mcids.push_back(std::int32_t(mcid));
    return mcids;
}

core::Result<PageRun, PdfError> run_page(PdfPage& page, PageRunSwitches switches,
                                         std::optional<PageRect> known_page_box) {
    PageRun result;
    std::vector<PathItem> path_items;
    // A run for paint paths alone is the presentation layer's: it neither
    // publishes fonts nor runs annotation appearances, whose paint the
    // presentation layer places itself.
    const bool content_run = switches.images || switches.paths || switches.tables || !switches.paint;
    PageSource source = page_source(page);
    // Empty content skips the interpreter: nothing to collect, no fonts.
    if (!source.content.empty()) {
        ContentInterpreter run = new_content_interpreter(
            source.resources, *page.resolver, page.diagnostics, page.index,
            SharedRunMaps{page.loaded_font_cache, page.font_name_cache, page.empty_form_xobjects, page.direct_fonts,
                          page.content_budget});
        run.collect.images = switches.images;
        run.collect.image_samples = switches.image_samples;
        run.collect.paths = switches.paths || switches.paint || switches.tables;
        run.collect.paint = switches.paint;
        run.collect.glyphs = switches.glyphs;
        // Paths made for table detection alone keep only what it reads.
        if (switches.tables && !switches.paths && !switches.paint)
            run.collect.keep_path_item = may_hold_rule;
        interpret_content(run, source.content.parts);
        result.spans = std::move(run.output.spans);
        // Text wholly outside the page's box is not shown; a box of no area
        // is taken for a writer's slip rather than a page showing nothing.
        auto box = declared_page_box(page);
        if (box && box->x1 > box->x0 && box->y1 > box->y0)
            drop_spans_off_page(result.spans, *box);
        if (switches.paths || switches.tables)
            path_items = std::move(run.output.path_items);
        if (switches.paint) {
            result.paint_paths = std::move(run.output.paint_paths);
            result.paint_shadings = std::move(run.output.paint_shadings);
            result.paint_patterns = std::move(run.output.paint_patterns);
        }
        if (switches.images)
            result.images = std::move(run.output.images);
        if (content_run)
            publish_font_records(run, *page.font_asset_registry, *page.font_resource_registry);
    }
    // After the page's own spans and outside the page box's cut, so that a
    // page with no readable content still has its form values and notes;
    // before tables and reading order, so that both see them.
    if (content_run)
        append_annotation_text(page, result.spans);
    for (std::size_t i = 0; i < result.spans.size(); ++i)
        result.spans[i].ordinal = std::uint32_t(i);
    if (switches.lines || switches.tables) {
        std::vector<PdfTextSpan> spans = spans_for_lines(result.spans, switches);
        if (!switches.keep_spans)
            result.spans.clear();
        PageDiagnostics diagnostics{page.diagnostics, page.index};
        // Hebrew and Arabic lines stay in display order until the tables
        // are found: cells read their text in its own direction.
        std::vector<PdfTextLine> lines =
            compute_reading_order(std::move(spans), page_structure_mcids(page), &diagnostics, Bidi::Display);
        // Tables are found in the spans the lines hold (text painted twice
        // kept once, marks on their letters), and a line goes either to a
        // table or to the text.
        if (switches.tables) {
            const PageRect box = known_page_box ? *known_page_box : page_box(page);
            std::vector<std::uint32_t> line_of;
            std::vector<PdfTextSpan> table_spans = spans_of_lines(lines, line_of);
            result.tables = extract_tables(path_items, table_spans, box, *page.diagnostics, line_of);
            settle_table_lines(result.tables, lines);
        }
        if (switches.lines) {
            reorder_right_to_left_lines(lines);
            result.lines = std::move(lines);
        }
    }
    if (switches.paths)
        result.path_items = std::move(path_items);
    return result;
}

core::Result<PageContent, PdfError> extract_page_content(PdfPage& page, bool collect_images, bool collect_paths) {
    PageRunSwitches switches;
    switches.images = collect_images;
    switches.paths = collect_paths;
    ZARN_TRY_ASSIGN(PageRun run, run_page(page, switches));
    return PageContent{std::move(run.spans), std::move(run.path_items), std::move(run.images)};
}

core::Result<std::vector<PdfTextSpan>, PdfError> pdf_page_spans(PdfPage& page) {
    ZARN_TRY_ASSIGN(PageContent content, extract_page_content(page, false, false));
    return std::move(content.spans);
}

core::Result<std::vector<PathItem>, PdfError> pdf_page_paths(PdfPage& page) {
    ZARN_TRY_ASSIGN(PageContent content, extract_page_content(page, false, true));
    return std::move(content.path_items);
}

core::Result<std::vector<PdfImage>, PdfError> pdf_page_images(PdfPage& page) {
    ZARN_TRY_ASSIGN(PageContent content, extract_page_content(page, true, false));
    return std::move(content.images);
}

std::vector<PdfImageWithAlt> attach_alt_texts(const PdfPage& page, std::vector<PdfImage> images) {
    std::vector<PdfImageWithAlt> out;
    out.reserve(images.size());
    McidTexts texts;
    if (page.alt_text_index && !images.empty())
        texts = page_alt_texts(*page.alt_text_index, page.page_ref);
    for (PdfImage& image : images) {
        std::optional<std::string> alt_text;
        if (image.mcid) {
            auto found = texts.find(std::uint32_t(*image.mcid));
            if (found != texts.end())
                alt_text = found->second;
        }
        out.push_back(PdfImageWithAlt{std::move(image), std::move(alt_text)});
    }
    return out;
}

core::Result<std::vector<PdfTable>, PdfError> pdf_page_tables(PdfPage& page) {
    PageRunSwitches switches;
    switches.tables = true;
    ZARN_TRY_ASSIGN(PageRun run, run_page(page, switches));
    return std::move(run.tables);
}

core::Result<std::vector<PdfTextLine>, PdfError> pdf_page_lines(PdfPage& page) {
    PageRunSwitches switches;
    switches.lines = true;
    switches.keep_spans = false;
    ZARN_TRY_ASSIGN(PageRun run, run_page(page, switches));
    return std::move(run.lines);
}

std::string join_line_texts(std::span<const PdfTextLine> lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        for (const auto& span : lines[i].spans)
            text += span.text;
    }
    return text;
}

core::Result<std::string, PdfError> pdf_page_text(PdfPage& page) {
    ZARN_TRY_ASSIGN(std::vector<PdfTextLine> lines, pdf_page_lines(page));
    return join_line_texts(lines);
}

core::Result<PageGraphics, PdfError> pdf_page_graphics(PdfPage& page) {
    PageRunSwitches switches;
    switches.paint = true;
    // The spans of this run are dropped, so their glyphs are not built.
    switches.glyphs = false;
    ZARN_TRY_ASSIGN(PageRun run, run_page(page, switches));
    return PageGraphics{std::move(run.paint_paths), std::move(run.paint_shadings), std::move(run.paint_patterns)};
}

core::Result<PageExtraction, PdfError> extract_page_full(PdfPage& page) {
    PageRunSwitches switches;
    switches.images = true;
    switches.tables = true;
    switches.lines = true;
    ZARN_TRY_ASSIGN(PageRun run, run_page(page, switches));
    std::vector<PdfImageWithAlt> images = attach_alt_texts(page, std::move(run.images));
    return PageExtraction{std::move(run.lines), std::move(run.spans), std::move(run.tables), std::move(images)};
}

core::Result<PageRecords> pdf_extract_page(PdfPage& page) {
    auto extraction = extract_page_full(page);
    if (!extraction.ok())
        return convert_pdf_error(std::move(extraction).error());
    PageExtraction& value = extraction.value();
    return PageRecords{convert_pdf_lines(std::move(value.lines)), convert_pdf_spans(std::move(value.spans)),
                       convert_pdf_tables(std::move(value.tables)),
                       convert_pdf_images_with_alt(std::move(value.images))};
}

}  // namespace zarn::pdf
