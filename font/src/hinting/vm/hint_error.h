// What stops a TrueType hinting program. A font program's error reaches the
// caller of hint_vm_new; control value and glyph program errors are only
// shown under ZARN_TT_HINT_DEBUG.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zarn::font {

// More than the instruction budget of one run, or calls nested too deep.
struct InstructionLimitExceeded {
    bool operator==(const InstructionLimitExceeded&) const = default;
};
struct StackOverflowOrUnderflow {
    bool operator==(const StackOverflowOrUnderflow&) const = default;
};
struct InvalidInstruction {
    std::uint8_t opcode = 0;
    bool operator==(const InvalidInstruction&) const = default;
};
// A point, zone or function number that names nothing.
struct InvalidReference {
    bool operator==(const InvalidReference&) const = default;
};

struct HintError {
    std::variant<InstructionLimitExceeded, StackOverflowOrUnderflow, InvalidInstruction, InvalidReference> value;

    bool operator==(const HintError&) const = default;
};

// "instruction limit exceeded", "stack overflow or underflow",
// "invalid instruction 0x7B", "invalid point or zone reference".
std::string hint_error_text(const HintError& error);

}  // namespace zarn::font
