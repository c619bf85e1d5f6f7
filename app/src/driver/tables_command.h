// `zarn tables`: one document's tables in TSV form, to standard output or to
// the --output file.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>

namespace zarn::app {

// The document is opened with the command's page selection and password.
// Fails with the message printed after "zarn tables: ":
// "invalid page range '{}': {}", "extracting '{}': {}", the writer's error,
// "writing {path}: {}" or "writing tables: {}". A document without tables
// writes nothing, and an --output file is then left empty.
core::Result<void> write_document_tables(const cli::Tables& tables);

// Runs write_document_tables; a failure is printed as "zarn tables: {}" and
// answered with the exit status of its class.
std::uint8_t tables_command(const cli::Tables& tables);

}  // namespace zarn::app
