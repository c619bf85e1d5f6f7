// The files make_fixtures.py and make_hostile.py wrote into doc/tests/data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zarn::doc::testing {

// The whole file, or nothing when it cannot be read.
inline std::vector<std::uint8_t> read_fixture(const char* name) {
    const std::string path = std::string(ZARN_SOURCE_DIR) + "/doc/tests/data/" + name;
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

}  // namespace zarn::doc::testing
