#include "app/src/cli/parse_value.h"

#include "core/src/format.h"
#include "core/src/size.h"
#include "core/src/unicode.h"

#include <limits>

namespace zarn::app::cli {
namespace {

using Converted = core::Result<std::optional<std::uint64_t>, std::string>;

// The decimal reading of an unsigned integer: one optional "+", then digits
// only. No minus, no white space and no other base, so "-0" and "0x10" fail
// rather than be read in some surprising way.
Converted parse_unsigned(std::string_view text, std::uint64_t max) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::string("not an unsigned decimal integer");
    std::uint64_t value = 0;
    bool overflow = false;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::string("not an unsigned decimal integer");
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Keep scanning after an overflow so that a later letter still reads as
        // "not a number" rather than "out of range".
        if (value > (max - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (overflow)
        return core::format("out of range (0 to {})", max);
    return std::optional<std::uint64_t>(value);
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t start = position;
        char32_t c = core::next_code_point(bytes, position);
        // An ill-formed sequence decodes to U+FFFD and advances a single byte;
        // a genuine U+FFFD takes three.
        if (c == 0xfffd && position - start == 1)
            return false;
    }
    return true;
}

std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t start = position;
        char32_t c = core::next_code_point(bytes, position);
        if (c == 0xfffd && position - start == 1)
            out += "\xef\xbf\xbd";
        else
            out.append(bytes.substr(start, position - start));
    }
    return out;
}

Converted convert_value(const ArgSpec& arg, std::string_view text) {
    if (arg.type == ValueType::Path)
        return std::optional<std::uint64_t>();
    if (!is_valid_utf8(text))
        return std::string("not valid UTF-8");
    switch (arg.type) {
    case ValueType::Text:
    case ValueType::Path:
        return std::optional<std::uint64_t>();
    case ValueType::U16:
        return parse_unsigned(text, std::numeric_limits<std::uint16_t>::max());
    case ValueType::U32:
        return parse_unsigned(text, std::numeric_limits<std::uint32_t>::max());
    case ValueType::U64:
        return parse_unsigned(text, std::numeric_limits<std::uint64_t>::max());
    case ValueType::Size: {
        auto size = core::parse_size(text);
        if (!size.ok())
            return std::move(size).error();
        return std::optional<std::uint64_t>(size.value());
    }
    case ValueType::Choice:
        for (std::size_t i = 0; i < arg.choices.size(); ++i)
            if (arg.choices[i].name == text)
                return std::optional<std::uint64_t>(i);
        return std::string("not a possible value");
    }
    // Not reached: the switch names every type.
    return std::string("unknown value type");
}

}  // namespace zarn::app::cli
