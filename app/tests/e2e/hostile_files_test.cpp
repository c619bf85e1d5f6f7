// Every file under app/tests/data/hostile/ (crafted to break a reader: bombs,
// fan-outs, truncations, lies about the format) must end the program
// cleanly: no signal, exit 0 with output or a non-zero exit with an error
// line, within a time and memory bound. expect.txt pins a file's exit code
// and a text its standard error must hold. A batch that mixes these files
// with good documents must give each good document exactly the output it
// gives alone.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_HOSTILE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_HOSTILE_UNDER_ASAN 1
#endif
#endif

namespace zarn::app::testing {
namespace hostile_files_test {

namespace fs = std::filesystem;

const std::string hostile_root = source_file("app/tests/data/hostile");

// A file that takes this long is a hang, not a slow reader. The sanitizers
// make the readers many times slower, and more again on a machine whose
// every core is busy with other tests: the fan-out files, which stop at the
// document's budget in half a second in a release build, took 85 s in a
// sanitizer build on such a machine.
// The address sanitizer reserves far more than it touches and its shadow
// pages count as resident, so the memory bound holds only without it.
constexpr long max_resident_kb = 1024L * 1024L;
#ifdef ZARN_HOSTILE_UNDER_ASAN
constexpr int run_seconds = 240;
constexpr bool check_memory = false;
#else
constexpr int run_seconds = 60;
constexpr bool check_memory = true;
#endif

struct Expectation {
    int exit_code = 0;
    std::string stderr_part;  // empty: any
};

// expect.txt: `<path below hostile/>\t<exit code>\t<stderr substring or ->`,
// with # comment lines and blank lines.
std::map<std::string, Expectation> read_expectations() {
    std::map<std::string, Expectation> expectations;
    std::ifstream in(hostile_root + "/expect.txt");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 3) {
            ADD_FAILURE() << "expect.txt line " << number << " has " << fields.size() << " fields: " << line;
            continue;
        }
        Expectation expectation;
        expectation.exit_code = std::atoi(fields[1].c_str());
        if (fields[2] != "-")
            expectation.stderr_part = fields[2];
        expectations[fields[0]] = expectation;
    }
    return expectations;
}

// The hostile documents: every file below hostile/ except the scripts that
// make them and the expectations.
std::vector<std::string> hostile_files() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(hostile_root)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = fs::relative(entry.path(), hostile_root).string();
        if (relative == "expect.txt" || relative.ends_with(".py") || relative.ends_with("README.md"))
            continue;
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// An unlinked temporary file the child writes into: a file never fills up
// the way an unread pipe does.
int scratch_file() {
    char name[] = "/tmp/zarn-hostile-XXXXXX";
    int fd = ::mkostemp(name, O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name);
    return fd;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    return text;
}

struct Child {
    std::string relative;
    pid_t pid = -1;
    int out_fd = -1;
    int err_fd = -1;
    std::chrono::steady_clock::time_point deadline = {};
};

struct Ending {
    int status = 0;
    long max_rss_kb = 0;
    bool timed_out = false;
    std::string out;
    std::string err;
};

Child start(const std::string& relative, const std::vector<std::string>& arguments) {
    Child child;
    child.relative = relative;
    child.out_fd = scratch_file();
    child.err_fd = scratch_file();
    std::vector<std::string> argv_text = {ZARN_BINARY};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, child.out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, child.err_fd, STDERR_FILENO);
    if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    child.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run_seconds);
    return child;
}

// Whether the child ended (reaped, with its resource use), killing it when
// its deadline has passed.
std::optional<Ending> poll_child(Child& child) {
    Ending ending;
    rusage usage{};
    int status = 0;
    pid_t got = ::wait4(child.pid, &status, WNOHANG, &usage);
    if (got == 0) {
        if (std::chrono::steady_clock::now() < child.deadline)
            return std::nullopt;
        ::kill(child.pid, SIGKILL);
        ending.timed_out = true;
        while ((got = ::wait4(child.pid, &status, 0, &usage)) < 0 && errno == EINTR) {
        }
    }
    ending.status = status;
    ending.max_rss_kb = usage.ru_maxrss;
    ending.out = read_all(child.out_fd);
    ending.err = read_all(child.err_fd);
    ::close(child.out_fd);
    ::close(child.err_fd);
    return ending;
}

void check_ending(const std::string& relative, const Ending& ending,
                  const std::map<std::string, Expectation>& expectations) {
    SCOPED_TRACE(relative);
    ASSERT_FALSE(ending.timed_out) << "still running after " << run_seconds << " s";
    ASSERT_FALSE(WIFSIGNALED(ending.status)) << "ended by signal " << WTERMSIG(ending.status) << "\n"
                                             << ending.err.substr(0, 2000);
    ASSERT_TRUE(WIFEXITED(ending.status));
    if (check_memory) {
        EXPECT_LE(ending.max_rss_kb, max_resident_kb) << "peak resident memory in KB";
    }
    int code = WEXITSTATUS(ending.status);
    auto expected = expectations.find(relative);
    if (expected != expectations.end()) {
        EXPECT_EQ(code, expected->second.exit_code) << ending.err.substr(0, 2000);
        EXPECT_NE(ending.err.find(expected->second.stderr_part), std::string::npos) << ending.err.substr(0, 2000);
        return;
    }
    if (code == 0) {
        EXPECT_FALSE(ending.out.empty()) << "exit 0 with no output";
    } else {
        EXPECT_NE(ending.err.find("zarn: "), std::string::npos)
            << "exit " << code << " without an error line: " << ending.err.substr(0, 2000);
    }
}

// Runs `zarn FILE` for every hostile file, a few at a time.
TEST(HostileFiles, EveryFileEndsCleanlyWithinBounds) {
    const std::map<std::string, Expectation> expectations = read_expectations();
    const std::vector<std::string> files = hostile_files();
    ASSERT_FALSE(files.empty());
    for (const auto& [relative, expectation] : expectations)
        EXPECT_TRUE(fs::exists(hostile_root + "/" + relative)) << "expect.txt names a missing file: " << relative;

    const std::size_t parallel = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
    std::vector<Child> running;
    std::size_t next = 0;
    while (next < files.size() || !running.empty()) {
        while (next < files.size() && running.size() < parallel) {
            running.push_back(start(files[next], {"--", hostile_root + "/" + files[next]}));
            if (running.back().pid < 0) {
                ADD_FAILURE() << "could not start zarn for " << files[next];
                running.pop_back();
            }
            ++next;
        }
        bool any_ended = false;
        for (std::size_t i = 0; i < running.size();) {
            if (auto ending = poll_child(running[i])) {
                check_ending(running[i].relative, *ending, expectations);
                running.erase(running.begin() + std::ptrdiff_t(i));
                any_ended = true;
            } else {
                ++i;
            }
        }
        if (!any_ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Good documents of several formats, each small.
const std::vector<std::string> good_files = {
    "app/tests/data/intro/titled.pdf",   "docx/tests/data/comments.docx",   "xlsx/tests/data/comments.xlsx",
    "odf/tests/data/libreoffice.odt",     "odf/tests/data/libreoffice.ods",  "pptx/tests/data/libreoffice.pptx",
    "doc/tests/data/story.doc",           "ppt/tests/data/deck.ppt",         "odf/tests/data/pandoc_source.md",
};

// The JSON line a document gives, found by its source.
std::string line_of(const std::string& out, const std::string& path) {
    const std::string start = "{\"version\":1,\"source\":\"" + path + "\"";
    std::size_t at = out.find(start);
    if (at == std::string::npos)
        return {};
    std::size_t end = out.find('\n', at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

// A hostile document must not disturb the documents around it in a batch:
// shared state left behind by a failed or budget-cut reader would show up
// as a difference here.
TEST(HostileFiles, GoodDocumentsInAMixedBatchKeepTheirOwnOutput) {
    std::vector<std::string> hostile;
    for (const std::string& relative : hostile_files())
        hostile.push_back(hostile_root + "/" + relative);
    std::vector<std::string> batch = {"-j", "-q", "--jobs", "2", "--"};
    std::size_t next_hostile = 0;
    for (const std::string& good : good_files) {
        batch.push_back(source_file(good));
        for (std::size_t k = 0; k < 3 && next_hostile < hostile.size(); ++k)
            batch.push_back(hostile[next_hostile++]);
    }
    batch.insert(batch.end(), hostile.begin() + std::ptrdiff_t(next_hostile), hostile.end());

    RunOutput mixed = run_zarn(batch, bounded(900));
    ASSERT_LT(mixed.exit_status, 128) << mixed.err.substr(0, 2000);
    for (const std::string& good : good_files) {
        SCOPED_TRACE(good);
        RunOutput alone = run_zarn({"-j", "-q", "--", source_file(good)}, bounded(run_seconds));
        ASSERT_EQ(alone.exit_status, 0) << alone.err;
        ASSERT_FALSE(alone.out.empty());
        EXPECT_EQ(line_of(mixed.out, source_file(good)), alone.out);
    }
}

}  // namespace hostile_files_test
}  // namespace zarn::app::testing
