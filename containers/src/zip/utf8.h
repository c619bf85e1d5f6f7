// UTF-8 checks for entry names and entry text: where the first ill-formed
// sequence lies and how long it is, in the maximal-subpart sense (a lead
// byte and the continuation bytes that still fit it count as one sequence).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::containers {

struct Utf8Fault {
    std::size_t index = 0;   // first byte of the bad sequence
    std::size_t length = 0;  // 1 to 3 bytes; 0 when the input ends inside the sequence
};

// The first fault, or nothing for valid UTF-8.
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);

// "invalid utf-8 sequence of {} bytes from index {}" or
// "incomplete utf-8 byte sequence from index {}".
std::string utf8_fault_text(const Utf8Fault& fault);

// The bytes with every ill-formed sequence replaced by one U+FFFD.
std::string utf8_with_replacement(std::span<const std::uint8_t> bytes);

}  // namespace zarn::containers
