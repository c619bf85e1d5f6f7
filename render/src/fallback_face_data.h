// The bytes of the fourteen fallback face files, linked into the program
// from render/data/fonts.
#pragma once

#include "render/src/fallback_faces.h"

#include <cstdint>
#include <span>

namespace zarn::render {

// The face's file as linked in; empty for FallbackFace::None.
std::span<const std::uint8_t> fallback_face_bytes(FallbackFace face);

}  // namespace zarn::render
