// A 3D run asked to continue from a hot start file is refused at the end of
// input, naming the hot start, until the whole 3D step runs; a 3D run from
// a cold start is not refused for it.
#include <gtest/gtest.h>

#include <string>

#include "runs/control_case.hpp"

namespace {

using namespace control_case;

TEST(Hotstart3DRun, AThreeDimensionalHotStartIsRefusedAtInput) {
    for (const char* ihot : {"67", "0"}) {
        SCOPED_TRACE(ihot);
        Rows rows;
        rows.im = "1";
        rows.ihot = ihot;
        const ControlRun r = run_control(control_file(rows, barotropic_3d_section), {}, {}, "threed_square");
        EXPECT_EQ(r.status, 1) << r.err;
        const bool hot = std::string(ihot) != "0";
        EXPECT_EQ(r.log.find(refused("The hot start of a three-dimensional run (IM = 1)")) != std::string::npos, hot)
            << r.log;
    }
}

}  // namespace
