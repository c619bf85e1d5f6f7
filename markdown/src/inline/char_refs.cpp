/*
 * Turns a reference such as "&amp;" or "&#65;" into one code point and the position where the scan
 * resumes. The matcher finds the ';' within a bounded reach, cuts out what lies between, and sends
 * it to the numeric path if it starts with '#', otherwise to a binary search of the fixed name
 * table. Either path gives nothing on a mismatch, and the matcher passes that on, so the caller
 * can keep the '&' as text. No state is kept between calls.
 */
#include "markdown/src/inline/char_refs.h"

#include "core/src/hex.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zarn::markdown {

namespace {

struct NamedReference {
    std::string_view name;
    char32_t code_point;
};

// Sorted by name, byte-wise, for binary search.
constexpr NamedReference named_references[] = {
    {"AElig", 0x00C6},   {"Aacute", 0x00C1}, {"Acirc", 0x00C2},   {"Agrave", 0x00C0}, {"Alpha", 0x0391},
    {"Aring", 0x00C5},   {"Atilde", 0x00C3}, {"Auml", 0x00C4},    {"Beta", 0x0392},   {"Ccedil", 0x00C7},
    {"Dagger", 0x2021},  {"Delta", 0x0394},  {"Eacute", 0x00C9},  {"Egrave", 0x00C8}, {"Epsilon", 0x0395},
    {"Euml", 0x00CB},    {"Gamma", 0x0393},  {"Lambda", 0x039B},  {"Ntilde", 0x00D1}, {"Omega", 0x03A9},
    {"Ouml", 0x00D6},    {"Pi", 0x03A0},     {"Prime", 0x2033},   {"Sigma", 0x03A3},  {"Theta", 0x0398},
    {"Uuml", 0x00DC},    {"aacute", 0x00E1}, {"acirc", 0x00E2},   {"aelig", 0x00E6},  {"agrave", 0x00E0},
    {"alpha", 0x03B1},   {"amp", 0x0026},    {"apos", 0x0027},    {"aring", 0x00E5},  {"asymp", 0x2248},
    {"atilde", 0x00E3},  {"auml", 0x00E4},   {"bdquo", 0x201E},   {"beta", 0x03B2},   {"bull", 0x2022},
    {"ccedil", 0x00E7},  {"cent", 0x00A2},   {"copy", 0x00A9},    {"curren", 0x00A4}, {"dagger", 0x2020},
    {"darr", 0x2193},    {"deg", 0x00B0},    {"delta", 0x03B4},   {"divide", 0x00F7}, {"eacute", 0x00E9},
    {"egrave", 0x00E8},  {"emsp", 0x2003},   {"ensp", 0x2002},    {"epsilon", 0x03B5}, {"euml", 0x00EB},
    {"euro", 0x20AC},    {"gamma", 0x03B3},  {"ge", 0x2265},      {"gt", 0x003E},     {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hellip", 0x2026}, {"hyphen", 0x2010},  {"infin", 0x221E},  {"int", 0x222B},
    {"lArr", 0x21D0},    {"lambda", 0x03BB}, {"laquo", 0x00AB},   {"larr", 0x2190},   {"ldquo", 0x201C},
    {"le", 0x2264},      {"lrm", 0x200E},    {"lsaquo", 0x2039},  {"lsquo", 0x2018},  {"lt", 0x003C},
    {"mdash", 0x2014},   {"micro", 0x00B5},  {"middot", 0x00B7},  {"minus", 0x2212},  {"mu", 0x03BC},
    {"nabla", 0x2207},   {"nbsp", 0x00A0},   {"ndash", 0x2013},   {"ne", 0x2260},     {"ntilde", 0x00F1},
    {"omega", 0x03C9},   {"ouml", 0x00F6},   {"para", 0x00B6},    {"part", 0x2202},   {"permil", 0x2030},
    {"phi", 0x03C6},     {"pi", 0x03C0},     {"plusmn", 0x00B1},  {"pound", 0x00A3},  {"prime", 0x2032},
    {"prod", 0x220F},    {"quot", 0x0022},   {"rArr", 0x21D2},    {"radic", 0x221A},  {"raquo", 0x00BB},
    {"rarr", 0x2192},    {"rdquo", 0x201D},  {"reg", 0x00AE},     {"rlm", 0x200F},    {"rsaquo", 0x203A},
    {"rsquo", 0x2019},   {"sbquo", 0x201A},  {"sect", 0x00A7},    {"sigma", 0x03C3},  {"sum", 0x2211},
    {"szlig", 0x00DF},   {"tau", 0x03C4},    {"theta", 0x03B8},   {"thinsp", 0x2009}, {"times", 0x00D7},
    {"trade", 0x2122},   {"uarr", 0x2191},   {"uuml", 0x00FC},    {"yen", 0x00A5},    {"zwj", 0x200D},
    {"zwnj", 0x200C},
};
// Ties the table to the count its header states, so adding or dropping a name means changing both.
// It checks the size only, not the sort order.
static_assert(std::size(named_references) == 121);

// The longest reach of a reference: '&', up to 30 bytes of name, ';'.
constexpr std::size_t max_semicolon_distance = 31;

// The length test turns away names that no entry could match, since table names run from 2 bytes
// ("Pi") to 7 ("Epsilon"). A longer or shorter new name needs these bounds changed too.
std::optional<char32_t> named_code_point(std::string_view name) {
    if (name.size() < 2 || name.size() > 7)
        return std::nullopt;
    auto found = std::lower_bound(std::begin(named_references), std::end(named_references), name,
                                  [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
    // lower_bound gives the first entry not less than the name, which may be the end or a
    // different name, so equality is still checked.
    if (found == std::end(named_references) || found->name != name)
        return std::nullopt;
    return found->code_point;
}

// An unsigned 32-bit number in the radix, with an optional leading '+'.
std::optional<std::uint32_t> parse_u32(std::string_view digits, int radix) {
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // Reached for "&#;", "&#x;" and a lone '+', none of which is a number.
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = core::hex_digit_value(c);
        // The digit helper serves both radixes, so a hexadecimal letter in a decimal number is
        // caught by the radix test: 'a' is 10.
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * std::uint64_t(radix) + std::uint64_t(digit);
        // Testing after each digit keeps the 64-bit sum from overflowing, however many digits
        // follow. 4294967295 passes here, 4294967296 does not.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

// Expects a name that starts with '#', which the caller has checked. "#x41" is read from its third
// byte as 4 * 16 + 1 = 65, and "#65" from its second byte gives the same code point.
std::optional<char32_t> numeric_code_point(std::string_view name) {
    std::optional<std::uint32_t> value;
    if (name.size() >= 2 && (name[1] == 'x' || name[1] == 'X'))
        value = parse_u32(name.substr(2), 16);
    else
        value = parse_u32(name.substr(1), 10);
    if (!value)
        return std::nullopt;
    if (*value == 0)
        return char32_t(0xFFFD);
    // Surrogates and values past the Unicode range are not characters and could not be written as
    // valid UTF-8.
    if ((*value >= 0xD800 && *value <= 0xDFFF) || *value > 0x10FFFF)
        return std::nullopt;
    return char32_t(*value);
}

}  // namespace

std::optional<CharacterReference> match_character_reference(std::string_view text, std::size_t amp) {
    // The last position tried is amp + 31, or the end of the text if that comes first.
    std::size_t reach = std::min(text.size(), amp + 1 + max_semicolon_distance);
    std::size_t semicolon = amp + 1;
    while (semicolon < reach && text[semicolon] != ';')
        ++semicolon;
    // Also rejects "&;", so the name below has at least one byte and front() is valid.
    if (semicolon >= reach || semicolon == amp + 1)
        return std::nullopt;
    std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
    std::optional<char32_t> code_point = name.front() == '#' ? numeric_code_point(name) : named_code_point(name);
    if (!code_point)
        return std::nullopt;
    // For "&amp;" at 0 the ';' is at 4, the name is "amp" and the end is 5.
    return CharacterReference{*code_point, semicolon + 1};
}

}  // namespace zarn::markdown
