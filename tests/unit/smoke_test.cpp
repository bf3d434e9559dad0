#include <gtest/gtest.h>

#include "version.hpp"

TEST(Build, LinksCoreLibrary) { EXPECT_STREQ(version::version_string, "v54.00"); }
