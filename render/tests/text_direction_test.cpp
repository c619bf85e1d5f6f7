#include "render/src/text_direction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarn::render {
namespace text_direction_test {

// Vertical within 5 degrees of up and down, horizontal within a twentieth
// of a degree of 0; everything else is turned.
TEST(TextOrientation, AxesWithinTheirTolerancesTurnedOtherwise) {
    struct Case {
        double rotation;
        TextOrientation orientation;
    };
    const Case cases[] = {
        {0, TextOrientation::Horizontal},       {0.04, TextOrientation::Horizontal},
        {-0.04, TextOrientation::Horizontal},   {0.06, TextOrientation::Turned},
        {88, TextOrientation::VerticalUp},      {85, TextOrientation::Turned},
        {95, TextOrientation::Turned},          {-92, TextOrientation::VerticalDown},
        {270, TextOrientation::VerticalDown},   {266, TextOrientation::VerticalDown},
        {180, TextOrientation::Turned},         {35, TextOrientation::Turned},
        {-30, TextOrientation::Turned},         {std::nan(""), TextOrientation::Horizontal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(text_orientation(c.rotation), c.orientation);
    }
}

// The origin and length of a run from the box the PDF reader made for it:
// a column (size leftward, length upward) between 45 and 135 degrees
// either way, a band (length rightward, size upward) otherwise.
TEST(RunBaseline, InvertsTheBoxOfATurnedRun) {
    struct Case {
        const char* name;
        double rotation;
        core::BoundingBox box;
        RunBaseline baseline;
    };
    const Case cases[] = {
        {"flat", 0, {100, 200, 130, 210}, {100, 200, 30}},
        {"35 degrees", 35, {100, 200, 130, 210}, {100, 200, 30}},
        {"exactly 45 degrees is a band", 45, {100, 200, 130, 210}, {100, 200, 30}},
        {"60 degrees", 60, {90, 200, 100, 250}, {100, 200, 50}},
        {"-100 degrees", -100, {90, 200, 100, 218}, {100, 200, 18}},
        {"exactly 135 degrees is a band", 135, {100, 200, 130, 210}, {100, 200, 30}},
        {"upside down", 180, {100, 200, 130, 210}, {100, 200, 30}},
        {"-30 degrees", -30, {100, 200, 130, 210}, {100, 200, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunBaseline found = run_baseline(c.box, c.rotation);
        EXPECT_EQ(found.x, c.baseline.x);
        EXPECT_EQ(found.y, c.baseline.y);
        EXPECT_EQ(found.length, c.baseline.length);
    }
}

}  // namespace text_direction_test
}  // namespace zarn::render
