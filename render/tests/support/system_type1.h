// Whole Type 1 fonts of the system's URW base 35 package, as document font
// assets in a font cache, for tests that need every letter of a real face.
// The tests skip when the package is not installed.
#pragma once

#include "core/tests/source_files.h"
#include "render/src/fallback_faces.h"
#include "render/src/font_cache.h"
#include "render/tests/support/font_assets.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zarn::render::test {

inline constexpr const char* urw_type1_directory = "/usr/share/fonts/type1/urw-base35/";

// A cache holding the font file (e.g. "NimbusRoman-Regular.t1") under the
// name `name`; none when the file is not there.
inline std::optional<FontCache> urw_type1_cache(const std::string& file, const std::string& name) {
    const std::string path = urw_type1_directory + file;
    if (!std::filesystem::exists(path))
        return std::nullopt;
    core::FontAsset asset;
    asset.name = name;
    asset.kind = core::FontProgramKind::Type1;
    asset.program = core::testing::read_file_bytes(path);
    const core::FontAsset assets[] = {asset};
    return build_font_cache(assets, shared_fallback_fonts());
}

}  // namespace zarn::render::test
