// One hook: a child process in its own process group, its three pipes, the
// thread that reads its answers into a bounded channel and the thread that
// passes its standard error through. Hooks hang, crash, flood and lie: no
// wait here is unbounded and nothing they send is held without a cap.
#pragma once

#include "app/src/driver/hook_stage.h"
#include "app/src/hooks/hook_codes.h"
#include "app/src/hooks/line_channel.h"
#include "app/src/output/json_value.h"
#include "core/src/result.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

namespace zarn::app {

// Longest line kept from a hook, and most standard-error bytes passed on.
inline constexpr std::size_t max_hook_line_bytes = 1048576;
// Lines a hook's reader may hold before it waits for the driving thread.
inline constexpr std::size_t hook_channel_capacity = 16;

// An owned file descriptor, closed when dropped.
class HookFd {
public:
    HookFd() = default;
    explicit HookFd(int fd) : m_fd(fd) {}
    HookFd(HookFd&& other) noexcept : m_fd(other.release()) {}
    HookFd& operator=(HookFd&& other) noexcept;
    HookFd(const HookFd&) = delete;
    HookFd& operator=(const HookFd&) = delete;
    ~HookFd() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release();
    void reset();

private:
    int m_fd = -1;
};

// Raised once, seen by every reader of a hook: tells them to stop waiting
// for a pipe that a grandchild of the hook may keep open forever.
class HookStopSignal {
public:
    HookStopSignal();
    bool valid() const { return static_cast<bool>(m_fd); }
    int fd() const { return m_fd.get(); }
    void raise();

private:
    HookFd m_fd;
};

// A reader thread and what ended it: the text of a fatal error it caught,
// set before the thread ends.
struct HookThread {
    std::thread thread;
    std::shared_ptr<std::optional<std::string>> failure;
};

// The child: its process id, which is also its process group, and whether
// it has been waited for.
class HookChild {
public:
    HookChild() = default;
    explicit HookChild(pid_t pid) : m_pid(pid) {}
    HookChild(HookChild&& other) noexcept : m_pid(other.m_pid), m_reaped(other.m_reaped) { other.m_pid = -1; }
    HookChild& operator=(HookChild&& other) noexcept;
    HookChild(const HookChild&) = delete;
    HookChild& operator=(const HookChild&) = delete;
    ~HookChild();

    pid_t pid() const { return m_pid; }
    bool reaped() const { return m_reaped; }
    // Sends SIGKILL to the group, then waits for the child. The group is
    // killed before the child is reaped, so its id cannot have been reused.
    void kill_and_wait();
    // Whether the child has ended, without waiting; a failed question counts
    // as ended. An ended child's group is killed and the child reaped.
    bool has_exited();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

struct HookProcess {
    std::shared_ptr<LineChannel> lines;
    std::string name;
    std::vector<HookPhase> capabilities;
    std::vector<HookNeed> needs;
    std::vector<HookProvide> provides;
    // The write end of the child's standard input (non-blocking); empty once closed.
    HookFd hook_stdin;
    // The first output line, kept to serve as the answer to the first request.
    std::optional<std::string> pending_line;
    std::optional<HookThread> stdout_reader;
    std::optional<HookThread> stderr_drain;
    std::shared_ptr<HookStopSignal> stop;
    HookChild child;
    bool dead = false;
    HookPhase phase = HookPhase::Ocr;
    std::uint8_t consecutive_invalid = 0;

    HookProcess() = default;
    HookProcess(HookProcess&&) noexcept = default;
    HookProcess& operator=(HookProcess&&) noexcept;
    // A hook that is dropped is shut down: stdin closed, group killed, child
    // waited for, readers stopped and joined.
    ~HookProcess();
};

// Why no line came.
struct HookReadError {
    enum class Kind : std::uint8_t { TimedOut, Closed, ReadError };
    Kind kind;
    // "hook {}: timed out {}", "hook {}: stdout closed {}" or
    // "hook {}: read error {}: {}" (name, context, system error text).
    std::string message;
    bool operator==(const HookReadError&) const = default;
};

using HookLineOutcome = std::variant<std::string, HookReadError>;

struct HookTimedOut {
    bool operator==(const HookTimedOut&) const = default;
};
struct HookClosed {
    bool operator==(const HookClosed&) const = default;
};
struct HookInvalidJson {
    bool operator==(const HookInvalidJson&) const = default;
};

// A hook's answer: any JSON value, or why there is none.
using HookReply = std::variant<JsonValue, HookTimedOut, HookClosed, HookInvalidJson>;


// Starts the hook and judges its first output line, its handshake, waiting
// at most timeout_secs for it. Fails with "spawning hook '{}'" (the program) and the
// system error as source when the program cannot be started. A handshake
// that times out, is not JSON or names another protocol is no failure: the
// hook comes back dead (and, on a time-out, killed).
core::Result<HookProcess> spawn_hook(const HookSpec& spec, std::uint64_t timeout_secs);

// Waits at most timeout_secs for the next line of the channel.
HookLineOutcome read_hook_line(LineChannel& lines, std::uint64_t timeout_secs, std::string_view name,
                               std::string_view context);

// The held first line if there is one, otherwise the next line within
// timeout_secs, trimmed and read as JSON. Prints the reason on standard error
// when there is no value.
HookReply read_hook_response(HookProcess& hook, std::uint64_t page, std::uint64_t timeout_secs);

// Writes the value as compact JSON and a line feed to the hook's stdin,
// giving up after timeout_secs: a hook that does not read fails like one
// that has gone. Fails with "hook stdin already closed" when there is no
// stdin, otherwise with the system's error text.
core::Result<void> send_hook_message(HookProcess& hook, const JsonValue& message, std::uint64_t timeout_secs);

// Kills the hook's process group and waits for the child; harmless when
// done before.
void kill_hook_process(HookChild& child);

// Closes the hook's stdin, so that a hook reading it sees its end.
void close_hook_stdin(HookProcess& hook);

// Drops the channel's receiving end, tells the readers to stop, and joins
// them. The texts of the fatal errors that ended a reader, the stdout
// reader's first: "hook {}: stdout reader thread panicked: {}" and
// "hook {}: stderr reader thread panicked: {}".
std::vector<std::string> join_hook_readers(HookProcess& hook);

// Whether the hook's process has ended (see HookChild::has_exited).
bool hook_process_exited(HookProcess& hook);

// For every hook in order: closes its stdin, kills its group, waits for the
// child, and stops and joins its readers. Never blocks on a hook.
void shutdown_hook_processes(std::vector<HookProcess>& hooks);

// The reader's end of one pipe, read through an 8,192-byte buffer. A wait
// for data also ends when the stop signal is raised and the pipe has nothing
// more to give at once.
class HookPipeReader {
public:
    HookPipeReader(HookFd pipe, std::shared_ptr<HookStopSignal> stop);
    // Up to the next line feed or the end of input: appends at most
    // `maximum` of the line's bytes (the line feed counted) as UTF-8, invalid
    // sequences replaced by U+FFFD, drops the rest of the line, and returns
    // the number of bytes consumed; 0 at the end of input.
    core::Result<std::uint64_t, std::error_code> read_bounded_line(std::string& text, std::size_t maximum);

private:
    // Refills the buffer: false at the end of input or once stopped.
    core::Result<bool, std::error_code> fill();

    HookFd m_pipe;
    std::shared_ptr<HookStopSignal> m_stop;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // Bytes read since the stop signal: a grandchild that floods the pipe
    // cannot keep a stopped reader alive.
    std::uint64_t m_read_after_stop = 0;
    bool m_stopped = false;
};

// Thread bodies.
void hook_stdout_reader(HookPipeReader reader, std::shared_ptr<LineChannel> lines);
void hook_stderr_drain(HookPipeReader reader, std::string name);

}  // namespace zarn::app
