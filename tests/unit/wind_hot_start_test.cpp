// The meteorological and wave forcing of a run resumed from a hot start:
// the inputs positioned as the run that went straight on had them, so that
// the new level of the hot-start step and of every later step is the same,
// bit for bit; the negative types beginning at the hot-start time; the
// nodal sets of NWS 1 read past.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/met_step.hpp"
#include "support/run.hpp"
#include "timestep/forcing.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

constexpr int nodes = 4;
constexpr double dt = 900.0;       // the time step
constexpr double dt_met = 3600.0;  // the met snapshot interval
constexpr double dt_wave = 1800.0; // the wave record interval

// A value that differs by set, node and quantity, so a set read at the
// wrong place gives a different forcing.
double value(int set, int node, int quantity) { return (1.0 + 0.37 * set + 0.11 * node) * (quantity + 1); }

// Nodal sets (NWS 1, 2, 5, 7): stress or wind, and a pressure about 10.3 m.
std::string nodal_sets(int sets, double scale) {
    std::string text;
    char line[128];
    for (int s = 1; s <= sets; ++s)
        for (int n = 1; n <= nodes; ++n) {
            std::snprintf(line, sizeof line, "%d %.6e %.6e %.6f\n", n, scale * value(s, n, 0),
                          -scale * value(s, n, 1), 10.3 + 0.01 * value(s, n, 2));
            text += line;
        }
    return text;
}

// Listed-node datasets (NWS 4, knots and millibar), node 2 left out.
std::string listed_sets(int sets) {
    std::string text;
    char line[96];
    for (int s = 1; s <= sets; ++s) {
        text += " # dataset\n";
        for (int n : {1, 3, 4}) {
            std::snprintf(line, sizeof line, "%8d%13.5E%13.5E%13.5E\n", n, 4.0 * value(s, n, 0),
                          -3.0 * value(s, n, 1), 1000.0 + value(s, n, 2));
            text += line;
        }
    }
    return text + " # end\n";
}

// Wave records in "fort.23".
// Records first to sets, dt_wave apart.
std::string wave_sets(int sets, int first = 1) {
    std::string text = " # waves\n";
    char line[96];
    for (int s = first; s <= sets; ++s) {
        for (int n = 1; n <= nodes; ++n) {
            std::snprintf(line, sizeof line, "%8d%13.5E%13.5E\n", n, 1e-5 * value(s, n, 1), 2e-5 * value(s, n, 0));
            text += line;
        }
        text += " # record\n";
    }
    return text;
}

class HotStartForcing : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        mesh::NP = sizes::MNP = nodes;
        global::STATIM = 0.5;
        global::NRAMP = 1;
        global::dramp = 3.0;
        global::dtdp = dt;
        wind::wtiminc = dt_met;
        global::rstiminc = dt_wave;
        sizes::INPUTDIR = dir.path().string();
        mark_state();
        allocate();
    }
    static void allocate() {
        global::alloc_main12();
        wind::initWindModule();
        global::wsx2.fill(0.0);
        global::wsy2.fill(0.0);
    }
    void TearDown() override {
        close_inputs();
        LogCapture::TearDown();
    }
    static void close_inputs() {
        io::units::close(wind::metunit);
        io::units::close(wind::waveunit);
    }
    // A run from the beginning: the arrays allocated afresh.
    void start_again() {
        close_inputs();
        back_to_mark();
        allocate();
    }

    // One step of the time step's forcing: the new level emptied, the ramps
    // of the step, the met forcing and the wave force.
    static void step(int it) { testing_support::surface_forcing_step(it); }
    // The new level of the forcing as the equations read it.
    static std::vector<double> forcing() { return testing_support::new_surface_forcing(); }
    // The restart of a run whose file was written at step iths.
    static void hot_start(int iths) {
        testing_support::restart_forcing(iths, dt);
    }
};

// NWS 2, 4, 5, 7 with wave records: split at step k, the forcing of step k
// and of every later step equals that of the run in one go. Step 8 lies on
// a snapshot time of both inputs (no advance there), step 7 between. The
// wave file of a continued run begins at the hot-start time: the split on
// step 8 continues with the records from the fifth (2 h) on, and the one on
// step 7, between two records, runs without waves.
TEST_F(HotStartForcing, SplitRunMeetsTheStraightRunBitForBit) {
    constexpr int last = 18;
    for (const int nws : {2, 4, 5, 7}) {
        for (const int k : {7, 8}) {
            SCOPED_TRACE("NWS " + std::to_string(nws) + ", restart at step " + std::to_string(k));
            const auto inputs = [&] {
                start_again();
                global::NWS = nws;
                global::NRS = k == 8 ? 1 : 0;
            };
            write_file(dir / "fort.22", nws == 4 ? listed_sets(8) : nodal_sets(8, nws == 5 ? 3.0 : 1e-4));
            write_file(dir / "fort.23", wave_sets(12));
            inputs();
            wind::coldStartMeteorologicalForcing(nws);
            if (global::NRS == 1) wind::coldStartWaveRadiationStress();
            std::vector<std::vector<double>> straight;
            for (int it = 1; it <= last; ++it) {
                step(it);
                straight.push_back(forcing());
            }

            write_file(dir / "fort.23", wave_sets(12, 5));
            inputs();
            hot_start(k);
            EXPECT_EQ(forcing(), straight[k - 1]) << "hot-start step";
            for (int it = k + 1; it <= last; ++it) {
                step(it);
                ASSERT_EQ(forcing(), straight[it - 1]) << "step " << it;
            }
            // The forcing moved: wind, pressure and waves all changed.
            EXPECT_NE(straight[k - 1][0], straight[last - 1][0]);
            EXPECT_NE(straight[k - 1][2 * nodes], straight[last - 1][2 * nodes]);
            EXPECT_GT(global::rampmete, 0.1);
            EXPECT_LT(global::rampmete, 0.99);
        }
    }
}

// The negative types begin their file at the hot-start time: the first set
// is level 1 there, weight 0; the listed-node pressure of level 1 is the
// background. A quarter interval later a quarter of the change to set 2.
TEST_F(HotStartForcing, NegativeTypesBeginAtTheHotStartTime) {
    for (const int nws : {-2, -4}) {
        SCOPED_TRACE(nws);
        start_again();
        write_file(dir / "fort.22", nws == -4 ? listed_sets(3) : nodal_sets(3, 1e-4));
        global::NWS = nws;
        hot_start(40);
        const double r = global::rampmete;
        EXPECT_EQ(wind::wtime1, hstart::TIMEHS);
        EXPECT_EQ(wind::wtime2, hstart::TIMEHS + dt_met);
        const double bg = wind::prbckgrnd_mh2o;
        for (int n = 1; n <= nodes; ++n) {
            if (nws == -2) {
                EXPECT_EQ(global::wsx2(n), r * wind::wvnx1(n)) << n;
                EXPECT_DOUBLE_EQ(wind::wvnx1(n), 1e-4 * value(1, n, 0)) << n;
                EXPECT_EQ(global::pr2(n), bg + r * (wind::prn1(n) - bg)) << n;
                EXPECT_NE(global::pr2(n), bg) << n;
            } else {
                EXPECT_EQ(global::pr2(n), bg) << n;
                // Node 2 is not listed: no wind.
                EXPECT_EQ(global::wsx2(n) != 0.0, n != 2) << n;
            }
        }
        if (nws == -2) {
            step(41);
            const double quarter = 1e-4 * (value(1, 1, 0) + 0.25 * (value(2, 1, 0) - value(1, 1, 0)));
            EXPECT_NEAR(global::wsx2(1), global::rampmete * quarter, 1e-15);
        }
    }
}

// NWS 1: one set per step; the hot start reads past the sets of steps 1 to
// iths, the last being the hot-start step's; iths 0 reads nothing and
// leaves no stress and the background pressure. The first continued step
// reads the next set.
TEST_F(HotStartForcing, NodalSetsOfEveryStepArePassedOver) {
    for (const int k : {0, 3}) {
        SCOPED_TRACE(k);
        start_again();
        write_file(dir / "fort.22", nodal_sets(5, 1e-4));
        global::NWS = 1;
        hot_start(k);
        const double r = global::rampmete;
        const double bg = wind::prbckgrnd_mh2o;
        EXPECT_DOUBLE_EQ(global::wsx2(2), k == 0 ? 0.0 : r * 1e-4 * value(k, 2, 0));
        EXPECT_DOUBLE_EQ(global::pr2(2), k == 0 ? bg : bg + r * (10.3 + 0.01 * value(k, 2, 2) - bg));
        step(k + 1);
        EXPECT_DOUBLE_EQ(global::wsx2(2), global::rampmete * 1e-4 * value(k + 1, 2, 0));
    }
}

}  // namespace
