// What detection asks of the container layer: which Office or OpenDocument
// format a ZIP archive or a compound file holds. Detection never fails here:
// anything that cannot be opened or read answers Format::None.
#pragma once

#include "core/src/byte_source.h"
#include "core/src/open_options.h"

#include <cstdint>
#include <span>

namespace zarn::app {

// A ZIP archive: ODT/ODS/ODP by its "mimetype" entry, else DOCX/XLSX/PPTX by
// the first Override of "[Content_Types].xml" naming one of their families.
core::Format probe_zip_format(std::span<const std::uint8_t> bytes);

// A compound file: DOC, XLS or PPT by its stream names.
core::Format probe_compound_file_format(std::span<const std::uint8_t> bytes);
// The same over a file read only where the compound file's tables lie.
core::Format probe_compound_file_format(const core::ByteSource& source);

}  // namespace zarn::app
