#include "app/src/driver/threaded_runner.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/driver/output_sink.h"
#include "app/src/driver/pipeline.h"
#include "app/src/driver/warning_report.h"
#include "core/src/format.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

namespace zarn::app {

namespace {

// Beyond this many threads, more in-process parallelism stops paying.
constexpr std::uint64_t jobs_warning_threshold = 16;

struct FailedDocument {
    std::string message;
    ErrorCode code = ErrorCode::ExtractionFailed;
};

struct FinishedDocument {
    std::size_t index = 0;
    std::variant<FailedDocument, DocumentOutput> result;
};

// A worker's records, and when keeping a record itself failed, the document
// that was lost with that failure.
struct WorkerOutcome {
    std::vector<FinishedDocument> records;
    std::size_t lost_index = 0;
    std::exception_ptr lost_failure;  // set when a document was lost
};

std::string exception_text(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown panic";
    }
}

// One document on a worker: its own collector and options copy.
FinishedDocument extract_on_worker(const BatchSettings& settings, DocumentExtractor extract, std::size_t index) {
    auto collector = std::make_shared<core::DiagnosticsCollector>(core::limits::default_max_warnings);
    core::OpenOptions options = copy_run_options(settings.options);
    options.diagnostics = collector;
    options.collect_diagnostics = false;
    options.tee_diagnostics = true;
    const std::string& path = settings.args.files[index];
    auto output =
        extract_within_memory(extract, settings.args, options, collector, settings.forced_format, settings.mode, path);
    std::vector<core::Warning> warnings = collector->take_warnings();
    if (!output.ok())
        return {index, FailedDocument{output.error().text(), classify_error(output.error())}};
    DocumentOutput finished = std::move(output).value();
    finished.warnings = std::move(warnings);
    return {index, std::move(finished)};
}

std::string panic_message(std::exception_ptr failure) {
    return core::format("worker thread panicked: {}", exception_text(std::move(failure)));
}

void worker_loop(const BatchSettings& settings, DocumentExtractor extract, std::atomic<std::uint64_t>& next_index,
                 WorkerOutcome& outcome) {
    const std::size_t count = settings.args.files.size();
    std::size_t current = 0;
    try {
        for (;;) {
            std::uint64_t index = next_index.fetch_add(1, std::memory_order_relaxed);
            if (index >= count)
                return;
            current = std::size_t(index);
            // A failure inside one document ends that document only; the
            // worker's other documents and the rest of the batch carry on.
            try {
                outcome.records.push_back(extract_on_worker(settings, extract, current));
            } catch (...) {
                outcome.records.push_back({current, FailedDocument{panic_message(std::current_exception())}});
            }
        }
    } catch (...) {
        // Even the failure record could not be kept. The records kept so far
        // are intact (push_back either succeeds or changes nothing); the
        // runner reports the lost document from here, so the run cannot end
        // as a success. Neither assignment below allocates.
        outcome.lost_index = current;
        outcome.lost_failure = std::current_exception();
    }
}

}  // namespace

std::string many_jobs_warning(std::uint64_t jobs) {
    if (jobs <= jobs_warning_threshold)
        return {};
    return core::format(
        "zarn: warning: --jobs {} > {} typically loses throughput on this codebase (P06 load test: throughput peaks "
        "at jobs=16 then drops -- in-process parallelism past that point burns CPU on cache and memory-bandwidth "
        "contention, not extraction). Use `--processes {}` instead for fork-based parallelism that scales past the "
        "cliff. Pass --quiet to suppress this warning.\n",
        jobs, jobs_warning_threshold, jobs);
}

void warn_many_jobs(std::uint64_t jobs) {
    std::string line = many_jobs_warning(jobs);
    if (!line.empty())
        write_stderr(line);
}

RunResult run_jobs(const BatchSettings& settings, std::uint64_t threads, DocumentExtractor extract) {
    const cli::ExtractArgs& args = settings.args;
    const std::uint64_t worker_count = std::max<std::uint64_t>(1, std::min<std::uint64_t>(threads, args.files.size()));
    std::atomic<std::uint64_t> next_index{0};
    std::vector<WorkerOutcome> outcomes(worker_count);
    std::vector<std::thread> workers;
    workers.reserve(worker_count);
    for (std::uint64_t i = 0; i < worker_count; ++i) {
        try {
            workers.emplace_back(worker_loop, std::cref(settings), extract, std::ref(next_index),
                                 std::ref(outcomes[i]));
        } catch (const std::system_error&) {
            // The system refused another thread: the ones running share the
            // whole list through the counter, so fewer only means slower.
            outcomes.resize(workers.size());
            break;
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    // Inputs nobody took (no thread could be started, or every worker ended
    // early) are extracted here rather than silently dropped.
    // Each pass takes at least one input, so this ends.
    while (next_index.load() < args.files.size()) {
        outcomes.emplace_back();
        worker_loop(settings, extract, next_index, outcomes.back());
    }

    std::vector<FinishedDocument> records;
    for (WorkerOutcome& outcome : outcomes) {
        std::move(outcome.records.begin(), outcome.records.end(), std::back_inserter(records));
        if (outcome.lost_failure)
            records.push_back({outcome.lost_index, FailedDocument{panic_message(outcome.lost_failure)}});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const FinishedDocument& a, const FinishedDocument& b) { return a.index < b.index; });

    KeptFailure kept;
    for (FinishedDocument& record : records) {
        const std::string& path = args.files[record.index];
        if (auto* failed = std::get_if<FailedDocument>(&record.result)) {
            emit_error(args.errors, failed->code, failed->message, path);
            kept.offer(std::move(failed->message), failed->code);
            continue;
        }
        auto* output = std::get_if<DocumentOutput>(&record.result);
        auto written = write_document_output(args, output->bytes);
        if (!written.ok())
            return unreported_failure(written.error());
        output->bytes = std::string();
        std::string lines = sequential_warning_lines(output->warnings, args.verbose, args.quiet);
        if (!lines.empty())
            write_stderr(lines);
    }
    if (kept.message())
        return RunFailure{*kept.message(), Reported::Yes, kept.code()};
    return {};
}

}  // namespace zarn::app
