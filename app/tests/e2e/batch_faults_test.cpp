// A --processes batch under faults: a signal to the program reaches its
// workers, and the documents finished before it are written out; a worker
// that dies costs the documents it had not finished an error line each,
// never silence. Named pipes hold a worker at a known document: opening one
// for reading waits for a writer, and a writer can open it only once the
// worker is there.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace zarn::app::testing {
namespace batch_faults_test {

std::vector<nlohmann::json> json_lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Starts zarn with its output and errors into files of `dir`.
pid_t start_zarn(const TempDir& dir, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv_text = {ZARN_BINARY};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, dir.path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Opens the named pipe for writing once a reader holds it; -1 when none
// comes within a minute.
int writer_once_read(const std::string& fifo) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

bool pipe_has_reader(const std::string& fifo) {
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The child of `parent` that holds `path` open, found through /proc.
pid_t child_holding(pid_t parent, const std::string& path) {
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = read_file(process.path() / "stat");
        std::size_t close_paren = stat.rfind(')');
        if (close_paren == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close_paren + 2));
        std::string state;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid != parent)
            continue;
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", error))
            if (std::filesystem::read_symlink(fd.path(), error) == path)
                return pid_t(std::stoi(name));
    }
    return -1;
}

TEST(BatchFaults, SignalReachesWorkersAndFinishedDocumentsAreKept) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string a = dir.write("a.md", "# A\n\nalpha\n");
        const std::string b = dir.write("b.md", "# B\n\nbeta\n");
        const std::string first = dir.path("first.fifo");
        const std::string second = dir.path("second.fifo");
        ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(second.c_str(), 0600), 0);
        const std::string out = dir.path("out.jsonl");
        // Slices: [a, first] and [b, second].
        pid_t pid = start_zarn(dir, {"-j", "-q", "--processes", "2", "-o", out, "--", a, first, b, second});
        ASSERT_GT(pid, 0);
        int first_writer = writer_once_read(first);
        int second_writer = writer_once_read(second);
        ASSERT_GE(first_writer, 0);
        ASSERT_GE(second_writer, 0);
        ::kill(pid, signal);
        int status = wait_for(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // No worker holds its pipe any more.
        ::close(first_writer);
        ::close(second_writer);
        EXPECT_FALSE(pipe_has_reader(first));
        EXPECT_FALSE(pipe_has_reader(second));
        const std::vector<nlohmann::json> documents = json_lines(read_file(out));
        ASSERT_EQ(documents.size(), 2u) << read_file(out);
        EXPECT_EQ(documents[0]["source"], a);
        EXPECT_EQ(documents[1]["source"], b);
        EXPECT_FALSE(documents[0].contains("error"));
        EXPECT_FALSE(documents[1].contains("error"));
    }
}

TEST(BatchFaults, DeadWorkerLeavesAnErrorForEachUnfinishedDocument) {
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c", "d", "e"})
        files.push_back(dir.write(std::string(name) + ".md", std::string("# ") + name + "\n\ntext\n"));
    const std::string fifo = dir.path("held.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Slices: [a, held, b] and [c, d, e].
    const std::vector<std::string> inputs = {files[0], fifo, files[1], files[2], files[3], files[4]};
    std::vector<std::string> arguments = {"-j", "--processes", "2", "--"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    pid_t pid = start_zarn(dir, arguments);
    ASSERT_GT(pid, 0);
    int writer = writer_once_read(fifo);
    ASSERT_GE(writer, 0);
    // The worker's descriptor appears just after its open returns.
    pid_t worker = -1;
    for (int tries = 0; tries < 3000 && worker < 0; ++tries) {
        worker = child_holding(pid, fifo);
        if (worker < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(worker, 0);
    ::kill(worker, SIGKILL);
    int status = wait_for(pid);
    ::close(writer);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 0);

    const std::vector<nlohmann::json> documents = json_lines(read_file(dir.path("stdout")));
    ASSERT_EQ(documents.size(), inputs.size()) << read_file(dir.path("stdout"));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i]);
        EXPECT_EQ(documents[i]["source"], inputs[i]);
        EXPECT_EQ(documents[i].contains("error"), i == 1 || i == 2);
    }
    EXPECT_EQ(documents[1]["error"]["message"], "subprocess worker ended (signal: 9 (SIGKILL)) while reading this file");
    EXPECT_EQ(documents[2]["error"]["message"], "subprocess worker ended (signal: 9 (SIGKILL)) before reading this file");
    const std::string errors = read_file(dir.path("stderr"));
    EXPECT_NE(errors.find("subprocess worker ended (signal: 9 (SIGKILL)) while reading this file (" + fifo + ")"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("subprocess worker ended (signal: 9 (SIGKILL)) before reading this file (" + files[1] + ")"),
              std::string::npos)
        << errors;
}

}  // namespace batch_faults_test
}  // namespace zarn::app::testing
