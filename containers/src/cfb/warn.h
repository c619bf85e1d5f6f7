// The one way a warning of the compound-file reader is built and sent.
#pragma once

#include "core/src/diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::containers::cfb_detail {

// A warning of level warning with a custom kind, an optional byte offset and no location.
inline void send_warning(core::DiagnosticsSink& sink, std::string_view kind, std::string message,
                         std::optional<std::uint64_t> offset = std::nullopt) {
    core::Warning record = core::new_warning(kind, message);
    record.offset = offset;
    sink.warning(std::move(record));
}

}  // namespace zarn::containers::cfb_detail
