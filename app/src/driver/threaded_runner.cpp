#include "app/src/driver/threaded_runner.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_record.h"
#include "app/src/driver/error_report.h"
#include "app/src/driver/ordered_outputs.h"
#include "app/src/driver/output_sink.h"
#include "app/src/driver/pipeline.h"
#include "app/src/driver/warning_report.h"
#include "core/src/format.h"
#include "core/src/values.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

namespace zarn::app {

namespace {

// Beyond this many threads, more in-process parallelism stops paying.
constexpr std::uint64_t jobs_warning_threshold = 16;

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
        return FailedDocument{output.error().text(), classify_error(output.error())};
    DocumentOutput finished = std::move(output).value();
    finished.warnings = std::move(warnings);
    return finished;
}

std::string panic_message(std::exception_ptr failure) {
    return core::format("worker thread panicked: {}", exception_text(std::move(failure)));
}

// Extracts one taken input and hands it in. A failure inside the document
// ends that document only. Returns false when even its failure record could
// not be made: the document is handed in as lost, and the caller takes no
// more inputs.
bool extract_into(OrderedOutputs& outputs, const BatchSettings& settings, DocumentExtractor extract,
                  std::size_t index) {
    try {
        FinishedDocument document;
        try {
            document = extract_on_worker(settings, extract, index);
        } catch (...) {
            document = FailedDocument{panic_message(std::current_exception())};
        }
        outputs.put(index, std::move(document));
        return true;
    } catch (...) {
        // Neither the capture nor put() allocates, so the writer still gets
        // a record for this index and the run cannot end as a success.
        outputs.put(index, LostDocument{std::current_exception()});
        return false;
    }
}

void worker_loop(const BatchSettings& settings, DocumentExtractor extract, OrderedOutputs& outputs) {
    while (std::optional<std::size_t> index = outputs.take()) {
        if (!extract_into(outputs, settings, extract, *index))
            break;
    }
    outputs.remove_worker();
}

// The worker threads, stopped and joined on every way out of the runner, a
// failed write included, so none outlives the hand-off it takes from.
class WorkerThreads {
public:
    explicit WorkerThreads(OrderedOutputs& outputs) : m_outputs(outputs) {}
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() {
        // Workers finish the document in hand, which put() takes without
        // waiting, and then find nothing more to take.
        m_outputs.stop();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // Starts up to `count` workers. The system refusing a thread only means
    // fewer workers: those running share the whole list through the
    // hand-off, and with none the writer extracts every input itself.
    void start(std::uint64_t count, const BatchSettings& settings, DocumentExtractor extract) {
        m_threads.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            m_outputs.add_worker();
            try {
                m_threads.emplace_back(worker_loop, std::cref(settings), extract, std::ref(m_outputs));
            } catch (const std::system_error&) {
                m_outputs.remove_worker();
                return;
            }
        }
    }

private:
    OrderedOutputs& m_outputs;
    std::vector<std::thread> m_threads;
};

// The inputs all workers together may hold, never more than the batch has.
std::size_t inputs_ahead(std::size_t count, std::uint64_t workers, std::size_t per_worker) {
    if (per_worker >= count)
        return count;
    return std::min<std::size_t>(count, std::size_t(workers) * per_worker);
}

// Reports a failed document: its error line, its record in the JSON outputs.
// Fails only when the record cannot be written.
core::Result<void> report_failure(const BatchSettings& settings, const std::string& path, FailedDocument failed,
                                  KeptFailure& kept) {
    emit_error(settings.args.errors, failed.code, failed.message, path);
    std::string record = error_record(settings.mode, path, failed.code, failed.message);
    kept.offer(std::move(failed.message), failed.code);
    return write_document_output(settings.args, record);
}

// Writes one finished document: its output and then its warning lines, or
// its error line and record, offering its failure to `kept`. Fails only when
// the output cannot be written.
core::Result<void> report_document(const BatchSettings& settings, const std::string& path,
                                   FinishedDocument& document, KeptFailure& kept) {
    const cli::ExtractArgs& args = settings.args;
    return std::visit(
        core::Overloaded{
            [&](DocumentOutput& output) -> core::Result<void> {
                ZARN_TRY(write_document_output(args, output.bytes));
                output.bytes = std::string();
                std::string lines = sequential_warning_lines(output.warnings, args.verbose, args.quiet);
                if (!lines.empty())
                    write_stderr(lines);
                return {};
            },
            [&](FailedDocument& failed) -> core::Result<void> {
                return report_failure(settings, path, std::move(failed), kept);
            },
            [&](LostDocument& lost) -> core::Result<void> {
                return report_failure(settings, path, FailedDocument{panic_message(lost.failure)}, kept);
            },
        },
        document);
}

}  // namespace

std::string many_jobs_warning(std::uint64_t jobs) {
    if (jobs <= jobs_warning_threshold)
        return {};
    return core::format(
        "zarn: warning: --jobs {} is more threads than {}, past which threads of one process slow each other down "
        "more than they help; --processes {} runs that many separate processes instead (-q hides this warning)\n",
        jobs, jobs_warning_threshold, jobs);
}

void warn_many_jobs(std::uint64_t jobs) {
    std::string line = many_jobs_warning(jobs);
    if (!line.empty())
        write_stderr(line);
}

RunResult run_jobs(const BatchSettings& settings, std::uint64_t threads, DocumentExtractor extract,
                   JobsLookAhead look_ahead) {
    const cli::ExtractArgs& args = settings.args;
    const std::size_t count = args.files.size();
    const std::uint64_t worker_count = std::max<std::uint64_t>(1, std::min<std::uint64_t>(threads, count));
    OrderedOutputs outputs(count, {inputs_ahead(count, worker_count, look_ahead.inputs_per_worker),
                                   look_ahead.waiting_bytes});
    WorkerThreads workers(outputs);
    workers.start(worker_count, settings, extract);

    // This thread writes each document as soon as those before it are
    // written, while the workers extract the ones after it.
    KeptFailure kept;
    for (std::size_t index = 0; index < count; ++index) {
        std::optional<FinishedDocument> document;
        while (!(document = outputs.next())) {
            // Every worker ended (none could be started, or each lost a
            // document) before this input was taken: it is extracted here
            // rather than dropped, and the next pass finds it handed in.
            if (std::optional<std::size_t> taken = outputs.take())
                extract_into(outputs, settings, extract, *taken);
        }
        auto reported = report_document(settings, args.files[index], *document, kept);
        if (!reported.ok())
            return output_failure(reported.error(), kept);
    }
    return batch_result(kept);
}

}  // namespace zarn::app
