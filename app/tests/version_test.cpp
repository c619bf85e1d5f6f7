#include "app/src/version.h"

#include <gtest/gtest.h>

TEST(Version, LineNamesProgramAndVersion) { EXPECT_EQ(zarn::app::version_line(), "zarn 0.1.0-alpha.1"); }
