#include "odf/src/meta.h"

namespace zarn::odf {

core::Result<std::optional<OdfKind>> parse_odf_manifest(std::span<const std::uint8_t>) {
    return std::optional<OdfKind>{};
}

core::Result<core::DocumentMetadata> parse_odf_meta(std::span<const std::uint8_t>) { return core::DocumentMetadata{}; }

}  // namespace zarn::odf
