/*
 * Picks the writer of a failure's record by output mode and hands it the code's name rather than
 * its number; a mode without records gives an empty string, which adds nothing when appended.
 */
#include "app/src/driver/error_record.h"

#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"

namespace zarn::app {

std::string error_record(cli::OutputMode mode, std::string_view source, ErrorCode code, std::string_view message) {
    switch (mode) {
    case cli::OutputMode::Json: return json_error_record(source, error_code_name(code), message);
    case cli::OutputMode::Jsonl: return jsonl_error_record(source, error_code_name(code), message);
    case cli::OutputMode::Text:
    case cli::OutputMode::Tsv:
    case cli::OutputMode::Markdown:
    case cli::OutputMode::Chunks: return {};
    }
    return {};
}

}  // namespace zarn::app
