// The level-of-no-motion boundary values of a 3D baroclinic run, which the
// time step brings to its time from the record sets of "fort.35": between
// the two sets they are interpolated, at the newer set's time they are that
// set, and once the time has passed it the newer set becomes the older and
// the next set is read. Other boundary options leave them alone.
#include <gtest/gtest.h>

#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "timestep/coupling_3d.hpp"

namespace {

using testing_support::grid_elements;
using testing_support::grid_nodes;

class LevelOfNoMotion : public testing_support::ColumnsState {
protected:
    // Two elevation-boundary nodes holding the sets 0.1, 0.2 (at 0 s) and
    // 0.3, 0.4 (at 3600 s); the file's next set is 0.7, 0.8.
    void start(int bcflag) {
        build_columns(grid_nodes(100.0, 10.0), grid_elements, 3, 0.0, 2);
        ASSERT_FALSE(HasFatalFailure());
        using namespace global;
        C3D = C3DVS = CBaroclinic = true;
        RES_BC_FLAG = 1;
        BCFLAG_LNM = bcflag;
        boundaries::nope = 1;
        boundaries::neta = 2;
        hyloma::allocate(lnm_bc1, "lnm_bc1", 2, 0.0);
        hyloma::allocate(lnm_bc2, "lnm_bc2", 2, 0.0);
        hyloma::allocate(lnm_bc, "lnm_bc", 2, 0.0);
        lnm_bc1(1) = 0.1, lnm_bc1(2) = 0.2, lnm_bc2(1) = 0.3, lnm_bc2(2) = 0.4;
        rbctime1 = 0.0, rbctime2 = 3600.0, rbctimeinc = 3600.0;
        sizes::INPUTDIR = dir.path().string();
        testing_support::write_file(dir / "fort.35", "the next set\n1 0.7\n2 0.8\n");
        baroclinic_3d::open_forcing_file(baroclinic_3d::lnm_unit);
    }
    void TearDown() override {
        io::units::close(baroclinic_3d::lnm_unit);
        ColumnsState::TearDown();
    }
    static void at(double time) {
        global::TimeLoc = time;
        hyloma::update_level_of_no_motion();
    }
};

TEST_F(LevelOfNoMotion, InterpolatedBetweenTheSetsAndTheNextReadOnceTheNewerHasPassed) {
    start(1);
    ASSERT_FALSE(HasFatalFailure());
    using namespace global;
    at(900.0);
    EXPECT_DOUBLE_EQ(lnm_bc(1), 0.15);
    EXPECT_DOUBLE_EQ(lnm_bc(2), 0.25);
    at(3600.0);
    EXPECT_EQ(rbctime2, 3600.0);
    EXPECT_DOUBLE_EQ(lnm_bc(1), 0.3);
    EXPECT_DOUBLE_EQ(lnm_bc(2), 0.4);
    at(5400.0);
    EXPECT_EQ(rbctime1, 3600.0);
    EXPECT_EQ(rbctime2, 7200.0);
    EXPECT_EQ(lnm_bc1(1), 0.3);
    EXPECT_EQ(lnm_bc2(2), 0.8);
    EXPECT_DOUBLE_EQ(lnm_bc(1), 0.5);
    EXPECT_DOUBLE_EQ(lnm_bc(2), 0.6);
}

TEST_F(LevelOfNoMotion, TheLevelTakenFromTheSurfaceIsNotReadAgain) {
    start(3);
    ASSERT_FALSE(HasFatalFailure());
    at(5400.0);
    EXPECT_EQ(global::rbctime2, 3600.0);
    EXPECT_EQ(global::lnm_bc(1), 0.0);
    EXPECT_EQ(global::lnm_bc2(1), 0.3);
}

}  // namespace
