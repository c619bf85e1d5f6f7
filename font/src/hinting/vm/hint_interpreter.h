// The byte-stream scans of the interpreter loop: instruction lengths,
// skipping untaken branches and finding function ends. hint_vm_execute
// itself is declared in hint_vm.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zarn::font {

namespace hint {
struct HintRun;
}

struct HintVm;

// A debugging aid for the tests and tools: when set, called before every
// instruction with its position in the running stream (the stream is a
// function body when vm.call_depth > 0). Process-wide: set it only while a
// single thread runs machines.
using HintTraceHook = void (*)(std::size_t pc, std::uint8_t opcode, const HintVm& vm);
extern HintTraceHook hint_trace_hook;

// Bytes taken by the instruction at `pc` with its inline push data; may
// reach past the end of `code`.
std::size_t instruction_length(std::span<const std::uint8_t> code, std::size_t pc);

// From just after a false IF: the position after the ELSE of the same level
// or its EIF; none when the stream ends first.
std::optional<std::size_t> skip_conditional(std::span<const std::uint8_t> code, std::size_t pc);

// From just after an executed ELSE: the position after its EIF; none when the
// stream ends first.
std::optional<std::size_t> skip_else(std::span<const std::uint8_t> code, std::size_t pc);

// Where an FDEF's body ends: the position of its ENDF, or the end of the
// stream (closed false) when it has none.
struct FunctionExtent {
    std::size_t body_end = 0;
    bool closed = false;
};
FunctionExtent find_function_end(std::span<const std::uint8_t> code, std::size_t pc);

// From just after an IDEF: the position after its ENDF; none without one.
std::optional<std::size_t> skip_instruction_definition(std::span<const std::uint8_t> code, std::size_t pc);

// Pushes bytes (width 1, unsigned) or big-endian words (width 2, signed).
bool push_inline(hint::HintRun& run, std::span<const std::uint8_t> data, std::size_t width);

}  // namespace zarn::font
