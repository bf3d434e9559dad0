#include <gtest/gtest.h>

namespace hyloma { const char* program_version(); }

TEST(Build, LinksCoreLibrary) { EXPECT_STREQ(hyloma::program_version(), "v54.00"); }
