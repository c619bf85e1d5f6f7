/*
 * Turns the begin and end symbols of each linked face into a byte span and picks one by the face's
 * index. The spans point into the program's own data and copy nothing, so callers need not keep or
 * free them.
 */
#include "render/src/fallback_face_data.h"

#include <array>

// Each face lies between two symbols of the generated assembly file.
#define ZARN_FACE_SYMBOLS(n)                                        \
    extern "C" const std::uint8_t zarn_fallback_face_##n##_begin[]; \
    extern "C" const std::uint8_t zarn_fallback_face_##n##_end[];
ZARN_FACE_SYMBOLS(0)
ZARN_FACE_SYMBOLS(1)
ZARN_FACE_SYMBOLS(2)
ZARN_FACE_SYMBOLS(3)
ZARN_FACE_SYMBOLS(4)
ZARN_FACE_SYMBOLS(5)
ZARN_FACE_SYMBOLS(6)
ZARN_FACE_SYMBOLS(7)
ZARN_FACE_SYMBOLS(8)
ZARN_FACE_SYMBOLS(9)
ZARN_FACE_SYMBOLS(10)
ZARN_FACE_SYMBOLS(11)
ZARN_FACE_SYMBOLS(12)
ZARN_FACE_SYMBOLS(13)
#undef ZARN_FACE_SYMBOLS

namespace zarn::render {

namespace {

#define ZARN_FACE_SPAN(n) \
    std::span<const std::uint8_t>(zarn_fallback_face_##n##_begin, zarn_fallback_face_##n##_end)

// Position n must hold face n, because the enum's value is the index used below.
std::array<std::span<const std::uint8_t>, fallback_face_count> face_spans() {
    return {ZARN_FACE_SPAN(0),  ZARN_FACE_SPAN(1),  ZARN_FACE_SPAN(2),  ZARN_FACE_SPAN(3),  ZARN_FACE_SPAN(4),
            ZARN_FACE_SPAN(5),  ZARN_FACE_SPAN(6),  ZARN_FACE_SPAN(7),  ZARN_FACE_SPAN(8),  ZARN_FACE_SPAN(9),
            ZARN_FACE_SPAN(10), ZARN_FACE_SPAN(11), ZARN_FACE_SPAN(12), ZARN_FACE_SPAN(13)};
}

#undef ZARN_FACE_SPAN

}  // namespace

std::span<const std::uint8_t> fallback_face_bytes(FallbackFace face) {
    const auto index = std::size_t(face);
    // FallbackFace::None is 14, equal to the count, so it gets the empty span here.
    if (index >= fallback_face_count)
        return {};
    return face_spans()[index];
}

}  // namespace zarn::render
