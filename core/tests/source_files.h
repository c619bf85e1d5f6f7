// Fixture files in tests: the bytes of a file, by its path or by its path
// below the repository root (ZARN_SOURCE_DIR, which every test program
// defines).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zarn::core::testing {

// The whole file, or nothing when it cannot be read.
inline std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    std::uint8_t buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

#ifdef ZARN_SOURCE_DIR
inline std::vector<std::uint8_t> read_source_bytes(const std::string& relative) {
    return read_file_bytes(std::string(ZARN_SOURCE_DIR) + "/" + relative);
}
#endif

}  // namespace zarn::core::testing
