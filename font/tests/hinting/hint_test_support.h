// Builders for the hinting machine's tests: instruction bytes with their
// pushes spelled out, and a machine with room for small programs.
#pragma once

#include "font/src/hinting/vm/hint_vm.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace zarn::font::test {

// Opcodes by mnemonic, for readable programs.
namespace op {
inline constexpr std::uint8_t svtca_y = 0x00, svtca_x = 0x01, spvtca_x = 0x03, sfvtca_y = 0x04, sfvtca_x = 0x05;
inline constexpr std::uint8_t spvtl = 0x06, spvfs = 0x0A, sfvfs = 0x0B, gpv = 0x0C, isect = 0x0F;
inline constexpr std::uint8_t srp0 = 0x10, srp1 = 0x11, srp2 = 0x12, szp0 = 0x13, szp2 = 0x15, szps = 0x16;
inline constexpr std::uint8_t sloop = 0x17, rtg = 0x18, rthg = 0x19, smd = 0x1A, else_ = 0x1B, jmpr = 0x1C;
inline constexpr std::uint8_t scvtci = 0x1D, dup = 0x20, pop = 0x21, clear = 0x22, swap = 0x23, depth = 0x24;
inline constexpr std::uint8_t cindex = 0x25, mindex = 0x26, alignpts = 0x27, utp = 0x29, loopcall = 0x2A;
inline constexpr std::uint8_t call = 0x2B, fdef = 0x2C, endf = 0x2D, mdap0 = 0x2E, mdap1 = 0x2F, iup_y = 0x30;
inline constexpr std::uint8_t iup_x = 0x31, shp0 = 0x32, shc0 = 0x34, shz0 = 0x36, shpix = 0x38, ip = 0x39;
inline constexpr std::uint8_t msirp0 = 0x3A, alignrp = 0x3C, miap0 = 0x3E, miap1 = 0x3F, npushb = 0x40;
inline constexpr std::uint8_t npushw = 0x41, ws = 0x42, rs = 0x43, wcvtp = 0x44, rcvt = 0x45, gc0 = 0x46;
inline constexpr std::uint8_t scfs = 0x48, md0 = 0x49, md1 = 0x4A, mppem = 0x4B, flipoff = 0x4E;
inline constexpr std::uint8_t lt = 0x50, lteq = 0x51, gt = 0x52, gteq = 0x53, eq = 0x54, neq = 0x55;
inline constexpr std::uint8_t odd = 0x56, even = 0x57, if_ = 0x58, eif = 0x59, and_ = 0x5A, or_ = 0x5B;
inline constexpr std::uint8_t not_ = 0x5C, deltap1 = 0x5D, sdb = 0x5E, sds = 0x5F, add = 0x60, sub = 0x61;
inline constexpr std::uint8_t div = 0x62, mul = 0x63, abs = 0x64, neg = 0x65, floor = 0x66, ceiling = 0x67;
inline constexpr std::uint8_t round = 0x68, nround = 0x6C, wcvtf = 0x70, deltac1 = 0x73, sround = 0x76;
inline constexpr std::uint8_t jrot = 0x78, jrof = 0x79, roff = 0x7A, flippt = 0x80, fliprgon = 0x81;
inline constexpr std::uint8_t getinfo = 0x88, idef = 0x89, roll = 0x8A, max = 0x8B, min = 0x8C;
inline constexpr std::uint8_t instctrl = 0x8E, getdata = 0x92, mdrp = 0xC0, mirp = 0xE0;
}  // namespace op

// Instruction bytes; push() emits one NPUSHW of 16-bit words.
struct Asm {
    std::vector<std::uint8_t> bytes;

    Asm& push(std::initializer_list<std::int32_t> values) {
        bytes.push_back(0x41);
        bytes.push_back(std::uint8_t(values.size()));
        for (std::int32_t v : values) {
            bytes.push_back(std::uint8_t(std::uint16_t(v) >> 8));
            bytes.push_back(std::uint8_t(v));
        }
        return *this;
    }
    Asm& op(std::uint8_t opcode) {
        bytes.push_back(opcode);
        return *this;
    }
    Asm& ops(std::initializer_list<std::uint8_t> opcodes) {
        bytes.insert(bytes.end(), opcodes);
        return *this;
    }
};

// A machine with 16 function slots, storage slots and twilight points and
// the given control values, sized to `ppem` at 1024 units per em; the glyph
// zone is left empty.
inline HintVm small_machine(std::uint16_t ppem = 12, std::vector<std::int16_t> cvt = {0, 0, 0, 0}) {
    auto vm = hint_vm_new({}, {}, cvt, MaxpLimits{16, 16, 16, 0});
    HintVm machine = std::move(vm).value();
    (void)hint_vm_set_size(machine, ppem, 1024);
    return machine;
}

// The program's error, or none when it ran to its end.
inline std::optional<HintError> run(HintVm& vm, const Asm& program) {
    auto result = hint_vm_execute(vm, program.bytes);
    if (result.ok())
        return std::nullopt;
    return result.error();
}

inline HintError invalid_instruction(std::uint8_t opcode) { return HintError{InvalidInstruction{opcode}}; }
inline const HintError stack_error{StackOverflowOrUnderflow{}};
inline const HintError reference_error{InvalidReference{}};
inline const HintError limit_error{InstructionLimitExceeded{}};

}  // namespace zarn::font::test
