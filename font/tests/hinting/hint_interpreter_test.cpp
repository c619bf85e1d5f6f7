// The interpreter loop and the instructions that do not move points.
#include "font/src/hinting/vm/hint_round.h"
#include "font/src/hinting/vm/hint_vm.h"
#include "font/tests/hinting/hint_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace zarn::font {
namespace hint_interpreter_test {

using namespace test;

// -32768 · -32768 >> 6 = 2^24, then 2^24 · 8192 >> 6 = 2^31, which wraps.
Asm push_int32_min() { return std::move(Asm().push({-32768, -32768}).op(op::mul).push({8192}).op(op::mul)); }

// A program and the whole stack it must leave, bottom value first.
struct StackCase {
    const char* name;
    Asm program;
    std::vector<std::int32_t> stack;
};

TEST(HintInterpreter, InstructionsLeaveTheStack) {
    // Push lists run from bottom to top, so the last value is popped first: {3, 5} with SUB gives
    // 3 - 5 = -2. Arithmetic is in 64ths: 96 · 96 >> 6 = 144 is 1.5 · 1.5 = 2.25, and 64 · 64 /
    // 128 = 32 is a half. MUL shifts, so -1 · 1 floors to -1, while DIV truncates -64 / 128 to 0.
    // Reads of storage or control values out of range give 0, and writes there are dropped without
    // a fault.
    const StackCase cases[] = {
        {"div by zero", Asm().push({5, 0}).op(op::div), {0}},
        {"div 64 by 128", Asm().push({64, 128}).op(op::div), {32}},
        {"div truncates toward zero", Asm().push({-1, 128}).op(op::div), {0}},
        {"mul 96 by 96", Asm().push({96, 96}).op(op::mul), {144}},
        {"mul floors", Asm().push({-1, 1}).op(op::mul), {-1}},
        {"mul wraps", push_int32_min(), {INT32_MIN}},
        {"abs of the smallest value", push_int32_min().op(op::abs), {INT32_MIN}},
        {"neg of the smallest value", push_int32_min().op(op::neg), {INT32_MIN}},
        {"div of the smallest value by -1", push_int32_min().push({-1}).op(op::div), {0}},
        {"add wraps", push_int32_min().push({-1}).op(op::add), {INT32_MAX}},
        {"sub", Asm().push({3, 5}).op(op::sub), {-2}},
        {"floor", Asm().push({-1, 127}).op(op::floor).op(op::swap).op(op::floor), {64, -64}},
        {"ceiling", Asm().push({1, -65}).op(op::ceiling), {1, -64}},
        {"round to grid", Asm().push({31, 32, -96}).op(op::round).op(op::swap).op(op::round).op(op::swap), {31, 64, -128}},
        {"nround keeps", Asm().push({33}).op(op::nround), {33}},
        {"comparisons", Asm().push({1, 2}).op(op::lt).push({2, 2}).op(op::lteq).push({1, 2}).op(op::gt).push({-1, 2}).op(op::gteq), {1, 1, 0, 0}},
        {"equality", Asm().push({7, 7}).op(op::eq).push({7, 7}).op(op::neq), {1, 0}},
        {"logic", Asm().push({2, 0}).op(op::and_).push({0, -3}).op(op::or_).push({0}).op(op::not_), {0, 1, 1}},
        {"max and min", Asm().push({-5, 3}).op(op::max).push({-5, 3}).op(op::min), {3, -5}},
        {"odd and even", Asm().push({64}).op(op::odd).push({128}).op(op::odd).push({64}).op(op::even), {1, 0, 0}},
        {"dup, swap, depth", Asm().push({1, 2}).op(op::dup).op(op::swap).op(op::depth), {1, 2, 2, 3}},
        {"pop and clear", Asm().push({1, 2, 3}).op(op::pop).op(op::depth).op(op::clear).push({9}), {9}},
        {"cindex copies", Asm().push({10, 20, 30, 3}).op(op::cindex), {10, 20, 30, 10}},
        {"mindex moves", Asm().push({10, 20, 30, 3}).op(op::mindex), {20, 30, 10}},
        {"roll", Asm().push({1, 2, 3}).op(op::roll), {2, 3, 1}},
        {"npushw is signed", Asm().ops({op::npushw, 2, 0xFF, 0xFE, 0x00, 0x05}), {-2, 5}},
        {"pushb is unsigned", Asm().ops({0xB1, 0xFF, 0x01}), {255, 1}},
        {"pushw", Asm().ops({0xB8, 0x80, 0x00}), {-32768}},
        {"getinfo version", Asm().push({1}).op(op::getinfo), {40}},
        {"getinfo grayscale", Asm().push({0x21}).op(op::getinfo), {40 + 4096}},
        {"getinfo all queries", Asm().push({0x1FFF}).op(op::getinfo), {40 + 0xE3000}},
        {"getdata", Asm().op(op::getdata), {17}},
        {"unassigned 0x28 does nothing", Asm().push({4}).op(0x28).op(0x83).op(0x91), {4}},
        {"mppem", Asm().op(op::mppem), {12}},
        {"storage round trip", Asm().push({3, -7}).op(op::ws).push({3}).op(op::rs), {-7}},
        {"storage out of range", Asm().push({1000, 5}).op(op::ws).push({1000}).op(op::rs).push({-1}).op(op::rs), {0, 0}},
        {"cvt out of range", Asm().push({50, 64}).op(op::wcvtp).push({50}).op(op::rcvt), {0}},
        {"wcvtf scales font units", Asm().push({1, 512}).op(op::wcvtf).push({1}).op(op::rcvt), {384}},
        {"gpv default", Asm().op(op::gpv), {16384, 0}},
        {"spvfs is not normalised", Asm().push({3, 4}).op(op::spvfs).op(op::gpv), {3, 4}},
        {"if true", Asm().push({1}).op(op::if_).push({1}).op(op::else_).push({2}).op(op::eif), {1}},
        {"if false takes else", Asm().push({0}).op(op::if_).push({1}).op(op::else_).push({2}).op(op::eif), {2}},
        {"if false without else", Asm().push({0}).op(op::if_).push({1}).op(op::eif).push({3}), {3}},
        {"nested if skipped whole",
         Asm().push({0}).op(op::if_).push({1}).op(op::if_).op(op::else_).op(op::eif).op(op::else_).push({2}).op(op::eif),
         {2}},
        // The skipped push carries 0x59 (EIF) and 0x1B (ELSE) as data.
        {"skip steps over push data", Asm().push({0}).op(op::if_).ops({0xB1, 0x59, 0x1B}).op(op::eif).push({5}), {5}},
        {"jrot taken", Asm().push({3, 1}).op(op::jrot).ops({0xB0, 7}).ops({0xB0, 8}), {8}},
        {"jrof not taken", Asm().push({5, 1}).op(op::jrof).ops({0xB0, 7}), {7}},
        {"jump past the end ends the run", Asm().push({100}).op(op::jmpr).push({1}), {}},
        {"loopcall runs count times", Asm().push({0}).op(op::fdef).push({1}).op(op::endf).push({3, 0}).op(op::loopcall), {1, 1, 1}},
        {"loopcall with a negative count", Asm().push({0}).op(op::fdef).push({1}).op(op::endf).push({-3, 0}).op(op::loopcall), {}},
        {"fdef beyond the slots is dropped", Asm().push({99}).op(op::fdef).push({1}).op(op::endf).push({2}), {2}},
        {"idef skips its body", Asm().push({0x93}).op(op::idef).op(0x93).op(op::endf).push({4}), {4}},
        {"endf ends the program", Asm().push({1}).op(op::endf).push({2}), {1}},
        {"instctrl pops two", Asm().push({7, 1, 1}).op(op::instctrl), {7}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine per row keeps functions, storage and control values of one program from
        // reaching the next.
        HintVm vm = small_machine();
        auto error = run(vm, c.program);
        // ASSERT leaves the whole test at the first faulting row, whereas a wrong stack below is
        // reported and the loop goes on.
        ASSERT_FALSE(error.has_value()) << hint_error_text(*error);
        EXPECT_EQ(vm.stack, c.stack);
    }
}

TEST(HintInterpreter, JumpTargetsCountFromTheJump) {
    // 0: PUSHB 4; 2: JMPR (2 + 4 = 6); 3: PUSHB 7; 5: EIF; 6: PUSHB 8.
    HintVm vm = small_machine();
    // Counting from the byte after JMPR instead would land on offset 7, the operand 8, and run it
    // as an opcode. The PUSHB 7 and the EIF in between must not run.
    Asm program = Asm().ops({0xB0, 4, op::jmpr, 0xB0, 7, op::eif, 0xB0, 8});
    ASSERT_FALSE(run(vm, program).has_value());
    EXPECT_EQ(vm.stack, std::vector<std::int32_t>({8}));
}

// A program that must fault, with the error it must end in.
struct ErrorCase {
    const char* name;
    Asm program;
    HintError error;
};

TEST(HintInterpreter, FaultsEndTheRun) {
    // Asks for 257 values in all: 255 from one NPUSHB, the largest count its single byte can hold,
    // then two more from 0xB1.
    Asm overflow;
    overflow.ops({op::npushb, 255});
    overflow.bytes.insert(overflow.bytes.end(), 255, 1);
    overflow.ops({0xB1, 1, 1});
    // The expected opcode is the one that could not finish: a truncated push reports itself, and
    // an IF or ELSE whose EIF is absent reports the IF or ELSE. A backward jump out of the program
    // reports 0x1C even when JROT (0x78) made it. JMPR 0 lands on itself, so its second round
    // finds the stack empty. An operand is popped before depth is checked: CINDEX with {1, 2} has
    // one value left and wants the second.
    const ErrorCase cases[] = {
        {"pop from empty", Asm().op(op::pop), stack_error},
        {"add with one value", Asm().push({1}).op(op::add), stack_error},
        {"push beyond the limit", overflow, stack_error},
        {"cindex 0", Asm().push({1, 0}).op(op::cindex), stack_error},
        {"cindex too deep", Asm().push({1, 2}).op(op::cindex), stack_error},
        {"mindex too deep", Asm().push({1, 5}).op(op::mindex), stack_error},
        {"roll with two values", Asm().push({1, 2}).op(op::roll), stack_error},
        {"jmpr 0 re-pops until empty", Asm().push({0}).op(op::jmpr), stack_error},
        {"deltac missing pair", Asm().push({1}).op(op::deltac1), stack_error},
        {"truncated pushb", Asm().ops({0xB2, 1, 2}), invalid_instruction(0xB2)},
        {"truncated pushw", Asm().ops({0xB8, 1}), invalid_instruction(0xB8)},
        {"npushb without count", Asm().op(op::npushb), invalid_instruction(0x40)},
        {"truncated npushw", Asm().ops({op::npushw, 2, 0, 1, 0}), invalid_instruction(0x41)},
        {"if without eif", Asm().push({0}).op(op::if_).push({1}), invalid_instruction(0x58)},
        {"else without eif", Asm().push({1}).op(op::if_).op(op::else_).push({1}), invalid_instruction(0x1B)},
        {"idef without endf", Asm().push({0x93}).op(op::idef).push({1}), invalid_instruction(0x89)},
        {"jmpr before the start", Asm().push({-5}).op(op::jmpr), invalid_instruction(0x1C)},
        {"jrot before the start", Asm().push({-50, 1}).op(0x78), invalid_instruction(0x1C)},
        {"opcode 0x7B", Asm().op(0x7B), invalid_instruction(0x7B)},
        {"opcode 0xAF", Asm().op(0xAF), invalid_instruction(0xAF)},
        {"idef leaves the opcode undefined",
         Asm().push({0x93}).op(op::idef).op(op::endf).op(0x93), invalid_instruction(0x93)},
        {"szp0 2", Asm().push({2}).op(op::szp0), reference_error},
        {"call beyond the slots", Asm().push({16}).op(op::call), reference_error},
        {"loopcall beyond the slots", Asm().push({1, -1}).op(op::loopcall), reference_error},
        {"gc on a missing point", Asm().push({0}).op(op::gc0), reference_error},
        {"md on a missing point", Asm().push({0, 0}).op(op::md0), reference_error},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        HintVm vm = small_machine();
        auto error = run(vm, c.program);
        // Must stop here when there is no error, because the next line dereferences the optional.
        ASSERT_TRUE(error.has_value());
        // The text of an invalid instruction contains its opcode, so comparing texts checks the
        // opcode as well as the kind of error.
        EXPECT_EQ(hint_error_text(*error), hint_error_text(c.error));
    }
}

TEST(HintInterpreter, ErrorTexts) {
    EXPECT_EQ(hint_error_text(limit_error), "instruction limit exceeded");
    EXPECT_EQ(hint_error_text(stack_error), "stack overflow or underflow");
    EXPECT_EQ(hint_error_text(invalid_instruction(0x7B)), "invalid instruction 0x7B");
    // A one-digit opcode is padded to two hexadecimal digits.
    EXPECT_EQ(hint_error_text(invalid_instruction(0x05)), "invalid instruction 0x05");
    EXPECT_EQ(hint_error_text(reference_error), "invalid point or zone reference");
}

TEST(HintInterpreter, InstructionLimitCoversTheWholeRun) {
    HintVm vm = small_machine();
    Asm program;
    // 0x28 is a one-byte no-op, so the number of bytes is the number of instructions. Exactly
    // 1,000,000 may run; the one added below is the first too many.
    program.bytes.assign(1'000'000, 0x28);
    EXPECT_FALSE(run(vm, program).has_value());
    // Zeroed by hand so that the second run starts with the full allowance, not with what the
    // first one left.
    vm.instruction_count = 0;
    program.bytes.push_back(0x28);
    EXPECT_EQ(run(vm, program), limit_error);
}

TEST(HintInterpreter, WholeZoneInstructionsCountTheirPoints) {
    // An endless loop of SHZ over 1,000 twilight points (the reference is
    // twilight point 0) that counts its passes in storage 0:
    //   0: PUSHB 0, SZP0; 3: PUSHB 0, SHZ[1]; 6: storage 0 += 1 (10 bytes);
    //  16: PUSHW -16, 19: JMPR back to 3.
    // With each shifted point counted, the limit ends it after about 990
    // passes instead of 90,000.
    auto created = hint_vm_new({}, {}, {}, MaxpLimits{1000, 1, 0, 0});
    // The limits passed above ask for 1,000 twilight points and one storage slot, which is all the
    // loop needs.
    HintVm vm = std::move(created).value();
    (void)hint_vm_set_size(vm, 12, 1000);
    Asm program = Asm().ops({0xB0, 0x00, op::szp0, 0xB0, 0x00, 0x37});
    // Adds one to storage 0. WS pops the value first and the index second, so the SWAP is needed
    // to put the index 0 below the sum.
    program.ops({0xB0, 0x00, op::rs, 0xB0, 0x01, op::add, 0xB0, 0x00, op::swap, op::ws});
    // 0xFFF0 is -16 as a signed word, and 19 - 16 = 3. SZP0 at offset 2 is not repeated, because
    // the zone pointer stays set for the rest of the run.
    program.ops({0xB8, 0xFF, 0xF0, op::jmpr});
    EXPECT_EQ(run(vm, program), limit_error);
    // A pass has 11 instructions and shifts about 1,000 points, so 1,000,000 / 1,011 is about 989
    // passes. The two bounds bracket that and rule out a count of instructions alone.
    EXPECT_GT(vm.storage[0], 900);
    EXPECT_LT(vm.storage[0], 1000);
}

TEST(HintInterpreter, SkippedBytesCount) {
    // A loop around a false IF over 1,000 bytes that counts its passes in
    // storage 0: 0: PUSHB 0, IF, 1,000 bytes of no-ops, EIF; storage 0 += 1;
    // PUSHW back to 0, JMPR. The skip alone costs 1,001 per pass.
    auto created = hint_vm_new({}, {}, {}, MaxpLimits{0, 1, 0, 0});
    HintVm vm = std::move(created).value();
    (void)hint_vm_set_size(vm, 12, 1000);
    // The jump goes back to offset 0 and not to the IF, because IF pops its condition and each
    // pass needs a new one.
    Asm program = Asm().ops({0xB0, 0x00, op::if_});
    program.bytes.insert(program.bytes.end(), 1000, 0x28);
    program.op(op::eif).ops({0xB0, 0x00, op::rs, 0xB0, 0x01, op::add, 0xB0, 0x00, op::swap, op::ws});
    // At this point the program has 3 + 1,000 + 1 + 10 = 1,014 bytes. PUSHW takes three more, so
    // JMPR sits at 1,017 and the offset is -1,017.
    const std::int32_t back = -std::int32_t(program.bytes.size() + 3);  // from the JMPR after the push
    // PUSHW takes the high byte first: -1,017 is 0xFC07, pushed as 0xFC, 0x07. Going through
    // uint16_t makes the shift work on the 16-bit pattern rather than on a negative number.
    program.ops({0xB8, std::uint8_t(std::uint16_t(back) >> 8), std::uint8_t(back), op::jmpr});
    EXPECT_EQ(run(vm, program), limit_error);
    // Each pass costs the 1,001 skipped steps and 11 instructions, which gives about 988 passes.
    // If skipping were free, the count would be many times higher.
    EXPECT_GT(vm.storage[0], 900);
    EXPECT_LT(vm.storage[0], 1000);
}

TEST(HintInterpreter, MindexCountsTheValuesItMoves) {
    // 2,000 values (250 zeros, 250 ones, ... 250 sevens), then DEPTH,
    // MINDEX over and over: each pass rotates the whole stack by one.
    // 0: NPUSHB 250 ×8; 2008: DEPTH, MINDEX, PUSHW -5, JMPR back to 2008.
    auto created = hint_vm_new({}, {}, {}, MaxpLimits{0, 0, 0, 4000});
    // The 4000 passed above is the stack limit, raised to make room for the 2,000 values.
    HintVm vm = std::move(created).value();
    (void)hint_vm_set_size(vm, 12, 1000);
    Asm program;
    for (int i = 0; i < 8; ++i) {
        program.ops({op::npushb, 250});
        // Equal values within a block and different ones between blocks let the bottom value show
        // how far the stack has been rotated.
        program.bytes.insert(program.bytes.end(), 250, std::uint8_t(i));
    }
    // DEPTH pushes 2,000, which MINDEX pops and uses to bring the bottom value to the top, so the
    // depth is the same after each pass. JMPR stands five bytes after DEPTH (one, one and three),
    // hence the offset -5 (0xFFFB).
    program.ops({op::depth, op::mindex, 0xB8, 0xFF, 0xFB, op::jmpr});
    EXPECT_EQ(run(vm, program), limit_error);
    // About 1,000,000 / 2,004 passes, so the value now at the bottom is one
    // of the ones (rather than a seven after 250,000 passes).
    EXPECT_EQ(vm.stack.size(), 2000u);
    // The bottom value has the index of the number of passes, modulo 2,000. About 499 passes end
    // within the ones, which fill indices 250 to 499.
    EXPECT_EQ(vm.stack.front(), 1);
}

TEST(HintInterpreter, LoopcallOfAnEmptyFunctionCountsEveryRepetition) {
    HintVm vm = small_machine();
    // 2^31 - 1 repetitions: INT32_MIN - 1 wraps to INT32_MAX.
    Asm program = Asm().push({0}).op(op::fdef).op(op::endf);
    const Asm smallest = push_int32_min();
    // Appended to the same program, so the definition of function 0 and the call that uses it run
    // together.
    program.bytes.insert(program.bytes.end(), smallest.bytes.begin(), smallest.bytes.end());
    // The subtraction leaves the count INT32_MAX, and the 0 pushed last is the function number,
    // which LOOPCALL pops first.
    program.push({1}).op(op::sub).push({0}).op(op::loopcall);
    // The body has no instructions to count. If repetitions were not counted themselves, the loop
    // would run all 2^31 - 1 times.
    EXPECT_EQ(run(vm, program), limit_error);
    // The fault happens inside the call, yet the depth must be back at zero, or the next run would
    // start with fewer levels.
    EXPECT_EQ(vm.call_depth, 0u);
}

TEST(HintInterpreter, CallsNestAtMost64Deep) {
    HintVm vm = small_machine();
    // Function 0 counts its depth in storage 0 and calls itself.
    Asm define = Asm().push({0}).op(op::fdef).push({0, 0}).op(op::rs).push({1}).op(op::add).op(op::ws).push({0}).op(op::call).op(op::endf);
    // Function 1 is an ordinary one, kept for checking the machine after the fault.
    define.push({1}).op(op::fdef).push({5}).op(op::endf);
    ASSERT_FALSE(run(vm, define).has_value());
    EXPECT_EQ(run(vm, Asm().push({0}).op(op::call)), limit_error);
    // Each level adds one before it calls the next: level 64 stores 64, and the call for level 65
    // faults before its body runs.
    EXPECT_EQ(vm.storage[0], 64);
    EXPECT_EQ(vm.call_depth, 0u);
    // Emptied by hand so that the comparison below sees only what function 1 pushes.
    vm.stack.clear();
    // Functions defined by an earlier run stay callable after another run has faulted.
    ASSERT_FALSE(run(vm, Asm().push({1}).op(op::call)).has_value());
    EXPECT_EQ(vm.stack, std::vector<std::int32_t>({5}));
}

TEST(HintInterpreter, FunctionRedefiningItselfKeepsRunning) {
    HintVm vm = small_machine();
    // Function 0 replaces its own slot with "PUSHB 9" and goes on to push 1.
    Asm define = Asm().push({0}).op(op::fdef).push({0}).op(op::fdef).ops({0xB0, 9}).op(op::endf).ops({0xB0, 1}).op(op::endf);
    ASSERT_FALSE(run(vm, define).has_value());
    // The first call leaves 1 and the second runs the replacement and leaves 9. A running body
    // must therefore survive the overwriting of the slot it was called from.
    ASSERT_FALSE(run(vm, Asm().push({0}).op(op::call).push({0}).op(op::call)).has_value());
    EXPECT_EQ(vm.stack, std::vector<std::int32_t>({1, 9}));
}

TEST(HintInterpreter, FdefWithoutEndfTakesTheRestAndEnds) {
    HintVm vm = small_machine();
    ASSERT_FALSE(run(vm, Asm().push({2}).op(op::fdef).ops({0xB0, 6})).has_value());
    // The bytes after FDEF are taken as the body and not run, so the definition leaves no 6
    // behind.
    EXPECT_TRUE(vm.stack.empty());
    // Without an ENDF the body ends where its bytes end, and the call returns normally.
    ASSERT_FALSE(run(vm, Asm().push({2}).op(op::call)).has_value());
    EXPECT_EQ(vm.stack, std::vector<std::int32_t>({6}));
}

TEST(HintInterpreter, GraphicsStateSetters) {
    HintVm vm = small_machine();
    // The values are popped from the right: SLOOP takes 0, the first SDS 7, SDB 0, the second SDS
    // 99, SMD 70, SCVTCI 2 and SROUND 0x48. Reordering the instructions means reordering the list
    // the opposite way.
    ASSERT_FALSE(run(vm, Asm().push({0x48, 2, 70, 99, 0, 7, 0}).ops({op::sloop, op::sds, op::sdb, op::sds, op::smd, op::scvtci, op::sround})).has_value());
    EXPECT_EQ(vm.gs.round_state, round_super);
    EXPECT_EQ(vm.gs.super_round_selector, 0x48);
    EXPECT_EQ(vm.gs.control_value_cut_in, 2);
    EXPECT_EQ(vm.gs.minimum_distance, 70);
    EXPECT_EQ(vm.gs.delta_shift, 3);  // 99 is out of range
    EXPECT_EQ(vm.gs.delta_base, 0);
    EXPECT_EQ(vm.gs.loop, 0);  // SLOOP 0
    // SZPS takes the 0 and sets the zone pointers together, SLOOP takes the 2, and FLIPOFF pops
    // nothing, so the 1 stays on the stack.
    ASSERT_FALSE(run(vm, Asm().push({1, 2, 0}).ops({op::szps, op::sloop, op::flipoff})).has_value());
    EXPECT_EQ(vm.gs.zp0, 0u);
    EXPECT_EQ(vm.gs.zp2, 0u);
    EXPECT_EQ(vm.gs.loop, 2);
    EXPECT_FALSE(vm.gs.auto_flip);
}

TEST(HintInterpreter, DeltacMovesTheControlValueAtItsSize) {
    // Pairs pop the index first, then the argument; 0x3F at base 9 is ppem
    // 12, step +8 · 8, and 0x30 is -8 · 8.
    HintVm vm = small_machine(12, {100, 100, 100});
    // The 3 on top is the number of pairs. In an argument the high digit is added to the delta
    // base: 9 + 3 = 12 matches this machine, 9 + 4 = 13 does not. With the delta shift at 3 a step
    // is 64 / 2^3 = 8 units, so eight steps make 64, one whole pixel.
    ASSERT_FALSE(run(vm, Asm().push({0x3F, 1, 0x4F, 0, 0x30, 2, 3}).op(op::deltac1)).has_value());
    EXPECT_EQ(vm.cvt[0], 75);  // 100 font units at 12/1024: 75, then the 0x4F pair is for ppem 13
    EXPECT_EQ(vm.cvt[1], 75 + 64);
    EXPECT_EQ(vm.cvt[2], 75 - 64);
}

TEST(HintInterpreter, VectorsFromLines) {
    HintVm vm = small_machine();
    // The zone is built by hand, without a glyph. Point 0 stays at the origin, and points 1 and 2
    // share one position to give a line of zero length.
    vm.glyph = new_hint_zone(3);
    vm.glyph.cur[1] = {300, 400};
    vm.glyph.cur[2] = {300, 400};
    struct Case {
        const char* name;
        Asm program;
        HintVector vector;
    };
    // The line from the origin to (300, 400) has length 500, so its unit vector is (0.6, 0.8).
    // With 16384 standing for 1 that is 9830 and 13107. The perpendicular form turns it a quarter
    // counterclockwise, from (x, y) to (-y, x). Equal or missing points give the x axis and no
    // fault, unlike GC and MD on a missing point.
    const Case cases[] = {
        {"along the line", Asm().push({1, 0}).op(op::spvtl), {9830, 13107}},
        {"perpendicular", Asm().push({1, 0}).op(op::spvtl + 1), {-13107, 9830}},
        {"equal points", Asm().push({1, 2}).op(op::spvtl), {16384, 0}},
        {"missing point", Asm().push({1, 50}).op(op::spvtl), {16384, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from the default graphics state, so that a vector set by the row before
        // cannot carry over.
        vm.gs = GraphicsState{};
        ASSERT_FALSE(run(vm, c.program).has_value());
        EXPECT_EQ(vm.gs.projection_vector, c.vector);
        // SPVTL has to set the dual projection vector together with the projection vector.
        EXPECT_EQ(vm.gs.dual_projection_vector, c.vector);
    }
}

TEST(HintRounding, RoundStates) {
    struct Case {
        std::int32_t state;
        std::int32_t selector;
        std::int32_t value;
        std::int32_t rounded;
    };
    // Neighbouring values pin down where a state tips over: 31 and 32 for the grid, 47 and 48 for
    // the double grid, 27 and 28 for selector 0x48. Negative values mirror positive ones, so
    // rounding down takes -127 to -64, towards zero, and not to -128. Zero stays zero even on the
    // half grid, where 100 goes to 96. INT32_MIN has no positive counterpart in 32 bits and must
    // come back unchanged.
    const Case cases[] = {
        {round_to_grid, 0, 31, 0},           {round_to_grid, 0, 32, 64},         {round_to_grid, 0, -96, -128},
        {round_to_grid, 0, 0, 0},            {round_to_half_grid, 0, 100, 96},   {round_to_half_grid, 0, 0, 0},
        {round_to_double_grid, 0, 47, 32},   {round_to_double_grid, 0, 48, 64},  {round_down_to_grid, 0, 127, 64},
        {round_down_to_grid, 0, -127, -64},  {round_up_to_grid, 0, 65, 128},     {round_up_to_grid, 0, 128, 128},
        {round_off, 0, 33, 33},              {round_super, 0x44, 59, 0},         {round_super, 0x44, 60, 64},
        {round_super, 0x48, 27, 0},          {round_super, 0x48, 28, 64},        {round_super, 0x48, -28, -64},
        {round_super, 0x40, 1, 64},          {round_super_45, 0x48, 10, 0},      {round_super_45, 0x48, 30, 46},
        {round_to_grid, 0, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the trace identifies a failing one by its state, selector and
        // input value.
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.selector << " " << c.value);
        EXPECT_EQ(round_value(c.state, c.selector, c.value), c.rounded);
    }
}

}  // namespace hint_interpreter_test
}  // namespace zarn::font
