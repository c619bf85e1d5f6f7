// Batch throughput of the real program: 2,000 small Markdown files extracted
// by one run of zarn, sequentially, on 8 threads and in 8 worker processes.
// Reported as documents per second (items_per_second); output goes to
// /dev/null so only extraction and the runners are measured.
//
// The program is found beside this benchmark in the build tree
// (../app/zarn), or at $ZARN_BINARY.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int document_count = 2000;

std::string zarn_binary() {
    if (const char* path = std::getenv("ZARN_BINARY"))
        return path;
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "app" / "zarn").string();
}

// The corpus is written once per process and removed at exit.
class Corpus {
public:
    Corpus() {
        m_directory = std::filesystem::temp_directory_path() / ("zarn-batch-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_directory);
        for (int i = 0; i < document_count; ++i) {
            std::filesystem::path path = m_directory / ("doc" + std::to_string(i) + ".md");
            std::ofstream file(path);
            file << "# Report " << i << "\n\nA short paragraph with *emphasis*, `code` and a "
                 << "[link](https://example.com/" << i << ").\n\n- first item\n- second item\n\n"
                 << "| Key | Value |\n| --- | --- |\n| id | " << i << " |\n";
            m_files.push_back(path.string());
        }
    }
    ~Corpus() {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
    const std::vector<std::string>& files() const { return m_files; }

private:
    std::filesystem::path m_directory;
    std::vector<std::string> m_files;
};

const Corpus& corpus() {
    static const Corpus instance;
    return instance;
}

// Runs zarn once with the options and every file; false when it fails.
bool run_batch(const std::string& binary, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {binary};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), corpus().files().begin(), corpus().files().end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void batch(benchmark::State& state, std::vector<std::string> options) {
    const std::string binary = zarn_binary();
    corpus();
    for (auto _ : state) {
        if (!run_batch(binary, options)) {
            state.SkipWithError(("running " + binary + " failed").c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * document_count);
}

BENCHMARK_CAPTURE(batch, jobs_1, std::vector<std::string>{"--jobs", "1"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(batch, jobs_8, std::vector<std::string>{"--jobs", "8"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(batch, processes_8, std::vector<std::string>{"--processes", "8"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
