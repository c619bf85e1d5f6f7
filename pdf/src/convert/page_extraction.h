// Page extraction: every question about a page's content (its spans, lines,
// text, tables, path items, paint paths, or everything at once) is answered by
// running the content interpreter over the page from scratch with the
// collection switches the question needs, publishing the fonts the run
// loaded to the document's registries, and adding reading order on top.
// Spans wholly outside the page's crop box (or media box) are dropped as the
// run ends. Nothing is kept between two calls.
//
// A page whose /Resources cannot be resolved or whose content cannot be read
// is not an error: one warning (InvalidState, with the page's index) says
// "page left empty: {}" with the failure, and the page has no content, so a
// document with one damaged page still yields its other pages.
//
// Every run but the presentation layer's paint run then adds the text of
// the page's annotations after the page's own spans (and outside the page
// box's cut): their appearances' spans, a sticky note's /Contents, an empty
// form field's value (see annotation_appearances.h). /Annots faults are
// warnings (InvalidState, the page's index): "annotations: failed to resolve
// /Annots: {}", "annotations: page /Annots is not an array", "annotations:
// page /Annots is not an array or reference", "annotations: annotation limit
// (500) reached, skipping remaining" and "annotations: failed to resolve
// annotation {n} {g} R: {error}".
#pragma once

#include "core/src/document/page_records.h"
#include "core/src/document/page_table.h"
#include "core/src/error.h"
#include "core/src/result.h"
#include "pdf/src/content/interpreter/image_record.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/convert/page_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/document/page.h"
#include "pdf/src/object/error.h"
#include "pdf/src/table/table_records.h"
#include "pdf/src/text/line_building.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::pdf {

// What one run collects beside its spans, which it always collects, and
// what each costs. The defaults are a content-order text run with every
// span's per-glyph lists. The record is set by name (switches.paths = true):
// it is not an aggregate, so a positional list of booleans does not compile.
struct PageRunSwitches {
    PageRunSwitches() = default;

    // Image XObjects are decoded and inline images read, and both placed;
    // off, image XObjects are passed over and inline image data is skipped
    // unread.
    bool images = false;
    // With images: what of their data is decoded and kept; an image whose
    // samples are skipped is placed without data.
    core::ImageSamples image_samples = core::ImageSamples::Kept;
    // Path construction, clipping and one path item per painted shape, with
    // a device polyline built per painting operator and the state's clips
    // shared by every item.
    bool paths = false;
    // Paint records for the presentation layer: the path as built, in user
    // space, with its stroke style, one record per painting operator; the
    // shadings sh paints; the areas filled with a tiling pattern. Builds the
    // path items too, though they are dropped unless paths is set.
    bool paint = false;
    // Table detection over the spans the page's lines hold and the path
    // items, which are built for it even when paths is off and then dropped
    // unless paths is set. Reading order runs for it even when lines is off;
    // with lines, a line whose words a table shows is left out of them.
    bool tables = false;
    // Reading order over the spans: line building, column and block
    // analysis, and the structure tree's order on tagged files.
    bool lines = false;
    // With lines: also keep the spans in content order, which costs a copy
    // of every span before reading order consumes them.
    bool keep_spans = true;
    // With lines and kept spans: the copy for the lines carries the
    // per-glyph lists too. A caller that reads glyphs only from the kept
    // spans saves copying them.
    bool line_glyphs = true;
    // Spans carry per-glyph lists at all: four lists per span. A caller
    // that reads none of them saves building them.
    bool glyphs = true;
};

// The outputs of one run. Lists a switch did not ask for stay empty.
struct PageRun {
    std::vector<PdfTextLine> lines;     // reading order, less the lines the tables hold
    std::vector<PdfTextSpan> spans;     // content order
    std::vector<PathItem> path_items;   // painting order
    std::vector<core::PaintPath> paint_paths;
    std::vector<core::PaintShading> paint_shadings;
    std::vector<core::PaintPattern> paint_patterns;
    std::vector<PdfTable> tables;
    std::vector<PdfImage> images;       // painting order
};

// One interpretation of the page with `switches`. Publishes the run's fonts
// and adds the annotation text unless only paint is asked for
// (presentation-only runs leave the registries and annotations alone). Tables are found against `known_page_box` when the
// caller has already looked the page's box up; otherwise page_box is asked
// after the run (it warns when it falls back, so a page asks it once).
core::Result<PageRun, PdfError> run_page(PdfPage& page, PageRunSwitches switches,
                                         std::optional<PageRect> known_page_box = std::nullopt);

// The page's content-order result of a text, image or path run.
struct PageContent {
    std::vector<PdfTextSpan> spans;
    std::vector<PathItem> path_items;  // empty unless paths were collected
    std::vector<PdfImage> images;      // empty unless images were collected
};

core::Result<PageContent, PdfError> extract_page_content(PdfPage& page, bool collect_images, bool collect_paths);
core::Result<std::vector<PdfTextSpan>, PdfError> pdf_page_spans(PdfPage& page);
core::Result<std::vector<PathItem>, PdfError> pdf_page_paths(PdfPage& page);

// The page's images from a run without paths, without alternate texts.
core::Result<std::vector<PdfImage>, PdfError> pdf_page_images(PdfPage& page);

// The images with the alternate texts the structure tree gives their
// marked-content identifiers on this page.
std::vector<PdfImageWithAlt> attach_alt_texts(const PdfPage& page, std::vector<PdfImage> images);

// The page's tables from a run with paths and without images.
core::Result<std::vector<PdfTable>, PdfError> pdf_page_tables(PdfPage& page);

// The page's lines in reading order, with its structure order when the
// document is tagged; the reading order reports to the page's sink.
core::Result<std::vector<PdfTextLine>, PdfError> pdf_page_lines(PdfPage& page);

// The lines' texts, each its spans' texts run together, joined by one line
// feed (none after the last).
std::string join_line_texts(std::span<const PdfTextLine> lines);
core::Result<std::string, PdfError> pdf_page_text(PdfPage& page);

// The paint paths, shadings and pattern fills of the page's own content
// (the presentation layer's records); publishes no fonts.
struct PageGraphics {
    std::vector<core::PaintPath> paint_paths;
    std::vector<core::PaintShading> paint_shadings;
    std::vector<core::PaintPattern> paint_patterns;
};
core::Result<PageGraphics, PdfError> pdf_page_graphics(PdfPage& page);

// One run for everything: lines in reading order, the spans in content
// order, the tables (the path items go to table detection and are then
// dropped) and the images with their alternate texts.
struct PageExtraction {
    std::vector<PdfTextLine> lines;
    std::vector<PdfTextSpan> spans;
    std::vector<PdfTable> tables;
    std::vector<PdfImageWithAlt> images;
};
core::Result<PageExtraction, PdfError> extract_page_full(PdfPage& page);

// The same in page-level records; a failure becomes the core error.
struct PageRecords {
    std::vector<core::TextLine> lines;
    std::vector<core::TextSpan> spans;
    std::vector<core::PageTable> tables;
    std::vector<core::PageImage> images;  // alternate text in PageImage::alt_text
};
core::Result<PageRecords> pdf_extract_page(PdfPage& page);

// The page's marked-content identifiers in structure-tree order (spans
// carry the same 32 bits signed); empty for an untagged document.
std::vector<std::int32_t> page_structure_mcids(const PdfPage& page);

}  // namespace zarn::pdf
