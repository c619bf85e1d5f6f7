/*
 * Expands run-length data by reading a length byte, then copying literal bytes or repeating a
 * single one, until the stop byte or the end of input. The size limit is tested after each
 * complete run.
 */
#include "pdf/src/object/filters/run_length.h"

#include "core/src/format.h"

namespace zarn::pdf {

core::Result<std::vector<std::uint8_t>, FilterError> decode_run_length(std::span<const std::uint8_t> input,
                                                                       const StreamLimits& limits,
                                                                       FilterWarnings& warnings) {
    // The ceiling derived from this saturates, because adding 128 to a cap near the 64-bit maximum
    // would wrap to a tiny value.
    const std::uint64_t cap = limits.max_decompressed_size;
    // Runs are at most 128 bytes, so this much beyond the cap is ever held.
    const std::uint64_t ceiling = cap > UINT64_MAX - 128 ? UINT64_MAX : cap + 128;
    std::vector<std::uint8_t> out;
    const std::uint8_t* p = input.data();
    const std::uint8_t* const end = p + input.size();
    while (p < end) {
        const std::uint8_t length = *p++;
        if (length == 128)
            break;
        const std::size_t remaining = static_cast<std::size_t>(end - p);
        if (length < 128) {
            // Length 0 copies one byte and 127 copies 128.
            const std::size_t run = std::size_t(length) + 1;
            if (run > remaining) {
                warnings.warning(FilterWarningKind::DecodeError,
                                 core::format("RunLengthDecode: truncated literal run (need {} bytes, have {})", run,
                                              remaining));
                reserve_within(out, remaining, ceiling);
                out.insert(out.end(), p, end);
                break;
            }
            reserve_within(out, run, ceiling);
            out.insert(out.end(), p, p + run);
            p += run;
        } else {
            if (remaining == 0) {
                warnings.warning(FilterWarningKind::DecodeError,
                                 "RunLengthDecode: truncated repeat run (missing data byte)");
                break;
            }
            // Length 129 repeats the next byte 128 times and 255 repeats it twice, so a repeat run
            // is never shorter than 2.
            const std::size_t run = 257 - std::size_t(length);
            reserve_within(out, run, ceiling);
            out.insert(out.end(), run, *p++);
        }
        // The run is already appended here, so the output passed to the error can exceed the cap
        // by up to 128 bytes.
        if (out.size() > cap)
            return FilterError::size_limit(cap, std::move(out));
    }
    return out;
}

}  // namespace zarn::pdf
