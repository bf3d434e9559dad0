// Whole runs continued from a hot start with time-dependent forcing: a run
// stopped at a step and continued against the same run made in one go,
// watched step by step through the run probe. The forcing values that do
// not depend on the solved state (the boundary elevations of "fort.19", the
// specified inflow of "fort.20") are the same bit for bit at every step
// from the restart on; the solved state equals the straight run's to
// rounding (the restart takes the last surface change as ETA2 - ETA1).
// Each forcing is split both in the middle of a record interval and
// exactly on a record time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runs/barrier_case.hpp"
#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

using Files = std::vector<std::pair<std::string, std::string>>;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string tail(const std::string& log) { return log.substr(log.size() > 3000 ? log.size() - 3000 : 0); }

// The rows with the hot start rows of the end changed.
control_case::Rows with_hot(control_case::Rows r, const std::string& ihot, const std::string& hot) {
    r.ihot = ihot;
    const std::string quiet = "0 0                     ! NHSTAR NHSINC";
    const std::size_t at = r.end_rows.find(quiet);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) r.end_rows.replace(at, quiet.size(), hot + "  ! NHSTAR NHSINC");
    return r;
}

// One case: the run in one go over 2k steps (hot start files at steps k
// and 2k), the run stopped at step k and the run continued from its file.
struct Split {
    TempDir whole_dir, first_dir, second_dir;
    ProbeRun whole, first, second;
};

void run_split(Split& s, const std::string& mesh, const control_case::Rows& rows, const std::string& namelists,
               const Files& files, int P, int k) {
    auto write_inputs = [&](const TempDir& dir, const std::string& ihot, const std::string& hot) {
        write_file(dir / "fort.14", mesh);
        write_file(dir / "fort.15", control_case::control_file(with_hot(rows, ihot, hot), namelists));
        for (const auto& [name, text] : files) write_file(dir / name, text);
    };
    const std::string every = "1 " + std::to_string(k);
    write_inputs(s.whole_dir, "0", every);
    s.whole = run_probe_in(s.whole_dir, P);
    ASSERT_EQ(s.whole.status, 0) << tail(s.whole.log);
    write_inputs(s.first_dir, "0", "67 " + std::to_string(k));
    s.first = run_probe_in(s.first_dir, P);
    ASSERT_EQ(s.first.status, 0) << tail(s.first.log);
    write_inputs(s.second_dir, "67", every);
    std::filesystem::copy_file(s.first_dir / "fort.67", s.second_dir / "fort.67");
    s.second = run_probe_in(s.second_dir, P);
    ASSERT_EQ(s.second.status, 0) << tail(s.second.log);
}

double close(double a, double b, double relative) {
    return std::fabs(a - b) <= relative * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The continued run's table against the straight run's from the restart
// step on: the times and the forcing column exact, the state to rounding;
// the final hot start files, as states, to rounding.
enum class Exact { none, inflow };

void expect_continuation(const Split& s, int k, Exact exact, double relative = 1e-9, double state_relative = 1e-12) {
    ASSERT_EQ(s.whole.steps.size(), static_cast<std::size_t>(2 * k + 1));
    ASSERT_EQ(s.second.steps.size(), static_cast<std::size_t>(k + 1));
    for (int i = 0; i <= k; ++i) {
        const Step& w = s.whole.steps[static_cast<std::size_t>(k + i)];
        const Step& c = s.second.steps[static_cast<std::size_t>(i)];
        SCOPED_TRACE("step " + std::to_string(w.it));
        ASSERT_EQ(c.it, w.it);
        // The restart's own line reports before the clock runs.
        if (i > 0) { EXPECT_EQ(c.time, w.time); }
        if (exact == Exact::inflow) { EXPECT_EQ(c.inflow, w.inflow); }
        EXPECT_TRUE(close(c.eta, w.eta, relative)) << c.eta << " " << w.eta;
        EXPECT_TRUE(close(c.u, w.u, relative)) << c.u << " " << w.u;
        EXPECT_TRUE(close(c.v, w.v, relative)) << c.v << " " << w.v;
        EXPECT_TRUE(close(c.inflow, w.inflow, relative)) << c.inflow << " " << w.inflow;
        EXPECT_TRUE(close(c.min_depth, w.min_depth, relative)) << c.min_depth << " " << w.min_depth;
        EXPECT_TRUE(close(c.eta_integral, w.eta_integral, relative)) << c.eta_integral << " " << w.eta_integral;
        EXPECT_EQ(c.wet, w.wet);
    }
    // The files of step 2k: the continued run, started from "fort.67",
    // writes "fort.68" first.
    const std::string x = read_file(s.whole_dir / "fort.68"), y = read_file(s.second_dir / "fort.68");
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t at = 0; at + 8 <= x.size(); at += 8) {
        const std::string_view p(x.data() + at, 8), q(y.data() + at, 8);
        if (p == q) continue;
        double u = 0.0, v = 0.0;
        std::memcpy(&u, p.data(), 8);
        std::memcpy(&v, q.data(), 8);
        EXPECT_TRUE(close(u, v, state_relative)) << "record " << at / 8 + 1 << ": " << u << " " << v;
    }
}

// A channel 2 km long, three open-boundary nodes along x = 0 (node 3 first).
const Basin channel{5, 3, 2000.0, 400.0, [](double, double) { return 10.0; }};

control_case::Rows channel_rows(int steps, double dt) {
    control_case::Rows r = quiet_rows();
    r.cori = "0.0001";
    r.dtdp = number(dt);
    r.nramp = "1";
    r.dramp = "0.05";
    r.rnday = number((steps * dt + 1.0) / 86400.0);
    return r;
}

TEST(ForcingRestart, ElevationRecordsContinueAsInTheRunInOneGo) {
    // Records every 900 s for 300 s steps: a restart at step 7 falls inside
    // an interval, one at step 6 on the record time 1800 s (no advance);
    // and at step 7 of a run that starts at 0.5 days.
    std::string fort19 = "900.0\n";
    for (int set = 0; set < 12; ++set)
        for (int k = 0; k < 3; ++k) fort19 += number(0.2 * std::sin(0.9 * set) + 0.03 * k + 0.05 * set) + "\n";
    for (const auto& [k, statim] : {std::pair{7, "0.0"}, std::pair{6, "0.0"}, std::pair{7, "0.5"}}) {
        SCOPED_TRACE("restart at step " + std::to_string(k) + ", STATIM " + statim);
        control_case::Rows r = channel_rows(2 * k, 300.0);
        r.statim = statim;
        Split s;
        run_split(s, mesh_text(channel), r, "", {{"fort.19", fort19}}, 3, k);
        expect_continuation(s, k, Exact::none);
    }
}

// A channel closed at x = 0 with a river (type 22) over its far end, 60 s
// steps; the river's hydrograph from "fort.20", a record every 150 s.
const Basin river{6, 3, 5000.0, 200.0, [](double, double) { return 5.0; }, false, 22};

std::string river_records(int sets) {
    std::string fort20 = "150.0\n";
    for (int set = 0; set < sets; ++set)
        for (int j = 0; j < 3; ++j) fort20 += number(0.4 + 0.3 * std::sin(0.7 * set) + 0.01 * j) + "\n";
    return fort20;
}

control_case::Rows river_rows(int steps, const std::string& nffr) {
    control_case::Rows r = quiet_rows();
    r.cori = "0.0";
    r.dtdp = "60.0";
    r.rnday = number((steps * 60.0 + 1.0) / 86400.0);
    // Ramps of 0.02 days, the flux settling over the first 3 steps: the
    // barrier-type ramps wait through step 12.
    r.nramp = "2";
    r.dramp = "0.02 0.02 " + number(3.0 * 60.0 / 86400.0);
    r.tides = control_case::default_tides + nffr + "                     ! NFFR\n";
    return r;
}

TEST(ForcingRestart, FluxRecordsContinueAsInTheRunInOneGo) {
    // A restart at step 6 (360 s, inside an interval, inside the settling
    // period) and at step 15 (900 s, on a record time, after it).
    for (int k : {6, 15}) {
        SCOPED_TRACE("restart at step " + std::to_string(k));
        Split s;
        run_split(s, mesh_text(river), river_rows(2 * k, "0"), "", {{"fort.20", river_records(30)}}, river.node(3, 1), k);
        expect_continuation(s, k, Exact::inflow);
    }
}

TEST(ForcingRestart, FluxRecordsThatBeginAtTheRestartStartThere) {
    // NFFR = -1: the file's first set belongs to the hot-start time (step
    // 10, 600 s): the inflow of the restart step is the first set, ramped;
    // later steps interpolate from there.
    const int k = 10;
    Split s;
    run_split(s, mesh_text(river), river_rows(2 * k, "0"), "", {{"fort.20", river_records(30)}}, 1, k);
    TempDir dir;
    write_file(dir / "fort.14", mesh_text(river));
    write_file(dir / "fort.15", control_case::control_file(with_hot(river_rows(2 * k, "-1"), "67", "1 10")));
    const std::string fort20 = "300.0\n0.5\n0.5\n0.5\n1.1\n1.1\n1.1\n1.1\n1.1\n1.1\n";
    write_file(dir / "fort.20", fort20);
    std::filesystem::copy_file(s.first_dir / "fort.67", dir / "fort.67");
    const ProbeRun run = run_probe_in(dir, 1);
    ASSERT_EQ(run.status, 0) << tail(run.log);
    ASSERT_EQ(run.steps.size(), static_cast<std::size_t>(k + 1));
    for (const Step& st : run.steps) {
        SCOPED_TRACE(st.it);
        const double t = st.it * 60.0, since = t - 600.0;
        const double q = since <= 300.0 ? 0.5 + since / 300.0 * 0.6 : 1.1;
        const double ramp = std::tanh(2.0 * t / 86400.0 / 0.02);
        EXPECT_NEAR(st.inflow, q * ramp * 200.0, 1e-12 * 200.0);
    }
}

// A closed basin at rest, 500 m between nodes, 5 m deep; 60 s steps.
const Basin pond{5, 3, 2000.0, 1000.0, [](double, double) { return 5.0; }, false};

std::string full_set(double depth_of_column_step) {
    std::string set;
    for (int n = pond.nx * pond.ny; n >= 1; --n)
        set += std::to_string(n) + " " + number(5.0 - depth_of_column_step * ((n - 1) / pond.ny)) + "\n";
    return set;
}

TEST(ForcingRestart, BathymetryRecordsContinueAsInTheRunInOneGo) {
    // Sets every 600 s, each changing over 300 s: a bed that tilts and
    // sets the water moving. A restart at step 7 (inside a change), at
    // step 10 (on a record time), and in the sparse form at step 7.
    std::string full;
    for (double d : {0.2, -0.3, 0.4, -0.1}) full += full_set(d);
    std::string sparse;
    for (double d : {0.2, -0.3, 0.4, -0.1}) {
        sparse += "##\n";
        for (int n = 1; n <= pond.nx * pond.ny; ++n)
            if ((n - 1) / pond.ny >= 1) {
                char line[64];
                std::snprintf(line, sizeof line, "%8d%13.5f\n", n, 5.0 - d * ((n - 1) / pond.ny));
                sparse += line;
            }
    }
    struct Case {
        int nddt;
        int k;
        const std::string* file;
    };
    for (const Case c : {Case{1, 7, &full}, Case{1, 10, &full}, Case{2, 7, &sparse}}) {
        SCOPED_TRACE("NDDT " + std::to_string(c.nddt) + ", restart at step " + std::to_string(c.k));
        control_case::Rows r = quiet_rows();
        r.cori = "0.0";
        r.dtdp = "60.0";
        r.nramp = "0";
        r.nolica = "0";
        r.nolicat = "0";
        r.rnday = number((2 * c.k * 60.0 + 1.0) / 86400.0);
        r.tides = tide_rows(pond, 0.0, 0.0);
        Split s;
        run_split(s, mesh_text(pond), r,
                  "&TimeBathyControl NDDT = " + std::to_string(c.nddt) + ", BTIMINC = 600.0, BCHGTIMINC = 300.0 /\n",
                  {{"fort.141", *c.file}}, 8, c.k);
        expect_continuation(s, c.k, Exact::none);
    }
}

TEST(ForcingRestart, TidalPotentialContinuesAsInTheRunInOneGo) {
    // A closed basin on the sphere, half a degree across at 35 N, moved by
    // the equilibrium tide of a semidiurnal and a diurnal constituent (with
    // nodal factors, equilibrium arguments and earth tide reductions); a
    // restart at step 9 of 600 s.
    const Basin sea{5, 4, 0.5, 0.3, [](double, double) { return 20.0; }, false, -1, -79.0, 35.0};
    control_case::Rows r = quiet_rows();
    r.ics = "2";
    r.ntip = "1";
    r.centre = "-79.0 35.0";
    r.dtdp = "600.0";
    r.nramp = "1";
    r.dramp = "0.1";
    // The harmonic clock 0.2 days behind the model's.
    r.statim = "0.25";
    r.reftim = "0.05";
    const int k = 9;
    r.rnday = number((2 * k * 600.0 + 1.0) / 86400.0);
    r.tides = "2                     ! NTIF\nM2\n0.242334 0.000140518902509 0.693 1.02 40.5\n"
              "K1\n0.141565 0.0000729211583 0.736 0.93 210.0\n" +
              control_case::default_tides.substr(control_case::default_tides.find('\n') + 1);
    Split s;
    run_split(s, mesh_text(sea), r, "", {}, 7, k);
    expect_continuation(s, k, Exact::none);
    // The water did move.
    EXPECT_GT(std::fabs(s.whole.steps.back().eta), 1e-4);
}

TEST(ForcingRestart, MovingShorelineContinuesAsInTheRunInOneGo) {
    // The bay with a beach of the wetting and drying runs under a tide of
    // 20 minutes, 1 m high, split at step 100 of 5 s while its shoreline
    // moves: the continued run starts from the wet/dry states of the file
    // (the restart's own line counts the wet nodes) and steps on as the run
    // in one go; and the same with the predictor-corrector scheme, whose
    // first continued step takes the restored velocity as its older level.
    // The file holds one velocity level, so the predictor-corrector run
    // continues close to the run in one go, not to rounding.
    const Basin bay{21, 4, 2000.0, 300.0, beach, true};
    const double pi = 3.141592653589793;
    const int k = 100;
    for (const char* dtdp : {"5.0", "-5.0"}) {
        SCOPED_TRACE(dtdp);
        control_case::Rows r = wetting_rows();
        r.dtdp = dtdp;
        r.dramp = "0.005";
        r.rnday = number((2 * k * 5.0 + 1.0) / 86400.0);
        r.tides = tide_rows(bay, 2.0 * pi / 1200.0, 1.0);
        Split s;
        run_split(s, mesh_text(bay), r, "", {}, bay.node(14, 1), k);
        if (dtdp[0] != '-') {
            expect_continuation(s, k, Exact::none);
        } else {
            ASSERT_EQ(s.second.steps.size(), static_cast<std::size_t>(k + 1));
            double deta = 0.0, du = 0.0, dint = 0.0;
            for (int i = 0; i <= k; ++i) {
                const Step& w = s.whole.steps[static_cast<std::size_t>(k + i)];
                const Step& c = s.second.steps[static_cast<std::size_t>(i)];
                deta = std::max(deta, std::fabs(c.eta - w.eta));
                du = std::max(du, std::fabs(c.u - w.u));
                dint = std::max(dint, std::fabs(c.eta_integral - w.eta_integral));
                EXPECT_EQ(c.wet, w.wet) << w.it;
            }
            // A tide of 1 m: the run gives 9e-5 m, 1.5e-4 m/s and 18 m^3
            // over the basin of 6e5 m^2.
            EXPECT_LT(deta, 1e-3);
            EXPECT_LT(du, 1e-3);
            EXPECT_LT(dint, 200.0);
        }
        // The shoreline moved over the continued steps.
        int fewest = s.second.steps.front().wet, most = fewest;
        for (const Step& c : s.second.steps) {
            fewest = std::min(fewest, c.wet);
            most = std::max(most, c.wet);
        }
        EXPECT_LT(fewest, most);
    }
}

TEST(ForcingRestart, ElevationFileMissingAtTheRestartStopsTheRun) {
    // The continued run of a "fort.19" run without the file: its ERROR and
    // status 2, and no empty file left in its place.
    std::string fort19 = "900.0\n";
    for (int set = 0; set < 6; ++set) fort19 += "0.1\n0.1\n0.1\n";
    TempDir first, second;
    const control_case::Rows r = channel_rows(8, 300.0);
    for (const TempDir* dir : {&first, &second}) {
        write_file(*dir / "fort.14", mesh_text(channel));
        write_file(*dir / "fort.15",
                   control_case::control_file(with_hot(r, dir == &first ? "0" : "67", dir == &first ? "67 4" : "0 0")));
    }
    write_file(first / "fort.19", fort19);
    ASSERT_EQ(run_probe_in(first, 3).status, 0);
    std::filesystem::copy_file(first / "fort.67", second / "fort.67");
    const ProbeRun run = run_probe_in(second, 3);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.log.find("ERROR: hotstart: The file './fort.19' was not found.\n"), std::string::npos)
        << tail(run.log);
    EXPECT_FALSE(std::filesystem::exists(second / "fort.19"));
}

// The two basins of the barrier runs joined by their levee (crest 0.5 m,
// basin A at 1.0 m, basin B at 0.2 m): water pours over it from the start.
std::string levee(const std::string& rows) {
    return barrier_case::fixture_mesh([&](std::string text) {
        return text.substr(0, text.find("4 4\n21 25 0.5 1.0 0.8\n")) + rows;
    });
}

TEST(ForcingRestart, BarrierAndPipeFlowsContinueAsInTheRunInOneGo) {
    // The levee alone, and the levee with a pipe under each pair (invert
    // 0.1 m, loss coefficient 1.5, 0.4 m wide); a restart at step 60 of
    // 2 s, while the flow still spins up under its ramp.
    struct Case {
        const char* what;
        std::string rows;
    };
    const Case cases[] = {
        {"levee", "4 4\n21 25 0.5 1.0 0.8\n22 26 0.5 1.0 0.8\n23 27 0.5 1.0 0.8\n24 28 0.5 1.0 0.8\n"},
        {"levee with pipes", "4 5\n21 25 0.5 1.0 0.8 0.1 1.5 0.4\n22 26 0.5 1.0 0.8 0.1 1.5 0.4\n"
                             "23 27 0.5 1.0 0.8 0.1 1.5 0.4\n24 28 0.5 1.0 0.8 0.1 1.5 0.4\n"},
    };
    const int k = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Split s;
        run_split(s, levee(c.rows), barrier_case::barrier_rows(number((2 * k * 2.0 + 0.5) / 86400.0)), "",
                  {{"fort.13", read_file(barrier_case::fixture / "fort.13")}}, 21, k);
        // The flow of the restart step is formed from the surface it
        // started from, as in the run in one go. The flow of the step
        // before, which the continuity equation of the next step reads too,
        // comes from a surface the file does not hold: the continued run
        // follows to about 1e-6.
        EXPECT_EQ(s.second.steps.front().inflow, s.whole.steps[k].inflow);
        expect_continuation(s, k, Exact::none, 1e-5, 1e-5);
        EXPECT_LT(s.whole.steps.back().eta, 0.999);
    }
}

}  // namespace
