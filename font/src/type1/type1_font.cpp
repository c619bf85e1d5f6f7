/*
 * Turns a Type 1 font program, binary (PFB) or text (PFA), into a Type1Font. parse_type1 splits
 * the program into its clear and encrypted sections, decrypts the latter and then scans the text
 * by keyword instead of running it as PostScript. The subroutines and glyph programs are cut out
 * by their stated lengths and decrypted a second time, each on its own. The name maps are built
 * from the glyph names found there, so they come after. The scanners share a position `at` that
 * they advance and keep within the text.
 */
#include "font/src/type1/type1_font.h"

#include "core/src/unicode.h"
#include "font/src/builtin_encoding.h"
#include "font/src/glyph_names.h"
#include "font/src/limits.h"
#include "font/src/type1/type1_decrypt.h"
#include "font/src/type1_encoding.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zarn::font {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Expects a hex digit: digits sort below letters in ASCII, and 'B' becomes 'b' - 'a' + 10 = 11.
int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void skip_space(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_space(text[at]))
        ++at;
}

// Decimal digits at `at`, saturating; none when no digit is there.
std::optional<std::size_t> read_decimal(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    std::size_t value = 0;
    // Keeps a long run of digits from overflowing while all of them are consumed. A capped length
    // is so large that it fails the caller's check against the bytes left.
    constexpr std::size_t cap = std::size_t(1) << 40;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = std::min(value * 10 + std::size_t(text[at] - '0'), cap);
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return value;
}

// `word` at `at` as a whole token: what follows is white space, a
// PostScript delimiter or the end.
bool token_is(std::string_view text, std::size_t at, std::string_view word) {
    // `at` may equal the text's size but not exceed it, or substr throws. The check of the next
    // character keeps "endchar" from passing as "end".
    if (text.substr(at, word.size()) != word)
        return false;
    const std::size_t after = at + word.size();
    if (after >= text.size())
        return true;
    const char c = text[after];
    return is_space(c) || c == '/' || c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == '<' ||
           c == '%' || c == '\0';
}

// A number written as an optional sign followed by digits and periods; an
// exponent is not part of it, so "3.9625e-2" reads as 3.9625.
std::optional<double> read_plain_number(std::string_view text, std::size_t& at) {
    std::size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const std::size_t digits = at;
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.'))
        ++at;
    if (at == digits)
        return std::nullopt;
    // from_chars takes no plus sign.
    if (text[start] == '+')
        ++start;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + at, value);
    // from_chars must use up the whole run: "1.2.3" stops after "1.2" and is refused.
    if (error != std::errc() || end != text.data() + at)
        return std::nullopt;
    return value;
}

// The numbers of the bracketed array after the first `keyword`, up to "]";
// a token that is no plain number adds nothing.
std::vector<double> array_numbers(std::string_view text, std::string_view keyword) {
    std::vector<double> numbers;
    const std::size_t found = text.find(keyword);
    if (found == npos)
        return numbers;
    std::size_t at = text.find('[', found + keyword.size());
    if (at == npos)
        return numbers;
    ++at;
    while (true) {
        skip_space(text, at);
        if (at >= text.size() || text[at] == ']')
            break;
        const std::size_t start = at;
        while (at < text.size() && !is_space(text[at]) && text[at] != ']' && text[at] != '[')
            ++at;
        if (at == start) {  // a nested "[": passed over
            ++at;
            continue;
        }
        std::string_view token = text.substr(start, at - start);
        std::size_t in_token = 0;
        auto number = read_plain_number(token, in_token);
        if (number && in_token == token.size())
            numbers.push_back(*number);
    }
    return numbers;
}

// Pairs neighbours and drops an odd last number: [-15 0 700 715 9] gives (-15, 0) and (700, 715).
std::vector<std::pair<double, double>> zone_pairs(std::string_view text, std::string_view keyword) {
    const std::vector<double> numbers = array_numbers(text, keyword);
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(numbers.size() / 2);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        pairs.emplace_back(numbers[i], numbers[i + 1]);
    return pairs;
}

// `value` keeps what it held when the keyword is absent or no number follows it.
void read_scalar(std::string_view text, std::string_view keyword, double& value) {
    std::size_t at = text.find(keyword);
    if (at == npos)
        return;
    at += keyword.size();
    skip_space(text, at);
    if (auto number = read_plain_number(text, at))
        value = *number;
}

double first_array_number(std::string_view text, std::string_view keyword) {
    const std::vector<double> numbers = array_numbers(text, keyword);
    return numbers.empty() ? 0 : numbers.front();
}

// The clear text and the still encrypted section of the program.
struct ProgramParts {
    std::string clear;
    std::vector<std::uint8_t> encrypted;
};

// Each segment is a byte 128, a type, a four-byte length and the data; segments of one kind are
// joined in order, and the loop stops at the first byte that is no marker.
core::Result<ProgramParts> split_pfb(std::span<const std::uint8_t> program) {
    ProgramParts parts;
    std::size_t at = 0;
    while (at < program.size() && program[at] == 128) {
        // The end marker (type 3) has no length field, so it is tested before the six-byte header
        // is required.
        if (program.size() - at < 2 || program[at + 1] == 3)
            break;
        if (program.size() - at < 6)
            break;
        const std::uint8_t type = program[at + 1];
        // Little-endian: the bytes 16 2 0 0 give 16 + 512 = 528.
        const std::size_t length = std::size_t(program[at + 2]) | std::size_t(program[at + 3]) << 8 |
                                   std::size_t(program[at + 4]) << 16 | std::size_t(program[at + 5]) << 24;
        at += 6;
        // A length beyond the end is cut to the bytes left, so a truncated font still gives its
        // last segment.
        const std::size_t taken = std::min(length, program.size() - at);
        auto data = program.subspan(at, taken);
        if (type == 1)
            parts.clear.append(reinterpret_cast<const char*>(data.data()), data.size());
        else if (type == 2)
            parts.encrypted.insert(parts.encrypted.end(), data.begin(), data.end());
        at += taken;
    }
    if (parts.clear.empty() && parts.encrypted.empty())
        return core::Error("PFB contains no data segments");
    return parts;
}

core::Result<ProgramParts> split_pfa(std::span<const std::uint8_t> program) {
    const std::string_view text(reinterpret_cast<const char*>(program.data()), program.size());
    const std::size_t eexec = text.find("eexec");
    if (eexec == npos)
        return core::Error("Type1 PFA: no eexec keyword found");
    ProgramParts parts;
    parts.clear.assign(text.substr(0, eexec));
    std::size_t at = eexec + 5;
    while (at < text.size() && (text[at] == '\n' || text[at] == '\r' || text[at] == ' '))
        ++at;
    const std::string_view section = text.substr(at);
    // The section may be raw bytes or hex digits. Hex is assumed only if the first eight
    // characters are all hex digits, line breaks or spaces; one other byte makes it binary.
    const std::string_view lead = section.substr(0, 8);
    const bool hexadecimal = std::all_of(lead.begin(), lead.end(), [](char c) {
        return is_hex_digit(c) || c == '\n' || c == '\r' || c == ' ';
    });
    if (!hexadecimal) {
        parts.encrypted.assign(section.begin(), section.end());
        return parts;
    }
    parts.encrypted.reserve(section.size() / 2);
    int high = -1;
    // Characters that are no digits are passed over without losing the pending half, so a pair may
    // span a line break. "4F" gives 4 << 4 | 15 = 79; an odd last digit is dropped.
    for (char c : section) {
        if (!is_hex_digit(c))
            continue;
        if (high < 0) {
            high = hex_value(c);
        } else {
            parts.encrypted.push_back(std::uint8_t(high << 4 | hex_value(c)));
            high = -1;
        }
    }
    return parts;
}

// The number of random bytes before each glyph program and subroutine.
std::size_t read_len_iv(std::string_view text) {
    std::size_t at = text.find("/lenIV");
    if (at == npos)
        return 4;
    at += 6;
    skip_space(text, at);
    return read_decimal(text, at).value_or(4);
}

// The skip over what separates a length from its program: white space, the
// RD or -| that reads the string, and the one byte after it.
void skip_to_program(std::string_view text, std::size_t& at) {
    skip_space(text, at);
    if (text.substr(at, 2) == "RD" || text.substr(at, 2) == "-|")
        at += 2;
    // Exactly one byte is skipped: the program is binary and may itself begin with a byte that
    // looks like white space.
    if (at < text.size() && (text[at] == '\n' || text[at] == '\r' || text[at] == ' '))
        ++at;
}

// Collects views of the encrypted entries first and decrypts them at the end, so an index defined
// twice costs one decryption and its last definition counts. Unfilled indices stay as empty
// programs, which keeps the numbers that callsubr uses.
std::vector<std::vector<std::uint8_t>> read_subrs(std::string_view part, std::size_t len_iv) {
    std::vector<std::vector<std::uint8_t>> subrs;
    std::size_t at = part.find("/Subrs");
    if (at == npos)
        return subrs;
    at += 6;
    skip_space(part, at);
    auto count = read_decimal(part, at);
    if (!count)
        return subrs;
    // The declared count sizes the table, so it is capped before allocating.
    std::vector<std::string_view> found(std::min(*count, limits::max_type1_subrs));

    // The entries lie between the count and the glyph programs; stopping at
    // /CharStrings keeps the scan out of their binary bytes.
    std::size_t end = std::min(part.size(), at + std::min(part.size() - at, limits::max_type1_subrs_scan));
    if (std::size_t glyphs = part.find("/CharStrings", at); glyphs != npos)
        end = std::min(end, glyphs);
    const std::string_view region = part.substr(0, end);
    while (true) {
        const std::size_t dup = region.find("dup", at);
        if (dup == npos)
            break;
        at = dup + 3;
        skip_space(region, at);
        if (token_is(region, at, "end") || region.substr(at, 12) == "/CharStrings")
            break;
        auto index = read_decimal(region, at);
        if (!index)
            continue;
        skip_space(region, at);
        auto length = read_decimal(region, at);
        if (!length)
            continue;
        skip_to_program(region, at);
        if (*length > region.size() - at)
            break;
        if (*index < found.size())
            found[*index] = region.substr(at, *length);
        // Jumping over the bytes keeps a chance "dup" inside them from being read as an entry.
        at += *length;
    }
    subrs.resize(found.size());
    // A null pointer marks an index that no entry filled; an entry of length 0 still has a
    // pointer.
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].data() != nullptr)
            subrs[i] = type1_decrypt(bytes_of(found[i]), type1_charstring_key, len_iv);
    }
    return subrs;
}

// Reads the glyph programs of the part that holds /CharStrings at `keyword`.
void read_charstrings(std::string_view part, std::size_t keyword, std::size_t len_iv, Type1Font& font) {
    std::size_t at = keyword + 12;
    const std::size_t begin = part.find("begin", at);
    const std::size_t slash = part.find('/', at);
    // The "begin" counts only if it precedes the first name; jumping to a later one would miss the
    // names before it.
    if (begin != npos && (slash == npos || begin < slash))
        at = begin + 5;
    while (at < part.size() && font.charstrings.size() < limits::max_type1_glyphs) {
        while (at < part.size() && (part[at] == ' ' || part[at] == '\t' || part[at] == '\n' || part[at] == '\r'))
            ++at;
        if (at >= part.size())
            break;
        if (part[at] != '/') {
            if (token_is(part, at, "end"))
                break;
            ++at;
            continue;
        }
        const std::size_t name_start = ++at;
        while (at < part.size() && !is_space(part[at]))
            ++at;
        const std::string_view name = part.substr(name_start, at - name_start);
        skip_space(part, at);
        auto length = read_decimal(part, at);
        if (!length)
            continue;
        skip_to_program(part, at);
        if (*length > part.size() - at)
            break;
        const std::string_view program = part.substr(at, *length);
        at += *length;
        skip_space(part, at);
        // The closing operator is skipped with the rest of its line, so it is not scanned for
        // names.
        if (token_is(part, at, "ND") || token_is(part, at, "|-") || token_is(part, at, "noaccess")) {
            while (at < part.size() && part[at] != '\n' && part[at] != '\r')
                ++at;
        }
        // Decided only after the program was passed, so that its bytes are not scanned as text.
        // .notdef is left out of both the map and the name list.
        if (name.empty() || name == ".notdef")
            continue;
        std::string key = core::to_valid_utf8(name);
        // On a repeated name the later program replaces the earlier one, while glyph_names keeps a
        // single entry at the first one's place.
        auto [entry, inserted] = font.charstrings.try_emplace(key);
        entry->second = type1_decrypt(bytes_of(program), type1_charstring_key, len_iv);
        if (inserted)
            font.glyph_names.push_back(std::move(key));
    }
}

// The program's own encoding is used alone if it yields any entry; StandardEncoding fills in only
// when it yields none, not code by code.
void read_encoding(std::span<const std::uint8_t> program, Type1Font& font) {
    if (auto pairs = type1_program_encoding(program)) {
        for (auto& pair : *pairs)
            font.encoding[pair.code] = std::move(pair.name);
    }
    if (!font.encoding.empty()) {
        for (const auto& [code, name] : font.encoding)
            font.code_to_glyph[code] = name;
        return;
    }
    for (unsigned code = 0; code < 256; ++code) {
        if (auto name = standard_encoding_name(std::uint8_t(code)))
            font.code_to_glyph[code] = std::string(*name);
    }
}

void read_name_maps(Type1Font& font) {
    std::vector<std::string_view> names(font.glyph_names.begin(), font.glyph_names.end());
    // Sorting makes the result independent of the order in the file: of several names for one code
    // point, the last in byte order stays in unicode_to_glyph, while glyph_to_unicode keeps them
    // all.
    std::sort(names.begin(), names.end());
    for (std::string_view name : names) {
        auto unicode = glyph_name_to_unicode(name);
        if (!unicode)
            continue;
        font.glyph_to_unicode.emplace(std::string(name), *unicode);
        font.unicode_to_glyph[*unicode] = std::string(name);
    }
}

void read_private_values(std::string_view part, Type1Font& font) {
    font.blue_values = zone_pairs(part, "/BlueValues");
    font.other_blues = zone_pairs(part, "/OtherBlues");
    read_scalar(part, "/BlueScale", font.blue_scale);
    read_scalar(part, "/BlueShift", font.blue_shift);
    read_scalar(part, "/BlueFuzz", font.blue_fuzz);
    // Without the key the field keeps what it held; an array with no number sets it to 0.
    if (part.find("/StdHW") != npos)
        font.std_hw = first_array_number(part, "/StdHW");
    if (part.find("/StdVW") != npos)
        font.std_vw = first_array_number(part, "/StdVW");
}

}  // namespace

core::Result<Type1Font> parse_type1(std::span<const std::uint8_t> program) {
    // This also guarantees the first byte that selects the container format: 128 opens a PFB
    // segment.
    if (program.size() <= 15)
        return core::Error("Type1 data too short");
    auto split = program[0] == 128 ? split_pfb(program) : split_pfa(program);
    if (!split.ok())
        return std::move(split).error();
    const ProgramParts& parts = split.value();
    const std::vector<std::uint8_t> decrypted =
        parts.encrypted.empty() ? std::vector<std::uint8_t>{}
                                : type1_decrypt(parts.encrypted, type1_eexec_key, 4);
    // Both views borrow buffers of this function, which outlive each reader called below.
    const std::string_view clear = parts.clear;
    const std::string_view private_part(reinterpret_cast<const char*>(decrypted.data()), decrypted.size());

    Type1Font font;
    const std::size_t len_iv = read_len_iv(private_part);
    // Each table is sought in the decrypted section first and in the clear text otherwise, for
    // fonts whose private part is not encrypted.
    font.subrs = read_subrs(private_part.find("/Subrs") != npos ? private_part : clear, len_iv);
    if (std::size_t keyword = private_part.find("/CharStrings"); keyword != npos)
        read_charstrings(private_part, keyword, len_iv, font);
    else if (keyword = clear.find("/CharStrings"); keyword != npos)
        read_charstrings(clear, keyword, len_iv, font);
    else
        return core::Error("Type1: no /CharStrings found");
    // Also reached when .notdef is the only glyph, since it is not stored.
    if (font.charstrings.empty())
        return core::Error("Type1: no charstrings extracted");
    read_encoding(program, font);
    read_name_maps(font);
    read_private_values(private_part, font);
    return font;
}

}  // namespace zarn::font
