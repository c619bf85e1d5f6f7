/*
 * Walks the bytes once, skipping ASCII and decoding the rest, to tell whether the UTF-8 is well
 * formed and whether it holds U+FFFD.
 */
#include "markdown/src/text/utf8_scan.h"

#include "core/src/unicode.h"

#include <cstdint>
#include <cstring>

namespace zarn::markdown {

Utf8Scan scan_utf8(std::string_view bytes) {
    Utf8Scan scan;
    std::size_t position = 0;
    while (position < bytes.size()) {
        // Eight ASCII bytes at a time: the common case.
        if (bytes.size() - position >= 8) {
            std::uint64_t word = 0;
            // Copying allows any alignment, and byte order does not matter because the mask tests
            // the top bit of all eight bytes alike.
            std::memcpy(&word, bytes.data() + position, 8);
            if ((word & 0x8080808080808080u) == 0) {
                position += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[position]) < 0x80) {
            ++position;
            continue;
        }
        std::size_t start = position;
        if (core::next_code_point(bytes, position) != 0xFFFD)
            continue;
        // next_code_point answers U+FFFD for an ill-formed sequence too.
        if (bytes.substr(start, 3) != "\xEF\xBF\xBD") {
            scan.well_formed = false;
            return scan;
        }
        // The input spells out U+FFFD itself, so the scan goes on.
        scan.has_replacement = true;
    }
    return scan;
}

}  // namespace zarn::markdown
