// `zarn render`: opens and extracts one document (with --password when given)
// with the font programs kept, creates the output directory, and renders each
// page of the presentation layer to "page-N.png" there, N the page's
// zero-based index in the document (`-p 3` writes "page-2.png"). A PDF is
// extracted and drawn a stretch of pages at a time, so memory does not grow
// with its length. A page that cannot be rendered is reported as
// "zarn render: warning: page N: ..." and skipped.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>

namespace zarn::app {

// Fails with the message printed after "zarn render: ":
// "invalid page range '{}': {}", "extracting '{}': {}",
// "creating render dir {}: {}", "writing {}: {}" (a page file),
// "no pages rendered (from {} attempted)" (none rendered of the document's
// page count).
core::Result<void> render_document(const cli::Render& render);

// Runs render_document; a failure is printed as "zarn render: {}" and
// answered with the exit status of its class.
std::uint8_t render_command(const cli::Render& render);

}  // namespace zarn::app
