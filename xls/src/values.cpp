/*
 * Classifies number formats into displays, and turns cell values and error codes into text. A
 * format id is looked up among the workbook's own codes and passed to the core library with or
 * without one. The table built from this runs parallel to the XF list. A display from it, together
 * with the date system, then decides how a value is written.
 */
#include "xls/src/values.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace zarn::xls {

core::NumberDisplay xls_number_display(std::uint16_t id, const std::map<std::uint16_t, std::string>& formats) {
    std::optional<std::string_view> code;
    if (auto found = formats.find(id); found != formats.end())
        code = found->second;
    return core::builtin_number_display(id, code);
}

std::vector<core::NumberDisplay> xls_xf_number_displays(std::span<const std::uint16_t> xf_formats,
                                                        const std::map<std::uint16_t, std::string>& formats) {
    // Thousands of XFs share a handful of formats, and a code may be long:
    // each is scanned once.
    std::unordered_map<std::uint16_t, core::NumberDisplay> by_id;
    std::vector<core::NumberDisplay> displays;
    displays.reserve(xf_formats.size());
    for (std::uint16_t id : xf_formats) {
        // The insertion comes first with an empty display, and `inserted` is true just on the
        // first sight of an id, so XFs 14, 0, 14 make two lookups and three entries.
        auto [slot, inserted] = by_id.try_emplace(id);
        if (inserted)
            slot->second = xls_number_display(id, formats);
        displays.push_back(slot->second);
    }
    return displays;
}

std::uint16_t xls_cell_format_id(std::span<const std::uint16_t> xf_formats, std::size_t xf) {
    return xf < xf_formats.size() ? xf_formats[xf] : 0;
}

std::string xls_error_text(std::uint8_t code) {
    std::string text = "#ERR";
    // A byte needs three digits at most, so the conversion cannot run out of room: 7 gives "#ERR7"
    // and 255 gives "#ERR255".
    char digits[4];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, code);
    (void)error;  // three digits hold any byte
    text.append(digits, end);
    return text;
}

void xls_append_number(std::string& out, core::NumberDisplay display, bool date1904, double value) {
    core::append_cell_number(out, value, display, date1904 ? core::DateSystem::From1904 : core::DateSystem::From1900);
}

std::string xls_format_number(core::NumberDisplay display, bool date1904, double value) {
    std::string text;
    xls_append_number(text, display, date1904, value);
    return text;
}

}  // namespace zarn::xls
