// Stand-ins for extraction in the runner tests, and a way to run a batch with
// standard error captured in a file so its lines can be compared.
#pragma once

#include "app/src/driver/batch.h"
#include "app/src/driver/pipeline.h"
#include "app/tests/format/temp_dir.h"

#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace zarn::app::testing {

// "boom" cannot get its memory, "huge" asks for more than a container can
// hold, "panic" throws something else, "missing" fails like an absent input
// file, "streamed" writes its line in two pieces into the runner's stream
// when it has one; anything else becomes one line of output with one warning.
inline core::Result<DocumentOutput> fake_extract(const cli::ExtractArgs&, const core::OpenOptions& options,
                                                 const std::shared_ptr<core::DiagnosticsCollector>&, core::Format,
                                                 cli::OutputMode, const std::string& path, ByteSink* stream) {
    if (path == "streamed" && stream) {
        ZARN_TRY(stream->write_all("out:"));
        ZARN_TRY(stream->write_all("streamed\n"));
        return DocumentOutput{};
    }
    if (path == "boom")
        throw std::bad_alloc();
    if (path == "huge")
        return DocumentOutput{std::string(std::string().max_size() + 1, 'x'), {}};
    if (path == "panic")
        throw std::runtime_error("broken invariant");
    if (path == "missing")
        return core::Error("missing: No such file or directory", core::ErrorKind::PathNotFound);
    options.diagnostics->warning(core::new_warning("Fake", "seen " + path));
    return DocumentOutput{"out:" + path + "\n", {}};
}

struct Captured {
    RunResult result;
    std::string err;
};

// Runs `run` on settings for `args` (text mode, no forced format) whose
// options' sink is a fresh collector, with standard error sent to a file.
template <class Run>
Captured run_captured(const cli::ExtractArgs& args, const TempDir& dir, Run run) {
    std::string err_path = dir.path("stderr.txt");
    int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int saved = ::dup(STDERR_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    auto collector = std::make_shared<core::DiagnosticsCollector>(1000);
    core::OpenOptions options;
    options.diagnostics = collector;
    BatchSettings settings{args, options, core::Format::None, cli::OutputMode::Text};
    RunResult result = run(settings, collector);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(err_fd);
    return {std::move(result), read_file(err_path)};
}

}  // namespace zarn::app::testing
