// CMap and ToUnicode programs of any bytes: parsing never fails, and the same
// bytes, read as a string of character codes, are split into codes and
// looked up through both maps. Code splitting must always move forward. The
// bytes are also read as a Type 1 program for its encoding array, which
// holds at most one pair per put.
#include "font/src/cmap_parser.h"
#include "font/src/tounicode.h"
#include "font/src/type1_encoding.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn::font;
    std::span<const std::uint8_t> program(data, size);
    CMap cmap = parse_cmap(program, 0);
    ToUnicodeMap to_unicode = parse_tounicode(program);
    if (auto encoding = type1_program_encoding(program); encoding && encoding->size() > size / 4)
        std::abort();

    std::string_view codes(reinterpret_cast<const char*>(data), size);
    std::string text;
    for (std::size_t position = 0; position < codes.size();) {
        std::size_t length = cmap_code_length(cmap, codes, position);
        if (length == 0 || length > codes.size() - position)
            std::abort();
        std::string_view code = codes.substr(position, length);
        (void)cmap_code_to_cid(cmap, code);
        (void)tounicode_append(to_unicode, code, text);
        position += length;
    }
    return 0;
}
