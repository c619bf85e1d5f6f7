/*
 * Passes each input to run_table_detection; a returned violation goes to stderr and aborts, which
 * the fuzzer counts as a crash.
 */
#include "pdf/tests/support/table_fuzz_entry.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto violation = zarn::pdf::fuzzing::run_table_detection({data, size})) {
        std::fprintf(stderr, "contract broken: %s\n", violation->c_str());
        std::abort();
    }
    return 0;
}
