// The regular grid inputs (NWS 3, 6) and the ice concentration (NCICE 12)
// across a hot start: the run split at step k and continued gives the
// forcing of the hot-start step and of every later step of the run that
// went straight on, bit for bit; the NWS 3 file reports each advance it
// replays. The ice of a step is linear in time between its snapshots and
// resumes at a new step from the writing run's levels; ice
// on the water changes the drag of the light winds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "owi_ice/owi_ice.hpp"
#include "sizes/sizes.hpp"
#include "support/grid_files.hpp"
#include "support/log_capture.hpp"
#include "support/met_step.hpp"
#include "timestep/forcing.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

constexpr double rad2deg = 57.29577951308232;
constexpr double dt = 900.0;
constexpr int last = 20;

// The met grid: 4 rows from 30 N, 5 columns from 80 W, half a degree apart.
constexpr int rows = 4, columns = 5;

// Light winds that turn and strengthen from snapshot to snapshot, and a
// pressure about 1005 mb, different at every grid point.
double wind_u(int k, int r, int c) { return 2.0 + 0.4 * k + 0.3 * c - 0.2 * r; }
double wind_v(int k, int r, int c) { return -1.0 + 0.25 * k * ((r + c) % 3) + 0.1 * r; }
double pressure(int k, int r, int c) { return 100500.0 + 40.0 * k - 15.0 * r + 7.0 * c; }

// Snapshots first to snaps - 1, an hour apart.
std::string nws6_file(int snaps, int first = 0) {
    std::string text;
    char line[96];
    for (int k = first; k < snaps; ++k)
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                std::snprintf(line, sizeof line, "%.10g %.10g %.10g\n", wind_u(k, r, c), wind_v(k, r, c),
                              pressure(k, r, c));
                text += line;
            }
    return text;
}

// Hourly NWS 3 snapshots from 2005-01-01 00 h: speeds, then directions.
std::string nws3_file(int snaps) {
    std::string text;
    char value[32];
    for (int k = 0; k < snaps; ++k) {
        text += std::to_string(2005010100 + k) + "\n";
        for (int part = 0; part < 2; ++part)
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= columns; ++c) {
                    std::snprintf(value, sizeof value, " %.6f", part == 0 ? 3.0 + 0.5 * k + 0.2 * c : 30.0 * k + 10.0 * r + 5.0 * c);
                    text += value;
                }
                text += "\n";
            }
    }
    return text;
}

// Ice snapshots 1.5 hours apart on a grid of 3 x 3 points from 80 W 28 N,
// a degree apart, one corner missing in some of them.
std::string ice_file(int snaps) {
    std::vector<testing_support::GridSnapshot> s;
    for (int k = 0; k < snaps; ++k) {
        std::vector<double> v;
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) v.push_back((k + i + j) % 4 == 0 ? -1.0 : 10.0 * k + 7.0 * i + 3.0 * j);
        s.push_back({3, 3, 1.0, 1.0, 28.0, -80.0, 2005010100 + k, 0, v});
    }
    return testing_support::grid_file(2005010100, 2005020100, s);
}

class RegularGridHotStart : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GBLINPUTDIR = dir.path().string();
        mesh::ICS = 2;
        global::STATIM = 0.0;
        global::NRAMP = 1;
        global::dramp = 0.5;
        global::dtdp = dt;
        global::NSCREEN = 0;
        wind::wtiminc = 3600.0;
        global::cice_timinc = 5400.0;
        wind::nwlat = rows;
        wind::nwlon = columns;
        wind::wlatmax = 30.0;
        wind::wlonmin = -80.0;
        wind::wlatinc = 0.5;
        wind::wloninc = 0.5;
        wind::irefyr = 2005;
        wind::wreftim = 0.0;
        write_file(dir / "fort.22", "");
        write_file(dir / "fort.25", "1\n0\n");
        write_file(dir / "fort.225", ice_file(16));
        mark_state();
    }
    void TearDown() override {
        close_inputs();
        LogCapture::TearDown();
    }
    static void close_inputs() {
        for (int unit : {22, 25, 225})
            if (io::units::is_open(unit)) io::units::close(unit);
    }
    // A run from the beginning with this input.
    void start_again(int nws, int ncice) {
        close_inputs();
        back_to_mark();
        global::NWS = nws;
        global::NCICE = ncice;
        const std::vector<std::pair<double, double>> at = {{-79.8, 29.9}, {-78.3, 28.6}, {-79.05, 29.15}, {-78.65, 29.55}};
        mesh::NP = sizes::MNP = static_cast<int>(at.size());
        hyloma::allocate(mesh::slam, "slam", mesh::NP, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", mesh::NP, 0.0);
        for (int j = 1; j <= mesh::NP; ++j) {
            mesh::slam(j) = at[static_cast<std::size_t>(j - 1)].first / rad2deg;
            mesh::sfea(j) = at[static_cast<std::size_t>(j - 1)].second / rad2deg;
        }
        global::alloc_main12();
        wind::initWindModule();
        global::wsx2.fill(0.0);
        global::wsy2.fill(0.0);
    }
    static void step(int it) { testing_support::surface_forcing_step(it); }
    // The new level of stress and pressure, and with ice the concentration.
    static std::vector<double> forcing() {
        std::vector<double> f = testing_support::new_surface_forcing();
        if (global::NCICE != 0)
            for (int i = 1; i <= mesh::NP; ++i) f.push_back(global::ciceout(i));
        return f;
    }
    std::vector<std::vector<double>> straight_run(int nws, int ncice) {
        start_again(nws, ncice);
        wind::coldStartMeteorologicalForcing(nws);
        if (ncice != 0) owi_ice::coldStartIce();
        std::vector<std::vector<double>> steps;
        for (int it = 1; it <= last; ++it) {
            step(it);
            steps.push_back(forcing());
        }
        return steps;
    }
    static void hot_start(int iths) {
        testing_support::restart_forcing(iths, dt);
    }
};

TEST_F(RegularGridHotStart, SplitRunMeetsTheStraightRunBitForBit) {
    struct Case {
        int nws, ncice;
    };
    for (const Case c : {Case{3, 0}, Case{6, 0}, Case{6, 12}, Case{3, 12}}) {
        write_file(dir / "fort.22", c.nws == 3 ? nws3_file(8) : nws6_file(8));
        const std::vector<std::vector<double>> straight = straight_run(c.nws, c.ncice);
        // NWS 3 replays its file from any step; the file of NWS 6 begins
        // at the hot-start time, here on its third snapshot (2 h).
        for (const int k : c.nws == 3 ? std::vector<int>{6, 7, 8} : std::vector<int>{8}) {
            SCOPED_TRACE("NWS " + std::to_string(c.nws) + ", NCICE " + std::to_string(c.ncice) + ", restart at " +
                         std::to_string(k));
            if (c.nws == 6) write_file(dir / "fort.22", nws6_file(8, 2));
            start_again(c.nws, c.ncice);
            const std::size_t before = log().size();
            hot_start(k);
            if (c.nws == 6) {
                // The first snapshot of the continued file is level 1 at
                // the hot-start time, where the run in one go held the
                // same snapshot as its level 2: the stress to rounding;
                // the pressure of level 1 is the background until the
                // first advance, an hour on, copies it.
                const auto near = [](const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
                    double scale = 0.0;
                    for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::fabs(b[i]));
                    for (std::size_t i = 0; i < n; ++i)
                        if (std::fabs(a[i] - b[i]) > 1e-12 * scale) return false;
                    return true;
                };
                const std::size_t stress = 2 * static_cast<std::size_t>(mesh::NP);
                EXPECT_TRUE(near(forcing(), straight[k - 1], stress)) << "hot-start step";
                for (int it = k + 1; it <= last; ++it) {
                    step(it);
                    const bool advanced = (it - k) * dt > wind::wtiminc;
                    ASSERT_TRUE(near(forcing(), straight[it - 1], advanced ? forcing().size() : stress))
                        << "step " << it;
                }
                EXPECT_NE(straight[k - 1][0], straight[last - 1][0]);
                write_file(dir / "fort.22", nws6_file(8));
                continue;
            }
            EXPECT_EQ(forcing(), straight[k - 1]) << "hot-start step";
            for (int it = k + 1; it <= last; ++it) {
                step(it);
                ASSERT_EQ(forcing(), straight[it - 1]) << "step " << it;
            }
            // The wind moved on, and the NWS 3 file reported the advance it
            // replayed at step 5 (the second snapshot lies at 1 h).
            EXPECT_NE(straight[k - 1][0], straight[last - 1][0]);
            if (c.nws == 3) {
                EXPECT_NE(log().substr(before).find(
                              "INFO: hotStartMeteorologicalForcing: Wind file advanced to time =      2005010102\n"),
                          std::string::npos)
                    << log().substr(before);
            }
        }
    }
}

// The ice of a step lies on the line between the snapshots around it, each
// weighed by how near the step is to its time: with the same concentration
// over the whole grid, 1.5 hours apart, at 15-minute steps.
TEST_F(RegularGridHotStart, IceOfAStepIsLinearInTimeBetweenSnapshots) {
    const std::vector<double> c = {20.0, 80.0, 35.0, 60.0, 10.0, 50.0};
    std::vector<testing_support::GridSnapshot> s;
    for (std::size_t k = 0; k < c.size(); ++k)
        s.push_back({3, 3, 1.0, 1.0, 28.0, -80.0, 2005010100 + static_cast<long long>(k * 90 / 60),
                     static_cast<int>(k * 90 % 60), std::vector<double>(9, c[k])});
    write_file(dir / "fort.225", testing_support::grid_file(2005010100, 2005020100, s));
    write_file(dir / "fort.22", nws6_file(8));
    const std::vector<std::vector<double>> steps = straight_run(6, 12);
    for (int it = 1; it <= last; ++it) {
        const double t = it * dt;
        const auto k = static_cast<std::size_t>(t / 5400.0);
        const double expected = c[k] + (t - 5400.0 * static_cast<double>(k)) / 5400.0 * (c[k + 1] - c[k]);
        for (int n = 1; n <= 4; ++n)
            EXPECT_NEAR(steps[static_cast<std::size_t>(it - 1)][static_cast<std::size_t>(3 * 4 + n - 1)], expected, 1e-9)
                << "step " << it << " node " << n;
    }
}

// The same winds over ice and over open water: the drag of the light winds
// rises to the ice drag (IceCube law) at the nodes under ice.
TEST_F(RegularGridHotStart, IceChangesTheDragOfLightWinds) {
    write_file(dir / "fort.22", nws6_file(8));
    const auto open_water = straight_run(6, 0);
    const auto iced = straight_run(6, 12);
    for (int n = 0; n < 4; ++n) {
        EXPECT_GT(std::fabs(iced[last - 1][n]), 1.3 * std::fabs(open_water[last - 1][n])) << n;
        EXPECT_EQ(iced[last - 1][2 * 4 + n], open_water[last - 1][2 * 4 + n]) << n;  // the pressure
    }
}

}  // namespace

// A run continued at half the step of the run that wrote the hot start file:
// the ice levels replay the writing run's steps at that run's step, so the
// concentration of the hot-start step is the straight run's, here past the
// second snapshot (at 2 h, the snapshots 1.5 h apart).
TEST_F(RegularGridHotStart, IceResumedAtANewStepReplaysTheWritingRunsSteps) {
    write_file(dir / "fort.22", nws6_file(8));
    const std::vector<std::vector<double>> straight = straight_run(6, 12);
    const int k = 8;
    start_again(6, 12);
    global::iths = k;
    global::dtdphs = dt;
    global::dtdp = dt / 2.0;
    owi_ice::hotStartIce(k * dt);
    for (int n = 1; n <= mesh::NP; ++n)
        EXPECT_EQ(global::ciceout(n), straight[k - 1][static_cast<std::size_t>(3 * mesh::NP + n - 1)]) << n;
}
