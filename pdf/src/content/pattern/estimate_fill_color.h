// A colour to stand for a tile where the tile itself is not drawn: the last
// fill colour its content sets, read from the tokens without running them.
#pragma once

#include "core/src/values.h"

#include <cstdint>
#include <span>

namespace zarn::pdf {

// Tokens are split at white space only (no strings, comments or
// delimiters); a token that is a decimal number joins a list that keeps the
// last four. A fill-colour operator takes its colour from the list and
// empties it: g the last number, rg the last three, k all four (CMYK held to
// [0, 1]), sc and scn one, three or four numbers as gray, RGB or CMYK (any
// other count only empties the list). Too few numbers for g, rg or k leave
// colour and list alone. Stroke colours and every other token are passed
// over. Content that sets no fill colour gives mid gray (128, 128, 128).
// The colour stands for an opaque fill.
core::Color estimate_fill_color(std::span<const std::uint8_t> content);

}  // namespace zarn::pdf
