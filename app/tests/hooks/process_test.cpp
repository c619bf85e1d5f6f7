/*
 * Starts real hook programs from tests/data/hooks and checks how their first line, answers,
 * standard error, time-outs and shutdown are handled. A typical test captures standard error,
 * spawns a hook, notes its pid, exchanges lines, hands the HookProcess to shut_down, and then
 * looks for leftover processes. The pid must be noted before the hook is moved away, since
 * expect_nothing_left uses it both as process id and as group id. The last test needs no child: it
 * feeds bytes through a pipe to the reader.
 */
#include "app/src/hooks/process.h"

#include "core/src/format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zarn::app {
namespace process_test {

using std::chrono::steady_clock;

// The path is relative, so the tests must run in a directory that contains tests/data/hooks. It is
// also the hook's name in messages.
std::string hook_path(std::string_view script) {
    return core::format("tests/data/hooks/{}", script);
}

HookSpec hook_spec(std::string_view script, std::vector<std::string> arguments = {}) {
    return HookSpec{hook_path(script), std::move(arguments)};
}

// Whether any process of the group is still running; zombies do not count,
// since an orphaned one waits for whatever reaps orphans here.
bool group_has_live_member(pid_t group) {
    // Linux lists each process as a numbered directory in /proc. If it cannot be opened the answer
    // is false, and expect_nothing_left rests on waitpid alone.
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool live = false;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        // A process can end between readdir and this open. The text is then empty, no ')' is found
        // and the entry is skipped.
        std::ifstream stat(core::format("/proc/{}/stat", entry->d_name));
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name stands in parentheses and may itself hold blanks and parentheses, so
        // the fields are counted from the last ')'. For "12 (a) b) S 1 12" the rest is " S 1 12":
        // state S, parent 1, group 12.
        auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 1));
        char state = 0;
        long parent = 0;
        long process_group = 0;
        fields >> state >> parent >> process_group;
        if (process_group == group && state != 'Z')
            live = true;
    }
    ::closedir(proc);
    return live;
}

// The child was waited for (no zombie of ours) and nothing of its group runs.
void expect_nothing_left(pid_t pid) {
    // To waitpid, zero and negative numbers mean a group or any child, so the pid must be
    // positive. A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_GT(pid, 0);
    errno = 0;
    // A result of 0 would mean a child still running, and the pid itself a zombie collected only
    // now. -1 with ECHILD shows that the hook code had already waited for it.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Signalled members of the group may need a moment to end, so the check polls for up to 3
    // seconds; the look after the loop decides.
    auto give_up = steady_clock::now() + std::chrono::seconds(3);
    while (group_has_live_member(pid) && steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(group_has_live_member(pid)) << "process group " << pid;
}

// shutdown_hook_processes works on a vector, so the single hook is moved into one. The vector goes
// out of scope on return, before the caller looks for leftovers.
void shut_down(HookProcess hook) {
    std::vector<HookProcess> hooks;
    hooks.push_back(std::move(hook));
    shutdown_hook_processes(hooks);
}

// Shuts the hook down, then checks the captured standard error against
// `messages` ("{}" standing for the program) and that nothing of the hook
// is left.
void shut_down_and_check(HookProcess hook, pid_t pid, std::string messages, const std::string& program) {
    // The shutdown comes first: the hook may still be writing to standard error, and text relayed
    // after GetCapturedStderr would miss the comparison.
    shut_down(std::move(hook));
    if (auto at = messages.find("{}"); at != std::string::npos)
        messages.replace(at, 2, program);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), messages);
    expect_nothing_left(pid);
}

JsonObject object_of(std::initializer_list<std::pair<const char*, JsonValue>> members) {
    JsonObject object;
    for (const auto& [key, value] : members)
        object.set(key, value);
    return object;
}

// Seconds given to a hook that is expected to answer: on a busy machine an
// interpreter can take seconds to start. Tests of time-outs use one second.
constexpr std::uint64_t answering = 30;

// A bound on a step that must not wait for a hook's own sleep (300 s) yet
// may be slowed by a busy machine.
constexpr auto prompt = std::chrono::seconds(20);

constexpr const char* ocr_default = "treating as OCR hook (needs=[image], provides=[spans])";

// Each row states what a program's first line makes of the hook. A handshake sets phase and needs;
// a JSON line without a handshake is kept and the defaults apply; a line that is not JSON, a wrong
// protocol or silence makes the hook dead. A closed stdout does not: that hook gets the defaults
// and stays unmarked.
TEST(HookSpawn, JudgesTheFirstLine) {
    const std::string mismatch = R"({"protocol":"","capabilities":["ocr"],"needs":[],"provides":[]})";
    struct Case {
        std::string_view script;
        std::vector<std::string> arguments;
        bool dead;
        HookPhase phase;
        std::vector<HookNeed> needs;
        // Set only for a first line that was JSON but no handshake. read_hook_response later
        // returns that line as the first answer.
        std::optional<std::string> pending_line;
        std::string messages;  // "{}" stands for the hook's name
    };
    const Case cases[] = {
        {"echo_hook.py", {}, false, HookPhase::Layout, {HookNeed::Text}, std::nullopt,
         "hook {} (stderr): echo hook ready\n"},
        {"background_sleep.sh", {}, false, HookPhase::Annotate, {HookNeed::Document}, std::nullopt, ""},
        // The line is kept trimmed, to answer the first request.
        {"no_handshake_json.py", {}, false, HookPhase::Ocr, {HookNeed::Image}, R"({"spans": []})",
         core::format("hook {}: no handshake, {}\n", "{}", ocr_default)},
        {"first_line.sh", {"hello"}, true, HookPhase::Ocr, {HookNeed::Image}, std::nullopt,
         "hook {}: first output line is not valid JSON, marking hook as dead\n"},
        {"first_line.sh", {mismatch}, true, HookPhase::Ocr, {HookNeed::Image}, std::nullopt,
         "hook {}: protocol mismatch: expected 'zarn-hook-v1', got ''. Update your hook script to emit "
         "\"protocol\": \"zarn-hook-v1\". Marking hook dead.\n"},
        {"silent.sh", {}, true, HookPhase::Ocr, {HookNeed::Image}, std::nullopt,
         "hook {}: no handshake within 1 s, killing it: a hook must first print a line such as "
         R"({"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":["image"],"provides":["spans"]})"
         " (see docs/hooks.md)\n"},
        {"exits_at_once.sh", {}, false, HookPhase::Ocr, {HookNeed::Image}, std::nullopt,
         core::format("hook {}: stdout closed reading handshake, {}\n", "{}", ocr_default)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const HookSpec spec = hook_spec(c.script, c.arguments);
        ::testing::internal::CaptureStderr();
        // The silent hook is meant to hit the limit, and its message quotes the 1 s; for the
        // others a slow start must not pass for silence.
        auto spawned = spawn_hook(spec, c.script == "silent.sh" ? 1 : answering);
        ASSERT_TRUE(spawned.ok()) << spawned.error().text();
        HookProcess hook = std::move(spawned).value();
        EXPECT_EQ(hook.name, spec.program);
        EXPECT_EQ(hook.dead, c.dead);
        EXPECT_EQ(hook.phase, c.phase);
        EXPECT_EQ(hook.needs, c.needs);
        EXPECT_EQ(hook.pending_line, c.pending_line);
        const pid_t pid = hook.child.pid();
        // Once a child has been waited for, its pid may be gone or belong to another process, so
        // getpgid is asked only before that.
        if (!hook.child.reaped()) {
            EXPECT_EQ(::getpgid(pid), pid) << "the hook leads a process group of its own";
        }
        shut_down_and_check(std::move(hook), pid, c.messages, spec.program);
    }
}

TEST(HookSpawn, ProgramThatCannotStart) {
    struct Case {
        std::string program;
        std::string text;
    };
    // A program that cannot be executed is an error from spawn_hook itself, not a dead hook. The
    // second row names a directory, which exec refuses with a permission error.
    const Case cases[] = {
        {"tests/data/hooks/missing.py", "spawning hook 'tests/data/hooks/missing.py': No such file or directory"},
        {"tests/data/hooks", "spawning hook 'tests/data/hooks': Permission denied"},
    };
    for (const auto& c : cases) {
        auto spawned = spawn_hook(HookSpec{c.program, {}}, 1);
        ASSERT_FALSE(spawned.ok());
        EXPECT_EQ(spawned.error().text(), c.text);
    }
}

TEST(HookExchange, RequestsAreCompactAndAnsweredInOrder) {
    const HookSpec spec = hook_spec("echo_hook.py");
    ::testing::internal::CaptureStderr();
    auto spawned = spawn_hook(spec, answering);
    ASSERT_TRUE(spawned.ok());
    HookProcess hook = std::move(spawned).value();
    const pid_t pid = hook.child.pid();

    for (std::uint64_t page = 0; page < 2; ++page) {
        // The members are given out of byte order. The hook must receive them sorted, without
        // blanks and ended by one line feed, so for page 0 raw holds
        // {"a":null,"b":[1.5,"é"],"page":0,"type":"page"}.
        JsonValue request = object_of({{"type", "page"}, {"page", page}, {"b", JsonArray{1.5, "é"}}, {"a", JsonNull{}}});
        ASSERT_TRUE(send_hook_message(hook, request, answering).ok());
        HookReply reply = read_hook_response(hook, page, answering);
        const auto* answer = std::get_if<JsonValue>(&reply);
        ASSERT_NE(answer, nullptr);
        const auto& object = std::get<JsonObject>(answer->value);
        EXPECT_EQ(*object.find("echo"), request);
        const auto* raw = std::get_if<std::string>(&object.find("raw")->value);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(*raw, R"({"a":null,"b":[1.5,"é"],"page":)" + std::to_string(page) + "," + R"("type":"page"})" + "\n");
    }

    // With its stdin closed the hook ends, and nothing more can be sent.
    close_hook_stdin(hook);
    auto refused = send_hook_message(hook, JsonValue(JsonObject{}), answering);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text(), "hook stdin already closed");
    EXPECT_EQ(read_hook_response(hook, 2, answering), HookReply(HookClosed{}));

    // A hook dropped without a shutdown is killed and waited for all the same.
    { HookProcess dropped = std::move(hook); }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              core::format("hook {} (stderr): echo hook ready\nhook {}: stdout closed reading response for page 2\n",
                           spec.program, spec.program));
    expect_nothing_left(pid);
}

TEST(HookExchange, HeldFirstLineAnswersTheFirstRequest) {
    ::testing::internal::CaptureStderr();
    auto spawned = spawn_hook(hook_spec("no_handshake_json.py"), answering);
    ASSERT_TRUE(spawned.ok());
    HookProcess hook = std::move(spawned).value();
    const pid_t pid = hook.child.pid();
    // The held first line serves page 0, so the script's own answers run one behind the requests:
    // the read for page 1 gets answer 0, the read for page 2 gets answer 1.
    const JsonValue expected[] = {object_of({{"spans", JsonArray{}}}), object_of({{"answer", std::uint64_t{0}}}),
                                  object_of({{"answer", std::uint64_t{1}}})};
    for (std::uint64_t page = 0; page < 3; ++page) {
        ASSERT_TRUE(send_hook_message(hook, JsonValue(JsonObject{}), answering).ok());
        EXPECT_EQ(read_hook_response(hook, page, answering), HookReply(expected[page]));
    }
    shut_down(std::move(hook));
    ::testing::internal::GetCapturedStderr();
    expect_nothing_left(pid);
}

TEST(HookExchange, HookThatExitsMidRun) {
    const HookSpec spec = hook_spec("exits_after_one.py");
    ::testing::internal::CaptureStderr();
    auto spawned = spawn_hook(spec, answering);
    ASSERT_TRUE(spawned.ok());
    HookProcess hook = std::move(spawned).value();
    const pid_t pid = hook.child.pid();
    ASSERT_TRUE(send_hook_message(hook, JsonValue(JsonObject{}), answering).ok());
    EXPECT_EQ(read_hook_response(hook, 0, answering), HookReply(JsonValue(JsonObject{})));

    auto give_up = steady_clock::now() + std::chrono::seconds(3);
    // The hook ends some time after its answer. A write before that could still succeed, because
    // the pipe has a reader until the process is gone.
    while (!hook_process_exited(hook) && steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(hook_process_exited(hook));
    // Writing to the ended hook is a broken pipe, not the end of this program.
    auto sent = send_hook_message(hook, JsonValue(JsonObject{}), answering);
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error().text(), "Broken pipe");
    EXPECT_EQ(read_hook_response(hook, 1, answering), HookReply(HookClosed{}));
    shut_down(std::move(hook));
    // Only the read leaves a message here; the failed write returns its error and prints nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              core::format("hook {}: stdout closed reading response for page 1\n", spec.program));
    expect_nothing_left(pid);
}

TEST(HookExchange, LongLinesAreCutAtOneMebibyte) {
    struct Case {
        std::size_t line_bytes;  // the JSON string line, without its line feed
        bool parses;
        std::string messages;
    };
    // The limit is 1048576 bytes. 1048575 + 1 for the line feed just fits. 1048576 + 1 is one
    // over, but the part kept is still the whole JSON string, so it parses. Of 2097152 bytes the
    // first half is kept, the closing quote is lost and the rest is no JSON value.
    const Case cases[] = {
        {1048575, true, ""},
        // The line feed is counted: a line of exactly the limit is whole yet reported.
        {1048576, true, "hook output line too large (1048577 bytes, max 1048576), truncated\n"},
        {2097152, false,
         "hook output line too large (2097153 bytes, max 1048576), truncated\n"
         "hook {}: invalid JSON for page 0: expected one JSON value\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_bytes);
        const HookSpec spec = hook_spec("long_line.py", {std::to_string(c.line_bytes)});
        ::testing::internal::CaptureStderr();
        auto spawned = spawn_hook(spec, answering);
        ASSERT_TRUE(spawned.ok());
        HookProcess hook = std::move(spawned).value();
        const pid_t pid = hook.child.pid();
        HookReply reply = read_hook_response(hook, 0, answering);
        // The two quotes count in line_bytes, so 1048575 bytes carry 1048573 letters.
        if (c.parses)
            EXPECT_EQ(reply, HookReply(JsonValue(std::string(c.line_bytes - 2, 'a'))));
        else
            EXPECT_EQ(reply, HookReply(HookInvalidJson{}));
        // The rest of an over-long line is dropped: the next line starts clean.
        EXPECT_EQ(read_hook_response(hook, 1, answering), HookReply(JsonValue(object_of({{"after", std::uint64_t{1}}}))));
        shut_down_and_check(std::move(hook), pid, c.messages, spec.program);
    }
}

TEST(HookExchange, FloodOfLinesArrivesInOrderAndNeverBlocksShutdown) {
    auto read_all = spawn_hook(hook_spec("many_lines.py"), answering);
    auto read_none = spawn_hook(hook_spec("many_lines.py"), answering);
    ASSERT_TRUE(read_all.ok());
    ASSERT_TRUE(read_none.ok());
    std::vector<HookProcess> hooks;
    hooks.push_back(std::move(read_all).value());
    hooks.push_back(std::move(read_none).value());
    const pid_t pids[] = {hooks[0].child.pid(), hooks[1].child.pid()};

    for (std::uint64_t line = 0; line < 100000; ++line) {
        // Line n must carry the number n, so a lost, doubled or swapped line shows at its own
        // index, where ASSERT stops the test.
        HookReply reply = read_hook_response(hooks[0], line, answering);
        ASSERT_EQ(reply, HookReply(JsonValue(object_of({{"i", line}})))) << line;
    }
    // The second hook's reader waits on a full channel: dropping the
    // receiver lets it end.
    const auto started = steady_clock::now();
    shutdown_hook_processes(hooks);
    EXPECT_LT(steady_clock::now() - started, prompt);
    for (pid_t pid : pids)
        expect_nothing_left(pid);
}

TEST(HookStderr, PassesTheFirstMebibyteAndCountsTheRest) {
    const HookSpec spec = hook_spec("stderr_flood.py");
    ::testing::internal::CaptureStderr();
    auto spawned = spawn_hook(spec, answering);
    ASSERT_TRUE(spawned.ok());
    HookProcess hook = std::move(spawned).value();
    EXPECT_FALSE(hook.dead);
    const pid_t pid = hook.child.pid();
    shut_down(std::move(hook));

    // 1,024 lines of 1,024 bytes fill the first MiB exactly; the next one crosses it.
    std::string expected;
    // The 1023 letters and the line feed make 1024 bytes. The limit counts what the hook wrote,
    // without the prefix, or fewer than 1024 lines would pass.
    const std::string line = core::format("hook {} (stderr): {}\n", spec.program, std::string(1023, 'x'));
    for (int i = 0; i < 1024; ++i)
        expected += line;
    expected += core::format("hook {} (stderr): output exceeded 1048576 bytes, suppressing further output\n",
                             spec.program);
    expected += core::format("hook {} (stderr): suppressed 4194304 additional bytes\n", spec.program);
    const std::string captured = ::testing::internal::GetCapturedStderr();
    // EXPECT_EQ would print both texts on failure, each more than a mebibyte long; this form
    // prints only the sizes.
    EXPECT_TRUE(captured == expected) << captured.size() << " bytes captured, " << expected.size() << " expected";
    expect_nothing_left(pid);
}

TEST(HookSend, HookThatNeverReadsFailsTheWriteInTime) {
    const HookSpec spec = hook_spec("never_reads.py");
    ::testing::internal::CaptureStderr();
    auto spawned = spawn_hook(spec, answering);
    ASSERT_TRUE(spawned.ok());
    HookProcess hook = std::move(spawned).value();
    const pid_t pid = hook.child.pid();
    EXPECT_EQ(read_hook_response(hook, 3, 1), HookReply(HookTimedOut{}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              core::format("hook {}: timed out reading response for page 3\n", spec.program));

    const JsonValue request = object_of({{"text", std::string(100 * 1024, 'w')}});
    const auto started = steady_clock::now();
    auto first = send_hook_message(hook, request, 1);
    // A Linux pipe holds 64 KiB by default, so 100 KiB do not fit while nobody reads. Should a
    // larger pipe take the first request whole, the second is expected to fail; otherwise the
    // first error is the one checked.
    auto second = first.ok() ? send_hook_message(hook, request, 1) : std::move(first);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().text(), "timed out writing request");
    EXPECT_LT(steady_clock::now() - started, prompt);
    shut_down(std::move(hook));
    expect_nothing_left(pid);
}

TEST(HookShutdown, GrandchildInItsOwnSessionCannotHoldItUp) {
    char pid_path[] = "/tmp/hook-grandchild-XXXXXX";
    // mkstemp replaces the X characters in place, hence the writable array. The script is given
    // this unique name and writes the grandchild's pid there.
    int pid_file = ::mkstemp(pid_path);
    ASSERT_GE(pid_file, 0);
    ::close(pid_file);
    auto spawned = spawn_hook(hook_spec("setsid_grandchild.py", {pid_path}), answering);
    ASSERT_TRUE(spawned.ok());
    HookProcess hook = std::move(spawned).value();
    EXPECT_FALSE(hook.dead);
    const pid_t pid = hook.child.pid();

    const auto started = steady_clock::now();
    // A new session takes the grandchild out of the hook's process group, so a signal to the group
    // does not reach it. A survivor that holds an inherited pipe end open would also withhold end
    // of file, so the shutdown must not depend on seeing it.
    shut_down(std::move(hook));
    EXPECT_LT(steady_clock::now() - started, prompt);
    expect_nothing_left(pid);

    // The grandchild left the group on purpose; it is the test's to end.
    std::ifstream grandchild_file(pid_path);
    pid_t grandchild = 0;
    grandchild_file >> grandchild;
    ::unlink(pid_path);
    // An empty or unreadable file leaves 0, and kill with 0 would signal the test's own process
    // group.
    ASSERT_GT(grandchild, 0);
    EXPECT_EQ(::kill(grandchild, SIGKILL), 0);
}

TEST(HookLines, LineEndsAndEncoding) {
    struct Case {
        std::string_view bytes;
        std::vector<std::string> lines;
    };
    // Carriage returns before the line feed go, empty lines stay, a last line without line feed
    // counts, and empty input gives no line. The byte ff is not UTF-8 and becomes U+FFFD. It is a
    // literal of its own because the b after it would be read as another hex digit.
    const Case cases[] = {
        {"a\r\n", {"a"}},
        {"a\r\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\xff" "b\n", {"\xEF\xBF\xBD" "b"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // The pipe can hold these few bytes, so the write does not block although nobody reads
        // yet. The write end must be closed before the reader runs, or it would never see end of
        // file.
        ASSERT_EQ(::write(fds[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        ::close(fds[1]);
        auto lines = std::make_shared<LineChannel>(hook_channel_capacity);
        // The reader runs on this thread to the end of input before anything is taken from the
        // channel, so a row must not have more lines than hook_channel_capacity.
        hook_stdout_reader(HookPipeReader(HookFd(fds[0]), std::make_shared<HookStopSignal>()), lines);
        std::vector<std::string> received;
        for (;;) {
            HookLineOutcome line = read_hook_line(*lines, 1, "h", "reading");
            // Closed is the one expected way out. Another failure ends the loop too, but fails the
            // comparison.
            if (const auto* failure = std::get_if<HookReadError>(&line)) {
                EXPECT_EQ(*failure, (HookReadError{HookReadError::Kind::Closed, "hook h: stdout closed reading"}));
                break;
            }
            received.push_back(std::get<std::string>(line));
        }
        EXPECT_EQ(received, c.lines);
    }
}

}  // namespace process_test
}  // namespace zarn::app
