// The 3D cold start on a 3 x 3 grid of three levels, with three
// elevation-boundary nodes (3, 6, 9) and two river nodes: which of the
// input files "fort.11" and "fort.35" to "fort.39" each kind of run reads,
// the values that land and the record times; the surface heat flux forms;
// the start values of the velocity and turbulence fields; the depth mean of
// sigma-t; and the refusals of bad initial density files and of record sets
// that end early.
#include "cstart/coldstart_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "baroclinic_3d/equation_of_state.hpp"
#include "boundaries/boundaries.hpp"
#include "cstart/cstart.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "support/forcing_3d_files.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::stop_and_stderr;
using testing_support::write_file;
using Complex = std::complex<double>;

constexpr int nfen = 3;
constexpr int np = 9;
constexpr int rivers = 2;
constexpr int boundary_nodes[] = {3, 6, 9};

// The values the files below hold: set s, boundary or river position j,
// node i, level k.
double lnm_value(int s, int j) { return 0.01 * s + 0.001 * j; }
double profile_value(double base, int s, int j, int k) { return base + s + 0.1 * j + 0.01 * k; }
constexpr double boundary_salinity = 30.0, boundary_temperature = 10.0;
constexpr double river_salinity = 5.0, river_temperature = 15.0;
double flux_value(int s, int i) { return 100.0 * s + i; }
// "fort.11": sigma-t, salinity, temperature of node i at level k.
double start_value(double base, int i, int k) { return base + 0.1 * i + 0.01 * k; }
constexpr double start_sigt = 20.0, start_salinity = 33.0, start_temperature = 12.0;

std::string num(double v) { return testing_support::exact_text(v); }

// The initial density file, each node's levels from the top down.
std::string density_file(int iden, int nvn = nfen) {
    std::string text = "initial density\nsecond title\n" + std::to_string(nvn) + " 9   levels and nodes\n";
    for (int i = 1; i <= np; ++i)
        for (int k = nfen; k >= 1; --k) {
            text += std::to_string(i) + " " + std::to_string(k);
            switch (std::abs(iden)) {
                case 1: text += " " + num(start_value(start_sigt, i, k)); break;
                case 2: text += " " + num(start_value(start_salinity, i, k)); break;
                case 3: text += " " + num(start_value(start_temperature, i, k)); break;
                default:
                    text += " " + num(start_value(start_temperature, i, k)) + " " +
                            num(start_value(start_salinity, i, k));
            }
            text += "\n";
        }
    return text;
}

std::string lnm_file(int sets) { return testing_support::lnm_file_text(sets, boundary_nodes, lnm_value); }

// Each record split over two lines, with text after its last value.
std::string profile_file(double base) {
    std::string text;
    for (int s = 1; s <= 2; ++s) {
        text += "boundary profiles, set " + std::to_string(s) + "\n";
        for (int j = 1; j <= 3; ++j) {
            text += std::to_string(boundary_nodes[j - 1]) + " " + num(profile_value(base, s, j, 1)) + "\n";
            for (int k = 2; k <= nfen; ++k) text += " " + num(profile_value(base, s, j, k));
            text += "   bottom to surface\n";
        }
    }
    return text;
}

std::string flux_file() { return testing_support::flux_file_text(2, np, flux_value); }

// The river file: its first line, and with IDEN 2 to 4 two record sets.
std::string river_file(int iden) {
    std::string text = "1800.0 0.25   interval and start\n";
    if (iden < 2 || iden > 4) return text;
    for (int s = 1; s <= 2; ++s)
        for (int j = 1; j <= rivers; ++j) {
            for (int k = 1; k <= nfen; ++k) {
                if (iden != 3) text += " " + num(profile_value(river_salinity, s, j, k));
                if (iden != 2) text += " " + num(profile_value(river_temperature, s, j, k));
            }
            text += "\n";
        }
    return text;
}

class ColdStart3D : public testing_support::ColumnsState {
protected:
    void TearDown() override {
        for (int unit : {11, 35, 36, 37, 38, 39}) io::units::close(unit);
        ColumnsState::TearDown();
    }

    // A 3D run on the grid; nope 0 or 1 elevation segments (nodes 3, 6, 9)
    // and, with river, two river nodes. Every 3D field starts away from its
    // cold-start value, so the start shows.
    void set_up(bool baroclinic, int iden, int nope, bool river) {
        global::CBaroclinic = baroclinic;
        global::IDEN = iden;
        global::RES_BC_FLAG = iden;
        const int neta = nope > 0 ? 3 : 0;
        build_columns(grid_nodes(100.0, 10.0), grid_elements, nfen, 0.0, neta, rivers);
        if (HasFatalFailure()) return;
        sizes::MNETA = 3;
        global::alloc_main2();
        global::C3D = true;
        global_3dvs::Eqnstate = 1;
        sizes::INPUTDIR = dir.path().string();
        boundaries::nope = nope;
        boundaries::neta = neta;
        if (boundaries::nbd.allocated()) hyloma::deallocate(boundaries::nbd);
        hyloma::allocate(boundaries::nbd, "nbd", 3, 0);
        for (int j = 1; j <= 3; ++j) boundaries::nbd(j) = boundary_nodes[j - 1];
        boundaries::bndbcriver = river;
        boundaries::totalbcrivernodes = river ? rivers : 0;
        for (int i = 1; i <= np; ++i) global::eta2(i) = 0.1 * i;
        using namespace global;
        bcstatim = 0.5;
        sbcstatim = 0.75;
        tbcstatim = 1.0;
        ttbcstatim = 1.25;
        rbctimeinc = 3600.0;
        sbctimeinc = 7200.0;
        tbctimeinc = 10800.0;
        ttbctimeinc = 14400.0;
        using namespace global_3dvs;
        q.fill(Complex(1.0, 2.0));
        qkp1.fill(Complex(1.0, 2.0));
        wz.fill(3.0);
        wzkp1.fill(3.0);
        q20.fill(4.0);
        l.fill(5.0);
        bpg.fill(Complex(6.0, 7.0));
        qsurf.fill(8.0);
        qsurfkp1.fill(9.0);
        for (auto* a : {&uu, &vv, &dafluxx, &dafluxy, &duu, &duv, &dvv, &bsx, &bsy}) a->fill(10.0);
    }
};

// --- Which files each run reads ----------------------------------------------------

struct FileCase {
    const char* name;
    bool baroclinic;
    int iden;
    int nope;
    int lnm_flag;   // BCFLAG_LNM
    int temp_flag;  // BCFLAG_TEMP
    bool river;
    std::vector<int> files;  // units of the files read
};

bool reads(const FileCase& c, int unit) {
    for (int u : c.files)
        if (u == unit) return true;
    return false;
}

// Only the files of the case are written, each with exactly the record
// sets the run must read: a file read that should not be fails the start
// at its missing file, and every file read must be read to its end.
TEST_F(ColdStart3D, EachRunReadsItsFilesAndTheirFirstRecordSets) {
    const FileCase cases[] = {
        {"barotropic, river: the first line of fort.39 only", false, 0, 1, 1, 1, true, {39}},
        {"IDEN 1, level of no motion from fort.35", true, 1, 1, 1, 0, false, {11, 35}},
        {"IDEN 3 without an elevation boundary: the heat flux only", true, 3, 0, 1, 1, false, {11, 38}},
        {"IDEN -2, level of no motion from the surface, river header only", true, -2, 1, 3, 0, true, {11, 39}},
        {"IDEN 4, every file", true, 4, 1, 1, 1, true, {11, 35, 36, 37, 38, 39}},
        {"IDEN -4: one fixed fort.35 set, no heat flux", true, -4, 1, 1, 1, false, {11, 35}},
        {"IDEN 2, surface level of no motion, river salinity", true, 2, 1, 3, 0, true, {11, 36, 39}},
        {"IDEN 3 without a heat flux, river temperature", true, 3, 1, 1, 0, true, {11, 35, 37, 39}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_up(c.baroclinic, c.iden, c.nope, c.river);
        global::BCFLAG_LNM = c.lnm_flag;
        global::BCFLAG_TEMP = c.temp_flag;
        for (const char* f : {"fort.11", "fort.35", "fort.36", "fort.37", "fort.38", "fort.39"})
            std::remove((dir / f).string().c_str());
        if (reads(c, 11)) write_file(dir / "fort.11", density_file(c.iden));
        if (reads(c, 35)) write_file(dir / "fort.35", lnm_file(c.iden > 0 ? 2 : 1));
        if (reads(c, 36)) write_file(dir / "fort.36", profile_file(boundary_salinity));
        if (reads(c, 37)) write_file(dir / "fort.37", profile_file(boundary_temperature));
        if (reads(c, 38)) write_file(dir / "fort.38", flux_file());
        if (reads(c, 39)) write_file(dir / "fort.39", river_file(c.iden));

        const auto [status, err] = stop_and_stderr([] { coldstart_3D(); });
        ASSERT_EQ(status, -1) << err << log();

        // The forcing files stay open, read to the end of their sets.
        for (int unit : {35, 36, 37, 38, 39}) {
            EXPECT_EQ(io::units::is_open(unit), reads(c, unit)) << unit;
            if (reads(c, unit)) {
                EXPECT_TRUE(io::units::reader(unit).at_end()) << unit;
            }
        }
        EXPECT_FALSE(io::units::is_open(11));
        const bool density_heading =
            log().find("\n     INITIAL DENSITY FIELD READ IN FROM UNIT 11\n") != std::string::npos;
        EXPECT_EQ(density_heading, reads(c, 11));

        using namespace global;
        using namespace global_3dvs;
        const int a = std::abs(c.iden);
        // The initial density field, placed by the node and level of each
        // line; sigma-t from it by the linear law when IDEN is 2 to 4.
        for (int i = 1; i <= np && reads(c, 11); ++i)
            for (int k = 1; k <= nfen; ++k) {
                const double s = start_value(start_salinity, i, k), t = start_value(start_temperature, i, k);
                EXPECT_EQ(sal(i, k), a == 2 || a == 4 ? s : 0.0) << i << " " << k;
                EXPECT_EQ(temp(i, k), a == 3 || a == 4 ? t : 0.0) << i << " " << k;
                const double density = a == 1 ? start_value(start_sigt, i, k)
                                              : baroclinic_3d::linear_density(a, sal(i, k), temp(i, k)) - 1000.0;
                EXPECT_EQ(sigt(i, k), density) << i << " " << k;
            }
        // The level of no motion: two sets with IDEN > 0, one fixed set
        // with IDEN < 0, or the surface at each boundary node.
        for (int j = 1; j <= 3 && c.baroclinic && c.nope > 0; ++j) {
            const double from_surface = 0.1 * boundary_nodes[j - 1];
            if (c.iden > 0) {
                EXPECT_EQ(lnm_bc1(j), c.lnm_flag == 1 ? lnm_value(1, j) : from_surface) << j;
                EXPECT_EQ(lnm_bc2(j), c.lnm_flag == 1 ? lnm_value(2, j) : from_surface) << j;
                EXPECT_EQ(lnm_bc(j), 0.0);
            } else {
                EXPECT_EQ(lnm_bc(j), c.lnm_flag == 1 ? lnm_value(1, j) : from_surface) << j;
                EXPECT_EQ(lnm_bc1(j), 0.0);
            }
        }
        if (reads(c, 35) && c.iden > 0) {
            EXPECT_EQ(rbctime1, 43200.0);
            EXPECT_EQ(rbctime2, 46800.0);
        }
        for (int j = 1; j <= boundaries::neta; ++j)
            for (int k = 1; k <= nfen; ++k) {
                const bool s = reads(c, 36), t = reads(c, 37);
                EXPECT_EQ(ressal1(j, k), s ? profile_value(boundary_salinity, 1, j, k) : 0.0) << j << " " << k;
                EXPECT_EQ(ressal2(j, k), s ? profile_value(boundary_salinity, 2, j, k) : 0.0) << j << " " << k;
                EXPECT_EQ(restemp1(j, k), t ? profile_value(boundary_temperature, 1, j, k) : 0.0) << j << " " << k;
                EXPECT_EQ(restemp2(j, k), t ? profile_value(boundary_temperature, 2, j, k) : 0.0) << j << " " << k;
            }
        if (reads(c, 36)) {
            EXPECT_EQ(sbctime1, 64800.0);
            EXPECT_EQ(sbctime2, 72000.0);
        }
        if (reads(c, 37)) {
            EXPECT_EQ(tbctime1, 86400.0);
            EXPECT_EQ(tbctime2, 97200.0);
        }
        if (reads(c, 38)) {
            EXPECT_EQ(ttbctime1, 108000.0);
            EXPECT_EQ(ttbctime2, 122400.0);
        }
        for (int i = 1; i <= np; ++i) {
            EXPECT_EQ(q_heat1(i), reads(c, 38) ? flux_value(1, i) : 0.0) << i;
            EXPECT_EQ(q_heat2(i), reads(c, 38) ? flux_value(2, i) : 0.0) << i;
        }
        // The rivers: the first line always, the sets with IDEN 2 to 4.
        if (reads(c, 39)) {
            EXPECT_EQ(rivbctiminc, 1800.0);
            EXPECT_EQ(rivbcstatim, 0.25);
            EXPECT_EQ(rivbctime1, 21600.0);
            EXPECT_EQ(rivbctime2, 23400.0);
        }
        for (int j = 1; j <= rivers; ++j)
            for (int k = 1; k <= nfen; ++k) {
                const bool s = reads(c, 39) && (c.iden == 2 || c.iden == 4);
                const bool t = reads(c, 39) && (c.iden == 3 || c.iden == 4);
                EXPECT_EQ(bcrivsaln1(j, k), s ? profile_value(river_salinity, 1, j, k) : 0.0) << j << " " << k;
                EXPECT_EQ(bcrivsaln2(j, k), s ? profile_value(river_salinity, 2, j, k) : 0.0) << j << " " << k;
                EXPECT_EQ(bcrivtempn1(j, k), t ? profile_value(river_temperature, 1, j, k) : 0.0) << j << " " << k;
                EXPECT_EQ(bcrivtempn2(j, k), t ? profile_value(river_temperature, 2, j, k) : 0.0) << j << " " << k;
            }

        // The surface heat flux of a temperature run starts at 0.
        const bool heat = c.baroclinic && (a == 3 || a == 4);
        for (int i = 1; i <= np; ++i) {
            EXPECT_EQ(qsurf(i), heat ? 0.0 : 8.0) << i;
            EXPECT_EQ(qsurfkp1(i), heat ? 0.0 : 9.0) << i;
        }
        // At rest, the turbulence not yet started.
        for (int i = 1; i <= np; ++i) {
            for (auto* f : {&uu, &vv, &dafluxx, &dafluxy, &duu, &duv, &dvv, &bsx, &bsy}) EXPECT_EQ((*f)(i), 0.0);
            for (int k = 1; k <= nfen; ++k) {
                EXPECT_EQ(q(i, k), Complex(0.0, 0.0));
                EXPECT_EQ(qkp1(i, k), Complex(0.0, 0.0));
                EXPECT_EQ(wz(i, k), 0.0);
                EXPECT_EQ(wzkp1(i, k), 0.0);
                EXPECT_EQ(q20(i, k), -9999.0);
                EXPECT_EQ(l(i, k), -9999.0);
                EXPECT_EQ(bpg(i, k), Complex(0.0, 0.0));
            }
            if (!c.baroclinic) {
                EXPECT_EQ(dasigt(i), 0.0);
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ColdStart3D, TheTwoDimensionalColdStartStartsThe3DStateLast) {
    set_up(false, 0, 0, true);
    write_file(dir / "fort.39", river_file(0));
    coldstart();
    EXPECT_TRUE(io::units::is_open(39));
    EXPECT_EQ(global::rivbctime1, 21600.0);
    EXPECT_EQ(global_3dvs::q20(5, 2), -9999.0);
    EXPECT_EQ(global_3dvs::q(5, 2), Complex(0.0, 0.0));
    EXPECT_EQ(global_3dvs::lvn(2), 1.0);
}

// Forms 2 and 3 of the heat flux: one read of all nodes' groups, laid out
// over lines at will, each component entering with its own sign. The
// components 1, 2, 4, 8, ... of node i (times i and the set number) make
// every sign show: form 2 gives -39 and form 3 gives 13 per unit.
TEST_F(ColdStart3D, SurfaceHeatFluxFormsCombineTheirComponents) {
    for (const auto& [form, per_node, unit_flux] : {std::tuple{2, 6, -39.0}, std::tuple{3, 4, 13.0}}) {
        SCOPED_TRACE(form);
        set_up(true, 3, 0, false);
        global::BCFLAG_TEMP = form;
        write_file(dir / "fort.11", density_file(3));
        std::string text;
        for (int s = 1; s <= 2; ++s) {
            for (int i = 1; i <= np; ++i) {
                text += std::to_string(i);
                for (int v = 0; v < per_node; ++v) text += (v == 2 ? "\n" : " ") + num(s * i * std::ldexp(1.0, v));
                text += i % 2 == 0 ? "\n" : " ";
            }
            text += " end of set\n";
        }
        write_file(dir / "fort.38", text);
        coldstart_3D();
        for (int i = 1; i <= np; ++i) {
            EXPECT_EQ(global::q_heat1(i), unit_flux * i) << i;
            EXPECT_EQ(global::q_heat2(i), 2.0 * unit_flux * i) << i;
        }
        EXPECT_TRUE(io::units::reader(38).at_end());
        TearDown();
        SetUp();
    }
}

// --- The set-up from the state --------------------------------------------------------

// The depth mean of sigma-t by the trapezoid rule over uneven levels, exact
// for a profile linear in sigma (the mean is its value at sigma 0); the
// weights of the levels.
TEST_F(ColdStart3D, SetUpTakesTheDepthMeanOfSigmaTAndTheLevelWeights) {
    set_up(true, 1, 0, false);
    using namespace global_3dvs;
    const double levels[] = {-1.0, -0.5, 0.25, 1.0};
    hyloma::deallocate(sigma);
    hyloma::deallocate(sigt);
    hyloma::deallocate(inm);
    hyloma::deallocate(lvn);
    NFEN = 4;
    hyloma::allocate(sigma, "sigma", 4, 0.0);
    hyloma::allocate(sigt, "sigt", sizes::MNP, 4, 0.0);
    hyloma::allocate(inm, "inm", 4, 3, 0.0);
    hyloma::allocate(lvn, "lvn", 4, 0.0);
    for (int k = 1; k <= 4; ++k) sigma(k) = levels[k - 1];
    for (int i = 1; i <= np; ++i)
        for (int k = 1; k <= 4; ++k) sigt(i, k) = 20.0 + i + (4.0 - i) * sigma(k);

    vsstup();

    for (int i = 1; i <= np; ++i) EXPECT_EQ(global::dasigt(i), 20.0 + i) << i;
    // sigma-t of IDEN 1 is the field read, not the equation of state's.
    EXPECT_EQ(sigt(2, 4), 24.0);
    EXPECT_EQ(lvn(1), 0.25);
    EXPECT_EQ(lvn(2), 0.625);
    EXPECT_EQ(lvn(4), 0.375);
    EXPECT_EQ(inm(2, 1), 0.5 / 6.0);
    EXPECT_DOUBLE_EQ(inm(2, 2), 1.25 / 3.0);
    EXPECT_EQ(inm(2, 3), 0.75 / 6.0);

    // Without density the mean is 0.
    global::CBaroclinic = false;
    global::IDEN = 0;
    vsstup();
    for (int i = 1; i <= np; ++i) EXPECT_EQ(global::dasigt(i), 0.0) << i;
}

// --- Refusals --------------------------------------------------------------------

TEST_F(ColdStart3D, LevelCountOfTheDensityFileMustMatchTheGrid) {
    set_up(true, 1, 0, false);
    write_file(dir / "fort.11", density_file(1, 4));
    const auto [status, err] = stop_and_stderr([] { coldstart_3D(); });
    EXPECT_EQ(status, 1);
    const std::string frame =
        "\n  ***** INVALID INPUT IN THE DENSITY INITIAL CONDITION FILE (UNIT 11) *****\n"
        "  ***** NVN =    4 MUST MATCH NFEN =    3 *****\n"
        "          ****** RUN TERMINATED ******\n";
    EXPECT_NE(log().find(frame + "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n"), std::string::npos) << log();
    EXPECT_NE(screen().find(frame), std::string::npos) << screen();
    // No node line was read.
    EXPECT_EQ(global_3dvs::sigt(1, 1), 0.0);
}

// A line of "fort.11" in the wrong place: a node or level outside the mesh
// and the grid, a node and level named twice (so another is never named), a
// file that ends early, a value that is not a number.
TEST_F(ColdStart3D, BadDensityFilesAreRefusedNamingTheLineAndValue) {
    const std::string good = density_file(1);
    auto with_line = [&](int line, const std::string& text) {
        std::size_t at = 0;
        for (int n = 1; n < line; ++n) at = good.find('\n', at) + 1;
        return good.substr(0, at) + text + "\n" + good.substr(good.find('\n', at) + 1);
    };
    const std::string path = (dir / "fort.11").string();
    struct BadFile {
        std::string text;
        int status;
        std::string message;  // in the log (status 1) or on the error stream (status 2)
    };
    const BadFile cases[] = {
        {with_line(5, "0 2 21.0"), 1,
         "ERROR: coldstart_3D: At line 5 of file " + path + ": the node number 0 is not a node of the mesh (1 to 9)."},
        {with_line(30, "10 1 21.0"), 1,
         "ERROR: coldstart_3D: At line 30 of file " + path + ": the node number 10 is not a node of the mesh (1 to 9)."},
        {with_line(7, "2 4 21.0"), 1,
         "ERROR: coldstart_3D: At line 7 of file " + path +
             ": the level number 4 is not a level of the vertical grid (1 to 3)."},
        {with_line(6, "2 0 21.0"), 1,
         "ERROR: coldstart_3D: At line 6 of file " + path +
             ": the level number 0 is not a level of the vertical grid (1 to 3)."},
        {with_line(9, "2 2 21.0"), 1,
         "ERROR: coldstart_3D: The file " + path +
             " gives no value for node 2 at level 1: its 27 lines must name every node and level once."},
        {good.substr(0, good.rfind("9 1")), 2,
         "At line 29 of file " + path + ": end of file reached while reading values (node line 27 of 27)"},
        {with_line(12, "3 1 nan"), 1,
         "ERROR: coldstart_3D: At line 12 of file " + path + ": the sigma-t of node 3 at level 1 nan is not a finite number."},
        {with_line(12, "3 1 heavy"), 2, "At line 12 of file " + path + ": cannot read 'heavy'"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.message);
        set_up(true, 1, 0, false);
        write_file(dir / "fort.11", c.text);
        const auto [status, err] = stop_and_stderr([] { coldstart_3D(); });
        EXPECT_EQ(status, c.status);
        if (c.status == 1) {
            EXPECT_NE(log().find(c.message + "\n"), std::string::npos) << log();
        } else {
            EXPECT_EQ(err.find(c.message), 0u) << err;
        }
        TearDown();
        SetUp();
    }
}

// A forcing file missing, ending inside a record set, or whose river
// records would not move forward in time.
TEST_F(ColdStart3D, ForcingFilesThatEndEarlyOrStandStillAreRefused) {
    struct BadForcing {
        const char* file;
        std::string text;
        std::string message;  // the start of the error stream's text
    };
    const std::string lnm = lnm_file(2);
    const std::string flux = flux_file();
    const std::string in = dir.path().string() + "/";
    const BadForcing cases[] = {
        {"fort.35", lnm.substr(0, lnm.rfind("9 ")),
         "At line 7 of file " + in + "fort.35: end of file reached while reading values (record set 2, "
                                     "elevation-boundary node 3 of 3)"},
        {"fort.35", lnm.substr(0, lnm.find("level of no motion, set 2")),
         "At line 4 of file " + in + "fort.35: end of file reached while reading a line of text (title line of "
                                     "record set 2)"},
        {"fort.38", flux.substr(0, flux.rfind("9 ")),
         "At line 17 of file " + in + "fort.38: end of file reached while reading values (record set 2, node 9 of 9)"},
        {"fort.39", "0.0 0.25\n",
         "The record interval on line 1 of the river salinity and temperature file '" + in +
             "fort.39': it must be a positive number of seconds, not 0.0000000000000000"},
        {"fort.39", "-60 0.25\n",
         "The record interval on line 1 of the river salinity and temperature file '" + in +
             "fort.39': it must be a positive number of seconds, not -60.000000000000000"},
        {"fort.39", "1800 0.25\n 1 2 3 4 5 6\n 1 2 3\n",
         "At line 3 of file " + in + "fort.39: end of file reached while reading values (record set 1, river node "
                                     "2 of 2)"},
        {"fort.36", "", "Cannot open the 3D input file '" + in + "fort.36'"},
    };
    for (const BadForcing& c : cases) {
        SCOPED_TRACE(c.message);
        set_up(true, 4, 1, true);
        global::BCFLAG_LNM = 1;
        global::BCFLAG_TEMP = 1;
        write_file(dir / "fort.11", density_file(4));
        write_file(dir / "fort.35", lnm);
        if (std::string(c.file) != "fort.36") {
            write_file(dir / "fort.36", profile_file(boundary_salinity));
            write_file(dir / "fort.37", profile_file(boundary_temperature));
        } else {
            std::remove((dir / "fort.36").string().c_str());
        }
        write_file(dir / "fort.38", flux);
        write_file(dir / "fort.39", river_file(4));
        if (!c.text.empty()) write_file(dir / c.file, c.text);
        const auto [status, err] = stop_and_stderr([] { coldstart_3D(); });
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.find(c.message), 0u) << err;
        TearDown();
        SetUp();
    }
}

}  // namespace
