/*
 * Runs an extraction over many files as several child processes of this same binary, and holds the
 * calls with which a child reports back. The parent cuts the inputs into contiguous slices and
 * gives each child four anonymous files: output, error lines, failure code and progress. It then
 * waits for the children in slice order, copying out one child's files before it turns to the
 * next, so the output follows the input order however the children finish. Progress lines tell the
 * parent how many documents are whole and where the last one ends; the rest is cut off and
 * reported as unfinished.
 */
#include "app/src/driver/process_runner.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_record.h"
#include "app/src/driver/output_sink.h"
#include "core/src/format.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace zarn::app {

namespace {

// An open descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    // The source is left at -1, so exactly one owner closes the descriptor. Worker relies on this
    // when it is moved into the vector and when the vector grows.
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // On a self-move, reset() would close the descriptor and the exchange would then leave -1,
        // losing the file.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }

private:
    void reset() {
        // Descriptor 0 is a valid one, so only negative values mean that nothing is held.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
};

// One child and the part of args.files it was given: slice_length paths from slice_start on. The
// parent keeps its own descriptors of the four files, so it can still read them after the child
// has ended.
struct Worker {
    pid_t pid = -1;
    std::size_t slice_start = 0;
    std::size_t slice_length = 0;
    // Once set, the pid must not be signalled or waited for again, as the system may have given
    // the number to another process.
    bool reaped = false;
    FileDescriptor output;
    FileDescriptor errors;
    FileDescriptor code;  // where the child writes the code of its kept failure
    FileDescriptor progress;  // where the child appends a line per finished document
};

// The signal that asked the parent to stop, or 0.
volatile std::sig_atomic_t stop_signal = 0;

// A handler may do very little, so it only stores the number; wait_or_stop looks at it between
// polls. When two signals arrive, the later one is kept.
extern "C" void note_stop_signal(int signal) { stop_signal = signal; }

// While a batch of children runs, SIGTERM, SIGINT and SIGHUP are noted
// rather than fatal, so that the parent can pass them on and write out what
// the children finished; the old dispositions come back afterwards. A signal
// ignored (SIGHUP under nohup) stays ignored.
class StopSignals {
public:
    StopSignals() {
        // Cleared before the handlers go in, so a signal noted by an earlier batch does not stop
        // this one.
        stop_signal = 0;
        // The flags stay zero, without SA_RESTART, so a noted signal interrupts a sleep or a wait
        // with EINTR; the waiting loops here retry on it.
        struct sigaction action {};
        action.sa_handler = note_stop_signal;
        sigemptyset(&action.sa_mask);
        // The first sigaction call only reads the old disposition; the handler goes in only where
        // that was not SIG_IGN. The destructor can restore each entry either way, since an
        // untouched one is set to what it already was.
        for (std::size_t i = 0; i < std::size(signals); ++i)
            if (::sigaction(signals[i], nullptr, &m_old[i]) == 0 && m_old[i].sa_handler != SIG_IGN)
                ::sigaction(signals[i], &action, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(signals); ++i)
            ::sigaction(signals[i], &m_old[i], nullptr);
    }

    static constexpr int signals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    struct sigaction m_old[std::size(signals)] = {};
};

core::Result<std::string> own_executable() {
    std::string path(PATH_MAX, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0)
        return core::Error(core::format("locate own binary: {}", system_error_text(errno)));
    // readlink writes no terminating null and returns the length, so the string is cut to the
    // bytes it filled.
    path.resize(std::size_t(length));
    return path;
}

// An anonymous file that vanishes when its last descriptor closes, so
// nothing is left behind whatever happens to the run.
core::Result<FileDescriptor> anonymous_file() {
    const char* directory = std::getenv("TMPDIR");
    if (!directory || !*directory)
        directory = "/tmp";
    // Close-on-exec keeps a child from inheriting the files of its siblings; it gets its own four
    // through the dup2 actions of spawn_worker.
    int fd = ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // ENOENT can also mean that the directory itself is missing; mkostemp then fails too, and its
    // error is the one reported.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT)) {
        // Some file systems have no unnamed files: make one and unlink it.
        std::string name = core::format("{}/zarn-worker-XXXXXX", directory);
        // mkostemp replaces the six X's in place, so the name has to be a writable string, and the
        // unlink below uses the name as filled in.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        return core::Error(core::format("creating worker output file: {}", system_error_text(errno)));
    return FileDescriptor(fd);
}

// The parent's environment without the two limit variables: the parent read
// them (and warned about them) already and passes the settled limits on. The
// code descriptor's variable is set afresh; `code_entry` holds its text.
std::vector<char*> worker_environment(std::string& code_entry, std::string& progress_entry) {
    std::string code_prefix = core::format("{}=", worker_code_variable);
    std::string progress_prefix = core::format("{}=", worker_progress_variable);
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        // Inherited entries for the two descriptors are dropped as well; otherwise the list would
        // hold the same variable twice and a child might read the stale one.
        if (text.starts_with("ZARN_MAX_FILE_SIZE=") || text.starts_with("ZARN_MAX_PAGES=") ||
            text.starts_with(code_prefix) || text.starts_with(progress_prefix))
            continue;
        environment.push_back(*entry);
    }
    code_entry = core::format("{}{}", code_prefix, worker_code_fd);
    progress_entry = core::format("{}{}", progress_prefix, worker_progress_fd);
    environment.push_back(code_entry.data());
    environment.push_back(progress_entry.data());
    // posix_spawn finds the end of the list by this null pointer.
    environment.push_back(nullptr);
    return environment;
}

// Everything a child wrote to one of its files.
std::string read_whole(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        // The child's descriptor is a duplicate that shares its file offset with the parent's, so
        // after the child's writes the offset stands at the end. Reading at explicit positions
        // starts from byte 0 regardless. A read error ends the loop and gives what was read so
        // far.
        ssize_t got = ::pread(fd, buffer, sizeof buffer, off_t(text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, std::size_t(got));
    }
}

// The descriptor number an environment variable holds, or -1.
int descriptor_from_environment(const char* name) {
    const char* variable = std::getenv(name);
    if (!variable)
        return -1;
    int fd = -1;
    std::string_view text(variable);
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), fd);
    // The whole text has to be one non-negative number: an empty value, "7x" and "-1" all give -1.
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || fd < 0)
        return -1;
    return fd;
}

// The code a child wrote to its code file, when it wrote a known one.
std::optional<ErrorCode> written_code(int fd) {
    char buffer[64];
    ssize_t length = -1;
    do {
        length = ::pread(fd, buffer, sizeof buffer, 0);
    } while (length < 0 && errno == EINTR);
    // An empty file means that the child recorded no code, and keep_worker_code then falls back on
    // the exit status.
    if (length <= 0)
        return std::nullopt;
    return error_code_from_name(std::string_view(buffer, std::size_t(length)));
}

// Starts one child with its standard input on /dev/null and its standard output and error on the
// worker's files; the code and progress files go to the fixed numbers that worker_environment
// announces. Returns the pid, which the caller must reap.
core::Result<pid_t> spawn_worker(const std::string& executable, const std::vector<std::string>& arguments,
                                 const std::vector<char*>& environment, const Worker& worker) {
    std::vector<char*> argv;
    // Room for the program name in front and the null pointer at the end.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A descriptor made by dup2 is not close-on-exec, so these four stay open in the new program
    // while the parent's originals close.
    posix_spawn_file_actions_adddup2(&actions, worker.output.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, worker.errors.get(), STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, worker.code.get(), worker_code_fd);
    posix_spawn_file_actions_adddup2(&actions, worker.progress.get(), worker_progress_fd);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, so the message below is made
    // from the return value.
    int error = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return core::Error(core::format("spawn worker: {}", system_error_text(error)));
    return pid;
}

// Children whose output can no longer be passed on are stopped and reaped
// rather than left running for nothing.
void stop_workers(std::vector<Worker>& workers, std::size_t from, int signal = SIGKILL) {
    // All are signalled before the first is waited for, so they wind down side by side and the
    // wait lasts as long as the slowest, not as long as their sum.
    for (std::size_t i = from; i < workers.size(); ++i)
        if (!workers[i].reaped)
            ::kill(workers[i].pid, signal);
    for (std::size_t i = from; i < workers.size(); ++i) {
        int status = 0;
        while (!workers[i].reaped && ::waitpid(workers[i].pid, &status, 0) < 0 && errno == EINTR) {
        }
        workers[i].reaped = true;
    }
}

// Waits for the child, polling, so that a stop signal noted meanwhile is
// seen within a few milliseconds. Returns the pid, or -1 with errno set, or
// 0 when a stop signal came first.
pid_t wait_or_stop(pid_t pid, int& status) {
    for (;;) {
        if (stop_signal != 0)
            return 0;
        // WNOHANG returns 0 while the child still runs; only then does the loop sleep, for 20
        // milliseconds.
        pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited != 0) {
            if (waited < 0 && errno == EINTR)
                continue;
            return waited;
        }
        timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// Drops what a child wrote after its last finished document: a document cut
// short by the child's end is not passed on as if whole.
void keep_finished_output(const Worker& worker, const WorkerProgress& progress) {
    // With no finished document output_end is 0, and the whole output is dropped. A file already
    // no longer than output_end is left alone, since ftruncate would otherwise lengthen it with
    // zero bytes.
    struct stat info {};
    if (::fstat(worker.output.get(), &info) == 0 && std::uint64_t(info.st_size) > progress.output_end)
        [[maybe_unused]] int ignored = ::ftruncate(worker.output.get(), off_t(progress.output_end));
}

// Passes on what the children from `from` on finished before the stop
// signal reached them, then ends the process by that signal.
[[noreturn]] void end_by_signal(const cli::ExtractArgs& args, std::vector<Worker>& workers, std::size_t from,
                                int signal) {
    // Waits until the children have ended, so their progress and output files no longer change
    // when they are read below.
    stop_workers(workers, from, signal);
    for (std::size_t i = from; i < workers.size(); ++i) {
        const Worker& worker = workers[i];
        keep_finished_output(worker, parse_worker_progress(read_whole(worker.progress.get())));
        [[maybe_unused]] auto errors = copy_from_start(worker.errors.get(), "worker errors", STDERR_FILENO,
                                                       "writing standard error");
        [[maybe_unused]] auto copied = copy_to_output(args, worker.output.get());
    }
    // With the default disposition back, raise() ends the process by the signal itself, and
    // whoever started it sees that in the wait status. The _exit is reached only if raise()
    // returns; SIGTERM, 15, would then give 143.
    for (int each : StopSignals::signals)
        ::signal(each, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Error lines, and records at their places, for the documents of a slice the
// child never finished.
core::Result<void> report_unfinished(const cli::ExtractArgs& args, cli::OutputMode mode, const Worker& worker,
                                     std::size_t finished, int status) {
    // The finished documents are the first ones of the slice, so the rest start at index
    // `finished`. With 5 files and 2 finished, index 2 is reported as ended "while" reading, and 3
    // and 4 as "before".
    for (std::size_t k = finished; k < worker.slice_length; ++k) {
        const std::string& path = args.files[worker.slice_start + k];
        std::string message = core::format("subprocess worker ended ({}) {} reading this file",
                                           wait_status_text(status), k == finished ? "while" : "before");
        emit_error(args.errors, ErrorCode::ExtractionFailed, message, path);
        ZARN_TRY(write_document_output(args, error_record(mode, path, ErrorCode::ExtractionFailed, message)));
    }
    return {};
}

}  // namespace

// Gives lengths that add up to `inputs`, in order, each at least 1; no inputs or no processes give
// an empty list.
std::vector<std::size_t> slice_lengths(std::size_t inputs, std::uint64_t processes) {
    std::vector<std::size_t> lengths;
    if (inputs == 0 || processes == 0)
        return lengths;
    // Rounded up, so there are never more slices than processes, but there may be fewer: 10 inputs
    // for 4 processes give 3, 3, 3, 1, while 5 inputs for 4 give 2, 2, 1.
    std::size_t size = std::size_t((inputs + processes - 1) / processes);
    for (std::size_t start = 0; start < inputs; start += size)
        lengths.push_back(std::min(size, inputs - start));
    return lengths;
}

// Rebuilds a command line for one child from the parsed arguments, followed by the paths of its
// slice. An option that changes what a document yields has to be added here too, or it is lost
// whenever several processes are used. The --output option is not passed on: the child writes to
// its standard output, and the parent copies that to the destination.
std::vector<std::string> worker_arguments(const cli::ExtractArgs& args, cli::OutputMode mode,
                                          const WorkerSettings& settings, const std::vector<std::string>& slice) {
    std::vector<std::string> out;
    auto add = [&out](std::string_view name, std::string value) {
        out.emplace_back(name);
        out.push_back(std::move(value));
    };
    // Always given, so a child's first word is an option and a file named
    // like a subcommand stays a file.
    add("--max-file-size", std::to_string(settings.max_file_size));
    add("--max-pages", std::to_string(settings.max_pages));
    // The mode shortcuts all become one --out with the mode already settled; when no mode was
    // asked for, none is passed.
    bool shortcut = args.json_shortcut || args.jsonl_shortcut || args.tsv_shortcut || args.markdown_shortcut;
    if (shortcut || args.out)
        add("--out", std::string(cli::output_mode_value(mode)));
    if (args.chunk_by) {
        add("--chunk-by", std::string(chunk_by_text(*args.chunk_by)));
        add("--chunk-size", std::to_string(args.chunk_size));
    }
    if (args.pages)
        add("--pages", *args.pages);
    if (args.input_format)
        add("--input-format", *args.input_format);
    if (args.password)
        add("--password", *args.password);
    if (args.ocr)
        add("--ocr", *args.ocr);
    for (const std::string& hook : args.hook)
        add("--hook", hook);
    if (args.ocr_all)
        out.emplace_back("--ocr-all");
    if (args.hook_image_dir)
        add("--hook-image-dir", *args.hook_image_dir);
    if (args.hook_timeout)
        add("--hook-timeout", std::to_string(*args.hook_timeout));
    if (args.no_tables)
        out.emplace_back("--no-tables");
    if (args.no_images)
        out.emplace_back("--no-images");
    if (args.no_presentation)
        out.emplace_back("--no-presentation");
    if (args.raw_spans)
        out.emplace_back("--raw-spans");
    // The parent's settled choice is passed on because the child could not make it: its standard
    // output is a file, so json_is_pretty would never find a terminal there.
    if (settings.pretty)
        out.emplace_back("--pretty");
    if (args.quiet)
        out.emplace_back("--quiet");
    // The flag is repeated once per level, so a verbosity of 2 arrives as 2.
    for (std::uint8_t i = 0; i < args.verbose; ++i)
        out.emplace_back("--verbose");
    if (args.image_dir)
        add("--image-dir", *args.image_dir);
    if (args.errors == cli::ErrorFormat::Json)
        add("--errors", "json");
    // Paths that begin with "-" stay paths.
    out.emplace_back("--");
    out.insert(out.end(), slice.begin(), slice.end());
    return out;
}

// Folds one child's end into the code kept for the whole run. A successful child changes nothing.
// For a failed one, the code it wrote itself counts before its exit status, of which only 3 and 2
// map to a more specific code; any other status, or death by a signal, counts as ExtractionFailed.
std::optional<ErrorCode> keep_worker_code(std::optional<ErrorCode> kept, int wait_status,
                                          std::optional<ErrorCode> written) {
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0)
        return kept;
    ErrorCode code = ErrorCode::ExtractionFailed;
    if (written)
        code = *written;
    else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 3)
        code = ErrorCode::FileNotFound;
    else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 2)
        code = ErrorCode::FormatUnsupported;
    // Only a strictly higher priority replaces the kept code, so among equals the earliest child
    // in slice order wins.
    if (!kept || error_batch_priority(code) > error_batch_priority(*kept))
        return code;
    return kept;
}

// Each line holds the output size and then the error size after one document; only the first
// number is used. "120 0\n340 15\n5" gives 2 documents and an output_end of 340: the last "5" has
// no newline, so a line cut short by the child's end is not counted.
WorkerProgress parse_worker_progress(std::string_view text) {
    WorkerProgress progress;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        std::string_view line = text.substr(start, end - start);
        std::uint64_t size = 0;
        auto parsed = std::from_chars(line.data(), line.data() + line.size(), size);
        if (parsed.ec == std::errc()) {
            ++progress.documents;
            progress.output_end = size;
        }
        start = end + 1;
    }
    return progress;
}

// To be called once per document, after its bytes have reached the standard output descriptor: the
// size recorded here is where the parent cuts the output of a child that ended early, so bytes
// still held in a buffer would fall outside it. In a process that is not a worker the variable is
// not set, and the call does nothing.
void tell_parent_document_done() {
    // Looked up once, on the first call, and kept for the life of the process.
    static const int fd = descriptor_from_environment(worker_progress_variable);
    if (fd < 0)
        return;
    struct stat output {};
    struct stat errors {};
    if (::fstat(STDOUT_FILENO, &output) != 0 || ::fstat(STDERR_FILENO, &errors) != 0)
        return;
    // Built whole and handed over in one write, so that the child's end is unlikely to leave half
    // a line.
    std::string line = core::format("{} {}\n", std::uint64_t(output.st_size), std::uint64_t(errors.st_size));
    [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
}

// To be called at most once per child: a second name would land right behind the first, and
// written_code would read both as one word.
void tell_parent_code(ErrorCode code) {
    int fd = descriptor_from_environment(worker_code_variable);
    if (fd < 0)
        return;
    std::string_view name = error_code_name(code);
    [[maybe_unused]] ssize_t written = ::write(fd, name.data(), name.size());
}

// Turns a waitpid status into words: an exit with 3 gives "exit status: 3", and a kill by signal 9
// gives "signal: 9 (SIGKILL)".
std::string wait_status_text(int status) {
    if (WIFEXITED(status))
        return core::format("exit status: {}", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        // Null for a number without a name, such as a real-time signal; the number then stands
        // alone.
        const char* abbreviation = ::sigabbrev_np(signal);
        std::string text = abbreviation ? core::format("signal: {} (SIG{})", signal, abbreviation)
                                        : core::format("signal: {}", signal);
        if (WCOREDUMP(status))
            text += " (core dumped)";
        return text;
    }
    return core::format("wait status: {}", status);
}

RunResult run_processes(const cli::ExtractArgs& args, cli::OutputMode mode, const WorkerSettings& settings,
                        std::uint64_t processes) {
    auto executable = own_executable();
    if (!executable.ok())
        return unreported_failure(executable.error());
    // Declared here because `environment` points into both strings until the last child is
    // spawned.
    std::string code_entry;
    std::string progress_entry;
    std::vector<char*> environment = worker_environment(code_entry, progress_entry);
    // In place before the first child starts: a signal that arrives during the spawning is noted
    // and acted on at the first wait, when all children are known and can be told.
    StopSignals stop_signals;

    std::vector<Worker> workers;
    std::size_t start = 0;
    for (std::size_t length : slice_lengths(args.files.size(), processes)) {
        // A lambda, so that a failure at any step comes back as one result and the children
        // started before it can be stopped in one place. The worker joins the vector only once it
        // has a valid pid, so stop_workers never meets one of -1.
        auto start_worker = [&]() -> core::Result<void> {
            Worker worker;
            worker.slice_start = start;
            worker.slice_length = length;
            ZARN_TRY_ASSIGN(worker.output, anonymous_file());
            ZARN_TRY_ASSIGN(worker.errors, anonymous_file());
            ZARN_TRY_ASSIGN(worker.code, anonymous_file());
            ZARN_TRY_ASSIGN(worker.progress, anonymous_file());
            std::vector<std::string> slice(args.files.begin() + std::ptrdiff_t(start),
                                           args.files.begin() + std::ptrdiff_t(start + length));
            ZARN_TRY_ASSIGN(worker.pid, spawn_worker(executable.value(), worker_arguments(args, mode, settings, slice),
                                                     environment, worker));
            workers.push_back(std::move(worker));
            return {};
        };
        auto started = start_worker();
        if (!started.ok()) {
            stop_workers(workers, 0);
            return unreported_failure(started.error());
        }
        start += length;
    }

    bool failed = false;
    std::optional<ErrorCode> code_of_children;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        Worker& worker = workers[i];
        int status = 0;
        pid_t waited = wait_or_stop(worker.pid, status);
        // Children before i are already reaped and copied out, so only those from i on are passed
        // on.
        if (waited == 0)
            end_by_signal(args, workers, i, stop_signal);
        // Set after a failed wait too, so that stop_workers leaves this pid alone.
        worker.reaped = true;
        if (waited < 0) {
            if (!args.quiet)
                write_stderr(core::format("zarn: failed to wait on subprocess worker: {}\n", system_error_text(errno)));
            failed = true;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed = true;
            code_of_children = keep_worker_code(code_of_children, status, written_code(worker.code.get()));
        }
        // A child that ended early passes on only the documents it finished.
        const WorkerProgress progress = parse_worker_progress(read_whole(worker.progress.get()));
        // After a failed wait the status is unknown, so nothing is cut off or reported as
        // unfinished, and the output is passed on as it stands.
        const bool unfinished = waited > 0 && progress.documents < worker.slice_length;
        if (unfinished)
            keep_finished_output(worker, progress);
        // The child's own lines first, then its documents, then the
        // runner's verdict on it.
        [[maybe_unused]] auto ignored = copy_from_start(worker.errors.get(), "worker errors", STDERR_FILENO,
                                                        "writing standard error");
        auto copied = copy_to_output(args, worker.output.get());
        // A child can exit with 0 and still have recorded fewer documents than its slice holds;
        // that also makes the run fail, with ExtractionFailed unless an earlier code is kept.
        if (copied.ok() && unfinished) {
            copied = report_unfinished(args, mode, worker, progress.documents, status);
            failed = true;
            code_of_children = code_of_children.value_or(ErrorCode::ExtractionFailed);
        }
        if (!copied.ok()) {
            // Child i is already reaped; the later ones are killed, since their output has nowhere
            // to go.
            stop_workers(workers, i + 1);
            // A closed pipe ends the run quietly, with the status the
            // children copied so far earned.
            if (is_closed_pipe(copied.error())) {
                // Only children up to this one count: the later ones were killed here, and their
                // status says nothing about their files.
                if (!failed)
                    return {};
                return RunFailure{"one or more subprocess workers failed", Reported::Yes,
                                  code_of_children.value_or(ErrorCode::ExtractionFailed)};
            }
            return unreported_failure(copied.error());
        }
        if (waited >= 0 && (!WIFEXITED(status) || WEXITSTATUS(status) != 0) && !args.quiet)
            write_stderr(core::format("zarn: subprocess worker exited with {} after {} files\n",
                                      wait_status_text(status), worker.slice_length));
    }
    // One failed child fails the run, but only after every child's output has been passed on.
    // Reported::Yes marks the failure as one already told.
    if (failed)
        return RunFailure{"one or more subprocess workers failed", Reported::Yes,
                          code_of_children.value_or(ErrorCode::ExtractionFailed)};
    return {};
}

}  // namespace zarn::app
