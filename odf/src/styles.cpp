#include "odf/src/styles.h"

namespace zarn::odf {

core::Result<OdfStyleMap> parse_odf_styles(std::span<const std::uint8_t>, const std::shared_ptr<core::DiagnosticsSink>&) {
    return OdfStyleMap{};
}

OdfEmphasis odf_resolve_style(const OdfStyleMap&, std::string_view) { return {}; }
OdfTextProps odf_resolve_text_props(const OdfStyleMap&, std::string_view) { return {}; }
OdfParagraphProps odf_resolve_paragraph_props(const OdfStyleMap&, std::string_view) { return {}; }
std::uint8_t odf_resolve_outline_level(const OdfStyleMap&, std::string_view) { return 0; }
std::optional<double> parse_odf_length(std::string_view) { return std::nullopt; }

}  // namespace zarn::odf
