/*
 * Classifies UTF-8 one sequence at a time: step_at returns either the width of a well-formed
 * sequence or a fault with its position and length. find_utf8_fault stops at the first fault,
 * while utf8_with_replacement writes a replacement and carries on behind it. A fault length of 0
 * means the input ended inside a sequence that was well-formed so far; the message text and the
 * replacement loop both branch on it.
 */
#include "containers/src/zip/utf8.h"

#include "core/src/format.h"

namespace zarn::containers {
namespace {

bool is_continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The range the second byte must lie in after `lead`; other continuation bytes span 0x80 to 0xBF.
struct SecondByteRange {
    std::uint8_t low;
    std::uint8_t high;
};

SecondByteRange second_byte_range(std::uint8_t lead) {
    switch (lead) {
    case 0xE0:
        return {0xA0, 0xBF};  // no overlong three-byte forms
    case 0xED:
        return {0x80, 0x9F};  // no surrogates
    case 0xF0:
        return {0x90, 0xBF};  // no overlong four-byte forms
    case 0xF4:
        return {0x80, 0x8F};  // nothing above U+10FFFF
    }
    return {0x80, 0xBF};
}

// Returns 0 for a byte that cannot start a sequence: the continuation bytes 0x80 to 0xBF, then
// 0xC0 and 0xC1, which could only begin overlong two-byte forms, and 0xF5 upwards.
std::size_t sequence_width(std::uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The width of the well-formed sequence at `index`, or the fault there.
struct Step {
    std::size_t width = 0;
    std::optional<Utf8Fault> fault;
};

Step step_at(std::string_view bytes, std::size_t index) {
    // Plain char may be signed, so without the cast a byte such as 0xE2 could turn negative and
    // miss the range tests.
    const auto byte_at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = byte_at(index);
    std::size_t width = sequence_width(lead);
    if (width == 0)
        return {0, Utf8Fault{index, 1}};
    if (width == 1)
        return {1, {}};
    std::size_t remaining = bytes.size() - index;
    if (remaining < 2)
        return {0, Utf8Fault{index, 0}};
    SecondByteRange range = second_byte_range(lead);
    std::uint8_t second = byte_at(index + 1);
    // The rejected second byte stays outside the fault, because it may start a sequence of its
    // own.
    if (second < range.low || second > range.high)
        return {0, Utf8Fault{index, 1}};
    // Here k is also the number of bytes accepted so far. E2 82 41 faults with length 2, so 41 is
    // decoded next as a letter, whereas E2 82 at the end of the input faults with length 0.
    for (std::size_t k = 2; k < width; ++k) {
        if (k >= remaining)
            return {0, Utf8Fault{index, 0}};
        if (!is_continuation(byte_at(index + k)))
            return {0, Utf8Fault{index, k}};
    }
    return {width, {}};
}

}  // namespace

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
    std::size_t index = 0;
    while (index < bytes.size()) {
        Step step = step_at(bytes, index);
        if (step.fault)
            return step.fault;
        index += step.width;
    }
    return std::nullopt;
}

std::string utf8_fault_text(const Utf8Fault& fault) {
    if (fault.length == 0)
        return core::format("incomplete utf-8 byte sequence from index {}", fault.index);
    return core::format("invalid utf-8 sequence of {} bytes from index {}", fault.length, fault.index);
}

std::string utf8_with_replacement(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        Step step = step_at(text, index);
        if (!step.fault) {
            out.append(text.substr(index, step.width));
            index += step.width;
            continue;
        }
        // A single bad byte grows to three here, so the result can outgrow the reserved size.
        out += "\xEF\xBF\xBD";
        // An incomplete sequence runs to the end of the input.
        index = step.fault->length == 0 ? text.size() : index + step.fault->length;
    }
    return out;
}

}  // namespace zarn::containers
