// ToUnicode maps: the bfchar and bfrange sections of a CMap program, which
// map character codes to Unicode text, with the scanner that reads their hex
// strings (shared with the CMap parser).
#pragma once

#include "font/src/byte_string_map.h"
#include "font/src/code_range_index.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::font {

// A cursor over program text. Each read leaves `position` on the character
// that ended its token, so hex strings and numbers can be read in turns.
struct CMapScanner {
    std::string_view text;
    std::size_t position = 0;
};

// The bytes of the next <...> hex string: characters up to a "<" are skipped,
// then hex digits are read up to ">" or the end of the text (other characters
// inside are skipped, digits past the first 64 dropped, an odd last digit gets
// a zero low half). None when no "<" follows.
std::optional<std::string> next_hex_string(CMapScanner& scanner);

// UTF-16BE bytes as UTF-8 text. Surrogate pairs combine; an unpaired
// surrogate is dropped, the noncharacters U+FFFE and U+FFFF become U+FFFD
// and a trailing odd byte is ignored.
std::string decode_utf16be_dest(std::string_view bytes);

// Codes low..high (compared byte-wise) mapping to consecutive texts.
struct BfRange {
    std::string low;   // code bytes
    std::string high;  // code bytes
    std::string destination;  // UTF-8 text of the code `low`
    std::uint32_t destination_chars = 0;  // code points in `destination`
    // When the program gives an array of texts, one per code from `low`.
    std::vector<std::string> destinations;
    bool operator==(const BfRange&) const = default;
};

struct ToUnicodeMap {
    ByteStringMap<std::string> exact;  // code bytes to text, from bfchar
    std::vector<BfRange> ranges;       // in program order
    // Finds the first range covering a code without a scan; built by
    // parse_tounicode. A map whose ranges change afterwards is searched by a
    // scan until reindex_tounicode is called.
    CodeRangeIndex range_index;
    bool operator==(const ToUnicodeMap&) const = default;
};

// Parses a ToUnicode program. Never fails: what cannot be read is left out.
// All bfchar sections are read before any bfrange section; a section without
// its end keyword ends its phase; a missing hex string ends its section.
ToUnicodeMap parse_tounicode(std::span<const std::uint8_t> program);

// Rebuilds the map's range index after its ranges were changed.
void reindex_tounicode(ToUnicodeMap& map);

// The text of one code: an exact entry first, then the first range that
// covers it. None when nothing maps it.
std::optional<std::string> tounicode_lookup(const ToUnicodeMap& map, std::string_view code);

// tounicode_lookup that appends the text to `out` instead of returning it;
// false (and `out` unchanged) when nothing maps the code.
bool tounicode_append(const ToUnicodeMap& map, std::string_view code, std::string& out);

}  // namespace zarn::font
