// The sequential runner: one document after another on the calling thread,
// each written as soon as it is done.
#pragma once

#include "app/src/driver/batch.h"
#include "app/src/driver/pipeline.h"
#include "core/src/diagnostics.h"

#include <memory>

namespace zarn::app {

// `collector` is the sink of the settings' options; it is emptied after each
// document and its warnings printed by the sequential policy. A failed
// document, one that ran out of memory included (extract_within_memory), is
// reported, leaves its error record in the JSON outputs, and the batch goes
// on; the kept failure is returned (Reported::Yes). A failure of the output
// sink ends the batch at once: a closed pipe quietly (output_failure), any
// other returned unreported.
RunResult run_sequential(const BatchSettings& settings, const std::shared_ptr<core::DiagnosticsCollector>& collector,
                         DocumentExtractor extract = extract_one);

}  // namespace zarn::app
