// What every paragraph and run of one XML part shares while it is read: the
// part's hyperlink targets, the sink for warnings, and whether the part has
// already been warned about theme colours.
#pragma once

#include "core/src/diagnostics.h"
#include "docx/src/hyperlink_targets.h"
#include "docx/src/styles.h"

namespace zarn::docx {

// Made by the caller once per part (the main part's body and tables share
// one; each header, footer and notes part gets its own) and passed by
// reference to every parse of that part. Both references must outlive it.
struct DocxParseContext {
    const DocxHyperlinkTargets& hyperlinks;
    core::DiagnosticsSink& sink;
    // Set by the first run of the part that names a theme colour, so the
    // part warns about theme colours once.
    bool theme_color_warned = false;
    // The document's styles, when read: a run without a w:vanish of its own
    // is hidden when its character style, or else its paragraph's style,
    // hides it.
    const DocxStyleMap* styles = nullptr;
};

}  // namespace zarn::docx
