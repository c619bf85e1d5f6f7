/*
 * Runs hooks as child processes and talks to them in lines of JSON. spawn_hook connects three
 * pipes, starts a thread for each output pipe and judges the first line as a handshake. After that
 * send_hook_message writes a request to the hook's stdin, the stdout thread passes lines through a
 * LineChannel, and read_hook_response takes one line per request. Ending a hook follows a fixed
 * order: close its stdin, kill its process group, then drop the channel's receiver, raise the stop
 * signal and join both threads. Those steps can be repeated, so destructors and explicit shutdown
 * may both run them.
 */
#include "app/src/hooks/process.h"

#include "app/src/hooks/hook_message.h"

#include "app/src/hooks/handshake.h"
#include "app/src/output/json_reader.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace zarn::app {
namespace {

constexpr std::size_t pipe_buffer_bytes = 8192;
constexpr const char* ocr_default_text = "treating as OCR hook (needs=[image], provides=[spans])";

// Reads errno, so it has to be called before anything else can overwrite it.
std::error_code last_error() {
    return {errno, std::system_category()};
}

// Time-outs come from the command line and may be huge: a deadline past
// about a century is as good as none and keeps the clock arithmetic in range.
std::chrono::steady_clock::time_point deadline_after(std::uint64_t seconds) {
    constexpr std::uint64_t longest = 100ull * 365 * 24 * 3600;
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds < longest ? seconds : longest);
}

// Fits the remaining time to poll's int argument. The floor of 0 matters: a negative value would
// make poll wait without limit.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

// Removes all line feeds at the end, then all carriage returns: "a\r\n" becomes "a", while "a\n\r"
// keeps its line feed.
void strip_line_end(std::string& text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Runs a reader body on its own thread, keeping the text of whatever fatal
// error ends it instead of letting it take the program down.
template <class Body>
HookThread start_hook_thread(Body body) {
    // Shared between the thread and its handle, because the handle moves along with its hook while
    // the thread may still be writing here.
    auto failure = std::make_shared<std::optional<std::string>>();
    std::thread thread([failure, body = std::move(body)]() mutable {
        try {
            body();
        } catch (const std::exception& error) {
            *failure = error.what();
        } catch (...) {
            *failure = "unknown panic";
        }
    });
    return HookThread{std::move(thread), std::move(failure)};
}

// Empties the handle, so a second call finds nothing to join. The failure text is read only after
// the join, when the thread can no longer write it.
std::optional<std::string> join_hook_thread(std::optional<HookThread>& handle) {
    if (!handle)
        return std::nullopt;
    HookThread thread = std::move(*handle);
    handle.reset();
    if (thread.thread.joinable())
        thread.thread.join();
    return thread.failure ? *thread.failure : std::nullopt;
}

struct HookPipes {
    HookFd read_end;
    HookFd write_end;
};

// Close-on-exec keeps these descriptors out of every spawned program; a hook gets only the copies
// made for its standard streams. A stray copy of a write end would keep that pipe from ever
// reaching its end.
core::Result<HookPipes, std::error_code> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return last_error();
    return HookPipes{HookFd(fds[0]), HookFd(fds[1])};
}

// Blocks SIGPIPE on the calling thread while a request is written, so that a
// hook that has gone gives EPIPE rather than ending the program, whatever the
// program's own disposition of the signal.
class SigpipeBlock {
public:
    // Keeps the thread's former mask, which the destructor puts back, so the block lasts only as
    // long as the object.
    SigpipeBlock() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
    }
    // Takes the SIGPIPE a failed write left pending on this thread.
    void discard_pending() {
        // The zero time-out makes this a check without waiting. It has to run before the
        // destructor restores the mask, or the pending signal would be delivered then.
        const timespec zero{};
        while (sigtimedwait(&m_set, nullptr, &zero) == SIGPIPE) {
        }
    }
    ~SigpipeBlock() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t m_set;
    sigset_t m_previous;
};

// A handshake line for messages that tell a program what a hook must print.
constexpr const char* example_handshake =
    R"({"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":["image"],"provides":["spans"]})";

// Sets the hook's phase, codes, dead flag and held line from its first line,
// which was awaited for timeout_secs.
void judge_first_line(HookProcess& hook, const HookLineOutcome& first, std::uint64_t timeout_secs) {
    // The OCR defaults are set first, so that each early return below leaves a hook with a
    // complete set of codes.
    const Handshake defaults = ocr_default_handshake();
    hook.capabilities = defaults.capabilities;
    hook.needs = defaults.needs;
    hook.provides = defaults.provides;
    hook.phase = HookPhase::Ocr;

    if (const auto* failure = std::get_if<HookReadError>(&first)) {
        if (failure->kind == HookReadError::Kind::TimedOut) {
            // Most often a program that is no hook at all, waiting for input
            // that never comes: say what it should have printed.
            print_hook_message(core::format("hook {}: no handshake within {} s, killing it: a hook must first "
                                            "print a line such as {} (see docs/hooks.md)",
                                            hook.name, timeout_secs, example_handshake));
            hook.dead = true;
            kill_hook_process(hook.child);
            return;
        }
        // A closed or failing stdout does not mark the hook dead here; it keeps the OCR defaults,
        // and the first request to it will show whether it still works.
        print_hook_message(core::format("{}, {}", failure->message, ocr_default_text));
        return;
    }

    std::string_view trimmed = core::trim_white_space(std::get<std::string>(first));
    HandshakeResult result = parse_handshake(trimmed);
    if (auto* handshake = std::get_if<Handshake>(&result)) {
        // The phase is worked out before the next line moves the capabilities away.
        hook.phase = phase_of(handshake->capabilities);
        hook.capabilities = std::move(handshake->capabilities);
        hook.needs = std::move(handshake->needs);
        hook.provides = std::move(handshake->provides);
        return;
    }
    if (const auto* mismatch = std::get_if<ProtocolMismatch>(&result)) {
        print_hook_message(core::format("hook {}: protocol mismatch: expected '{}', got '{}'. Update your hook "
                                        "script to emit \"protocol\": \"{}\". Marking hook dead.",
                                        hook.name, hook_protocol, mismatch->protocol, hook_protocol));
        // Only marked: the process itself is killed when the hooks are shut down.
        hook.dead = true;
        return;
    }
    // Valid JSON that is no handshake is taken as the hook's first answer, already printed. It is
    // held for read_hook_response, and copied because `trimmed` only views the line in `first`.
    if (read_json(trimmed)) {
        print_hook_message(core::format("hook {}: no handshake, {}", hook.name, ocr_default_text));
        hook.pending_line = std::string(trimmed);
        return;
    }
    print_hook_message(core::format("hook {}: first output line is not valid JSON, marking hook as dead", hook.name));
    hook.dead = true;
}

}  // namespace

// Closes the descriptor held so far before taking over the other's, and leaves the other empty so
// that only one object closes it.
HookFd& HookFd::operator=(HookFd&& other) noexcept {
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

// Gives the descriptor up without closing it; the caller then owns it.
int HookFd::release() {
    return std::exchange(m_fd, -1);
}

void HookFd::reset() {
    // The member is set to -1 as the old value is handed to close, so a second reset does nothing.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

HookStopSignal::HookStopSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Nothing reads the counter back, so it stays readable after one write and wakes both reader
// threads, even one that polls it later.
void HookStopSignal::raise() {
    const std::uint64_t one = 1;
    if (m_fd)
        [[maybe_unused]] auto written = ::write(m_fd.get(), &one, sizeof one);
}

HookChild& HookChild::operator=(HookChild&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended first, or its id would be lost and the process left
        // running. Taking the other's id leaves -1 there, so its destructor kills nothing.
        kill_and_wait();
        m_pid = std::exchange(other.m_pid, -1);
        m_reaped = other.m_reaped;
    }
    return *this;
}

HookChild::~HookChild() {
    kill_and_wait();
}

void HookChild::kill_and_wait() {
    // An id of 0 would direct the kill at the program's own group, and once a child is reaped its
    // id may belong to another process. The negated id names the group, which spawn_hook makes
    // equal to the child's id.
    if (m_pid <= 0 || m_reaped)
        return;
    ::kill(-m_pid, SIGKILL);
    int status = 0;
    // The wait has no time limit, as it follows SIGKILL; a signal that interrupts it only restarts
    // it.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
}

// More than a query: on finding the child ended, it also kills what is left of its group and reaps
// it. No child, or one already reaped, counts as exited.
bool HookChild::has_exited() {
    if (m_pid <= 0 || m_reaped)
        return true;
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped, so its id still names only its own
    // group when the group is killed below.
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        // The child was already reaped elsewhere, so its id must not be signalled any more.
        if (errno == ECHILD)
            m_reaped = true;
        return true;
    }
    // With WNOHANG, waitid succeeds even when the child still runs; the zeroed si_pid then tells
    // the two cases apart.
    if (info.si_pid == 0)
        return false;
    kill_and_wait();
    return true;
}

HookProcess& HookProcess::operator=(HookProcess&& other) noexcept {
    if (this != &other) {
        // The hook held so far is shut down completely first: assigning over a std::thread that is
        // still joinable would terminate the program.
        close_hook_stdin(*this);
        kill_hook_process(child);
        join_hook_readers(*this);
        lines = std::move(other.lines);
        name = std::move(other.name);
        capabilities = std::move(other.capabilities);
        needs = std::move(other.needs);
        provides = std::move(other.provides);
        hook_stdin = std::move(other.hook_stdin);
        pending_line = std::move(other.pending_line);
        stdout_reader = std::move(other.stdout_reader);
        stderr_drain = std::move(other.stderr_drain);
        // A moved-from optional still holds a value, so both are emptied to leave the other hook
        // with no reader to join.
        other.stdout_reader.reset();
        other.stderr_drain.reset();
        stop = std::move(other.stop);
        child = std::move(other.child);
        dead = other.dead;
        phase = other.phase;
        consecutive_invalid = other.consecutive_invalid;
    }
    return *this;
}

// The process is killed before the joins, which lets the readers run into the end of their pipes.
HookProcess::~HookProcess() {
    close_hook_stdin(*this);
    kill_hook_process(child);
    join_hook_readers(*this);
}


HookPipeReader::HookPipeReader(HookFd pipe, std::shared_ptr<HookStopSignal> stop)
    : m_pipe(std::move(pipe)), m_stop(std::move(stop)), m_buffer(std::make_unique<char[]>(pipe_buffer_bytes)) {}

// Refills the whole buffer, so it may be called only once the last bytes are used up. True means
// new bytes, false the end of input, whether the pipe ended or the reader was stopped.
core::Result<bool, std::error_code> HookPipeReader::fill() {
    for (;;) {
        // Once stopped, only what the pipe holds at once is read, and no
        // more than one line's worth of it.
        if (m_stopped && m_read_after_stop > max_hook_line_bytes)
            return false;
        pollfd fds[2] = {{m_pipe.get(), POLLIN, 0}, {m_stop ? m_stop->fd() : -1, POLLIN, 0}};
        // Before the stop, waits without limit on the pipe and the signal. Afterwards only the
        // pipe is looked at, without waiting, since the signal stays readable and would end each
        // wait at once.
        int ready = ::poll(fds, m_stopped ? 1 : 2, m_stopped ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        if (!m_stopped && (fds[1].revents & POLLIN))
            m_stopped = true;
        // A hang-up also leads to a read, because the pipe may still hold bytes the hook wrote
        // before it went; a read of 0 then marks the true end.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t got = ::read(m_pipe.get(), m_buffer.get(), pipe_buffer_bytes);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return last_error();
            }
            if (got == 0)
                return false;
            m_begin = 0;
            m_end = static_cast<std::size_t>(got);
            if (m_stopped)
                m_read_after_stop += static_cast<std::uint64_t>(got);
            return true;
        }
        // Stopped with nothing in the pipe: a grandchild may still hold the write end, but it is
        // not waited for.
        if (m_stopped)
            return false;
    }
}

// Reads through the next line feed but keeps at most `maximum` bytes, so a huge line costs no more
// memory than that. The result counts every byte taken: with a maximum of 10, a line of 14
// characters and its line feed appends 10 bytes and returns 15. Only the end of input returns 0; a
// last line without a line feed is still delivered.
core::Result<std::uint64_t, std::error_code> HookPipeReader::read_bounded_line(std::string& text,
                                                                               std::size_t maximum) {
    std::string bytes;
    std::uint64_t consumed = 0;
    for (;;) {
        if (m_begin == m_end) {
            auto filled = fill();
            if (!filled.ok())
                return filled.error();
            if (!filled.value())
                break;
        }
        const char* start = m_buffer.get() + m_begin;
        const std::size_t available = m_end - m_begin;
        const void* line_feed = std::memchr(start, '\n', available);
        const std::size_t take = line_feed ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - start) + 1
                                           : available;
        // Once the limit is reached the room is 0, and the rest of the line is consumed without
        // being stored.
        const std::size_t room = maximum > bytes.size() ? maximum - bytes.size() : 0;
        bytes.append(start, take < room ? take : room);
        consumed = saturating_add(consumed, take);
        m_begin += take;
        if (line_feed)
            break;
    }
    // Converted only when the line is complete, so a character split between two buffer fills is
    // not mistaken for invalid bytes.
    text += core::to_valid_utf8(bytes);
    return consumed;
}

// Body of the stdout thread. It ends at the end of input, on a read error, which is sent on as the
// last entry, or when the receiver is gone. A blank line consumes its line feed, so it is sent as
// an empty string and not taken for the end.
void hook_stdout_reader(HookPipeReader reader, std::shared_ptr<LineChannel> lines) {
    for (;;) {
        std::string text;
        auto consumed = reader.read_bounded_line(text, max_hook_line_bytes);
        if (!consumed.ok()) {
            lines->send(consumed.error());
            break;
        }
        if (consumed.value() == 0)
            break;
        if (consumed.value() > max_hook_line_bytes)
            print_hook_message(core::format("hook output line too large ({} bytes, max {}), truncated",
                                            consumed.value(), max_hook_line_bytes));
        strip_line_end(text);
        if (!lines->send(std::move(text)))
            break;
    }
    lines->close_sender();
}

// Body of the stderr thread. After the limit it goes on reading and discarding, because a full
// pipe would block the hook in its own writes.
void hook_stderr_drain(HookPipeReader reader, std::string name) {
    std::uint64_t total = 0;
    std::uint64_t suppressed = 0;
    bool announced = false;
    for (;;) {
        std::string text;
        auto consumed = reader.read_bounded_line(text, max_hook_line_bytes);
        if (!consumed.ok() || consumed.value() == 0)
            break;
        total = saturating_add(total, consumed.value());
        // The limit applies to the sum of all lines. The line that crosses it is not printed, and
        // its whole length counts as suppressed.
        if (total <= max_hook_line_bytes) {
            strip_line_end(text);
            if (!text.empty())
                print_hook_message(core::format("hook {} (stderr): {}", name, text));
            continue;
        }
        if (!announced) {
            print_hook_message(core::format("hook {} (stderr): output exceeded {} bytes, suppressing further output",
                                            name, max_hook_line_bytes));
            announced = true;
        }
        suppressed = saturating_add(suppressed, consumed.value());
    }
    if (suppressed > 0)
        print_hook_message(core::format("hook {} (stderr): suppressed {} additional bytes", name, suppressed));
}

core::Result<HookProcess> spawn_hook(const HookSpec& spec, std::uint64_t timeout_secs) {
    auto spawn_error = [&](std::error_code code) {
        return core::error_with_source(core::format("spawning hook '{}'", spec.program), core::IoError(code));
    };
    auto stop = std::make_shared<HookStopSignal>();
    if (!stop->valid())
        return spawn_error(last_error());
    auto input = make_pipe();
    if (!input.ok())
        return spawn_error(input.error());
    auto output = make_pipe();
    if (!output.ok())
        return spawn_error(output.error());
    auto errors = make_pipe();
    if (!errors.ok())
        return spawn_error(errors.error());

    std::vector<char*> argv;
    // Room for the program, its arguments and the closing null. The pointers lead into `spec`,
    // which outlives the spawn call.
    argv.reserve(spec.arguments.size() + 2);
    argv.push_back(const_cast<char*>(spec.program.c_str()));
    for (const auto& argument : spec.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so they stay open in the hook while the
    // original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, input.value().read_end.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.value().write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.value().write_end.get(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that one kill reaches everything the hook
    // starts; SIGPIPE back at its default, since an ignored signal would
    // stay ignored in the hook.
    sigset_t no_signals;
    // The hook would otherwise inherit the signals blocked on the calling thread.
    sigemptyset(&no_signals);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int status = ::posix_spawnp(&pid, spec.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    if (status != 0)
        return spawn_error(std::error_code(status, std::system_category()));

    HookProcess hook;
    // From here on the record owns the process, so each early return below kills and reaps it
    // through the destructor.
    hook.child = HookChild(pid);
    hook.name = spec.program;
    hook.stop = stop;
    // The hook's ends are closed on this side. A write end kept here would hide the end of the
    // hook's output, and a kept read end would hide that nobody reads the requests.
    input.value().read_end.reset();
    output.value().write_end.reset();
    errors.value().write_end.reset();
    hook.hook_stdin = std::move(input.value().write_end);
    // Requests are written under poll with a time-out: a hook that never
    // reads must not block the extracting thread forever.
    int flags = ::fcntl(hook.hook_stdin.get(), F_GETFL);
    if (flags < 0 || ::fcntl(hook.hook_stdin.get(), F_SETFL, flags | O_NONBLOCK) < 0)
        return core::Error(core::format("hook '{}': failed to open stdin", spec.program));

    hook.lines = std::make_shared<LineChannel>(hook_channel_capacity);
    // Both readers start before the handshake is awaited, so a hook that first writes much to
    // stderr is not blocked. If the second thread cannot start, the hook's destructor joins the
    // first.
    try {
        hook.stderr_drain =
            start_hook_thread([reader = HookPipeReader(std::move(errors.value().read_end), stop),
                               name = hook.name]() mutable { hook_stderr_drain(std::move(reader), std::move(name)); });
        hook.stdout_reader = start_hook_thread(
            [reader = HookPipeReader(std::move(output.value().read_end), stop), lines = hook.lines]() mutable {
                hook_stdout_reader(std::move(reader), std::move(lines));
            });
    } catch (const std::system_error& error) {
        return core::Error(core::format("hook '{}': failed to start reader thread: {}", spec.program, error.what()));
    }

    // A bad or absent handshake is no error of the spawn: the hook is returned all the same,
    // perhaps marked dead.
    judge_first_line(hook, read_hook_line(*hook.lines, timeout_secs, hook.name, "reading handshake"), timeout_secs);
    return hook;
}

// Takes one channel entry and turns each outcome other than a line into an error with a finished
// message; `name` and `context` serve only that text.
HookLineOutcome read_hook_line(LineChannel& lines, std::uint64_t timeout_secs, std::string_view name,
                               std::string_view context) {
    ChannelReceive received = lines.receive_until(deadline_after(timeout_secs));
    if (std::holds_alternative<ChannelTimedOut>(received))
        return HookReadError{HookReadError::Kind::TimedOut, core::format("hook {}: timed out {}", name, context)};
    if (std::holds_alternative<ChannelClosed>(received))
        return HookReadError{HookReadError::Kind::Closed, core::format("hook {}: stdout closed {}", name, context)};
    auto& entry = std::get<HookChannelEntry>(received);
    if (auto* error = std::get_if<std::error_code>(&entry))
        return HookReadError{HookReadError::Kind::ReadError,
                             core::format("hook {}: read error {}: {}", name, context, error->message())};
    return std::move(std::get<std::string>(entry));
}

// Takes the line held from the start, if there is one, before waiting for a new one. Messages
// about failures are printed here, so callers only act on the kind of reply.
HookReply read_hook_response(HookProcess& hook, std::uint64_t page, std::uint64_t timeout_secs) {
    std::string text;
    if (hook.pending_line) {
        text = std::move(*hook.pending_line);
        hook.pending_line.reset();
    } else {
        const std::string context = core::format("reading response for page {}", page);
        // Joining the readers gives the channel up, so a hook already shut down answers as closed.
        if (!hook.lines) {
            print_hook_message(core::format("hook {}: stdout closed {}", hook.name, context));
            return HookClosed{};
        }
        HookLineOutcome line = read_hook_line(*hook.lines, timeout_secs, hook.name, context);
        if (const auto* failure = std::get_if<HookReadError>(&line)) {
            print_hook_message(failure->message);
            if (failure->kind == HookReadError::Kind::TimedOut)
                return HookTimedOut{};
            // A read error is reported as closed too, since the reader thread ends after sending
            // one.
            return HookClosed{};
        }
        text = std::string(core::trim_white_space(std::get<std::string>(line)));
    }
    auto value = read_json(text);
    if (!value) {
        print_hook_message(
            core::format("hook {}: invalid JSON for page {}: expected one JSON value", hook.name, page));
        return HookInvalidJson{};
    }
    return std::move(*value);
}

// Writes the request as one line within the time allowed. A failure may leave part of the line in
// the pipe, so the hook cannot be sent another request; the callers in the runner retire it.
core::Result<void> send_hook_message(HookProcess& hook, const JsonValue& message, std::uint64_t timeout_secs) {
    if (!hook.hook_stdin)
        return core::Error("hook stdin already closed");
    std::string text = compact_json(message);
    text.push_back('\n');
    const auto deadline = deadline_after(timeout_secs);
    SigpipeBlock sigpipe;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // Tries the write first and polls only when the pipe is full. A partial write moves the
        // start forward and goes round again.
        ssize_t written = ::write(hook.hook_stdin.get(), data, left);
        if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN) {
            std::error_code code = last_error();
            if (code == std::errc::broken_pipe)
                sigpipe.discard_pending();
            return core::Error(code.message());
        }
        pollfd writable{hook.hook_stdin.get(), POLLOUT, 0};
        // The deadline covers the whole request: each wait gets only what is left of it, so a hook
        // that reads slowly cannot stretch the time.
        int ready = ::poll(&writable, 1, milliseconds_until(deadline));
        if (ready < 0 && errno != EINTR)
            return core::Error(last_error().message());
        if (ready == 0)
            return core::Error("timed out writing request");
    }
    return {};
}

void kill_hook_process(HookChild& child) {
    child.kill_and_wait();
}

void close_hook_stdin(HookProcess& hook) {
    hook.hook_stdin.reset();
}

std::vector<std::string> join_hook_readers(HookProcess& hook) {
    // The receiver goes first: a reader waiting to put a line into a full
    // channel is released, and the stop signal ends a wait on a pipe that a
    // grandchild still holds open.
    if (hook.lines) {
        // The stdout thread holds its own share of the channel, so letting go of this one does not
        // destroy it under a running reader.
        hook.lines->drop_receiver();
        hook.lines.reset();
    }
    if (hook.stop)
        hook.stop->raise();
    std::vector<std::string> failures;
    if (auto failure = join_hook_thread(hook.stdout_reader))
        failures.push_back(core::format("hook {}: stdout reader thread panicked: {}", hook.name, *failure));
    if (auto failure = join_hook_thread(hook.stderr_drain))
        failures.push_back(core::format("hook {}: stderr reader thread panicked: {}", hook.name, *failure));
    return failures;
}

// Also reaps an ended hook and kills the rest of its group, so a later kill does nothing.
bool hook_process_exited(HookProcess& hook) {
    return hook.child.has_exited();
}

// Ends the hooks one after another. Texts of failed reader threads are dropped here; run_hooks
// reports them when it does the joining.
void shutdown_hook_processes(std::vector<HookProcess>& hooks) {
    for (auto& hook : hooks) {
        close_hook_stdin(hook);
        kill_hook_process(hook.child);
        join_hook_readers(hook);
    }
}

}  // namespace zarn::app
