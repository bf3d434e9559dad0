// The running extremes collected after each step, on three hand-set nodes:
// the highest level of wet nodes only, the highest speed at every node, the
// radiation stress maximum whether or not meteorology is on; a value equal
// to the stored one keeps its time, a value that is not a number is never
// taken.
#include <gtest/gtest.h>

#include <limits>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "support/fresh_state.hpp"
#include "write_output/write_output.hpp"

namespace {

class CollectExtremes : public testing_support::FreshState {
protected:
    void SetUp() override {
        FreshState::SetUp();
        using namespace global;
        mesh::NP = 3;
        hyloma::allocate(eta2, "eta2", 3, 0.0);
        hyloma::allocate(uu2, "uu2", 3, 0.0);
        hyloma::allocate(vv2, "vv2", 3, 0.0);
        hyloma::allocate(rsnx2, "rsnx2", 3, 0.0);
        hyloma::allocate(rsny2, "rsny2", 3, 0.0);
        hyloma::allocate(etamax, "etamax", 3, -99999.0);
        hyloma::allocate(etamax_time, "etamax_time", 3, -99999.0);
        hyloma::allocate(umax, "umax", 3, 0.0);
        hyloma::allocate(umax_time, "umax_time", 3, -99999.0);
        hyloma::allocate(rsnmax, "rsnmax", 3, 0.0);
        hyloma::allocate(rsnmax_time, "rsnmax_time", 3, -99999.0);
        hyloma::allocate(nodecode, "nodecode", 3, 1);
        NOUTGE = NOUTGV = NOUTGW = 1;
        NRS = 1;
        NWS = 0;
    }
};

TEST_F(CollectExtremes, ChangeOnlyForAStrictlyLargerValue) {
    using namespace global;
    // 1. Node 1 wet, node 2 dry and higher, node 3 wet with no number.
    eta2(1) = 0.5;
    eta2(2) = 0.7;
    nodecode(2) = 0;
    eta2(3) = std::numeric_limits<double>::quiet_NaN();
    uu2(1) = 3.0;
    vv2(1) = 4.0;
    uu2(2) = 1.0;
    uu2(3) = std::numeric_limits<double>::quiet_NaN();
    rsnx2(1) = 0.3;
    rsny2(1) = 0.4;
    write_output::collectMinMaxData(10.0);
    EXPECT_EQ(etamax(1), 0.5);
    EXPECT_EQ(etamax_time(1), 10.0);
    EXPECT_EQ(etamax(2), -99999.0);
    EXPECT_EQ(etamax_time(2), -99999.0);
    EXPECT_EQ(etamax(3), -99999.0);
    EXPECT_EQ(umax(1), 5.0);
    EXPECT_EQ(umax_time(1), 10.0);
    EXPECT_EQ(umax(2), 1.0);  // dry nodes count for the speed
    EXPECT_EQ(umax(3), 0.0);
    EXPECT_EQ(umax_time(3), -99999.0);
    EXPECT_EQ(rsnmax(1), 0.5);
    EXPECT_EQ(rsnmax_time(1), 10.0);

    // 2. The same values again keep the times; a larger speed replaces.
    write_output::collectMinMaxData(20.0);
    EXPECT_EQ(etamax_time(1), 10.0);
    EXPECT_EQ(umax_time(1), 10.0);
    EXPECT_EQ(rsnmax_time(1), 10.0);
    uu2(1) = 0.0;
    vv2(1) = -6.0;
    write_output::collectMinMaxData(30.0);
    EXPECT_EQ(umax(1), 6.0);
    EXPECT_EQ(umax_time(1), 30.0);

    // 3. With the elevation output off the levels are not kept.
    NOUTGE = 0;
    eta2(1) = 2.0;
    write_output::collectMinMaxData(40.0);
    EXPECT_EQ(etamax(1), 0.5);
}

}  // namespace
