#include "app/src/format/pdf/pdf_to_document.h"

#include "app/src/format/backend.h"
#include "app/src/format/pdf/annotation_paint.h"
#include "app/src/format/pdf/block_nodes.h"
#include "app/src/format/pdf/font_assets.h"
#include "app/src/format/pdf/links_and_outline.h"
#include "app/src/format/pdf/page_blocks.h"
#include "app/src/format/pdf/presentation_records.h"
#include "core/src/document/builders.h"
#include "core/src/format.h"
#include "pdf/src/convert/page_extraction.h"
#include "pdf/src/convert/page_records.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/document/page.h"

#include <algorithm>
#include <cmath>

namespace zarn::app {

namespace {

bool selected(const core::OpenOptions& options, std::uint64_t index) {
    return !options.pages || std::binary_search(options.pages->begin(), options.pages->end(), index);
}

// A corner with one NaN coordinate takes the other one.
double min_number(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double max_number(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

core::BoundingBox page_rectangle(const pdf::PageRect& box) {
    return core::BoundingBox{min_number(box.x0, box.x1), min_number(box.y0, box.y1), max_number(box.x0, box.x1),
                             max_number(box.y0, box.y1)};
}

core::PageDef page_definition(std::uint64_t index, const core::BoundingBox& rect, std::uint32_t rotation) {
    return core::PageDef{index, rect.x_max - rect.x_min, rect.y_max - rect.y_min, std::uint16_t(rotation),
                         rect.x_min, rect.y_min};
}

// The requested name and reason of a span whose font was not matched exactly.
const std::string* substituted_font(const core::FontResolution& resolution, const core::FallbackReason** reason) {
    if (const auto* substituted = std::get_if<core::SubstitutedFont>(&resolution.value)) {
        *reason = &substituted->reason;
        return &substituted->requested;
    }
    if (const auto* synthetic = std::get_if<core::SyntheticFallbackFont>(&resolution.value)) {
        *reason = &synthetic->reason;
        return &synthetic->requested;
    }
    return nullptr;
}

// The first span whose font needed a substitute ends the conversion.
core::Result<void> check_strict_fonts(const std::vector<pdf::PdfTextSpan>& spans, std::uint64_t index) {
    for (const auto& span : spans) {
        const core::FallbackReason* reason = nullptr;
        if (const std::string* requested = substituted_font(*span.font_resolution, &reason))
            return core::font_fallback_required_error(*requested, *reason)
                .with_context(core::format("extracting page {}", index));
    }
    return {};
}

// The page's content in one run: lines always, tables when asked, the
// spans when the strict check or the raw spans of the presentation layer
// read them, path items, images and paint paths for its paint records.
// Reading every output from one run keeps the paint order of spans,
// images and shapes in one sequence and reports each fault of the content
// once. The path items are kept only for paint records: table detection
// reads them inside the run, so a page of many thousand paths holds them no
// longer than that.
pdf::PageRunSwitches page_switches(const core::OpenOptions& options) {
    pdf::PageRunSwitches switches;
    const bool paint = options.presentation && options.paint_records;
    // Images only when asked, as tables: a run without them neither decodes
    // image XObjects nor reads inline image data.
    switches.images = options.images;
    switches.image_samples = options.image_samples;
    switches.paths = paint;
    switches.paint = paint;
    // Tables only when asked: images alone also run the full pass, but a
    // caller who turned tables off gets none and does not pay for them.
    switches.tables = options.tables;
    switches.lines = options.text_content;
    const bool raw_spans = options.presentation && options.raw_spans;
    switches.keep_spans = options.strict_fonts || raw_spans;
    // Blocks read text, position, size and style of the lines' spans; only
    // raw spans carry glyphs.
    switches.line_glyphs = false;
    switches.glyphs = raw_spans && options.glyph_lists;
    return switches;
}

// A page break before every page after the first that made a block, also
// when a caller has taken the earlier pages' blocks out of the content.
core::Result<void> break_page(core::Document& converted, bool blocks_before) {
    if (!converted.content.empty() || !blocks_before)
        return core::push_page_break(converted);
    ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(converted));
    converted.content.push_back(core::Block{core::PageBreakBlock{id}});
    return {};
}

core::Result<void> convert_page(pdf::PdfDocument& document, const core::OpenOptions& options, std::uint64_t index,
                                bool blocks_before, core::Document& converted, core::Presentation* presentation,
                                HeadingEvidence& headings, core::SeenUrls& seen_urls) {
    ZARN_TRY(break_page(converted, blocks_before));
    auto handle = pdf::pdf_page_handle(document, index);
    if (!handle.ok())
        return with_page_context(core::format("opening page {}", index),
                                 pdf::convert_pdf_error(std::move(handle).error()));
    pdf::PdfPage& page = handle.value();
    const pdf::PageRect box = pdf::page_box(page);
    const core::BoundingBox rect = page_rectangle(box);
    if (presentation)
        presentation->pages.push_back(page_definition(index, rect, pdf::page_rotation(page)));

    const bool full_pass = options.tables || options.images;
    auto run = pdf::run_page(page, page_switches(options), box);
    if (!run.ok())
        return with_page_context(
            core::format(full_pass ? "extracting content from page {}" : "extracting text from page {}", index),
            pdf::convert_pdf_error(std::move(run).error()));
    pdf::PageRun& content = run.value();
    if (options.strict_fonts)
        ZARN_TRY(check_strict_fonts(content.spans, index));

    // The lines become blocks before the spans are converted, each list goes
    // as soon as it is converted, and the raw spans are made straight from
    // the reader's, so that a page of very many spans holds as few copies of
    // them as it can.
    PageNodeContext context{converted, presentation, options.diagnostics.get(), index, options.join_text_runs,
                            options.inline_overlays, &options.join_text_runs_where};
    std::vector<core::TextLine> lines = pdf::convert_pdf_lines(std::move(content.lines));
    std::vector<core::PageTable> tables = pdf::convert_pdf_tables(std::move(content.tables));
    std::vector<core::PageImage> images =
        pdf::convert_pdf_images_with_alt(pdf::attach_alt_texts(page, std::move(content.images)));
    ZARN_TRY(append_page_blocks(PageBlockInput{std::move(lines), std::move(tables), std::move(images), rect}, context,
                                &headings));
    if (presentation && options.raw_spans)
        append_raw_spans(*presentation, std::move(content.spans), index);
    if (presentation && options.paint_records) {
        append_shapes(*presentation, std::move(content.path_items), index, options.diagnostics.get());
        append_paint_paths(*presentation, std::move(content.paint_paths), index);
        append_paint_shadings(*presentation, std::move(content.paint_shadings), index);
        append_paint_patterns(*presentation, std::move(content.paint_patterns), index);
    }
    // Annotations are read on every page, for the warnings they give; what
    // they paint reaches only the presentation layer, under the same flags
    // as the page's own paths and raw spans.
    append_page_annotations(page, index, presentation,
                            AnnotationRecords{options.paint_records, options.raw_spans});
    append_page_links(page, converted, seen_urls);
    return {};
}

core::Document document_with_metadata(const pdf::PdfDocument& document) {
    core::Document converted = core::new_document();
    converted.metadata = pdf::pdf_document_metadata(document);
    return converted;
}

}  // namespace

PdfPageConverter::PdfPageConverter(pdf::PdfDocument document, const core::OpenOptions& options)
    : m_pdf(std::move(document)),
      m_options(options),
      m_limit(std::min(pdf::pdf_page_count(m_pdf), options.max_pages)),
      m_document(document_with_metadata(m_pdf)),
      // The outline is read before the first page: its titles are looked for
      // on every page, and its items become the bookmarks after the last.
      m_outline(pdf::document_outline(m_pdf)),
      m_headings(m_outline) {
    // The presentation layer is gathered beside the document and set at the
    // end, so that a conversion without the flag has none.
    if (options.presentation)
        m_presentation.emplace();
}

core::Result<bool> PdfPageConverter::next() {
    while (m_next_page < m_limit && !selected(m_options, m_next_page))
        ++m_next_page;
    if (m_next_page >= m_limit)
        return false;
    const std::uint64_t index = m_next_page++;
    core::Presentation* presentation = m_presentation ? &*m_presentation : nullptr;
    ZARN_TRY(convert_page(m_pdf, m_options, index, m_blocks_made, m_document, presentation, m_headings,
                          m_seen_urls));
    m_blocks_made = m_blocks_made || !m_document.content.empty();
    if (presentation && m_options.take_raw_spans) {
        m_options.take_raw_spans(presentation->raw_spans);
        presentation->raw_spans.clear();
    }
    return true;
}

// The outline becomes bookmarks, which the levels of the blocks do not read.
core::Document PdfPageConverter::finish() && {
    settle_heading_levels(m_document, m_headings);
    return std::move(*this).finish_without_blocks();
}

core::Document PdfPageConverter::finish_without_blocks() && {
    append_outline(m_outline, m_document);
    if (m_presentation)
        m_document.presentation = std::move(*m_presentation);
    // After the last page, so that every extracted page's fonts are there.
    if (m_options.font_assets)
        append_font_assets(m_pdf, m_document);
    if (!m_options.relationships)
        m_document.relationships.reset();
    if (!m_options.interactions)
        m_document.interactions.reset();
    return std::move(m_document);
}

core::Result<core::Document> pdf_to_document(pdf::PdfDocument document, const core::OpenOptions& options) {
    PdfPageConverter converter(std::move(document), options);
    for (;;) {
        ZARN_TRY_ASSIGN(bool more, converter.next());
        if (!more)
            break;
    }
    return std::move(converter).finish();
}

}  // namespace zarn::app
