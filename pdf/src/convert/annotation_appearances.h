// The text, and for the presentation layer the graphics, that annotation
// appearance streams add to a page. Page extraction runs each annotation's
// normal appearance placed on the annotation's rectangle and adds its spans
// after the page's; sticky notes and empty form fields add one plain span of
// their text instead. For a read PdfAnnotation, the appearance is run the
// same way, giving its paint paths too.
//
// Every run is a fresh interpreter over the appearance's resources, without
// images, sharing the document's font caches but not its record of empty
// forms; its z order counts from the interpreter's start. The runs of one
// page share one set of run budgets.
#pragma once

#include "core/src/document/paint.h"
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/document/annotations.h"
#include "pdf/src/document/page.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// What the appearance runs of one page have spent of a run's budgets
// (operators, spans, glyphs, clip and paint elements) and which of their
// limit warnings were given. Every appearance run of the page starts where
// the one before it stopped, so that many annotations, each a fresh run,
// cannot multiply what one page keeps or the time it takes.
struct AppearanceBudgets {
    std::uint64_t operators_run = 0;
    bool operator_budget_spent = false;
    PageBudgets page;
    RunWarned warned;
};

// The appearance streams already run in one page run, and the budgets those
// runs share. A stream met again (two annotations sharing one appearance
// included) is reported and skipped.
struct AppearanceCycleSet {
    std::set<ObjRef> run;
    AppearanceBudgets budgets;
};

// A plain 12-point span of `text` anchored at (x, y): no font, black, no
// per-glyph lists, z 0.
PdfTextSpan annotation_text_span(std::string text, double x, double y);

// Adds the spans one annotation dictionary contributes to `spans`: a Text
// annotation its /Contents at the left of /Rect, one 12-point line down
// from its top edge (its bottom edge at most); Stamp, FreeText
// and Widget their appearance's spans, a Widget without any its field value;
// markup, Ink, Line, Square, Circle and the other drawing-only kinds
// nothing; every other kind its appearance's spans. A hidden (/F bit 2) or
// NoView (bit 32) annotation adds nothing. Never fails.
void annotation_appearances(PdfPage& page, const PdfDictionary& annotation, std::vector<PdfTextSpan>& spans,
                            AppearanceCycleSet& seen);

// The spans of the annotation's normal appearance, run placed on /Rect as
// annotation_appearance_content places it, so that each form field's value
// sits where the field is drawn; where /Rect is unusable or has no area,
// where the stream was written. None when the stream's /BBox or /Matrix
// holds a number that is not finite. Warns
// "annotations: circular /AP reference detected for {n} {g} R, skipping",
// "annotations: failed to resolve appearance stream {n} {g} R: {error}" and
// "annotations: failed to decode appearance stream {n} {g} R: {error}".
std::vector<PdfTextSpan> run_appearance_stream(PdfPage& page, const PdfDictionary& annotation,
                                               AppearanceCycleSet& seen);

// The annotation's own /V as text: a Name's bytes (not when empty or
// "Off"), a non-empty String, or a Reference to one. Parent fields are not
// consulted.
std::optional<std::string> widget_field_value(PdfResolver& resolver, const PdfDictionary& annotation);

// What running one annotation's appearance placed on its rectangle gave.
struct AnnotationAppearance {
    std::vector<core::PaintPath> paint_paths;  // page index left 0
    std::vector<PdfTextSpan> spans;
};

// Runs the record's stored appearance with its box (or [0 0 w h]) and
// matrix mapped onto its rectangle, collecting paint. Empty lists without
// stored content, or when the rectangle, box, matrix or the placement made
// of them holds a number that is not finite. Emits nothing of its own.
AnnotationAppearance annotation_appearance_content(PdfPage& page, const PdfAnnotation& annotation,
                                                   AppearanceBudgets& budgets);
// The same for one annotation alone, with budgets of its own.
AnnotationAppearance annotation_appearance_content(PdfPage& page, const PdfAnnotation& annotation);

// The content a placed appearance runs: "q", the placement's six numbers
// and "cm", the content, then "Q", each on its own line. The numbers are
// plain decimals that read back exactly, never with an exponent, -0 kept.
std::string placed_appearance_content(const core::Transform& placement, std::string_view content);

// The six numbers of the matrix that maps the appearance onto the
// rectangle: the stored (or identity) matrix followed by the placement of
// its transformed box on the rectangle.
core::Transform appearance_placement(const PdfAnnotation& annotation);

}  // namespace zarn::pdf
