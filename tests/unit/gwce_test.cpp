// The continuity equation on small meshes driven in-process: the matrix of
// the two-element unit square against its hand-computed entries, the
// elevation-specified rows, the negative-diagonal report; a lake at rest,
// volume conservation of a hump, the period of a closed-basin seiche, the
// elevation boundary values from constituents and from "fort.19", and the
// faults of the solve.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/mesh_setup.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::MeshNode;
using testing_support::stop_status;

struct Grid {
    std::vector<MeshNode> nodes;
    std::vector<std::array<int, 3>> elements;
};

// A rectangle of nx by ny cells of dx by dy metres, each cut into two
// counter-clockwise triangles, at the depth h; node (i, j) has the label
// 1 + i + j (nx + 1).
Grid rectangle(int nx, int ny, double dx, double dy, double h) {
    Grid g;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) g.nodes.push_back({i * dx, j * dy, h});
    auto label = [nx](int i, int j) { return 1 + i + j * (nx + 1); };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            g.elements.push_back({label(i, j), label(i + 1, j), label(i + 1, j + 1)});
            g.elements.push_back({label(i, j), label(i + 1, j + 1), label(i, j + 1)});
        }
    }
    return g;
}

class Continuity : public testing_support::MeshSetup {
protected:
    void SetUp() override {
        MeshSetup::SetUp();
        ASSERT_EQ(io::units::open(33, (dir / "fort.33").string(), io::units::Status::Replace,
                                  io::units::Action::Write),
                  0);
    }
    void TearDown() override {
        io::units::close(33);
        io::units::close(19);
        MeshSetup::TearDown();
    }

    // The mesh, the model state at rest and the continuity module set up:
    // a linear, frictionless, inviscid run with tau0 = tau, the time step dt,
    // the time weights 0.35, 0.30, 0.35 and the matrix form lump; the
    // elevation boundary nodes are the given labels, forced by one steady
    // constituent of amplitude boundary_level.
    void start(const Grid& grid, double dt, int lump, double tau = 0.0, std::vector<int> boundary = {},
               double boundary_level = 0.0) {
        ASSERT_EQ(set_up(grid.nodes, grid.elements), -1) << log();
        const int np = mesh::NP;
        sizes::MNETA = std::max<int>(1, static_cast<int>(boundary.size()));
        sizes::MNVEL = 1;
        sizes::MNBFR = 1;
        global::alloc_main1a();
        global::alloc_main2();
        global::alloc_main3();
        boundaries::neta = static_cast<int>(boundary.size());
        boundaries::nope = boundary.empty() ? 0 : 1;
        if (boundaries::nbd.allocated()) hyloma::deallocate(boundaries::nbd);
        hyloma::allocate(boundaries::nbd, "nbd", sizes::MNETA, 0);
        for (std::size_t k = 0; k < boundary.size(); ++k) boundaries::nbd(static_cast<int>(k) + 1) = boundary[k];
        if (!boundary.empty()) {
            global::nbfr = 1;
            hyloma::allocate(global::amig, "amig", 1, 0.0);
            hyloma::allocate(global::per, "per", 1, 0.0);
            hyloma::allocate(global::ff, "ff", 1, 1.0);
            hyloma::allocate(global::FACE, "face", 1, 0.0);
            hyloma::allocate(global::emo, "emo", 1, sizes::MNETA, boundary_level);
            hyloma::allocate(global::efa, "efa", 1, sizes::MNETA, 0.0);
            global::rampelev = 1.0;
        }
        hyloma::allocate(nodalattributes::tau0var, "tau0var", np, tau);
        hyloma::allocate(nodalattributes::EVM, "evm", np, 0.0);
        for (auto* a : {&global::eta1, &global::eta2, &global::etas, &global::uu1, &global::vv1, &global::qx1,
                        &global::qy1, &global::corif, &global::gwce_lv})
            a->fill(0.0);
        global::tkm.fill(0.0);
        global::nodecode.fill(1);
        global::noff.fill(1);
        global::dt = dt;
        global::ilump = lump;
        global::cgwce_new = global::C2DDI = global::CGWCE_LS_KGQ = global::CGWCE_Advec_NC = true;
        gwce::a00 = 0.35;
        gwce::b00 = 0.30;
        gwce::c00 = 0.35;
        gwce::itmax = 200;
        gwce::convcr = 1.0e-12;
        gwce::initgwce();
        global::ncchange = 1;
        log_mark_ = log().size();
        screen_mark_ = screen().size();
    }

    // What the steps wrote to the log and to the screen.
    std::string step_log() { return log().substr(log_mark_); }
    std::string step_screen() { return screen().substr(screen_mark_); }
    std::size_t log_mark_ = 0;
    std::size_t screen_mark_ = 0;

    // Steps first..last as the time-step driver takes them: the load starts
    // empty, then the continuity step. The stop status, -1 when none.
    int run(int first, int last) {
        return stop_status([&] {
            for (int it = first; it <= last; ++it) {
                global::gwce_lv.fill(0.0);
                const double t = it * global::dt;
                gwce::solvegwce(it, t, t);
            }
        });
    }

    // The matrix entry of row i at column node j.
    static double entry(int i, int j) {
        for (int p = 1; p <= mesh::nneigh(i); ++p)
            if (mesh::neitab(i, p) == j) return global::COEF(i, p);
        return 0.0;
    }

    // The water volume above the still level: each node's third of the
    // area of its elements times its elevation.
    static double volume() {
        std::vector<double> area(mesh::NP + 1, 0.0);
        for (int e = 1; e <= mesh::NE; ++e)
            for (int k = 1; k <= 3; ++k) area[mesh::nm(e, k)] += mesh::areas(e) / 6.0;
        double v = 0.0;
        for (int i = 1; i <= mesh::NP; ++i) v += area[i] * global::eta2(i);
        return v;
    }

    // The same surface for levels k - 1 and k: a start from rest.
    template <class Fn>
    static void set_surface(Fn eta) {
        for (int i = 1; i <= mesh::NP; ++i) global::eta1(i) = global::eta2(i) = eta(mesh::X(i), mesh::Y(i));
    }
};

const Grid unit_square = {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{1, 2, 3}, {1, 3, 4}}};

TEST_F(Continuity, UnitSquareHasTheHandComputedConsistentMatrix) {
    start(unit_square, 1.0, 0);
    ASSERT_EQ(run(1, 1), -1) << log();
    // Element area A = 1/2: mass A/6 on the diagonal, A/12 off it; stiffness
    // (bi bj + ci cj) g h a00 / (2 A2) with twice the area A2 = 1.
    const double A = 0.5, s = global::g * 1.0 * 0.35 / 2.0;
    EXPECT_DOUBLE_EQ(entry(1, 1), 2 * s + 2 * A / 6);
    EXPECT_DOUBLE_EQ(entry(2, 2), 2 * s + A / 6);
    EXPECT_DOUBLE_EQ(entry(3, 3), 2 * s + 2 * A / 6);
    EXPECT_DOUBLE_EQ(entry(4, 4), 2 * s + A / 6);
    EXPECT_DOUBLE_EQ(entry(1, 2), -s + A / 12);
    EXPECT_DOUBLE_EQ(entry(1, 3), 2 * A / 12);
    EXPECT_DOUBLE_EQ(entry(1, 4), -s + A / 12);
    EXPECT_DOUBLE_EQ(entry(2, 3), -s + A / 12);
    EXPECT_DOUBLE_EQ(entry(3, 4), -s + A / 12);
    EXPECT_EQ(entry(2, 4), 0.0);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(entry(i, j), entry(j, i)) << i << "," << j;
    const double d1 = 2 * s + 2 * A / 6, d2 = 2 * s + A / 6;
    EXPECT_DOUBLE_EQ(gwce::ep, std::sqrt((2 * d1 * d1 + 2 * d2 * d2) / 4));
    EXPECT_EQ(global::ncchange, 0);
}

TEST_F(Continuity, UnitSquareLumpedDiagonalIsAThirdOfTheArea) {
    start(unit_square, 1.0, 1);
    ASSERT_EQ(run(1, 1), -1) << log();
    EXPECT_DOUBLE_EQ(global::coefd(1), 2 * 0.5 / 3);
    EXPECT_DOUBLE_EQ(global::coefd(2), 0.5 / 3);
    EXPECT_DOUBLE_EQ(global::coefd(3), 2 * 0.5 / 3);
    EXPECT_DOUBLE_EQ(global::coefd(4), 0.5 / 3);
    EXPECT_EQ(gwce::numitr, 0);
}

TEST_F(Continuity, ElevationRowsHoldTheDiagonalAloneAndTheirColumnsMoveOut) {
    // Nodes 2 and 3 are elevation-specified; their coupling is lost.
    start(unit_square, 1.0, 0, 0.0, {2, 3}, 0.25);
    ASSERT_EQ(run(1, 1), -1) << log();
    const double A = 0.5, s = global::g * 0.35 / 2.0;
    for (int n : {2, 3}) {
        EXPECT_DOUBLE_EQ(entry(n, n), gwce::ep);
        for (int j = 1; j <= 4; ++j)
            if (j != n) {
                EXPECT_EQ(entry(n, j), 0.0);
            }
    }
    EXPECT_EQ(entry(1, 2), 0.0);
    EXPECT_EQ(entry(1, 3), 0.0);
    EXPECT_EQ(entry(4, 3), 0.0);
    EXPECT_DOUBLE_EQ(entry(1, 4), -s + A / 12);
    // obccoef(K, m - 1) is the neighbour's old coupling to boundary node K.
    for (int K = 1; K <= 2; ++K) {
        const int n = boundaries::nbd(K);
        for (int m = 2; m <= mesh::nneigh(n); ++m) {
            const int q = mesh::neitab(n, m);
            double expected = 0.0;
            if (q == 1) expected = n == 2 ? -s + A / 12 : 2 * A / 12;
            if (q == 4) expected = -s + A / 12;
            EXPECT_DOUBLE_EQ(global::obccoef(K, m - 1), expected) << n << "," << q;
        }
    }
    // The boundary nodes take the imposed value.
    EXPECT_DOUBLE_EQ(global::eta2(2), 0.25);
    EXPECT_DOUBLE_EQ(global::eta2(3), 0.25);
}

TEST_F(Continuity, NegativeDiagonalIsReportedAtEveryNodeWithTheElementsAroundIt) {
    start(unit_square, 1.0, 0);
    mesh::DP(2) = -10.0;
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const int status = run(1, 1);
    io::units::flush(16);
    std::filesystem::current_path(here);
    EXPECT_EQ(status, 1);
    const std::string block_1 = "\n !!!!!!!!  ERROR  !!!!!!!\n THE DIAGONAL TERM IN THE EQUATION FOR NODE "
                                "         1=   -0.269361E+01 AND IS <= 0\n\n";
    const std::string block_2 = "\n !!!!!!!!  ERROR  !!!!!!!\n THE DIAGONAL TERM IN THE EQUATION FOR NODE "
                                "         2=   -0.906954E+01 AND IS <= 0\n\n";
    const std::string block_3 = "\n !!!!!!!!  ERROR  !!!!!!!\n THE DIAGONAL TERM IN THE EQUATION FOR NODE "
                                "         3=   -0.269361E+01 AND IS <= 0\n\n";
    EXPECT_EQ(step_log(), block_1 + block_2 + block_3 + "INFO: gwceTerminate: HYLOMA Terminating.\n");
    EXPECT_EQ(step_screen(), block_1 + block_2 + block_3 + "INFO: gwceTerminate: HYLOMA Terminating.\n");
    EXPECT_EQ(testing_support::read_file(dir / "debug.txt"),
              "Node 1 element 2 area=      1.0000000\nNode 3 element 2 area=      1.0000000\n");
}

TEST_F(Continuity, NegativeLumpedDiagonalStopsWithoutDebugFile) {
    start(unit_square, 1.0, 1, -5.0);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const int status = run(1, 1);
    std::filesystem::current_path(here);
    EXPECT_EQ(status, 1);
    EXPECT_NE(step_log().find("THE DIAGONAL TERM IN THE EQUATION FOR NODE          4="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "debug.txt"));
}

TEST_F(Continuity, LakeAtRestStaysExactlyAtRest) {
    // Uneven bed, finite amplitude and advection on, both forms.
    for (int lump : {0, 1}) {
        Grid grid = rectangle(6, 4, 700.0, 500.0, 5.0);
        for (std::size_t i = 0; i < grid.nodes.size(); ++i) grid.nodes[i].depth = 3.0 + static_cast<double>(i % 5);
        start(grid, 30.0, lump, 0.005);
        global::ifnlfa = global::ifnlct = global::ifnlcat = 1;
        ASSERT_EQ(run(1, 100), -1) << log();
        for (int i = 1; i <= mesh::NP; ++i) {
            EXPECT_EQ(global::eta2(i), 0.0) << i;
            EXPECT_EQ(global::etas(i), 0.0) << i;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Continuity, ClosedBasinHumpConservesVolume) {
    for (int lump : {0, 1}) {
        start(rectangle(10, 10, 1000.0, 1000.0, 10.0), 20.0, lump, 0.01);
        set_surface([](double x, double y) {
            const double r2 = (x - 4000.0) * (x - 4000.0) + (y - 5000.0) * (y - 5000.0);
            return 0.5 * std::exp(-r2 / (1500.0 * 1500.0));
        });
        const double v0 = volume();
        ASSERT_EQ(run(1, 60), -1) << log();
        EXPECT_NEAR(volume(), v0, 1e-9 * std::fabs(v0)) << "lump " << lump;
        // The hump has moved: the test would pass on a frozen surface too.
        EXPECT_LT(global::eta2(45), 0.45);
        if (lump == 0) {
            EXPECT_GT(gwce::numitr, 0);
        } else {
            EXPECT_EQ(gwce::numitr, 0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Continuity, ClosedBasinSeicheHasItsPeriod) {
    // 10 km long, 10 m deep, first mode; 40 steps per period over 3 periods.
    const double L = 10000.0, h = 10.0;
    const double period = 2.0 * L / std::sqrt(global::g * h);
    start(rectangle(40, 2, 250.0, 500.0, h), period / 40.0, 0);
    set_surface([L](double x, double) { return 0.1 * std::cos(M_PI * x / L); });
    std::vector<double> times, levels;
    for (int it = 1; it <= 120; ++it) {
        ASSERT_EQ(run(it, it), -1) << log();
        times.push_back(it * global::dt);
        levels.push_back(global::eta2(1));
    }
    // Crossings of the still level at x = 0, by linear interpolation.
    std::vector<double> crossings;
    for (std::size_t k = 1; k < levels.size(); ++k) {
        if ((levels[k - 1] > 0.0) != (levels[k] > 0.0))
            crossings.push_back(times[k - 1] + global::dt * levels[k - 1] / (levels[k - 1] - levels[k]));
    }
    ASSERT_GE(crossings.size(), 5u);
    const double measured = 2.0 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    RecordProperty("measured_period", std::to_string(measured));
    EXPECT_NEAR(measured / period, 1.0, 0.01) << measured << " s against " << period << " s";
}

TEST_F(Continuity, LumpedElevationBoundaryNodeEndsAtItsImposedValue) {
    for (int lump : {0, 1}) {
        start(rectangle(4, 2, 1000.0, 1000.0, 10.0), 10.0, lump, 0.01, {1, 6, 11}, 0.3);
        ASSERT_EQ(run(1, 5), -1) << log();
        for (int n : {1, 6, 11}) EXPECT_DOUBLE_EQ(global::eta2(n), 0.3) << n;
        EXPECT_GT(global::eta2(3), 0.0);  // the wave has entered
        if (lump == 1) {
            EXPECT_EQ(gwce::numitr, 0);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Continuity, AperiodicRecordsKeepUpWithALongStep) {
    // Records every 100 s; steps of 250 s read as many as the time needs.
    start(rectangle(2, 1, 1000.0, 1000.0, 10.0), 250.0, 1, 0.01, {1, 4}, 0.0);
    global::nbfr = 0;
    testing_support::write_file(dir / "fort.19", "100.0\n0.0\n0.0\n1.0\n2.0\n2.0\n4.0\n3.0\n6.0\n4.0 x\n8.0\n5.0\n10.0\n6.0\n12.0\n");
    ASSERT_EQ(io::units::open(19, (dir / "fort.19").string(), io::units::Status::Old, io::units::Action::Read), 0);
    double interval = 0.0, a = 0.0, b = 0.0;
    io::read_values(io::units::reader(19), interval);
    gwce::etiminc = interval;
    io::read_values(io::units::reader(19), a);
    io::read_values(io::units::reader(19), b);
    global::esbin1(1) = a;
    global::esbin1(2) = b;
    io::read_values(io::units::reader(19), a);
    io::read_values(io::units::reader(19), b);
    global::esbin2(1) = a;
    global::esbin2(2) = b;
    gwce::etime1 = 0.0;
    gwce::etime2 = 100.0;
    ASSERT_EQ(run(1, 1), -1) << log();  // t = 250: records at 200 and 300
    EXPECT_EQ(gwce::etime1, 200.0);
    EXPECT_EQ(gwce::etime2, 300.0);
    EXPECT_DOUBLE_EQ(global::eta2(1), 2.5);
    EXPECT_DOUBLE_EQ(global::eta2(4), 5.0);
    ASSERT_EQ(run(2, 2), -1) << log();  // t = 500: exactly on the record
    EXPECT_EQ(gwce::etime2, 500.0);
    EXPECT_DOUBLE_EQ(global::eta2(1), 5.0);
    EXPECT_DOUBLE_EQ(global::eta2(4), 10.0);
}

TEST_F(Continuity, NonFiniteChangeAtAWetNodeEndsTheRun) {
    start(rectangle(2, 2, 1000.0, 1000.0, 10.0), 10.0, 1, 0.01);
    global::eta2(5) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(step_log(),
              "ERROR: gwce_new: The elevation change at node 1 is not finite at time step 1.\n"
              "INFO: gwceTerminate: HYLOMA Terminating.\n");
}

TEST_F(Continuity, DryNodeKeepsItsElevation) {
    start(rectangle(2, 2, 1000.0, 1000.0, 10.0), 10.0, 0, 0.01);
    set_surface([](double x, double) { return x * 1e-4; });
    global::nodecode(9) = 0;
    ASSERT_EQ(run(1, 3), -1) << log();
    EXPECT_EQ(global::eta2(9), 0.2);
    EXPECT_NE(global::eta2(1), 0.0);
}

TEST_F(Continuity, NonConvergenceWarnsOnceAndIsCountedAtTheEnd) {
    start(rectangle(10, 10, 1000.0, 1000.0, 10.0), 20.0, 0, 0.01);
    gwce::itmax = 1;
    gwce::convcr = 1e-14;
    set_surface([](double x, double y) { return 1e-4 * x + 1e-5 * y * y * 1e-3; });
    ASSERT_EQ(run(1, 3), -1) << log();
    gwce::report_solver_failures();
    EXPECT_EQ(step_log(),
              "WARNING: gwce_new: The continuity equation solver did not converge in 1 iterations at time step 1; "
              "the run goes on with its last iterate. Further such steps are counted and reported at the end of "
              "the run.\n"
              "WARNING: gwce: The continuity equation solver did not converge in 3 time steps of this run.\n");
    EXPECT_EQ(gwce::numitr, 1);
}


TEST_F(Continuity, TwoPartLateralStressOfAShearFlowIsViscosityTimesShear) {
    // qx = 0.001 y on a 10 m bed, u = qx / 10: the stress nu dqx/dy, or nu
    // h du/dy, is 0.01 at every node; the symmetric forms share it out.
    struct Form {
        bool* flag;
        double xy, yx;
    };
    const std::vector<Form> forms = {{&global::CGWCE_LS_2PartQ, 0.01, 0.0},
                                     {&global::CGWCE_LS_2PartV, 0.01, 0.0},
                                     {&global::CGWCE_LS_2PartSQ, 0.005, 0.005},
                                     {&global::CGWCE_LS_2PartSV, 0.005, 0.005}};
    for (const Form& form : forms) {
        start(rectangle(4, 4, 1000.0, 1000.0, 10.0), 10.0, 0, 0.01);
        global::CGWCE_LS_KGQ = false;
        *form.flag = true;
        nodalattributes::EVM.fill(10.0);
        global::nnodecode.fill(1);
        mesh::totalAreaCalc();
        for (int i = 1; i <= mesh::NP; ++i) {
            global::qx1(i) = 0.001 * mesh::Y(i);
            global::uu1(i) = global::qx1(i) / 10.0;
        }
        ASSERT_EQ(run(1, 1), -1) << log();
        for (int i = 1; i <= mesh::NP; ++i) {
            EXPECT_NEAR(gwce::lsxy(i), form.xy, 1e-15) << i;
            EXPECT_NEAR(gwce::lsyx(i), form.yx, 1e-15) << i;
            EXPECT_NEAR(gwce::lsxx(i), 0.0, 1e-15) << i;
            EXPECT_NEAR(gwce::lsyy(i), 0.0, 1e-15) << i;
        }
        *form.flag = false;
        TearDown();
        SetUp();
    }
}


TEST_F(Continuity, SpecifiedInflowAddsItsVolume) {
    // A normal flux a t along the 2 km right side: without tau0 the load
    // carries its rate a, so the volume after n steps is a l dt^2 n(n+1)/2.
    const double a = 1.0e-4, dt = 20.0, l = 2000.0;
    for (int lump : {0, 1}) {
        start(rectangle(4, 2, 1000.0, 1000.0, 10.0), dt, lump);
        sizes::MNVEL = 3;
        for (auto* q : {&global::qn0, &global::qn1, &global::qn2})
            if (q->allocated()) hyloma::deallocate(*q);
        hyloma::allocate(global::qn0, "qn0", 3, 0.0);
        hyloma::allocate(global::qn1, "qn1", 3, 0.0);
        hyloma::allocate(global::qn2, "qn2", 3, 0.0);
        for (auto* v : {&boundaries::nbv, &boundaries::lbcodei})
            if (v->allocated()) hyloma::deallocate(*v);
        if (boundaries::bndlen2o3.allocated()) hyloma::deallocate(boundaries::bndlen2o3);
        hyloma::allocate(boundaries::nbv, "nbv", 3, 0);
        hyloma::allocate(boundaries::lbcodei, "lbcodei", 3, 2);
        hyloma::allocate(boundaries::bndlen2o3, "bndlen2o3", 3, 2.0 / 3.0 * 1000.0);
        boundaries::nbv(1) = 5;
        boundaries::nbv(2) = 10;
        boundaries::nbv(3) = 15;
        boundaries::NVEL = 3;
        boundaries::nfluxf = 1;
        const int steps = 30;
        const int status = stop_status([&] {
            for (int it = 1; it <= steps; ++it) {
                global::gwce_lv.fill(0.0);
                for (int J = 1; J <= 3; ++J) {
                    global::qn0(J) = a * (it - 1) * dt;
                    global::qn1(J) = a * it * dt;
                    global::qn2(J) = a * (it + 1) * dt;
                }
                gwce::solvegwce(it, it * dt, it * dt);
            }
        });
        ASSERT_EQ(status, -1) << log();
        const double expected = a * l * dt * dt * steps * (steps + 1) / 2.0;
        EXPECT_NEAR(volume(), expected, 1e-8 * expected) << "lump " << lump;
        boundaries::NVEL = boundaries::nfluxf = 0;
        TearDown();
        SetUp();
    }
}

}  // namespace

// The corrector of the predictor-corrector scheme weighs the elevation,
// velocity, flux and friction terms 0.33, 0.34, 0.33 over the levels k-1, k
// and k+1: its load is the ordinary load when the three levels agree and,
// for terms linear in the flux, the same blend of the ordinary loads of the
// three levels' states. Advection, Coriolis, a linear friction of its own on
// each level, finite amplitude, a varying tau0 and the Kolar-Gray stress are
// on; the surface and the previous change are not flat.
class Corrector : public Continuity {
protected:
    // The grid and the switches of the load cases, with the form lump
    // (lumped: all the weight on level k, as a lumped run takes it).
    void start_corrector(int lump, double viscosity, int nlcat) {
        Grid grid = rectangle(5, 4, 700.0, 500.0, 5.0);
        for (std::size_t i = 0; i < grid.nodes.size(); ++i) grid.nodes[i].depth = 4.0 + static_cast<double>(i % 4);
        start(grid, 30.0, lump);
        if (lump == 1) {
            gwce::a00 = 0.0;
            gwce::b00 = 1.0;
            gwce::c00 = 0.0;
        }
        using namespace global;
        CPRECOR = true;
        ifnlfa = ifnlct = 1;
        ifnlcat = nlcat;
        corif.fill(1.0e-4);
        nodalattributes::EVM.fill(viscosity);
        for (int i = 1; i <= mesh::NP; ++i) nodalattributes::tau0var(i) = 0.002 + 0.001 * (i % 3);
    }

    // The linear friction coefficient of level l.
    static double friction(int l) { return 0.002 * (1 + l); }

    static double surface(int i) { return 0.2 * std::sin(mesh::X(i) / 1500.0) + 0.1 * std::cos(mesh::Y(i) / 900.0); }
    static double change(int i) { return 0.01 * std::cos(mesh::X(i) / 1100.0 + mesh::Y(i) / 700.0); }

    // The velocities and fluxes of level l (0, 1, 2 for k-1, k, k+1) into
    // the given arrays.
    static void flow(int l, hyloma::Array1<double>& u, hyloma::Array1<double>& v, hyloma::Array1<double>& qx,
                     hyloma::Array1<double>& qy) {
        for (int i = 1; i <= mesh::NP; ++i) {
            const double x = mesh::X(i), y = mesh::Y(i);
            u(i) = 0.3 + 1.0e-4 * (1 + l) * x - 2.0e-4 * l * y;
            v(i) = -0.1 + 5.0e-5 * x * y / 1000.0 + 0.05 * l;
            qx(i) = u(i) * (mesh::DP(i) + 0.1 * l);
            qy(i) = v(i) * mesh::DP(i) + 1.0e-4 * l * x;
        }
    }

    // The load of the plain continuity step with level k in the state of
    // level l; es scales the previous change.
    std::vector<double> ordinary_load(int l, double es) {
        using namespace global;
        for (int i = 1; i <= mesh::NP; ++i) {
            eta1(i) = eta2(i) = surface(i);
            etas(i) = es * change(i);
        }
        flow(l, uu1, vv1, qx1, qy1);
        for (int i = 1; i <= mesh::NP; ++i) {
            tkm(1, i) = tkm(2, i) = friction(l);
            tkm(3, i) = 0.0;
        }
        gwce_lv.fill(0.0);
        EXPECT_EQ(stop_status([] { gwce::gwce_new(1, 30.0, 30.0); }), -1) << log();
        return {gwce_lv.begin(), gwce_lv.end()};
    }

    // The corrector's load with the levels k-1, k, k+1 in the states of
    // levels l0, l1, l2 and the surfaces eta(k-1) = eta(k) = surface,
    // eta(k+1) = surface + rise.
    std::vector<double> corrector_load(int l0, int l1, int l2, double es, double rise = 0.0) {
        using namespace global;
        for (int i = 1; i <= mesh::NP; ++i) {
            gwce::eta0(i) = eta1(i) = surface(i);
            eta2(i) = surface(i) + rise * change(i);
            gwce::etas0(i) = es * change(i);
            etas(i) = 0.5 * change(i);
        }
        flow(l0, uu0, vv0, qx0, qy0);
        flow(l1, uu1, vv1, qx1, qy1);
        flow(l2, uu2, vv2, qx2, qy2);
        tk0.fill(friction(l0));
        tk.fill(friction(l1));
        tk2.fill(friction(l2));
        gwce_lv.fill(0.0);
        gwce::assemble_corrector_load();
        return {gwce_lv.begin(), gwce_lv.end()};
    }

    static void expect_near_loads(const std::vector<double>& got, const std::vector<double>& expected) {
        double scale = 0.0;
        for (double x : expected) scale = std::max(scale, std::fabs(x));
        ASSERT_GT(scale, 0.0);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12 * scale) << "node " << i + 1;
    }
};

TEST_F(Corrector, LoadIsTheOrdinaryLoadWhenTheLevelsAgreeAndTheirBlendWhenTheyDiffer) {
    struct Case {
        const char* name;
        int lump;
        bool agree;
        double viscosity;
        int nlcat;
        double es;
    };
    // Where the levels differ, the lateral stress (level k only) is off; the
    // time-derivative advection, which the corrector takes over two steps,
    // is on only where the surface does not move.
    const Case cases[] = {
        {"consistent, levels agree", 0, true, 2.0, 0, 1.0},
        {"consistent, levels agree, time-derivative advection", 0, true, 2.0, 1, 0.0},
        {"lumped, levels agree", 1, true, 2.0, 0, 1.0},
        {"consistent, levels differ", 0, false, 0.0, 0, 1.0},
        {"lumped, levels differ", 1, false, 0.0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_corrector(c.lump, c.viscosity, c.nlcat);
        if (c.agree) {
            const std::vector<double> plain = ordinary_load(1, c.es);
            expect_near_loads(corrector_load(1, 1, 1, c.es), plain);
        } else {
            const std::vector<double> L0 = ordinary_load(0, c.es), L1 = ordinary_load(1, c.es),
                                      L2 = ordinary_load(2, c.es);
            std::vector<double> blend(L0.size());
            for (std::size_t i = 0; i < blend.size(); ++i) blend[i] = 0.33 * L0[i] + 0.34 * L1[i] + 0.33 * L2[i];
            expect_near_loads(corrector_load(0, 1, 2, c.es), blend);
        }
        TearDown();
        SetUp();
    }
}

// The corrector's quadratic friction of each level is Cf |u| / H with that
// level's velocity and total depth: for level k+1 the predicted velocity
// over the predicted surface, which here stands 0.4 m above level k on a
// depth of 4 to 7 m. The corrected surface replaces the predicted one.
TEST_F(Corrector, FrictionOfEachLevelTakesThatLevelsVelocityAndDepth) {
    start_corrector(0, 0.0, 0);
    using namespace global;
    hyloma::allocate(nodalattributes::FRIC, "fric", mesh::NP, 0.0025);
    nodalattributes::iflinbf = 0;
    nodalattributes::ifnlbf = 1;
    flow(0, uu0, vv0, qx0, qy0);
    flow(1, uu1, vv1, qx1, qy1);
    flow(2, uu2, vv2, qx2, qy2);
    std::vector<double> eta[3];
    for (int i = 1; i <= mesh::NP; ++i) {
        gwce::eta0(i) = surface(i) - 0.3;
        eta1(i) = surface(i);
        eta2(i) = surface(i) + 0.4;
        gwce::etas0(i) = 0.3;
        etas(i) = 0.4;
        eta[0].push_back(gwce::eta0(i));
        eta[1].push_back(eta1(i));
        eta[2].push_back(eta2(i));
    }
    ASSERT_EQ(stop_status([] { gwce::gwce_new_pc(2, 60.0, 60.0); }), -1) << log();
    const hyloma::Array1<double>* u[] = {&uu0, &uu1, &uu2};
    const hyloma::Array1<double>* v[] = {&vv0, &vv1, &vv2};
    const hyloma::Array1<double>* tk_of[] = {&tk0, &tk, &tk2};
    for (int l = 0; l < 3; ++l)
        for (int i = 1; i <= mesh::NP; ++i) {
            const double H = eta[l][static_cast<std::size_t>(i - 1)] + mesh::DP(i);
            EXPECT_NEAR((*tk_of[l])(i), 0.0025 * std::hypot((*u[l])(i), (*v[l])(i)) / H, 1e-15)
                << "level " << l << " node " << i;
        }
    EXPECT_NE(eta2(1), eta[2][0]);
}

TEST_F(Corrector, TimeDerivativeAdvectionTakesTheChangeOverTwoSteps) {
    // The corrector's rise eta(k+1) - eta(k-1) = change over two steps acts
    // as the plain step's previous change of half of it: the part that the
    // time-derivative switch adds is the same in both.
    start_corrector(0, 0.0, 1);
    const std::vector<double> plain_on = ordinary_load(1, 0.5);
    const std::vector<double> corrector_on = corrector_load(1, 1, 1, 0.5, 1.0);
    global::ifnlcat = 0;
    const std::vector<double> plain_off = ordinary_load(1, 0.5);
    const std::vector<double> corrector_off = corrector_load(1, 1, 1, 0.5, 1.0);
    std::vector<double> plain(plain_on.size()), corrector(plain_on.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        plain[i] = plain_on[i] - plain_off[i];
        corrector[i] = corrector_on[i] - corrector_off[i];
    }
    expect_near_loads(corrector, plain);
}
