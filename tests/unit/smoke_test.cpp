/*
 * Checks only that the test build compiles with the core header included.
 */
#include <gtest/gtest.h>

#include "core/jc.h"
TEST(Smoke, Builds) { EXPECT_EQ(1 + 1, 2); }
