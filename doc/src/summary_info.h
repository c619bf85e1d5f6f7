// The document metadata of a Word 97-2003 file: title, author, subject,
// keywords, last author and the creation and save times from its
// SummaryInformation stream, when it has a readable one.
#pragma once

#include "containers/src/cfb/archive.h"
#include "containers/src/cfb/summary.h"
#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"

namespace zarn::doc {

// The texts of the archive's "\x05SummaryInformation" stream. The stream is
// optional: without one every text is absent and nothing is said. A stream
// that cannot be read warns DocSummaryInfoReadFailed, one that cannot be
// parsed DocSummaryInfoParseFailed; both leave every text absent. Never fails.
containers::SummaryInfo read_doc_summary(const containers::CfbArchive& archive, core::DiagnosticsSink& sink);

// The metadata of the opened document: one page, with what `summary` holds
// (containers::add_summary_metadata).
core::DocumentMetadata doc_metadata(const containers::SummaryInfo& summary);

}  // namespace zarn::doc
