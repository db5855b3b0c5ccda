/*
 * Checks that tests running under Wine can see the build tree and get a version.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "test_paths.h"

TEST(WineSmoke, SeesBuildTree) {
  EXPECT_NE(GetFileAttributesA((BuildDir() + "CMakeCache.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetVersion() & 0x00FF0000, 0u);
}
