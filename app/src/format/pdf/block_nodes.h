// Node identifiers and overlay entries of a converted PDF page: where each
// block and inline made from a page goes, and the text inlines of one line.
// Identifiers come from the document's counter whether or not presentation is
// on; overlay entries are made only with it.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/document/page_records.h"
#include "core/src/result.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace zarn::app {

// Where one page's blocks go: the document, the presentation accumulators
// (null when the presentation flag is off: no overlay entry, no record, but
// every identifier is still taken), the options' sink and the page index.
struct PageNodeContext {
    core::Document& document;
    core::Presentation* presentation = nullptr;
    core::DiagnosticsSink* diagnostics = nullptr;  // may be null: warnings dropped
    std::uint64_t page_index = 0;
    // Neighbouring runs of one style on a line become one text inline; set
    // only for outputs that write neither inline identities nor boxes.
    bool join_runs = false;
    // With presentation: whether each text inline gets its page, box and
    // styling entries, or only the blocks get theirs.
    bool inline_overlays = true;
    // Without join_runs: neighbouring runs of one style on a line become one
    // text inline where this answers true for their texts, each run still
    // taking its identifier; set only for outputs that write no inline's
    // identity or box. Null: no run is joined.
    const std::function<bool(std::string_view, std::string_view)>* join_where = nullptr;
};

// The overlay setters do nothing without presentation. An identifier the
// overlay refuses (above the largest one) is not stored; a warning of kind
// "OverlaySetFailed" says "overlay set failed for {overlay} (NodeId {id})" and
// the conversion goes on.
void set_page_assignment(PageNodeContext& context, core::NodeId id);
void set_geometry(PageNodeContext& context, core::NodeId id, core::BoundingBox box);
void set_text_styling(PageNodeContext& context, core::NodeId id, core::TextStyling styling);
// The same, copying `styling` only when the overlay keeps it anew.
void copy_text_styling(PageNodeContext& context, core::NodeId id, const core::TextStyling& styling);

// One text inline per span, in order, each with its own identifier and, with
// presentation and inline overlays, its text_styling, geometry and page
// entries. The spans are the visible spans of one line; their texts move into
// the inlines. Fails with "NodeId allocation limit exceeded" when the
// identifiers run out; the inlines made so far are then dropped.
core::Result<std::vector<core::Inline>> collect_line_inlines(std::vector<core::TextSpan> spans,
                                                             PageNodeContext& context);

}  // namespace zarn::app
