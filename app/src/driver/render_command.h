// `zarn render`: opens and extracts one document with the font programs kept,
// creates the output directory, and renders each page of the presentation
// layer to "page-N.png" there.
//
// This build has no page renderer: after the document is extracted and the
// directory created, the command fails with "rendering is not available in
// this build".
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>

namespace zarn::app {

// Fails with the message printed after "zarn render: ":
// "invalid page range '{}': {}", "extracting '{}': {}",
// "creating render dir {}: {}", "rendering is not available in this build".
core::Result<void> render_document(const cli::Render& render);

// Runs render_document; a failure is printed as "zarn render: {}" and
// answered with the exit status of its class.
std::uint8_t render_command(const cli::Render& render);

}  // namespace zarn::app
