// Running qpdf from tests: it writes fixtures another writer produced
// (encrypted, linearized, with object streams) and reports what it reads from
// them. Tests skip only when qpdf is not on PATH.
#pragma once

#include "pdf/tests/support/hex.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zarn::pdf::testing {

inline bool qpdf_available() {
    return std::system("command -v qpdf >/dev/null 2>&1") == 0;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// One shell word, whatever bytes it holds.
inline std::string shell_quote(std::string_view word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs qpdf with `arguments`, its standard output going to `output`. Exit
// code 3 means it succeeded with warnings.
inline bool run_qpdf(const std::vector<std::string>& arguments, const std::filesystem::path& output = "/dev/null") {
    std::string command = "qpdf";
    for (const auto& argument : arguments)
        command += " " + shell_quote(argument);
    command += " >" + shell_quote(output.string()) + " 2>/dev/null";
    int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
}

// A directory of its own under the system's temporary directory, removed
// with everything in it at the end.
class TempDir {
public:
    explicit TempDir(std::string_view prefix) {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 (std::string(prefix) + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// The file key qpdf finds in `file` with `password` (its "Encryption key = "
// line); nothing when qpdf fails or does not accept the password.
inline std::optional<std::string> qpdf_encryption_key(const std::filesystem::path& file, std::string_view password,
                                                      const std::filesystem::path& scratch) {
    if (!run_qpdf({"--show-encryption-key", "--show-encryption", "--password=" + std::string(password), file.string()},
                  scratch))
        return std::nullopt;
    std::istringstream lines(read_file(scratch));
    std::string line;
    constexpr std::string_view prefix = "Encryption key = ";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size())
            return parse_hex(std::string_view(line).substr(prefix.size()));
    }
    return std::nullopt;
}

}  // namespace zarn::pdf::testing
