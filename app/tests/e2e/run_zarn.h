// Runs the built zarn program as a child process and captures what it writes
// and how it ends. The arguments go straight to the program (no shell), its
// standard input comes from a file holding the given bytes, and standard
// output can be a pipe, a pipe nobody reads, or a terminal.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <span>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace zarn::app::testing {

enum class StdoutKind { Pipe, ClosedPipe, Terminal };

struct RunOptions {
    std::string stdin_bytes;
    // Variables to set (with a value) or remove (without) for this run.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    std::string working_directory;
    StdoutKind stdout_kind = StdoutKind::Pipe;
    // When set, a run still going after this many seconds is killed and fails
    // the test, so a program that hangs cannot hang the tests.
    int timeout_seconds = 0;
    // When set, this program runs instead of zarn (a shell running an
    // example command line, say), with the arguments after it.
    std::string program;
};

// A run that hangs fails the test instead of hanging it.
inline RunOptions bounded(int seconds = 120) {
    RunOptions options;
    options.timeout_seconds = seconds;
    return options;
}

// A fixture of the source tree, by its path below the tree's root, and its
// bytes (a missing file fails the test and reads as empty).
inline std::string source_file(const std::string& relative) { return std::string(ZARN_SOURCE_DIR) + "/" + relative; }

inline std::string read_source_file(const std::string& relative) {
    std::ifstream in(source_file(relative), std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunOutput {
    int exit_status = -1;  // the exit code, or 128 + signal
    std::string out;
    std::string err;
};

inline std::vector<std::string> child_environment(const RunOptions& options) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : options.environment)
            replaced = replaced || text.starts_with(name + "=");
        if (!replaced)
            entries.push_back(std::move(text));
    }
    for (const auto& [name, value] : options.environment)
        if (value)
            entries.push_back(name + "=" + *value);
    return entries;
}

// Reads both descriptors until both reach their end (a terminal's master
// reports EIO once the child's side is closed). With a deadline, returns
// false when it passes first; the descriptors are closed either way.
inline bool drain(int out_fd, int err_fd, std::string& out, std::string& err,
                  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        int wait_ms = -1;
        if (deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                for (pollfd& entry : fds)
                    if (entry.fd >= 0)
                        ::close(entry.fd);
                return false;
            }
            wait_ms = int(left.count());
        }
        int ready = ::poll(fds, 2, wait_ms);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return true;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, std::size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            ::close(fds[i].fd);
            fds[i].fd = -1;
            --open_count;
        }
    }
    return true;
}

inline RunOutput run_zarn(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
    RunOutput result;
    // Standard input from an unlinked file holding the bytes.
    char stdin_name[] = "/tmp/zarn-e2e-stdin-XXXXXX";
    int stdin_fd = ::mkstemp(stdin_name);
    if (stdin_fd < 0) {
        ADD_FAILURE() << "mkstemp failed";
        return result;
    }
    ::unlink(stdin_name);
    if (::write(stdin_fd, options.stdin_bytes.data(), options.stdin_bytes.size()) !=
            ssize_t(options.stdin_bytes.size()) ||
        ::lseek(stdin_fd, 0, SEEK_SET) != 0)
        ADD_FAILURE() << "writing the standard input file failed";

    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    int child_out = -1;
    int parent_out = -1;
    if (options.stdout_kind == StdoutKind::Terminal) {
        parent_out = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (parent_out < 0 || ::grantpt(parent_out) != 0 || ::unlockpt(parent_out) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return result;
        }
        child_out = ::open(::ptsname(parent_out), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        ::tcgetattr(child_out, &mode);
        ::cfmakeraw(&mode);  // no line-feed translation
        ::tcsetattr(child_out, TCSANOW, &mode);
    } else {
        if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return result;
        }
        child_out = out_pipe[1];
        parent_out = out_pipe[0];
        if (options.stdout_kind == StdoutKind::ClosedPipe) {
            ::close(parent_out);
            parent_out = -1;
        }
    }

    std::vector<std::string> argv_text = {options.program.empty() ? std::string(ZARN_BINARY) : options.program};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment_text = child_environment(options);
    std::vector<char*> envp;
    for (std::string& text : environment_text)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, child_out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    if (!options.working_directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(stdin_fd);
    ::close(child_out);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        ADD_FAILURE() << "spawning " << argv[0] << " failed";
        return result;
    }
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (options.timeout_seconds > 0)
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    bool finished = true;
    if (parent_out >= 0) {
        finished = drain(parent_out, err_pipe[0], result.out, result.err, deadline);
    } else {
        std::string ignored;
        finished = drain(err_pipe[0], ::open("/dev/null", O_RDONLY | O_CLOEXEC), result.err, ignored, deadline);
    }
    if (!finished) {
        ADD_FAILURE() << "zarn was still running after " << options.timeout_seconds << " s; killed";
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Checks that the fragments appear in `text` in this order.
inline void expect_in_order(const std::string& text, const std::vector<std::string>& fragments) {
    std::size_t at = 0;
    for (const std::string& fragment : fragments) {
        std::size_t found = text.find(fragment, at);
        EXPECT_NE(found, std::string::npos) << fragment << " after byte " << at << " of " << text.substr(0, 3000);
        if (found != std::string::npos)
            at = found + fragment.size();
    }
}

// How often `part` stands in `text`, counting runs that do not overlap.
inline std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The first control character other than tab and line feed, as a raw byte
// (C0, DEL, or C1 in UTF-8) or as a JSON escape of one.
inline std::optional<std::string> stray_control(const std::string& out) {
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto byte = std::uint8_t(out[k]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return out.substr(k, 1);
        if (byte == 0xC2 && k + 1 < out.size() && std::uint8_t(out[k + 1]) >= 0x80 && std::uint8_t(out[k + 1]) <= 0x9F)
            return out.substr(k, 2);
        if (out.compare(k, 5, "\\u000") == 0 || out.compare(k, 5, "\\u001") == 0 || out.compare(k, 6, "\\u007f") == 0 ||
            out.compare(k, 6, "\\u007F") == 0 || out.compare(k, 5, "\\u008") == 0 || out.compare(k, 5, "\\u009") == 0)
            return out.substr(k, 6);
    }
    return std::nullopt;
}

// A run of zarn that succeeds: the fragments its output holds in this order
// and the texts it must not hold.
struct OutputCase {
    std::vector<std::string> arguments;
    std::vector<std::string> fragments;
    std::vector<std::string> absent = {};
};

inline void expect_outputs(std::span<const OutputCase> cases) {
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, c.fragments);
        for (const std::string& fragment : c.absent)
            EXPECT_EQ(count_of(run.out, fragment), 0u) << fragment;
    }
}

}  // namespace zarn::app::testing
