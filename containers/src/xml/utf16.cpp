/*
 * Turns a UTF-16 XML part into UTF-8, or reports that the bytes are not UTF-16. The detector looks
 * only at the first two to four bytes; the converter takes its byte order and mark length, then
 * walks the rest two bytes at a time, joining surrogate pairs. An empty optional is thus a normal
 * answer, distinct from an error.
 */
#include "containers/src/xml/utf16.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>

namespace zarn::containers {

std::optional<Utf16Start> detect_utf16_xml(std::string_view bytes) {
    // The sv suffix on the prefixes keeps their NUL bytes; a plain C string would end at the first
    // one, and "<\0?\0" would match any text beginning with "<".
    auto starts = [&](std::string_view prefix) { return bytes.starts_with(prefix); };
    using namespace std::string_view_literals;
    if (starts("\xFF\xFE"sv) && !starts("\xFF\xFE\x00\x00"sv))  // not a UTF-32 mark
        return Utf16Start{Utf16Order::Little, 2};
    if (starts("\xFE\xFF"sv))
        return Utf16Start{Utf16Order::Big, 2};
    if (starts("<\0?\0"sv))
        return Utf16Start{Utf16Order::Little, 0};
    if (starts("\0<\0?"sv))
        return Utf16Start{Utf16Order::Big, 0};
    return std::nullopt;
}

ContainerResult<std::optional<std::string>> utf16_xml_to_utf8(std::string_view bytes, std::uint64_t max_output) {
    auto start = detect_utf16_xml(bytes);
    if (!start)
        return std::optional<std::string>();
    std::string_view units = bytes.substr(start->mark_length);
    // The mark is 0 or 2 bytes long, so this parity is also that of the whole input. An even size
    // is what lets unit_at read i + 1 in the loop below.
    if (units.size() % 2 != 0)
        return ContainerError::xml(core::format("invalid UTF-16: odd byte count {}", bytes.size()));
    const bool big = start->order == Utf16Order::Big;
    auto unit_at = [&](std::size_t i) {
        auto a = static_cast<std::uint8_t>(units[i]);
        auto b = static_cast<std::uint8_t>(units[i + 1]);
        return static_cast<char16_t>(big ? (a << 8 | b) : (b << 8 | a));
    };
    std::string out;
    // ASCII markup halves; three UTF-8 bytes per unit is the most.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(units.size() / 2 + units.size() / 4, max_output)));
    for (std::size_t i = 0; i < units.size(); i += 2) {
        char32_t c = unit_at(i);
        // The bound makes sure both bytes of a second unit exist. A high surrogate in the last
        // unit skips the pairing and is refused below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < units.size()) {
            char16_t low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The result lies above
                // the surrogate range, so a joined pair passes the next check.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return ContainerError::xml(
                core::format("invalid UTF-16: unpaired surrogate at index {}", start->mark_length + i));
        // Checking after each append lets the output pass the limit by one code point at most,
        // four bytes in UTF-8.
        core::append_utf8(out, c);
        if (out.size() > max_output)
            return ContainerError::resource_limit(
                core::format("UTF-16 part exceeds limit {} bytes as UTF-8", max_output));
    }
    return std::optional<std::string>(std::move(out));
}

}  // namespace zarn::containers
