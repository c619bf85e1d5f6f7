// The output sink of the in-process runners: each finished document goes,
// whole and in input order, to standard output or to the end of the
// --output file.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/result.h"

#include <string_view>

namespace zarn::app {

// Writes one document's bytes. Empty bytes write nothing and leave the output
// file untouched. Otherwise the output file is opened for appending (created
// when missing) and closed again. Fails with "opening {path}: {system error}"
// or "writing output: {system error}".
core::Result<void> write_document_output(const cli::ExtractArgs& args, std::string_view bytes);

// Copies everything `fd` holds, from its start, to the same place, the file
// opened once for the whole copy; an empty `fd` opens nothing. Used for the
// collected output of a worker process. Fails like write_document_output, or
// with "reading worker output: {system error}".
core::Result<void> copy_to_output(const cli::ExtractArgs& args, int fd);

}  // namespace zarn::app
