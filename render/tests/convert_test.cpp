#include "render/src/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarn::render {
namespace convert_test {

// The fast floor and ceiling agree with the library's, held to the 32-bit
// range, at integers, just off them on both sides, at the ends of the range
// and past them, and for values that are not numbers.
TEST(Convert, FloorAndCeilingAgreeWithTheLibrarysSaturated) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.0,
                             -1.0,
                             2.0000001,
                             -2.0000001,
                             1e-300,
                             -1e-300,
                             std::nextafter(3.0, 0.0),
                             std::nextafter(-3.0, 0.0),
                             2147483646.5,
                             2147483647.0,
                             2147483647.5,
                             2147483648.0,
                             -2147483647.5,
                             -2147483648.0,
                             -2147483648.5,
                             -2147483649.0,
                             1e18,
                             -1e18,
                             infinity,
                             -infinity,
                             std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(floor_i32(v), saturate_i32(std::floor(v)));
        EXPECT_EQ(ceil_i32(v), saturate_i32(std::ceil(v)));
    }
}

}  // namespace convert_test
}  // namespace zarn::render
