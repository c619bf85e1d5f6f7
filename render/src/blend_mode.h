// The colour a blend mode paints: what a source colour becomes over the
// backdrop colour already on the page, before it is mixed in by its
// coverage and opacity as any colour is (compositor.h).
#pragma once

#include "core/src/document/blend_mode.h"
#include "core/src/values.h"

namespace zarn::render {

// The blended colour of `source` over `backdrop`; Normal gives the source.
// Channels are read as fractions of 255 and the result rounded back.
//
// A page starts transparent and is laid on white paper once drawn, so a
// colour blended where nothing was painted yet shows as it is. A backdrop
// of pure white stands for such paper here and gives the source: white
// paint under a blended colour is rare, and telling the two apart would
// take a plane of coverage beside every page.
core::Color blend_colors(core::BlendMode mode, core::Color backdrop, core::Color source);

}  // namespace zarn::render
