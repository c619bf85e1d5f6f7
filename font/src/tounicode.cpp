/*
 * Parses the bfchar and bfrange sections of a ToUnicode CMap and answers which text a character
 * code stands for. Single codes go into an exact map and ranges into a list in file order, over
 * which an index is built at the end; a lookup tries the exact map first and the ranges after it.
 * The reading helpers share one scanner and leave it just past what they consumed, so their calls
 * must follow the order of the tokens. Codes stay raw byte strings, so 41 and 0041 are different
 * codes.
 */
#include "font/src/tounicode.h"

#include "font/src/cmap_text.h"
#include "font/src/glyph_names.h"
#include "core/src/hex.h"
#include "core/src/unicode.h"
#include "font/src/limits.h"

namespace zarn::font {
namespace {

// Counts the bytes that do not continue a UTF-8 sequence: C3 A9 is one character, because A9 has
// the form 10xxxxxx.
std::uint32_t count_code_points(std::string_view utf8) {
    std::uint32_t count = 0;
    for (char c : utf8)
        if ((std::uint8_t(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Skips scanner white space and answers the character there, or 0 at the end.
char peek_token_start(CMapScanner& scanner) {
    while (scanner.position < scanner.text.size() && is_scanner_space(scanner.text[scanner.position]))
        ++scanner.position;
    return scanner.position < scanner.text.size() ? scanner.text[scanner.position] : '\0';
}

// Delimiters end a name without white space, so in "/A<02>" the name is "A" and the hex string
// after it is still read.
bool is_name_end(char c) {
    return is_scanner_space(c) || c == '\0' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '(' || c == ')' || c == '{' || c == '}' || c == '%';
}

// A /name destination of a bfchar entry, as the text its glyph name stands
// for (none when the name is unknown). The scanner stands on the "/".
std::optional<std::string> read_name_destination(CMapScanner& scanner) {
    std::size_t start = ++scanner.position;
    while (scanner.position < scanner.text.size() && !is_name_end(scanner.text[scanner.position]))
        ++scanner.position;
    auto code_point = glyph_name_to_unicode(scanner.text.substr(start, scanner.position - start));
    if (!code_point)
        return std::nullopt;
    std::string text;
    core::append_utf8(text, *code_point);
    return text;
}

// The members of a [<...> <...>] destination array; the scanner stands on
// the "[". At most `limit` members are kept; the rest are read and dropped.
std::vector<std::string> read_destination_array(CMapScanner& scanner, std::size_t limit) {
    std::vector<std::string> members;
    ++scanner.position;
    for (;;) {
        char c = peek_token_start(scanner);
        // An array without its "]" ends with the section, and the members read so far are kept.
        if (c == '\0')
            break;
        if (c == ']') {
            ++scanner.position;
            break;
        }
        if (c != '<') {
            ++scanner.position;  // anything else inside the array is skipped
            continue;
        }
        auto member = next_hex_string(scanner);
        if (!member)
            break;
        // Reading goes on past the limit so that the scanner ends after the "]", where the next
        // entry begins.
        if (members.size() < limit)
            members.push_back(decode_utf16be_dest(*member));
    }
    return members;
}

// Strings compare as unsigned bytes, and at equal length that order is the numeric order of the
// codes. The length test keeps a one-byte code out of a two-byte range.
bool in_range(std::string_view low, std::string_view high, std::string_view code) {
    return low.size() == code.size() && low <= code && code <= high;
}

// Appends the text of `range` for `code` (which it covers); false when the
// computed character is no scalar value.
bool append_range_text(const BfRange& range, std::string_view code, std::string& out) {
    // How far the code lies into the range: 2 for code 0043 in a range that starts at 0041.
    // Nothing is added to the output before a result is certain, so a false return leaves it as it
    // was.
    std::uint32_t offset = big_endian_value(code) - big_endian_value(range.low);
    if (!range.destinations.empty()) {
        // An array may be shorter than its range; the codes beyond its end get no text here.
        if (offset >= range.destinations.size())
            return false;
        out += range.destinations[offset];
        return true;
    }
    if (range.destination_chars > 1) {
        if (offset == 0) {
            out += range.destination;
            return true;
        }
        // The last character counts up; the ones before it stay.
        std::size_t last = range.destination.size();
        // Walks back over continuation bytes to find where the last character starts. For 78 C3 A9
        // the loop stops at 2, and the decrement after it lands on the C3 at index 1. At least two
        // characters are present here, so the index cannot drop below 0.
        while (last > 0 && (std::uint8_t(range.destination[last - 1]) & 0xC0) == 0x80)
            --last;
        --last;
        std::size_t position = last;
        char32_t base = core::next_code_point(range.destination, position);
        std::uint32_t value = std::uint32_t(base) + offset;
        // The first test catches a sum that wraps around 32 bits, the second a result such as D7FF
        // plus 1, which falls among the surrogates.
        if (value < base || !core::is_scalar_value(value))
            return false;
        out.append(range.destination, 0, last);
        core::append_utf8(out, char32_t(value));
        return true;
    }
    // A destination that decoded to nothing has no character to count up from.
    if (range.destination.empty())
        return false;
    std::size_t position = 0;
    char32_t base = core::next_code_point(range.destination, position);
    std::uint32_t value = std::uint32_t(base) + offset;
    if (value < base || !core::is_scalar_value(value))
        return false;
    core::append_utf8(out, char32_t(value));
    return true;
}

}  // namespace

std::optional<std::string> next_hex_string(CMapScanner& scanner) {
    std::string_view text = scanner.text;
    // Searches forward for the next "<", so anything in between is passed over without an error.
    std::size_t p = text.find('<', scanner.position);
    if (p == std::string_view::npos) {
        scanner.position = text.size();
        return std::nullopt;
    }
    ++p;
    std::string bytes;
    std::size_t digits = 0;
    int pending = -1;
    for (; p < text.size() && text[p] != '>'; ++p) {
        int digit = core::hex_digit_value(text[p]);
        // White space and stray characters between digits are ignored. Digits past the limit are
        // dropped too, but the loop still runs on to the ">", so the scanner stays in step.
        if (digit < 0 || digits >= 2 * limits::max_hex_string_bytes)
            continue;
        ++digits;
        if (pending < 0) {
            pending = digit;
        } else {
            bytes += char(pending << 4 | digit);
            pending = -1;
        }
    }
    // With an odd number of digits the missing last one counts as 0: <004> gives the bytes 00 40.
    if (pending >= 0)
        bytes += char(pending << 4);
    if (p < text.size())
        ++p;  // the ">"
    scanner.position = p;
    return bytes;
}

std::string decode_utf16be_dest(std::string_view bytes) {
    std::string text;
    // A trailing odd byte is ignored, so a single byte decodes to empty text.
    std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = std::uint32_t(std::uint8_t(bytes[2 * i])) << 8 | std::uint8_t(bytes[2 * i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            std::uint32_t next =
                std::uint32_t(std::uint8_t(bytes[2 * i + 2])) << 8 | std::uint8_t(bytes[2 * i + 3]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // The units D83D DE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra
                // increment skips the second unit; when the pair does not fit, that unit is
                // examined on its own in the next round.
                core::append_utf8(text, char32_t(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;  // an unpaired surrogate carries no character
        // U+FFFE and U+FFFF are no characters: producers map .notdef to
        // U+FFFF, a glyph with no text, which reads as the replacement
        // character.
        core::append_utf8(text, unit >= 0xFFFE ? char32_t(0xFFFD) : char32_t(unit));
    }
    return text;
}

ToUnicodeMap parse_tounicode(std::span<const std::uint8_t> program) {
    std::string_view text = program_text(program);
    ToUnicodeMap map;
    // Mappings held so far; a destination array counts one per member.
    std::size_t total = 0;

    std::size_t from = 0;
    while (total < limits::max_tounicode_mappings) {
        auto section = find_cmap_section(text, "beginbfchar", "endbfchar", from);
        if (!section)
            break;
        CMapScanner scanner{section->body};
        // The budget also counts entries that add nothing, such as repeated codes and unknown
        // names, so it limits the work on one section as well as what is stored.
        std::size_t budget = limits::max_tounicode_mappings - total;
        for (; budget > 0; --budget) {
            auto code = next_hex_string(scanner);
            if (!code)
                break;
            std::optional<std::string> destination;
            if (peek_token_start(scanner) == '/') {
                destination = read_name_destination(scanner);
                if (!destination)
                    continue;  // an unknown glyph name maps nothing
            } else {
                auto bytes = next_hex_string(scanner);
                if (!bytes)
                    break;
                destination = decode_utf16be_dest(*bytes);
            }
            // A later entry for the same code replaces the earlier text, and only a new code
            // raises the total.
            if (map.exact.insert_or_assign(std::move(*code), std::move(*destination)).second)
                ++total;
        }
        from = section->resume;
    }

    // Starts again from the beginning, since range sections may stand before or between the bfchar
    // ones. The total carries over, so both kinds share one limit.
    from = 0;
    while (total < limits::max_tounicode_mappings) {
        auto section = find_cmap_section(text, "beginbfrange", "endbfrange", from);
        if (!section)
            break;
        CMapScanner scanner{section->body};
        std::size_t budget = limits::max_tounicode_mappings - total;
        while (budget > 0) {
            auto low = next_hex_string(scanner);
            if (!low)
                break;
            auto high = next_hex_string(scanner);
            if (!high)
                break;
            BfRange range{std::move(*low), std::move(*high), {}, 0, {}};
            if (peek_token_start(scanner) == '[') {
                range.destinations = read_destination_array(scanner, budget);
                // An empty array drops the range but still costs budget, so a long run of such
                // entries comes to an end.
                if (range.destinations.empty()) {
                    --budget;
                    continue;
                }
                // Cannot go below 0, because the array was read with the budget as its limit.
                budget -= range.destinations.size();
                total += range.destinations.size();
            } else {
                auto destination = next_hex_string(scanner);
                if (!destination)
                    break;
                range.destination = decode_utf16be_dest(*destination);
                range.destination_chars = count_code_points(range.destination);
                --budget;
                ++total;
            }
            map.ranges.push_back(std::move(range));
        }
        from = section->resume;
    }
    // Has to follow the last push, as the index is built from positions in the finished list.
    reindex_tounicode(map);
    return map;
}

// Whoever changes the ranges must call this again, because tounicode_append starts its search
// where the index tells it to.
void reindex_tounicode(ToUnicodeMap& map) {
    map.range_index.build(map.ranges.size(), [&](std::size_t i) {
        return CodeRangeBounds{map.ranges[i].low, map.ranges[i].high};
    });
}

bool tounicode_append(const ToUnicodeMap& map, std::string_view code, std::string& out) {
    if (!map.exact.empty()) {
        auto it = map.exact.find(code);
        if (it != map.exact.end()) {
            // An exact entry wins over any range, even when its text is empty: the code then
            // counts as mapped and adds nothing.
            out += it->second;
            return true;
        }
    }
    std::size_t first = 0;
    // Codes of one to four bytes use the index when it serves this number of ranges; otherwise the
    // scan begins at the first range. A miss in the index ends the lookup at once.
    if (code.size() >= 1 && code.size() <= 4 && map.range_index.indexes(map.ranges.size())) {
        auto covering = map.range_index.first_covering(code);
        if (!covering)
            return false;
        first = *covering;
    }
    // From the first covering range on, in list order: a range whose text
    // would leave Unicode hands the code to the next one that covers it.
    for (std::size_t i = first; i < map.ranges.size(); ++i) {
        const BfRange& range = map.ranges[i];
        if (in_range(range.low, range.high, code) && append_range_text(range, code, out))
            return true;
    }
    return false;
}

// An empty string means the code is mapped to no text, which differs from none, where no mapping
// was found.
std::optional<std::string> tounicode_lookup(const ToUnicodeMap& map, std::string_view code) {
    std::string text;
    if (!tounicode_append(map, code, text))
        return std::nullopt;
    return text;
}

}  // namespace zarn::font
