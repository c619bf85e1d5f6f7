#include "font/src/cff_standard_strings.h"

#include "core/src/packed_strings.h"
#include "font/src/tables/cff_standard_strings_data.h"

namespace zarn::font {
namespace {

static_assert(tables::cff_standard_strings.size() == cff_standard_string_count);

// Packed, so that the strings need no relocation when the program starts.
constexpr auto packed_strings =
    core::pack_strings<core::packed_length(tables::cff_standard_strings)>(tables::cff_standard_strings);

}  // namespace

std::optional<std::string_view> cff_standard_string(std::uint32_t sid) {
    if (sid >= cff_standard_string_count)
        return std::nullopt;
    return packed_strings[sid];
}

}  // namespace zarn::font
