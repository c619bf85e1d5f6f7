/*
 * Chooses between two decodings by looking at the first two bytes, and produces UTF-8 either way.
 * Marked strings go to the code page decoder in core; the others are mapped one byte at a time
 * through a table built at compile time.
 */
#include "pdf/src/object/text_string.h"

#include "core/src/codepage.h"
#include "core/src/unicode.h"

#include <array>
#include <cstdint>
#include <span>

namespace zarn::pdf {

namespace {

constexpr char16_t undefined = 0xFFFD;

// PDFDocEncoding by byte. 0xA0 to 0xFF keep their Latin-1 code points
// (so 0xA0 is a no-break space, not the euro sign).
constexpr std::array<char16_t, 256> pdf_doc_encoding = [] {
    std::array<char16_t, 256> table{};
    // Starts from the identity, so the steps below overwrite only the codes that differ; 0x08 to
    // 0x0D and 0x20 to 0x7E stay as they are.
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = char16_t(i);
    for (std::size_t i = 0x00; i <= 0x07; ++i)
        table[i] = undefined;
    for (std::size_t i = 0x0E; i <= 0x17; ++i)
        table[i] = undefined;
    constexpr char16_t accents[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
    for (std::size_t i = 0; i < 8; ++i)
        table[0x18 + i] = accents[i];
    table[0x7F] = undefined;
    constexpr char16_t high[] = {
        0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,  // 0x80
        0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,  // 0x88
        0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,  // 0x90
        0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, undefined,
    };
    // Byte 0x92 takes high[18], which is 0x2122.
    for (std::size_t i = 0; i < 32; ++i)
        table[0x80 + i] = high[i];
    return table;
}();

}  // namespace

std::string decode_text_string(std::string_view bytes) {
    // The size test must come first, as it keeps both reads in range. The casts matter where char
    // is signed: 0xFE would otherwise compare as -2.
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFE && std::uint8_t(bytes[1]) == 0xFF) {
        std::string_view units = bytes.substr(2);
        // Clearing the lowest bit rounds down to whole units: 5 bytes become 4.
        units = units.substr(0, units.size() & ~std::size_t(1));
        std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(units.data()), units.size());
        return core::decode_code_page(data, core::CodePage::Utf16Be).text;
    }
    std::string out;
    // A lower bound, since one input byte can need up to three bytes of UTF-8.
    out.reserve(bytes.size());
    for (char byte : bytes)
        core::append_utf8(out, pdf_doc_encoding[std::uint8_t(byte)]);
    return out;
}

}  // namespace zarn::pdf
