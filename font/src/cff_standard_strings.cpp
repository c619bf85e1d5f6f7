#include "font/src/cff_standard_strings.h"

#include "font/src/tables/cff_standard_strings_data.h"

namespace zarn::font {

static_assert(tables::cff_standard_strings.size() == cff_standard_string_count);

std::span<const std::string_view, cff_standard_string_count> cff_standard_strings() {
    return tables::cff_standard_strings;
}

std::optional<std::string_view> cff_standard_string(std::uint32_t sid) {
    if (sid >= cff_standard_string_count)
        return std::nullopt;
    return tables::cff_standard_strings[sid];
}

}  // namespace zarn::font
