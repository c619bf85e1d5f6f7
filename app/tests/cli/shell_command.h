// Running a tool through the shell, for tests that check generated scripts
// and pages with the real shells and formatters (and skip when one is absent).
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zarn::app::testing {

inline bool on_path(std::string_view program) {
    const std::string command = "command -v " + std::string(program) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct CommandRun {
    int status = -1;
    std::string output;  // standard output and standard error together
};

inline CommandRun run(const std::string& command) {
    CommandRun result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), read);
    result.status = pclose(pipe);
    return result;
}

}  // namespace zarn::app::testing
