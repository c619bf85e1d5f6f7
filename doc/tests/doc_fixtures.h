// The files make_fixtures.py and make_hostile.py wrote into doc/tests/data.
#pragma once

#include "core/tests/source_files.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zarn::doc::testing {

// The whole file, or nothing when it cannot be read.
inline std::vector<std::uint8_t> read_fixture(const char* name) {
    return core::testing::read_source_bytes(std::string("doc/tests/data/") + name);
}

}  // namespace zarn::doc::testing
