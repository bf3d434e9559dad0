// The barrier and culvert flux formulas on a few boundary entries set up by
// hand, as one table of cases, and the crest laws of time-varying weirs at
// their edge cases, with the exact texts of their reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "support/log_capture.hpp"
#include "weir/time_varying.hpp"
#include "weir/weir.hpp"
#include "weir/weir_flux.hpp"

namespace {

using testing_support::LogCapture;
namespace tvwb = time_varying_weir_boundary;

// Four nodes and one barrier segment: entries 1..N on one face (nodes
// 1..N), entries N+1..2N on the other face (nodes 2N..N+1, the face walked
// back), each entry paired with the node facing it. Crest, coefficients and
// pipe as given; every node wet, ground 5 m below the datum.
class BarrierEntries : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        mark_state();
    }
    void make(int type, int N, double crest) {
        const int nvel = 2 * N;
        const int np = 2 * N;
        mesh::NP = np;
        boundaries::NVEL = nvel;
        boundaries::nbou = 1;
        hyloma::allocate(boundaries::nvell, "nvell", 1, N);
        hyloma::allocate(boundaries::nbv, "nbv", nvel, 0);
        hyloma::allocate(boundaries::lbcodei, "lbcodei", nvel, 0);
        hyloma::allocate(boundaries::ibconn, "ibconn", nvel, 0);
        hyloma::allocate(boundaries::barlanht, "barlanht", nvel, 0.0);
        hyloma::allocate(boundaries::barlancfsp, "barlancfsp", nvel, 0.0);
        hyloma::allocate(boundaries::barinht, "barinht", nvel, 0.0);
        hyloma::allocate(boundaries::barincfsb, "barincfsb", nvel, 0.0);
        hyloma::allocate(boundaries::barincfsp, "barincfsp", nvel, 0.0);
        hyloma::allocate(boundaries::pipeht, "pipeht", nvel, 0.0);
        hyloma::allocate(boundaries::pipecoef, "pipecoef", nvel, 0.0);
        hyloma::allocate(boundaries::pipediam, "pipediam", nvel, 0.0);
        hyloma::allocate(global::qn2, "qn2", nvel, 0.0);
        hyloma::allocate(global::eta2, "eta2", np, 0.0);
        hyloma::allocate(mesh::DP, "DP", np, 5.0);
        hyloma::allocate(global::nodecode, "nodecode", np, 1);
        hyloma::allocate(global::nnodecode, "nnodecode", np, 1);
        hyloma::allocate(global::nibnodecode, "nibnodecode", np, 0);
        for (int j = 1; j <= N; ++j) {
            const int front = j, back = N + j;
            boundaries::nbv(front) = j;
            boundaries::nbv(back) = 2 * N + 1 - j;
            boundaries::ibconn(front) = 2 * N + 1 - j;
            boundaries::ibconn(back) = j;
        }
        for (int i = 1; i <= nvel; ++i) {
            boundaries::lbcodei(i) = type;
            boundaries::barinht(i) = boundaries::barlanht(i) = crest;
            boundaries::barincfsb(i) = 1.0;
            boundaries::barincfsp(i) = 0.8;
            boundaries::barlancfsp(i) = 0.9;
            boundaries::pipeht(i) = crest - 1.0;
            boundaries::pipecoef(i) = 2.0;
            boundaries::pipediam(i) = 0.5;
        }
        const bool external = type == 3 || type == 13 || type == 23;
        boundaries::nfluxb = external ? 1 : 0;
        boundaries::nfluxib = external ? 0 : 1;
        boundaries::nfluxibp = type == 5 || type == 25 ? 1 : 0;
        global::rampintflux = 0.75;
        tvwb::WEIR_SETUP();
    }
};

const double g = global::g;

TEST_F(BarrierEntries, FluxFormulasAsOneTable) {
    const double R = 0.75;
    const double pipe_area = 0.25 * 3.141592653589793 * 0.25;
    struct Case {
        const char* what;
        int type;
        double crest;
        double etaA, etaB;  // nodes of entry 1 and of the node facing it
        int wetA, wetB;
        double q1;          // the flux of entry 1
        int marked;         // nibnodecode of node 1
    };
    const double f = 2.0 * 0.5 / 3.0;
    const double He = 2.0 * (0.3101 - 0.25) / 3.0;
    const std::vector<Case> cases = {
        {"external, 0.06 m over the crest: head 0.04, no flow", 3, 0.25, 0.31, 0.0, 1, 1, 0.0, 0},
        {"external, just above the threshold, at a dry node", 3, 0.25, 0.3101, 0.0, 0, 1,
         -He * (0.9 * R) * std::sqrt(g * He), 0},
        {"internal free flow out of A", 4, 1.0, 1.5, 1.3, 1, 1, -f * (0.8 * R) * std::sqrt(g * f), 0},
        {"internal submerged flow out of A", 4, 1.0, 1.5, 1.4, 1, 1, -0.4 * R * 1.0 * std::sqrt(2.0 * g * 0.1), 0},
        {"internal free flow into A, marked", 24, 1.0, 1.3, 1.5, 1, 1, f * (0.8 * R) * std::sqrt(g * f), 1},
        {"internal flow from a dry upstream node", 4, 1.0, 1.5, 1.3, 0, 1, 0.0, 0},
        {"internal levels within 0.01 m", 4, 1.0, 1.5, 1.495, 1, 1, 0.0, 0},
        {"internal, both below the crest", 4, 1.0, 0.9, 0.5, 1, 1, 0.0, 0},
        {"pipe whose upstream head is too low", 5, 1.0, 0.03, -0.02, 1, 1, 0.0, 0},
        {"pipe free flow into A", 5, 1.0, -0.5, 0.5, 1, 1, R * pipe_area * std::sqrt(2.0 * g * 0.5 / 3.0), 1},
        {"pipe and weir on one entry, submerged", 25, 1.0, 1.4, 1.5, 1, 1,
         0.4 * R * 1.0 * std::sqrt(2.0 * g * 0.1) + R * pipe_area * std::sqrt(2.0 * g * 0.1 / 2.0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        make(c.type, 1, c.crest);
        global::eta2(1) = c.etaA;
        global::eta2(2) = c.etaB;
        global::nodecode(1) = c.wetA;
        global::nodecode(2) = c.wetB;
        global::nibnodecode(1) = 7;  // cleared by the internal barrier loop
        weir_flux::set_barrier_fluxes();
        EXPECT_NEAR(global::qn2(1), c.q1, 1e-15 + 1e-13 * std::fabs(c.q1));
        if (c.type != 3) {
            EXPECT_EQ(global::nibnodecode(1), c.marked);
            // The same exchange seen from the other face.
            EXPECT_NEAR(global::qn2(2), -c.q1, 1e-15 + 1e-13 * std::fabs(c.q1));
        }
    }
}

// Internal flow needs a wet neighbour along the face: the first entry of a
// face looks at the next one, the others at their neighbours.
TEST_F(BarrierEntries, InternalFlowNeedsAWetNeighbourAlongTheFace) {
    make(4, 3, 1.0);
    for (int n = 1; n <= 3; ++n) global::eta2(n) = 1.5;
    for (int n = 4; n <= 6; ++n) global::eta2(n) = 1.3;
    global::nodecode(2) = 0;  // the middle node of the high face is dry
    weir_flux::set_barrier_fluxes();
    EXPECT_EQ(global::qn2(1), 0.0);  // its only neighbour, node 2, is dry
    EXPECT_EQ(global::qn2(2), 0.0);  // dry itself
    EXPECT_EQ(global::qn2(3), 0.0);  // its only neighbour is dry
    // The low face receives from its wet partners only where their
    // neighbours along the face are wet (node 2 counts as dry).
    EXPECT_EQ(global::qn2(4), 0.0);
    EXPECT_EQ(global::qn2(5), 0.0);
    EXPECT_EQ(global::qn2(6), 0.0);
    global::nodecode(2) = 1;
    weir_flux::set_barrier_fluxes();
    for (int i = 1; i <= 3; ++i) EXPECT_LT(global::qn2(i), 0.0);
    for (int i = 4; i <= 6; ++i) {
        EXPECT_DOUBLE_EQ(global::qn2(i), -global::qn2(1));
        EXPECT_EQ(global::nibnodecode(boundaries::nbv(i)), 1);
    }
}

// The crest of entry 1 stepped through the times given by the flux routine
// of its barrier and the move of the crests at the end of each step; the
// crest after each step, and the flux of entry 1 of each step in fluxes
// when given.
std::vector<double> step_crest(const std::vector<double>& times, std::vector<double>* fluxes = nullptr) {
    const bool external = boundaries::nfluxb == 1;
    weir::ext_tvw = external ? 1 : 0;
    weir::int_tvw = external ? 0 : 1;
    std::vector<double> crests;
    for (double t : times) {
        double Q = 0.0;
        if (external)
            weir_flux::COMPUTE_EXTERNAL_BOUNDARY_FLUX(1, t, Q);
        else
            weir_flux::COMPUTE_INTERNAL_BOUNDARY_FLUX(1, 1, 1, t, Q);
        weir_flux::move_barrier_crests();
        crests.push_back(external ? weir::barlanht1(1) : weir::barinht1(1));
        if (fluxes) fluxes->push_back(Q);
    }
    return crests;
}

using CrestLaws = BarrierEntries;

TEST_F(CrestLaws, LinearLawBetweenItsTimesAndItsReports) {
    make(4, 1, 2.0);
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 1;
    tvwb::bar_deg_start(1) = 3600.0;
    tvwb::bar_deg_end(1) = 7200.0;
    tvwb::barht_final(1) = 1.0;
    const auto h = step_crest({1800.0, 3600.0, 5400.0, 7200.0, 9000.0});
    EXPECT_EQ(h, (std::vector<double>{2.0, 2.0, 1.5, 1.0, 1.0}));
    const std::string began = "INFO: LINEAR TIME VARYING BOUNDARY BEGAN CHANGING AT TIME =  0.36000000E+04 AT NODE =       1\n";
    const std::string ended = "INFO: LINEAR TIME VARYING BOUNDARY CONCLUDED CHANGING AT TIME =  0.72000000E+04 AT NODE =       1\n";
    EXPECT_EQ(log(), began + ended);
    EXPECT_EQ(screen(), began + ended);
}

TEST_F(CrestLaws, ExternalWeirFlowsOverTheCrestOfItsOwnStep) {
    // An external barrier lowered from 2 m to 1 m between 3600 s and
    // 7200 s with the water at 1.6 m against it: no flow while the crest
    // stands above the water, then free flow over the crest of each step,
    // 2/3 of the water's height above it.
    make(3, 1, 2.0);
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 1;
    tvwb::bar_deg_start(1) = 3600.0;
    tvwb::bar_deg_end(1) = 7200.0;
    tvwb::barht_final(1) = 1.0;
    global::eta2(1) = 1.6;
    std::vector<double> q;
    const auto h = step_crest({3600.0, 4500.0, 5400.0, 6300.0, 7200.0}, &q);
    EXPECT_EQ(h, (std::vector<double>{2.0, 1.75, 1.5, 1.25, 1.0}));
    const double c = 0.9 * 0.75;
    for (std::size_t k = 0; k < h.size(); ++k) {
        SCOPED_TRACE(k);
        const double H = 2.0 * (1.6 - h[k]) / 3.0;
        EXPECT_NEAR(q[k], H > 0.04 ? -H * c * std::sqrt(g * H) : 0.0, 1e-15);
    }
    EXPECT_LT(q[2], 0.0);
}

TEST_F(CrestLaws, LinearLawStopsAtTheHigherGroundWithOneWarning) {
    make(4, 1, 2.0);
    mesh::DP(1) = 1.0;  // ground -1 m
    mesh::DP(2) = 0.5;  // ground -0.5 m, the higher
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 1;
    tvwb::bar_deg_start(1) = 0.0;
    tvwb::bar_deg_end(1) = 100.0;
    tvwb::barht_final(1) = -2.0;
    const auto h = step_crest({25.0, 50.0, 75.0, 100.0});
    EXPECT_EQ(h, (std::vector<double>{1.0, 0.0, -0.5, -0.5}));
    EXPECT_EQ(tvwb::bar_deg(1), 0);
    const std::string warning =
        "WARNING: BARRIER CANNOT DECREASE TO A VALUE BELOW PREVAILING GROUND.\n"
        "      BARRIER SET TO MINIMUM VALUE AT  TIME =  0.75000000E+02 NODE =       1\n";
    EXPECT_EQ(log(), warning);
    EXPECT_EQ(screen(), warning);

    // A crest already below the ground with a target above it jumps to
    // the target at the first step inside the window.
    back_to_mark();
    make(3, 1, -6.0);
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 1;
    tvwb::bar_deg_start(1) = 0.0;
    tvwb::bar_deg_end(1) = 100.0;
    tvwb::barht_final(1) = -1.0;
    double h1 = 0.0;
    tvwb::COMPUTE_BARRIER_HEIGHT(1, 10.0, -6.0, h1);
    EXPECT_EQ(h1, -1.0);
    EXPECT_EQ(tvwb::bar_deg(1), 0);
}

TEST_F(CrestLaws, TriggeredLawWaitsForWetHighWaterThenRunsItsCourse) {
    make(4, 1, 2.0);
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 2;
    tvwb::bar_eta_max(1) = 1.8;
    tvwb::bar_failure_duration(1) = 200.0;
    tvwb::barht_final(1) = 1.0;
    global::eta2(2) = 1.9;      // high water across the barrier, but dry
    global::nnodecode(2) = 0;
    EXPECT_EQ(step_crest({100.0, 200.0}), (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(tvwb::bar_failure_start(1), -1.0);
    global::nnodecode(2) = 1;
    EXPECT_EQ(step_crest({300.0}), (std::vector<double>{2.0}));
    EXPECT_EQ(tvwb::bar_deg_start(1), 300.0);
    EXPECT_EQ(tvwb::bar_deg_end(1), 500.0);
    global::eta2(2) = 0.0;  // the water falls again: the change goes on
    EXPECT_EQ(step_crest({400.0, 500.0, 600.0}), (std::vector<double>{1.5, 1.0, 1.0}));
    const std::string text = log();
    EXPECT_EQ(text,
              "INFO: ETA_MAX TIME VARYING BOUNDARY BEGAN CHANGING AT TIME =  0.30000000E+03 AT NODE =       1\n"
              "INFO: ETA_MAX TIME VARYING BOUNDARY CONCLUDED CHANGING AT TIME =  0.50000000E+03 AT NODE =       1\n");
}

TEST_F(CrestLaws, ScheduleLawWithItsCodesLoopsAndCrossingTimes) {
    make(4, 1, 2.0);
    mesh::DP(1) = 1.0;
    mesh::DP(2) = 0.0;  // grounds -1 and 0: the floor is 0
    tvwb::nschedules = 1;
    tvwb::schedule_list = {"gate.sched"};
    tvwb::schedule.assign(1, tvwb::Schedule_t{});
    tvwb::schedule[0].points = {{100.0, 200.0, -99992.0, 0.5}, {250.0, 330.0, -99990.0, 0.0}};
    tvwb::schedule[0].npoints = 2;
    tvwb::Schedulecursor_t& c = tvwb::bar_schedule[1];
    c.name = &tvwb::schedule_list[0];
    c.index = 1;
    c.loop = 1;
    c.nloops = 1;
    c.npoints = &tvwb::schedule[0].npoints;
    c.points = tvwb::schedule[0].points.data();
    c.ts = 1000.0;
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 3;
    std::vector<double> times;
    for (double t = 1000.0; t <= 1900.0; t += 50.0) times.push_back(t);
    const auto h = step_crest(times);
    // First pass: waits to 1100, lowers by 0.5 to 1.5 at 1200, then aims at
    // the lower ground (-1) from 1250 to 1330; the floor (0) holds it, and
    // the end, crossed at 1350 (not a step time), leaves it on the floor.
    // The second pass starts its local time at 1350.
    EXPECT_EQ(h[0], 2.0);
    EXPECT_EQ(h[2], 2.0);   // 1100: begins, still at its start height
    EXPECT_EQ(h[3], 1.75);  // 1150
    EXPECT_EQ(h[4], 1.5);   // 1200: ends at the target
    EXPECT_EQ(h[5], 1.5);   // 1250: second segment begins
    EXPECT_EQ(h[6], 0.0);   // 1300: on its way to -1, held on the floor
    EXPECT_EQ(h[7], 0.0);   // 1350: the end crossed, held on the floor
    // Second pass from 1350: -0.5 from 0 would go below the floor.
    EXPECT_EQ(h[9], 0.0);   // 1450: begins again, local 100
    EXPECT_EQ(h[11], 0.0);  // 1550: ends
    EXPECT_EQ(tvwb::bar_deg(1), 0);  // two passes done
    EXPECT_EQ(h.back(), 0.0);
    const std::string text = log();
    EXPECT_TRUE(text.starts_with(
              "INFO: SCHEDULE STYLE BOUNDARY BEGAN SEGMENT    1 AT NODE =         1 AT TIME =  0.11000000E+04\n"
              "INFO: SCHEDULE STYLE BOUNDARY CONDLUDED SEGMENT    1 AT NODE =         1 AT TIME =  0.12000000E+04\n"
              "INFO: SCHEDULE STYLE BOUNDARY BEGAN SEGMENT    2 AT NODE =         1 AT TIME =  0.12500000E+04\n"
              "INFO: SCHEDULE STYLE BOUNDARY CONDLUDED SEGMENT    2 AT NODE =         1 AT TIME =  0.13500000E+04\n"
              "INFO: SCHEDULE STYLE BOUNDARY BEGAN SEGMENT    1 AT NODE =         1 AT TIME =  0.14500000E+04\n"))
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    EXPECT_NE(text.find("CONDLUDED SEGMENT    2 AT NODE =         1 AT TIME =  0.17000000E+04\n"), std::string::npos);
}

TEST_F(CrestLaws, EmptyScheduleWarnsOnceAndLeavesTheCrest) {
    make(4, 1, 2.0);
    tvwb::nschedules = 1;
    tvwb::schedule_list = {"empty.sched"};
    tvwb::schedule.assign(1, tvwb::Schedule_t{});
    tvwb::Schedulecursor_t& c = tvwb::bar_schedule[1];
    c.name = &tvwb::schedule_list[0];
    c.index = 1;
    c.npoints = &tvwb::schedule[0].npoints;
    c.points = tvwb::schedule[0].points.data();
    tvwb::bar_deg(1) = 1;
    tvwb::bar_varytype(1) = 3;
    EXPECT_EQ(step_crest({0.0, 10.0}), (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(log(), "WARNING: COMPUTE_BARRIER_HEIGHT: The schedule 'empty.sched' has no segments; the barrier crests "
                     "it drives stay unchanged.\n");
}

}  // namespace
