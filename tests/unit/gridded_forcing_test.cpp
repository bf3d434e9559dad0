// The met drivers on gridded input: the forcing of a hot-start step and of
// the step after it equal the continuous run's (NWS 12, also with the
// Powell drag law that follows the storm's eye), the first snapshot at the
// hot-start time (NWS -12), and the blend of a vortex into the background.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "owiwind/owiwind.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "wind/blend.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

constexpr double pi = 3.14159265358979323846;

// Hourly snapshots on a 6 x 5 grid, 0.5 degrees apart from 80 W 25 N: a
// low whose centre moves east one column an hour, winds that turn and
// strengthen with it.
std::string snapshot_file(bool wind, int count) {
    char line[96];
    std::snprintf(line, sizeof line, "%-55s%10lld     %10lld\n", "Oceanweather WIN/PRE Format", 2005082800LL,
                  2005082900LL);
    std::string text = line;
    for (int k = 0; k < count; ++k) {
        std::snprintf(line, sizeof line, "iLat=%4diLong=%4dDX=%6.4fDY=%6.4fSWLat=%8.5fSWLon=%8.4fDT=%10lld%02d\n",
                      5, 6, 0.5, 0.5, 25.0, -80.0, 2005082800LL + k, 0);
        text += line;
        for (int field = 0; field < (wind ? 2 : 1); ++field) {
            int on_line = 0;
            for (int j = 1; j <= 5; ++j)
                for (int i = 1; i <= 6; ++i) {
                    const int di = i - (2 + k % 4), dj = j - 3;
                    double value = 1008.0 - 20.0 / (1.0 + di * di + dj * dj) + 0.1 * k;
                    if (wind) value = field == 0 ? -4.0 * dj + 0.7 * k + 0.3 * i : 4.0 * di - 0.2 * k + 0.1 * j;
                    std::snprintf(line, sizeof line, "%10.4f", value);
                    text += line;
                    if (++on_line == 8) {
                        text += "\n";
                        on_line = 0;
                    }
                }
            if (on_line != 0) text += "\n";
        }
    }
    return text;
}

class GriddedForcing : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GBLINPUTDIR = dir.path().string();
        wind::wtiminc = 3600.0;
        global::STATIM = 0.0;
        global::dtdp = 600.0;
        global::dtdphs = 600.0;
        global::rampmete = 0.7;
        write_file(dir / "fort.22", "1\n0\n1.25\n");
        write_file(dir / "fort.221", snapshot_file(false, 6));
        write_file(dir / "fort.222", snapshot_file(true, 6));
        mark_state();
    }
    void TearDown() override {
        for (int unit : {22, 221, 222})
            if (io::units::is_open(unit)) io::units::close(unit);
        LogCapture::TearDown();
    }
    // Nodes inside the grid (degrees), the forcing arrays and the met levels.
    void set_up(const std::string& draglaw, const std::vector<std::pair<double, double>>& at) {
        back_to_mark();
        const int n = static_cast<int>(at.size());
        mesh::NP = n;
        sizes::MNP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        for (int j = 1; j <= n; ++j) {
            mesh::slam(j) = at[static_cast<std::size_t>(j - 1)].first * pi / 180.0;
            mesh::sfea(j) = at[static_cast<std::size_t>(j - 1)].second * pi / 180.0;
        }
        global::alloc_main12();
        wind::draglawstring = draglaw;
        wind::initWindModule();
    }
    void grid_nodes(const std::string& draglaw) {
        set_up(draglaw, {{-79.7, 25.2}, {-79.1, 25.9}, {-78.4, 26.3}, {-77.9, 26.6}, {-78.8, 25.6}, {-77.6, 26.9}});
    }
    void step(int nws, double time) {
        wind::getMeteorologicalForcing(nws, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                       global::wvnyout, time);
    }
    // The forcing of the new level and the met levels with their times.
    static std::vector<double> state() {
        std::vector<double> s{wind::wtime1, wind::wtime2};
        for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2, &global::wvnxout, &global::wvnyout,
                              &global::winddragout, &wind::wvnx1, &wind::wvny1, &wind::prn1, &wind::wvnx2,
                              &wind::wvny2, &wind::prn2})
            for (int j = 1; j <= mesh::NP; ++j) s.push_back((*a)(j));
        return s;
    }
};

// A restart between two snapshots and on a snapshot's own time: the forcing
// of the hot-start step and of the step after it are those of the
// continuous run, to the last bit, with the plain drag law and with the
// Powell law, whose eye history is rebuilt from the snapshots too. A
// continued run with a shorter step replays the advances at the writing
// run's step all the same.
TEST_F(GriddedForcing, HotStartContinuesTheRun) {
    for (const char* law : {"default", "powell"}) {
        for (const int iths : {9, 12, 20}) {
            const double restart = iths * 600.0;
            grid_nodes(law);
            global::NWS = 12;
            wind::coldStartMeteorologicalForcing(12);
            for (int it = 1; it <= iths; ++it) step(12, it * 600.0);
            const std::vector<double> at_restart = state();
            const std::array<double, 3> eyelat = wind::eyelat;
            step(12, restart + 600.0);
            const std::vector<double> after = state();
            if (std::string(law) == "powell") {
                EXPECT_TRUE(wind::foundeye);
                EXPECT_EQ(wind::eyelat[2], 26.0);
            }

            grid_nodes(law);
            global::NWS = 12;
            global::iths = iths;
            wind::griddedHotStart(12, global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout,
                                  restart, 0.7);
            EXPECT_EQ(state(), at_restart) << law << " " << iths;
            EXPECT_EQ(wind::eyelat, eyelat) << law << " " << iths;
            step(12, restart + 600.0);
            EXPECT_EQ(state(), after) << law << " " << iths;
            EXPECT_GT(std::fabs(global::wsx2(1)) + std::fabs(global::wsy2(1)), 1e-6);

            grid_nodes(law);
            global::NWS = 12;
            global::iths = iths;
            global::dtdp = 200.0;
            wind::griddedHotStart(12, global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout,
                                  restart, 0.7);
            global::dtdp = 600.0;
            EXPECT_EQ(state(), at_restart) << law << " " << iths << ", new step 200 s";
        }
    }
}

// NWS -12 after a restart: the file's first snapshot is the hot-start
// time's, so the hot-start step takes level 1 alone, ramped.
TEST_F(GriddedForcing, NegativeTypeStartsItsFileAtTheRestart) {
    grid_nodes("default");
    global::NWS = -12;
    global::iths = 30;
    wind::griddedHotStart(-12, global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout, 18000.0,
                          0.7);
    EXPECT_EQ(wind::wtime1, 18000.0);
    EXPECT_EQ(wind::wtime2, 21600.0);
    const double bg = wind::prbckgrnd_mh2o;
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_EQ(global::pr2(n), bg + 0.7 * (wind::prn1(n) - bg)) << n;
        EXPECT_EQ(global::wvnxout(n), 0.7 * wind::wvnx1(n)) << n;
        EXPECT_NE(wind::prn1(n), wind::prn2(n)) << n;
    }
    // Level 1 is the file's first snapshot, with the multiplier: u is linear
    // in the column and row, node 1 at column 1.6, row 1.4.
    EXPECT_NEAR(wind::wvnx1(1), 1.25 * (-4.0 * (1.4 - 3.0) + 0.3 * 1.6), 1e-9);
}

// The vortex over the background (NWS 30 with purevortex 1 and
// purebackground 3): the vortex alone within one radius of maximum winds,
// the background alone from three on, halfway between them half of each;
// a node whose distance is not a number takes the background.
TEST_F(GriddedForcing, VortexBlendsIntoTheBackground) {
    // Nodes north of the centre at these multiples of the radius of maximum
    // winds (20 nautical miles).
    const std::vector<double> radii = {0.0, 0.5, 0.999, 1.5, 2.0, 2.5, 3.0, 4.0};
    const double rmw_m = 20.0 * 1.852000003180799 * 1000.0;
    std::vector<std::pair<double, double>> at;
    for (double k : radii) at.push_back({-80.0, 25.0 + k * rmw_m / 6378206.4 * 180.0 / pi});
    at.push_back({-80.0, std::numeric_limits<double>::quiet_NaN()});
    set_up("default", at);
    wind::vortexlat = 25.0;
    wind::vortexlon = -80.0;
    wind::vortexrmw = 20.0;
    wind::purevortex = 1.0;
    wind::purebackground = 3.0;
    hyloma::allocate(wind::vortexwvnx2, "vortexwvnx2", mesh::NP, 0.0);
    hyloma::allocate(wind::vortexwvny2, "vortexwvny2", mesh::NP, 0.0);
    hyloma::allocate(wind::vortexprn2, "vortexprn2", mesh::NP, 0.0);
    const double r = 0.8, bg = wind::prbckgrnd_mh2o;
    for (int n = 1; n <= mesh::NP; ++n) {
        wind::vortexwvnx2(n) = 30.0;
        wind::vortexwvny2(n) = -10.0;
        wind::vortexprn2(n) = 9.7;
        global::wsx2(n) = 1.0e-4;
        global::wsy2(n) = 2.0e-4;
        global::pr2(n) = 10.2;
        global::wvnxout(n) = 5.0;
        global::wvnyout(n) = 6.0;
    }
    wind::blendVortex(r, global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout);

    const double W = std::sqrt(30.0 * 30.0 + 10.0 * 10.0);
    const double Cd = wind::cappedGarrattWindDrag(W);
    const double vortex_x = r * 0.001293 * Cd * 30.0 * W;
    const double vortex_p = bg + r * (9.7 - bg);
    const std::vector<double> blend = {1.0, 1.0, 1.0, 0.75, 0.5, 0.25, 0.0, 0.0, 0.0};
    for (int n = 1; n <= mesh::NP; ++n) {
        const double b = blend[static_cast<std::size_t>(n - 1)];
        double factor = -1.0;
        wind::getBlendFactor(n, factor);
        EXPECT_NEAR(factor, b, 1e-9) << n;
        EXPECT_NEAR(global::wsx2(n), b * vortex_x + (1.0 - b) * 1.0e-4, 1e-12) << n;
        EXPECT_NEAR(global::pr2(n), b * vortex_p + (1.0 - b) * 10.2, 1e-9) << n;
        EXPECT_NEAR(global::wvnxout(n), b * r * 30.0 + (1.0 - b) * 5.0, 1e-9) << n;
        EXPECT_NEAR(global::wvnyout(n), b * r * -10.0 + (1.0 - b) * 6.0, 1e-9) << n;
        EXPECT_EQ(global::winddragout(n), Cd) << n;
    }
    // Inside the pure radius the vortex alone, outside the background alone,
    // exactly.
    EXPECT_EQ(global::wsx2(2), vortex_x);
    EXPECT_EQ(global::pr2(2), vortex_p);
    EXPECT_EQ(global::wsx2(8), 1.0e-4);
    EXPECT_EQ(global::wsy2(8), 2.0e-4);
    EXPECT_EQ(global::pr2(9), 10.2);
}

}  // namespace
