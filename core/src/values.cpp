/*
 * Gives each fallback reason a fixed name by visiting its variant with one lambda per alternative.
 */
#include "core/src/values.h"

namespace zarn::core {

using namespace std::string_view_literals;

std::string_view fallback_reason_name(const FallbackReason& reason) {
    // No catch-all lambda exists, so a new alternative fails to compile until it is named here.
    // The views refer to literals and outlive `reason`.
    return std::visit(Overloaded{
                          [](const NotEmbedded&) { return "NotEmbedded"sv; },
                          [](const EmbeddedCorrupt&) { return "EmbeddedCorrupt"sv; },
                          [](const CidNoToUnicode&) { return "CidNoToUnicode"sv; },
                          [](const NameRouted&) { return "NameRouted"sv; },
                          [](const UnicodeRangeRouted&) { return "UnicodeRangeRouted"sv; },
                          [](const UnknownReason&) { return "Unknown"sv; },
                      },
                      reason.value);
}

}  // namespace zarn::core
