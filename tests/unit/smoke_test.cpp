/*
 * Links against the core library and compares its version string exactly.
 */
#include <gtest/gtest.h>

#include "runtime/version.hpp"

TEST(Build, LinksCoreLibrary) { EXPECT_STREQ(version::version_string, "v54.00"); }
