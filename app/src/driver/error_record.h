// The record a failed input leaves in the output of a batch, at its place in
// input order, so that a script reading the output can match every record to
// its input even when some fail: one JSON object under --out json, one JSON
// Lines record under --out jsonl. The error line on standard error is
// written besides, as for every failure.
#pragma once

#include "app/src/cli/definition.h"
#include "app/src/driver/error_report.h"

#include <string>
#include <string_view>

namespace zarn::app {

// {"version":1,"source":...,"error":{"code":...,"message":...}} for JSON,
// {"code":...,"message":...,"source":...,"zarn":"error"} for JSON Lines,
// each with its line feed; nothing for the other modes, whose documents carry
// no name to be matched by.
std::string error_record(cli::OutputMode mode, std::string_view source, ErrorCode code, std::string_view message);

}  // namespace zarn::app
