/*
 * Builds a custom core warning from kind and message, then attaches the optional byte offset.
 */
#include "ppt/src/ppt_common.h"

namespace zarn::ppt {

core::Warning ppt_warning(std::string_view kind_name, std::string_view message, std::optional<std::uint64_t> offset) {
    core::Warning warning = core::new_custom_warning(kind_name, message);
    warning.offset = offset;
    return warning;
}

}  // namespace zarn::ppt
