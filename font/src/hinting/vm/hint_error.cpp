/*
 * Picks the message by visiting the variant with one overload per error type, so a new alternative
 * without an overload does not compile; only an invalid opcode adds data, padded to two hex
 * digits, so 5 reads 0x05.
 */
#include "font/src/hinting/vm/hint_error.h"

#include "core/src/format.h"
#include "core/src/values.h"

namespace zarn::font {

std::string hint_error_text(const HintError& error) {
    return std::visit(core::Overloaded{
                          [](const InstructionLimitExceeded&) { return std::string("instruction limit exceeded"); },
                          [](const StackOverflowOrUnderflow&) { return std::string("stack overflow or underflow"); },
                          [](const InvalidInstruction& e) { return core::format("invalid instruction 0x{:02X}", unsigned(e.opcode)); },
                          [](const InvalidReference&) { return std::string("invalid point or zone reference"); },
                      },
                      error.value);
}

}  // namespace zarn::font
