/*
 * Hands each input to run_page_content; a returned violation is printed and aborts, so the fuzzer
 * records a crash.
 */
#include "pdf/tests/support/fuzz_entries.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto violation = zarn::pdf::fuzzing::run_page_content({data, size})) {
        std::fprintf(stderr, "contract broken: %s\n", violation->c_str());
        std::abort();
    }
    return 0;
}
