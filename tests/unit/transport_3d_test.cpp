// The salinity and temperature transport of a 3D run on small columns: a
// uniform field stays uniform under any flow; a linear field is advected
// at the velocity along and across the levels, with the switches that
// stop the advection; a field stratified in height has no horizontal
// Laplacian at equal height over an uneven bed; a spike is smoothed by the
// biharmonic mixing; the first cosine mode of a closed column decays at
// the analytic rate while the column keeps its content; a heat flux warms
// the column by exactly flux dt / rho_cp and a dry node gets nothing;
// inflow faces of elevation and river boundaries pull their nodes toward
// the boundary value while outflow faces add nothing; the heat-flux record
// sets move on strictly after their time, one set per step, in each form.
#include "transport_3d/transport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <complex>
#include <string>
#include <vector>

#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "transport_3d/crossproduct.hpp"
#include "transport_3d/tridag2.hpp"
#include "vertical/sigma_grid.hpp"

namespace {

using Complex = std::complex<double>;
using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::MeshNode;
using testing_support::skewed_grid;
using testing_support::write_file;

constexpr double pi = 3.14159265358979323846;
constexpr double spacing = 100.0;

// A grid of n x n nodes, spacing h, row by row, each square cut along the
// same diagonal.
struct Grid {
    std::vector<MeshNode> nodes;
    std::vector<std::array<int, 3>> elements;
};
Grid square_grid(int n, double h, double depth) {
    Grid g;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) g.nodes.push_back({i * h, j * h, depth});
    for (int j = 0; j < n - 1; ++j)
        for (int i = 0; i < n - 1; ++i) {
            const int a = j * n + i + 1;
            g.elements.push_back({a, a + 1, a + n + 1});
            g.elements.push_back({a, a + n + 1, a + n});
        }
    return g;
}

class Transport3D : public testing_support::ColumnsState {
protected:
    void TearDown() override {
        io::units::close(baroclinic_3d::heat_flux_unit);
        ColumnsState::TearDown();
    }

    // The columns with their vertical weights, every node wet and open to
    // advection, time weight ALP4 = 1/2, constant diffusivity, no viscosity.
    void build(const std::vector<MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements, int nfen,
               double step, int neta = 0, int nriver = 0) {
        build_columns(nodes, elements, nfen, 0.0, neta, nriver);
        if (HasFatalFailure()) return;
        global::dtdp = global::dt = step;
        using namespace global_3dvs;
        vertical::lumped_weights(levels(), {lvn.data(), static_cast<std::size_t>(nfen)});
        vertical::mass_matrix(levels(), inm);
        global::sponge.fill(1.0);
        global::ifnlct = global::ifnlcte = 1;
        global::h0 = 0.05;
        IEVC = 0;
        time_weight(0.5);
        biharmonic_viscosity_modified_leith.fill(0.0);
    }
    static std::span<const double> levels() {
        return {global_3dvs::sigma.data(), static_cast<std::size_t>(global_3dvs::NFEN)};
    }
    static void time_weight(double alp4) {
        using namespace global_3dvs;
        ALP4 = alp4;
        dtalp4 = delt * alp4;
        dt1malp4 = (1.0 - alp4) * delt;
    }
    // One transport step of salinity (kind 2) or temperature (kind 3).
    static void step(int kind, double vertical = 0.0, double t = 0.0) {
        using namespace global_3dvs;
        trans_3d(kind == 2 ? sal : temp, 123.0, vertical, kind == 2 ? salkp1 : tempkp1, kind, t);
    }
    static void fill_field(int kind, double (*f)(int, int)) {
        auto& C = kind == 2 ? global_3dvs::sal : global_3dvs::temp;
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= global_3dvs::NFEN; ++k) C(n, k) = f(n, k);
    }
    // The column content h sum lvn C of node n (depth times mean).
    static double content(const hyloma::ColumnArray<double>& C, int n) {
        double sum = 0.0;
        for (int k = 1; k <= global_3dvs::NFEN; ++k) sum += global_3dvs::lvn(k) * C(n, k);
        return (global::eta2(n) + mesh::DP(n)) / 2.0 * sum;
    }

    // Segments of boundary nodes into a count array and a ragged table.
    static void segments(hyloma::Array1<int>& count, const char* name, boundaries::SegmentTable<int>& table,
                         const std::vector<std::vector<int>>& nodes) {
        if (count.allocated()) hyloma::deallocate(count);
        if (table.allocated()) table.release();
        const int n = static_cast<int>(nodes.size());
        hyloma::allocate(count, name, n, 0);
        std::vector<int> last;
        int longest = 1;
        for (const auto& s : nodes) {
            last.push_back(static_cast<int>(s.size()));
            longest = std::max(longest, static_cast<int>(s.size()));
        }
        table.declare(n, 1, longest, -99999);
        table.store_rows(1, last);
        for (int s = 1; s <= n; ++s) {
            count(s) = static_cast<int>(nodes[s - 1].size());
            for (int j = 1; j <= count(s); ++j) table.at(s, j) = nodes[s - 1][j - 1];
        }
    }
};

// --- Uniform and linear fields ------------------------------------------------------

// Every term is a difference or a gradient of the field: a uniform field
// under a sheared, rotating, rising flow with a moving surface, mixing,
// diffusion, inflow at its own value and no heat flux stays itself.
TEST_F(Transport3D, AUniformFieldStaysUniformUnderAnyFlow) {
    for (const int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        build(skewed_grid(), grid_elements, 5, 60.0, 3);
        boundaries::nope = 1;
        boundaries::neta = 3;
        segments(boundaries::nvdll, "nvdll", boundaries::nbdv, {{3, 6, 9}});
        using namespace global_3dvs;
        for (int n = 1; n <= mesh::NP; ++n) {
            global::eta1(n) = 0.2 + 0.01 * n;
            global::eta2(n) = 0.25 - 0.02 * n;
            for (int k = 1; k <= NFEN; ++k) {
                q(n, k) = Complex(-0.4 + 0.05 * n * k, 0.3 - 0.07 * k + 0.02 * n);
                wz(n, k) = 1.0e-3 * (k - 2) * n;
            }
        }
        biharmonic_viscosity_modified_leith.fill(2.0e3);
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= NFEN; ++k) ressal(j, k) = restemp(j, k) = 31.5;
        fill_field(kind, [](int, int) { return 31.5; });
        step(kind, 1.0e-2);
        const auto& Cnew = kind == 2 ? salkp1 : tempkp1;
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= NFEN; ++k) EXPECT_NEAR(Cnew(n, k), 31.5, 1.0e-11) << n << " " << k;
        TearDown();
        SetUp();
    }
}

// A field linear in x under a uniform current u moves by -u a dt at the
// middle node, every level alike (the patch gradient of a linear field is
// exact); each advection switch stops it.
TEST_F(Transport3D, HorizontalAdvectionMovesALinearFieldAndItsSwitchesStopIt) {
    struct Case {
        const char* name;
        int ifnlct;
        double sponge;
        double attribute_depth;  // advection state: advection off above it; 0 without the attribute
        bool moves;
    };
    for (const Case& c : {Case{"open", 1, 1.0, 0.0, true}, Case{"ifnlct 0", 0, 1.0, 0.0, false},
                          Case{"sponge 0 at the node", 1, 0.0, 0.0, false},
                          Case{"advection state deeper than the bed", 1, 1.0, 12.0, false},
                          Case{"advection state shallower than the bed", 1, 1.0, 8.0, true}}) {
        SCOPED_TRACE(c.name);
        build(grid_nodes(spacing, 10.0), grid_elements, 4, 30.0);
        using namespace global_3dvs;
        global::ifnlct = global::ifnlcte = c.ifnlct;
        global::sponge(5) = c.sponge;
        if (c.attribute_depth > 0.0) {
            nodalattributes::loadadvectionstate = true;
            nodalattributes::advectionstate.fill(c.attribute_depth);
        }
        const double u = 0.3, v = -0.2;
        q.fill(Complex(u, v));
        fill_field(2, [](int n, int) { return 30.0 + 2.0e-3 * mesh::X(n) + 1.0e-3 * mesh::Y(n); });
        step(2, 1.0e-3);
        const double expected = sal(5, 1) - (c.moves ? 30.0 * (u * 2.0e-3 + v * 1.0e-3) : 0.0);
        for (int k = 1; k <= NFEN; ++k) EXPECT_NEAR(salkp1(5, k), expected, 1.0e-12) << k;
        nodalattributes::loadadvectionstate = false;
        TearDown();
        SetUp();
    }
}

// A field that depends on the height alone, c0 + b z, under a current
// along a sloping bed, with a sloping surface that rises and a vertical
// velocity w: the advection along the tilted levels and the velocity
// across them cancel but for w, so each level of the middle node takes the
// value at its new height less w dt b (the ends of the column as the
// inside), step after step.
TEST_F(Transport3D, AFieldStratifiedInHeightMovesOnlyWithTheVerticalVelocityAndTheLevels) {
    std::vector<MeshNode> nodes = grid_nodes(spacing, 0.0);
    for (MeshNode& n : nodes) n.depth = 10.0 + 0.01 * n.x + 0.005 * n.y;
    build(nodes, grid_elements, 6, 20.0);
    using namespace global_3dvs;
    const double w = 2.0e-3, b = 1.5, dt = 20.0;
    for (int n = 1; n <= mesh::NP; ++n) {
        global::eta1(n) = 0.1 + 1.0e-3 * mesh::X(n) - 5.0e-4 * mesh::Y(n);
        global::eta2(n) = global::eta1(n) + 0.2;
    }
    q.fill(Complex(0.3, -0.2));
    wz.fill(w);
    auto old_height = [](int n, int k) {
        return (global_3dvs::sigma(k) + 1.0) * (global::eta1(n) + mesh::DP(n)) / 2.0 - mesh::DP(n);
    };
    // A second step from the new surface: the columns have moved.
    for (int pass = 1; pass <= 2; ++pass) {
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= NFEN; ++k) sal(n, k) = 30.0 + b * old_height(n, k);
        step(2);
        for (int k = 1; k <= NFEN; ++k)
            EXPECT_NEAR(salkp1(5, k), 30.0 + b * height(5, k) - w * dt * b, 1.0e-12) << pass << " " << k;
        for (int n = 1; n <= mesh::NP; ++n) {
            global::eta1(n) = global::eta2(n);
            global::eta2(n) += 0.1;
        }
    }
}

// --- Horizontal mixing ------------------------------------------------------------------

// Over an uneven bed a field that depends on the height alone has no
// horizontal Laplacian at the middle node, although it varies along every
// sigma level.
TEST_F(Transport3D, TheLaplacianIsTakenAtEqualHeight) {
    build(skewed_grid(), grid_elements, 5, 30.0);
    // Again once the surface has risen: the levels meet the neighbours
    // elsewhere.
    for (const double eta : {0.3, 0.9}) {
        for (int n = 1; n <= mesh::NP; ++n) global::eta1(n) = global::eta2(n) = eta;
        fill_field(3, [](int n, int k) { return 12.0 + 0.8 * height(n, k); });
        step(3);
        const auto& L = global_3dvs::biharmonic_auxiliary_var_salortemp;
        for (int k = 1; k <= global_3dvs::NFEN; ++k) EXPECT_NEAR(L(5, k), 0.0, 1.0e-14) << eta << " " << k;
    }
}

// The biharmonic mixing lowers a spike in proportion to the viscosity and
// spreads it; without viscosity nothing moves, and the viscosity holds it
// at every level.
TEST_F(Transport3D, BiharmonicMixingSmoothsASpike) {
    const Grid g = square_grid(7, spacing, 10.0);
    double drop[2] = {};
    for (const double nu : {0.0, 1.0e5}) {
        SCOPED_TRACE(nu);
        build(g.nodes, g.elements, 3, 10.0);
        global_3dvs::biharmonic_viscosity_modified_leith.fill(nu);
        fill_field(2, [](int n, int) { return n == 25 ? 31.0 : 30.0; });
        step(2);
        const auto& S = global_3dvs::salkp1;
        drop[nu > 0.0] = 31.0 - S(25, 1);
        for (int k = 2; k <= 3; ++k) EXPECT_NEAR(S(25, k), S(25, 1), 1.0e-12);
        if (nu > 0.0) {
            // The neighbours along the grid gain, the far nodes keep 30.
            EXPECT_GT(S(24, 1), 30.0);
            EXPECT_GT(S(18, 1), 30.0);
            EXPECT_NEAR(S(1, 1), 30.0, 1.0e-12);
        }
        TearDown();
        SetUp();
    }
    EXPECT_NEAR(drop[0], 0.0, 1.0e-13);
    EXPECT_GT(drop[1], 1.0e-3);
    EXPECT_LT(drop[1], 1.0);
}

// --- Vertical diffusion -----------------------------------------------------------------

// The first cosine mode of a closed column, cos(pi z / H), is a mode of the
// discrete system too: under constant diffusivity K it decays at
// K (pi / H)^2 to within the resolution, and the column keeps its content
// to rounding. With IEVC 50 the turbulent diffusivity dv counts and the
// vertical coefficient does not.
TEST_F(Transport3D, TheFirstCosineModeDecaysAtTheAnalyticRateAndTheColumnKeepsItsContent) {
    struct Case {
        const char* name;
        int ievc;
        double vertical;
        double dv;
    };
    const double K = 2.0e-3, depth = 10.0, dt = 300.0;
    for (const Case& c : {Case{"constant", 0, K, 9.0}, Case{"turbulent", 50, 9.0, K}}) {
        SCOPED_TRACE(c.name);
        build(grid_nodes(spacing, depth), grid_elements, 21, dt);
        using namespace global_3dvs;
        IEVC = c.ievc;
        dv.fill(c.dv);
        fill_field(2, [](int, int k) { return 30.0 + 2.0 * std::cos(pi * (global_3dvs::sigma(k) + 1.0) / 2.0); });
        const double before = content(sal, 5);
        const int steps = 20;
        for (int s = 0; s < steps; ++s) {
            step(2, c.vertical);
            for (int n = 1; n <= mesh::NP; ++n)
                for (int k = 1; k <= NFEN; ++k) sal(n, k) = salkp1(n, k);
        }
        const double amplitude = (sal(5, 1) - sal(5, NFEN)) / 4.0;
        const double rate = -std::log(amplitude) / (steps * dt);
        EXPECT_NEAR(rate, K * (pi / depth) * (pi / depth), 0.01 * K * (pi / depth) * (pi / depth));
        EXPECT_NEAR(content(sal, 5), before, 1.0e-13 * before);
        for (int k = 1; k <= NFEN; ++k)
            EXPECT_NEAR(sal(5, k) - 30.0, amplitude * 2.0 * std::cos(pi * (sigma(k) + 1.0) / 2.0), 1.0e-9) << k;
        TearDown();
        SetUp();
    }
}

// --- Surface heat flux ------------------------------------------------------------------

// A flux of -400 W/m^2 (into the water) adds to the sum of lvn T of each
// column exactly (400 / 4e6) (alpha / h2 + beta / h1), the new flux over
// the new half depth and the old one over the old: with a still surface
// 400 dt / 4e6 kelvin metres of heat content, whatever the time weight and
// the diffusion. A wet column that the step empties is divided by h0 / 2,
// not by its depth. The dry node 1 gets 0 and keeps its last flux.
TEST_F(Transport3D, AHeatFluxWarmsTheColumnByFluxTimesStepOverHeatCapacity) {
    struct Case {
        double alp4;
        double eta1, eta2;
        bool stratified;
    };
    const double dt = 120.0, depth = 6.0;
    for (const Case& c : {Case{0.5, -0.3, -0.3, true}, Case{1.0, -0.3, -0.3, true}, Case{0.25, -0.3, 0.2, false},
                          Case{0.5, -0.3, -6.5, false}}) {
        SCOPED_TRACE(c.alp4);
        build(grid_nodes(spacing, depth), grid_elements, 7, dt);
        time_weight(c.alp4);
        using namespace global;
        BCFLAG_TEMP = 1;
        ttbctime1 = 0.0;
        ttbctime2 = ttbctimeinc = 3600.0;
        q_heat1.fill(-400.0);
        q_heat2.fill(-400.0);
        global_3dvs::qsurfkp1.fill(-400.0);
        global_3dvs::qsurfkp1(1) = 7.0;
        nodecode(1) = 0;
        for (int n = 1; n <= mesh::NP; ++n) {
            eta1(n) = c.eta1;
            eta2(n) = c.eta2;
        }
        if (c.stratified)
            fill_field(3, [](int, int k) { return 10.0 + 0.5 * k; });
        else
            fill_field(3, [](int, int) { return 10.0; });
        step(3, 1.0e-2, 1800.0);
        const auto& T = global_3dvs::temp;
        const auto& Tnew = global_3dvs::tempkp1;
        const double h1 = (depth + c.eta1) / 2.0;
        const double h2 = depth + c.eta2 > 0.0 ? (depth + c.eta2) / 2.0 : global::h0 / 2.0;
        const double gain = 400.0 / 4.0e6 * (dt * c.alp4 / h2 + dt * (1.0 - c.alp4) / h1);
        for (int n = 2; n <= mesh::NP; ++n) {
            double sum = 0.0;
            for (int k = 1; k <= global_3dvs::NFEN; ++k) sum += global_3dvs::lvn(k) * (Tnew(n, k) - T(n, k));
            EXPECT_NEAR(sum, gain, 1.0e-9 * gain) << n;
            if (c.eta1 == c.eta2) {
                EXPECT_NEAR(content(Tnew, n) - content(T, n), 400.0 * dt / 4.0e6, 1.0e-12) << n;
            }
            EXPECT_EQ(global_3dvs::qsurfkp1(n), -400.0);
        }
        for (int k = 1; k <= global_3dvs::NFEN; ++k) EXPECT_EQ(Tnew(1, k), 0.0);
        EXPECT_EQ(global_3dvs::qsurfkp1(1), 7.0);
        EXPECT_EQ(ttbcratio, 0.5);
        TearDown();
        SetUp();
    }
}

// The record sets move on only when the time has passed the newer set,
// by one set per step however far it has passed (the flux extrapolates);
// each form takes its values in node order and combines its components.
// A salinity step leaves the flux alone.
TEST_F(Transport3D, EachHeatFluxFormReadsItsRecordSetsStrictlyAfterTheirTime) {
    struct Case {
        int form;
        double flux;  // the flux of the next set per node, the node numbers written in reverse
    };
    const Case cases[] = {{1, 5.0}, {2, -2.0}, {3, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        build(grid_nodes(spacing, 6.0), grid_elements, 3, 60.0);
        std::string text;
        for (int i = 1; i <= 9; ++i) {
            text += std::to_string(10 - i);
            const int values = c.form == 1 ? 1 : (c.form == 2 ? 6 : 4);
            for (int v = 0; v < values; ++v) text += " " + std::to_string(c.form == 1 ? 5 * i : i);
            text += "\n";
        }
        write_file(dir / "fort.38", text);
        sizes::INPUTDIR = dir.path().string();
        baroclinic_3d::open_forcing_file(baroclinic_3d::heat_flux_unit);
        using namespace global;
        BCFLAG_TEMP = c.form;
        ttbctime1 = 0.0;
        ttbctime2 = ttbctimeinc = 3600.0;
        for (int i = 1; i <= 9; ++i) {
            q_heat1(i) = 1.0 * i;
            q_heat2(i) = 3.0 * i;
            global_3dvs::qsurfkp1(i) = -1.0;
        }
        fill_field(3, [](int, int) { return 10.0; });
        // At the time of the newer set: nothing is read.
        step(3, 0.0, 3600.0);
        EXPECT_EQ(ttbctime2, 3600.0);
        EXPECT_EQ(hflux(4), 12.0);
        EXPECT_EQ(global_3dvs::qsurf(4), -1.0);
        EXPECT_EQ(global_3dvs::qsurfkp1(4), 12.0);
        // Salinity does not touch the flux.
        step(2, 0.0, 4.0 * 3600.0);
        EXPECT_EQ(ttbctime2, 3600.0);
        // Three intervals later: one set, and the flux runs past it.
        step(3, 0.0, 4.0 * 3600.0);
        EXPECT_EQ(ttbctime1, 3600.0);
        EXPECT_EQ(ttbctime2, 7200.0);
        EXPECT_EQ(ttbcratio, 3.0);
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(q_heat1(i), 3.0 * i) << i;
            EXPECT_EQ(q_heat2(i), c.flux * i) << i;
            EXPECT_EQ(hflux(i), 3.0 * i + 3.0 * (c.flux * i - 3.0 * i)) << i;
            EXPECT_EQ(global_3dvs::qsurf(i), 3.0 * i) << i;
        }
        EXPECT_TRUE(io::units::reader(baroclinic_3d::heat_flux_unit).at_end());
        TearDown();
        SetUp();
    }
}

// A record set that the file no longer holds ends the run with the reader's
// error, naming the file.
TEST_F(Transport3D, AMissingHeatFluxSetEndsTheRun) {
    build(grid_nodes(spacing, 6.0), grid_elements, 3, 60.0);
    write_file(dir / "fort.38", "1 5.0\n2 5.0\n");
    sizes::INPUTDIR = dir.path().string();
    baroclinic_3d::open_forcing_file(baroclinic_3d::heat_flux_unit);
    global::BCFLAG_TEMP = 1;
    global::ttbctime2 = global::ttbctimeinc = 3600.0;
    const auto [status, err] = testing_support::stop_and_stderr([] { step(3, 0.0, 3601.0); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.find("At line 2 of file " + (dir / "fort.38").string() +
                       ": end of file reached while reading values (record set 1, node 3 of 9)"),
              0u)
        << err;
}

// --- Boundary faces ---------------------------------------------------------------------

// Elevation segments 7-4-1 (left, boundary positions 1 to 3) and 3-6-9
// (right, positions 4 to 6), or the same as river segments: a current
// entering through one side pulls its nodes toward that side's value by
// 3 dt q_n (C - C_b) L (faces at the node) / (2 S_i), L the length of a
// face; the side it leaves adds nothing. Boundary values 40 on the left
// and 20 on the right of a field of 30; a current along the faces adds
// nothing either. On a mesh 2.5 times as coarse with a step 2.5 times as
// long (the same Courant number) the pull is the same.
TEST_F(Transport3D, InflowFacesPullTowardTheBoundaryValueAndOutflowFacesAddNothing) {
    struct Case {
        const char* name;
        bool river;
        Complex current;
        double h = spacing;
    };
    const double dt = 40.0, field = 30.0;
    for (const Case& c : {Case{"elevation, eastward", false, {0.5, 0.0}}, Case{"elevation, westward", false, {-0.5, 0.0}},
                          Case{"river, eastward", true, {0.5, 0.0}}, Case{"river, westward", true, {-0.5, 0.0}},
                          Case{"elevation, along the faces", false, {0.0, 0.7}},
                          Case{"elevation, westward, coarser mesh and step", false, {-0.5, 0.0}, 2.5 * spacing}}) {
        SCOPED_TRACE(c.name);
        const double step_length = dt * c.h / spacing;
        build(grid_nodes(c.h, 10.0), grid_elements, 4, step_length, c.river ? 0 : 6, c.river ? 6 : 0);
        using namespace global_3dvs;
        const std::vector<std::vector<int>> sides{{7, 4, 1}, {3, 6, 9}};
        if (c.river) {
            boundaries::bndbcriver = true;
            boundaries::bcriversec = 2;
            boundaries::totalbcrivernodes = 6;
            segments(boundaries::bcrnvell, "bcrnvell", boundaries::bcrnbvv, sides);
        } else {
            boundaries::nope = 2;
            boundaries::neta = 6;
            segments(boundaries::nvdll, "nvdll", boundaries::nbdv, sides);
        }
        auto& values = c.river ? bcrivtemp : restemp;
        for (int p = 1; p <= 6; ++p)
            for (int k = 1; k <= NFEN; ++k) values(p, k) = p <= 3 ? 40.0 : 20.0;
        q.fill(c.current);
        fill_field(3, [](int, int) { return 30.0; });
        step(3, 1.0e-3);
        // Twice the element area of the grid, and the patch sums of the
        // boundary nodes: two elements at 1, 3, 7, 9 (corners of the cut)
        // and at 4 and 6; faces: one at a corner, two in the middle.
        const double A2 = c.h * c.h;
        auto expected = [&](int n) {
            const double qn = n == 1 || n == 4 || n == 7 ? -c.current.real() : c.current.real();
            if (qn >= 0.0) return field;
            const double boundary = n == 1 || n == 4 || n == 7 ? 40.0 : 20.0;
            const int faces = n == 4 || n == 6 ? 2 : 1;
            double S = 0.0;
            for (int e = 1; e <= mesh::NE; ++e)
                for (int j = 1; j <= 3; ++j)
                    if (mesh::nm(e, j) == n) S += A2;
            return field + 3.0 * step_length * faces * qn * (field - boundary) * c.h / 2.0 / S;
        };
        for (const int n : {1, 3, 4, 6, 7, 9})
            for (int k = 1; k <= NFEN; ++k) EXPECT_NEAR(tempkp1(n, k), expected(n), 1.0e-12) << n << " " << k;
        for (const int n : {2, 5, 8})
            for (int k = 1; k <= NFEN; ++k) EXPECT_NEAR(tempkp1(n, k), field, 1.0e-12) << n;
        boundaries::bndbcriver = false;
        boundaries::bcriversec = 0;
        TearDown();
        SetUp();
    }
}

// Each level of a face takes the means over the level and the one above,
// the surface level those of the two top levels: with boundary values
// 20 + 2k entering through 3-6-9, the column of node 6 gains
// 3 dt / S_6 sum_k 2 q_n (30 - (b(k) + b(k + 1)) / 2) L lvn(k) / 2, k + 1
// at most N, L the length of a face.
TEST_F(Transport3D, AFaceLevelTakesTheMeansOfItsLevelPair) {
    const double dt = 40.0, qn = -0.5;
    build(grid_nodes(spacing, 10.0), grid_elements, 4, dt, 3);
    using namespace global_3dvs;
    boundaries::nope = 1;
    boundaries::neta = 3;
    segments(boundaries::nvdll, "nvdll", boundaries::nbdv, {{3, 6, 9}});
    for (int p = 1; p <= 3; ++p)
        for (int k = 1; k <= NFEN; ++k) ressal(p, k) = 20.0 + 2.0 * k;
    q.fill(Complex(qn, 0.0));
    fill_field(2, [](int, int) { return 30.0; });
    step(2);
    double gain = 0.0, expected = 0.0;
    for (int k = 1; k <= NFEN; ++k) {
        gain += lvn(k) * (salkp1(6, k) - 30.0);
        const int k1 = std::min(k, NFEN - 1);
        const double mean = (ressal(2, k1) + ressal(2, k1 + 1)) / 2.0;
        expected += 2.0 * qn * (30.0 - mean) * spacing * lvn(k) / 2.0;
    }
    const double S6 = 2.0 * spacing * spacing;
    EXPECT_NEAR(gain, 3.0 * dt * expected / S6, 1.0e-12);
}

// --- Small routines ---------------------------------------------------------------------

TEST(Transport3DTools, CrossproductGivesTheUnitNormalOfTwoVectors) {
    std::array<double, 3> n{};
    crossproduct(3.0, 0.0, 0.0, 0.0, 2.0, 0.0, n);
    EXPECT_EQ(n, (std::array<double, 3>{0.0, 0.0, 1.0}));
    crossproduct(1.0, 1.0, 0.5, 0.0, 0.0, 2.0, n);
    EXPECT_NEAR(n[0], 1.0 / std::sqrt(2.0), 1.0e-15);
    EXPECT_NEAR(n[1], -1.0 / std::sqrt(2.0), 1.0e-15);
    EXPECT_NEAR(n[2], 0.0, 1.0e-15);
}

// Columns solved side by side give the bits of each solved alone, in
// groups of four, two and one; a zero diagonal value in one column of a
// group stops the run with the solver's line, the columns before it
// solved and the ones from it on untouched.
class Transport3DColumns : public testing_support::LogCapture {};

TEST_F(Transport3DColumns, ColumnsSolvedSideBySideMatchEachSolvedAloneAndAZeroStopsAtItsColumn) {
    constexpr int n = 7, most = 7;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> draw(-1.0, 1.0);
    std::vector<double> a(n * most), b(n * most), c(n * most), r(n * most);
    for (int k = 0; k < n * most; ++k) {
        a[k] = draw(gen);
        c[k] = draw(gen);
        r[k] = draw(gen) * 30.0;
        b[k] = draw(gen) + (draw(gen) < 0.0 ? -3.0 : 3.0);
    }
    const auto systems = [&](int count, std::vector<double>& u) {
        std::vector<RealSystem> s;
        for (int j = 0; j < count; ++j) s.push_back({&a[j * n], &b[j * n], &c[j * n], &r[j * n], &u[j * n]});
        return s;
    };
    std::vector<double> alone(n * most);
    for (int j = 0; j < most; ++j)
        tridag2({&a[j * n], n}, {&b[j * n], n}, {&c[j * n], n}, {&r[j * n], n}, {&alone[j * n], n}, n);
    for (int count = 1; count <= most; ++count) {
        SCOPED_TRACE(count);
        std::vector<double> together(n * most, -7.0);
        tridag2_side_by_side(systems(count, together), n);
        EXPECT_EQ(std::vector<double>(together.begin(), together.begin() + count * n),
                  std::vector<double>(alone.begin(), alone.begin() + count * n));
    }
    b[2 * n + 4] = 0.0;
    std::vector<double> together(n * most, -7.0);
    EXPECT_EQ(testing_support::stop_status([&] { tridag2_side_by_side(systems(4, together), n); }), 1);
    EXPECT_EQ(screen(), " Problem in Tridag Solver.  B array value in row            5  = 0\n");
    EXPECT_EQ(std::vector<double>(together.begin(), together.begin() + 2 * n),
              std::vector<double>(alone.begin(), alone.begin() + 2 * n));
    EXPECT_EQ(std::vector<double>(together.begin() + 2 * n, together.end()), std::vector<double>((most - 2) * n, -7.0));
}

TEST_F(Transport3D, TheCubicProfileReadingIsExactForACubicAndMarksHeightsOutsideTheColumn) {
    build(grid_nodes(spacing, 6.0), grid_elements, 6, 60.0);
    std::vector<double> p;
    auto cubic = [](double s) { return 1.0 + s - 2.0 * s * s + 0.5 * s * s * s; };
    for (int k = 1; k <= 6; ++k) p.push_back(cubic(global_3dvs::sigma(k)));
    double r = 0.0;
    for (const double s : {-0.95, -0.3, 0.1, 0.77, 0.99}) {
        cubic_vertical_interpolation(p, s, r, 0.0, 3);
        EXPECT_NEAR(r, cubic(s), 1.0e-13) << s;
    }
    cubic_vertical_interpolation(p, -1.00005, r, 0.0, 1);
    EXPECT_EQ(r, p[0]);
    cubic_vertical_interpolation(p, 1.00005, r, 0.0, 6);
    EXPECT_EQ(r, p[5]);
    for (const double s : {-1.0001, 1.0001, 3.0}) {
        cubic_vertical_interpolation(p, s, r, 0.0, 1);
        EXPECT_EQ(r, -999.0) << s;
    }
}

}  // namespace
