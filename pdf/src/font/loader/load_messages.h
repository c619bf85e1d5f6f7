// How the font loader reports: infos of kind FontLoaded for what it loaded,
// warnings for what it had to leave out or substitute, all through the
// resolver's sink, without a page (a font is loaded for the run that asked).
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

inline void font_info(PdfResolver& resolver, std::string message) {
    resolver.diagnostics->info(PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::FontLoaded,
                                          core::WarningLevel::Info});
}

inline void font_warning(PdfResolver& resolver, PdfWarningKind kind, std::string message,
                         std::optional<std::uint64_t> offset = std::nullopt) {
    resolver.diagnostics->warning(
        PdfWarning{offset, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

// How messages name a font: its base font as written, or "(unnamed)".
inline std::string_view font_message_name(const std::optional<std::string>& base_font) {
    return base_font ? std::string_view(*base_font) : std::string_view("(unnamed)");
}

}  // namespace zarn::pdf
