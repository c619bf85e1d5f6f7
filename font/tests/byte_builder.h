// What the font program builders of the tests share: a byte string and its
// appender.
#pragma once

#include <cstdint>
#include <vector>

namespace zarn::font::test {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace zarn::font::test
