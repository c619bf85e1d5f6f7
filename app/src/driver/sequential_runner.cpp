#include "app/src/driver/sequential_runner.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_record.h"
#include "app/src/driver/error_report.h"
#include "app/src/driver/output_sink.h"
#include "app/src/driver/pipeline.h"
#include "app/src/driver/process_runner.h"
#include "app/src/driver/warning_report.h"

namespace zarn::app {

RunResult run_sequential(const BatchSettings& settings, const std::shared_ptr<core::DiagnosticsCollector>& collector,
                         DocumentExtractor extract) {
    const cli::ExtractArgs& args = settings.args;
    KeptFailure kept;
    for (const std::string& path : args.files) {
        // Documents finish in input order here, so each one's output goes
        // out as it is written, never held whole in memory.
        DocumentOutputSink stream(args);
        auto output = extract_within_memory(extract, args, settings.options, collector, settings.forced_format,
                                            settings.mode, path, &stream);
        if (stream.failure())
            return output_failure(*stream.failure(), kept);
        if (!output.ok()) {
            std::string message = output.error().text();
            ErrorCode code = classify_error(output.error());
            emit_error(args.errors, code, message, path);
            kept.offer(message, code);
            // The failed input keeps its place in the output.
            auto written = write_document_output(args, error_record(settings.mode, path, code, message));
            if (!written.ok())
                return output_failure(written.error(), kept);
        } else {
            auto written = write_document_output(args, output.value().bytes);
            if (!written.ok())
                return output_failure(written.error(), kept);
        }
        std::vector<core::Warning> warnings = collector->take_warnings();
        std::string lines = sequential_warning_lines(warnings, args.verbose, args.quiet);
        if (!lines.empty())
            write_stderr(lines);
        // A child of --processes tells its parent this document is done.
        tell_parent_document_done();
    }
    return batch_result(kept);
}

}  // namespace zarn::app
