// Runs a stretch converter to its end, as a writer of stretches does.
#pragma once

#include "doc/src/convert.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <vector>

namespace zarn::doc::testing {

// The blocks of every step, `stretch` body paragraphs at a time, in order.
// A failed step, or a converter still going after `max_steps`, fails the
// test and ends the run.
inline std::vector<core::Block> convert_in_stretches(DocStretchConverter& converter, std::size_t stretch,
                                                     int max_steps) {
    std::vector<core::Block> blocks;
    for (int steps = 0;; ++steps) {
        if (steps == max_steps) {
            ADD_FAILURE() << "still converting after " << max_steps << " steps";
            break;
        }
        auto more = converter.next(stretch);
        EXPECT_TRUE(more.ok());
        if (!more.ok())
            break;
        std::vector<core::Block>& content = converter.document().content;
        blocks.insert(blocks.end(), std::make_move_iterator(content.begin()), std::make_move_iterator(content.end()));
        content.clear();
        if (!more.value())
            break;
    }
    return blocks;
}

}  // namespace zarn::doc::testing
