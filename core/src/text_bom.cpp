/*
 * Picks the encoding from the first two or three gathered bytes, then decodes the rest; each call
 * looks for a mark afresh.
 */
#include "core/src/text_bom.h"

#include <span>

namespace zarn::core {

std::string decode_text_bom(std::vector<std::uint8_t>& pending, CodePage encoding) {
    if (pending.empty())
        return std::string();
    // This span views `pending`, so decoding has to finish before the clear. A buffer holding only
    // a mark leaves an empty span.
    std::span<const std::uint8_t> bytes(pending);
    CodePage page = encoding;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        page = CodePage::Utf8;
        bytes = bytes.subspan(3);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        page = CodePage::Utf16Le;
        bytes = bytes.subspan(2);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        page = CodePage::Utf16Be;
        bytes = bytes.subspan(2);
    }
    std::string text = decode_code_page(bytes, page).text;
    pending.clear();
    return text;
}

}  // namespace zarn::core
