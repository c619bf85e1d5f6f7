// Fitting tables: for one axis of a glyph, the coordinates that hinting
// decided to move (stem edges, alignment zones) paired with where they go,
// and the mapping of any coordinate of that axis through such a table.
// Points near a fitted coordinate move with it rigidly; points between two
// fitted coordinates far apart are stretched linearly between them.
#pragma once

#include <span>
#include <vector>

namespace zarn::render {

// One fitted coordinate, in font units: where it was and where it goes.
struct HintPair {
    double source = 0;
    double fitted = 0;

    bool operator==(const HintPair&) const = default;
};

// Sorted by source, ascending, once finish_hint_table has run.
using HintTable = std::vector<HintPair>;

// Drops the pairs of a table sorted by source whose source lies less than
// 0.5 unit from the last kept one: of near-equal sources the first wins.
void drop_duplicate_sources(HintTable& table);

// Puts a table built in any order into the form snap_to_zone reads: sorted
// by source (stable, so of equal sources the first added wins), pairs whose
// source lies less than 0.5 unit from the last kept one dropped, and, when
// scale (pixels per unit) is above 0, each gap of more than half a pixel
// between consecutive fitted values rounded to whole pixels. Pairs with a
// source or fitted value that is not finite are dropped first.
void finish_hint_table(HintTable& table, double scale);

// v mapped through a table sorted by source. An empty table returns v. The
// nearest pair (the lower one on a tie) moves v by its own shift when it
// lies within 15 units; otherwise v below or above every pair takes the
// shift of the first or last pair, and v between two pairs is interpolated
// between their fitted values.
double snap_to_zone(std::span<const HintPair> table, double v);

}  // namespace zarn::render
