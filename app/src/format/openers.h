// The table of reader openers: for each non-PDF format, the function that
// opens its reader over the document's bytes and wraps it in the format's
// FormatBackend adapter. Readers that are not built yet answer
// "format {} not yet supported".
#pragma once

#include "app/src/format/backend.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zarn::app {

using ReaderOpener = core::Result<std::unique_ptr<FormatBackend>> (*)(std::span<const std::uint8_t> bytes,
                                                                      core::Format requested,
                                                                      std::shared_ptr<core::DiagnosticsSink> sink);

// The opener of a non-PDF format (PDF and Format::None have none here).
ReaderOpener reader_opener(core::Format format);

// False for the formats whose opener only answers "not yet supported".
bool has_reader(core::Format format);

// The label that names the format in "{} file too large" when its file is read:
// the display name, but "ODF" for the three OpenDocument formats.
std::string_view read_label(core::Format format);

}  // namespace zarn::app
