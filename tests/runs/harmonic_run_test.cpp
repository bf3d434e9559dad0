// Whole runs with harmonic analysis: the closed-end tidal channel, whose M2
// amplitude and phase in "fort.53" must meet the analytic standing wave;
// the exact text and line widths of the result files of a small channel
// with stations and the extremes block in the log; and the runs that write
// fewer files, or none, and say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"

namespace {

using namespace basin_case;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr double pi = 3.141592653589793;
constexpr double m2 = 1.405189e-4;  // rad/s
constexpr double period = 2.0 * pi / m2;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct HarmonicRunDir {
    int status = -1;
    std::string log;
    std::string out;
    TempDir dir;
    bool has(const std::string& name) const { return std::filesystem::exists(dir / name); }
    std::string file(const std::string& name) const { return read_file(dir / name); }
};

// Runs the program on the basin with the run control rows given.
void run_basin(HarmonicRunDir& run, const Basin& b, const control_case::Rows& r) {
    write_file(run.dir / "fort.14", mesh_text(b));
    write_file(run.dir / "fort.15", control_case::control_file(r));
    const auto result = testing_support::run_program(run.dir.path(), {});
    run.status = result.status;
    run.out = result.out;
    run.log = read_file(run.dir / "fort.16");
}

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(HarmonicRun, ClosedEndOfTheTidalChannelMeetsTheStandingWave) {
    // The channel of the tidal channel tests: 50 km long, 10 m deep, linear
    // and frictionless, forced by M2 at its mouth after a ramp of two days.
    // Six periods are analysed from day 4 on, a sample every step: by then
    // the free oscillation that the ramp sets off, which nothing damps,
    // has too little left to move the fit.
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    const double a = 0.5, g = 9.81, L = 50000.0;
    const double kL = m2 / std::sqrt(g * 10.0) * L;
    control_case::Rows r = linear_channel::rows();
    r.dramp = "2.0";
    const double start = 4.0;
    const double end = (start * 86400.0 + 6.0 * period) / 86400.0;
    r.rnday = number(end + 0.001);
    r.tides = tide_rows(channel, m2, a);
    r.end_rows = "1  ! NFREQ\nM2\n" + number(m2) + " 1.0 0.0\n" + number(start) + " " + number(end) +
                 " 1 0.0  ! THAS THAF NHAINC FMV\n0 0 1 0  ! NHASE NHASV NHAGE NHAGV\n0 0\n1 0 1.0e-12 100\n";
    HarmonicRunDir run;
    run_basin(run, channel, r);
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);

    // fort.53: the constituent table, the node count, then per node its
    // label and one amplitude/phase line.
    const std::vector<std::string> lines = lines_of(run.file("fort.53"));
    ASSERT_EQ(lines.size(), 3u + 2u * 63u);
    EXPECT_EQ(lines[0], "           1");
    EXPECT_EQ(lines[2], "          63");
    for (int j = 0; j < 3; ++j) {
        const int node = channel.node(20, j);
        const std::size_t at = 3 + 2 * static_cast<std::size_t>(node - 1);
        EXPECT_EQ(std::stoi(lines[at]), node);
        double amplitude = 0.0, phase = 0.0;
        ASSERT_EQ(std::sscanf(lines[at + 1].c_str(), "%lf %lf", &amplitude, &phase), 2) << lines[at + 1];
        // a / cos(kL), in phase with the forcing: within 0.5% and 0.5
        // degrees (a phase just below 360 is a small lead).
        EXPECT_NEAR(amplitude / (a / std::cos(kL)), 1.0, 0.005) << amplitude;
        const double lag = phase > 180.0 ? phase - 360.0 : phase;
        EXPECT_LT(std::fabs(lag), 0.5) << phase;
    }
}

TEST(HarmonicRun, BoundaryNodesReturnTheirForcedSeriesToThePrintedDigits) {
    // Three constituents at the open boundary of a short channel, each with
    // a nodal factor and an equilibrium argument of its own and a phase per
    // node, on a harmonic clock that starts 0.15 days before the model's.
    // No ramp: the boundary nodes carry the series exactly, so the analysis
    // of the same constituents over one day must give back every amplitude
    // and phase as written, to the last printed digit.
    struct Constituent {
        const char* name;
        double amig, ff, face;
        double emo[3], efa[3];  // in boundary order: nodes 3, 2, 1
    };
    const Constituent tides[3] = {
        {"M2", 1.405189e-4, 0.97, 212.5, {0.55, 0.45, 0.35}, {33.5, 77.25, 124.75}},
        {"K1", 7.292117e-5, 1.12, 38.25, {0.21, 0.26, 0.17}, {-18.0, 11.5, 201.0}},
        {"M4", 2.810378e-4, 0.94, 301.0, {0.042, 0.037, 0.031}, {95.0, 160.5, 250.25}},
    };
    const Basin channel{5, 3, 20000.0, 4000.0, [](double, double) { return 10.0; }};
    control_case::Rows r = basin_case::quiet_rows();
    r.nolibf = "0";
    r.friction = "0.0005";
    r.cori = "0.0";
    r.dtdp = "120.0";
    r.nramp = "0";
    r.statim = "0.25";
    r.reftim = "0.1";
    r.rnday = "1.2";
    std::string rows = "0                     ! NTIF\n3                     ! NBFR\n";
    std::string analysis = "3  ! NFREQ\n";
    for (const Constituent& c : tides) {
        const std::string line = number(c.amig) + " " + number(c.ff) + " " + number(c.face) + "\n";
        rows += std::string(c.name) + "\n" + line;
        analysis += std::string(c.name) + "\n" + line;
    }
    for (const Constituent& c : tides) {
        rows += std::string(c.name) + "\n";
        for (int k = 0; k < 3; ++k) rows += number(c.emo[k]) + " " + number(c.efa[k]) + "\n";
    }
    r.tides = rows + "110.0                     ! ANGINN\n";
    r.end_rows = analysis + "0.35 1.35 3 0.0  ! THAS THAF NHAINC FMV\n0 0 1 0  ! NHASE NHASV NHAGE NHAGV\n0 0\n"
                            "1 0 1.0e-12 100\n";
    HarmonicRunDir run;
    run_basin(run, channel, r);
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);

    const std::vector<std::string> lines = lines_of(run.file("fort.53"));
    ASSERT_EQ(lines.size(), 5u + 4u * 15u);
    const int boundary_nodes[3] = {3, 2, 1};
    for (int k = 0; k < 3; ++k) {
        const int node = boundary_nodes[k];
        SCOPED_TRACE(node);
        const std::size_t at = 5 + 4 * static_cast<std::size_t>(node - 1);
        ASSERT_EQ(std::stoi(lines[at]), node);
        for (int j = 0; j < 3; ++j) {
            double amplitude = 0.0, phase = 0.0;
            ASSERT_EQ(std::sscanf(lines[at + 1 + j].c_str(), "%lf %lf", &amplitude, &phase), 2);
            const double efa = tides[j].efa[k] < 0.0 ? tides[j].efa[k] + 360.0 : tides[j].efa[k];
            // Half a unit of the last printed digit.
            EXPECT_NEAR(amplitude, tides[j].emo[k], 0.5e-8 * tides[j].emo[k]) << tides[j].name << ": " << lines[at + 1 + j];
            EXPECT_NEAR(phase, efa, 0.5e-4) << tides[j].name << ": " << lines[at + 1 + j];
        }
    }
}

// A channel of 5 x 2 nodes forced by M2 at its mouth, two elevation and
// one velocity station, the steady term, M2 and a short-named constituent
// analysed from day 0.5 to the end at day 1.5, every second step, with the
// mean and variance check over the last half of the window.
const Basin small{5, 2, 4000.0, 1000.0, [](double x, double) { return 5.0 - 0.0005 * x; }};

control_case::Rows small_rows(const std::string& analysis) {
    control_case::Rows r = basin_case::quiet_rows();
    r.dtdp = "120.0";
    r.rnday = "1.5";
    r.dramp = "0.25";
    r.nolibf = "1";
    r.friction = "0.0025";
    r.cori = "0.0";
    r.tides = tide_rows(small, m2, 0.3);
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    r.outputs = off + "2  ! NSTAE\n3000.0 250.0\n1000.0 750.0\n" + off + "1  ! NSTAV\n2000.0 500.0\n" + off + off;
    r.end_rows = analysis + "0 0\n1 0 1.0e-12 100\n";
    return r;
}

const std::string small_analysis =
    "3  ! NFREQ\nSTEADY\n0.0 1.0 0.0\nM2\n" + number(m2) + " 1.02 123.4\nO1\n0.6759774e-4 0.83 45.0\n" +
    "0.5 1.5 2 0.5  ! THAS THAF NHAINC FMV\n";

// The node values of "fort.53" after its constituent table, and the
// extremes block of the log, as this run gives them.
const std::string golden_53 = R"(          10
           1
  -1.09573833E-005      0.0000
   2.94098314E-001    123.3996
   2.58208429E-005     35.8210
           2
  -1.09573833E-005      0.0000
   2.94098314E-001    123.3996
   2.58208429E-005     35.8210
           3
   5.42105730E-006      0.0000
   2.94583983E-001    123.4121
   4.47656855E-006    252.3524
           4
   5.37120442E-006      0.0000
   2.94593510E-001    123.4127
   4.40781189E-006    252.8337
           5
   3.09180211E-005      0.0000
   2.94942450E-001    123.4148
   3.38565882E-005    224.8585
           6
   3.01400417E-005      0.0000
   2.94938901E-001    123.4156
   3.32637122E-005    224.9694
           7
   4.47095044E-005      0.0000
   2.95206666E-001    123.4227
   5.61147080E-005    223.7039
           8
   4.53606546E-005      0.0000
   2.95224364E-001    123.4238
   5.72796788E-005    223.6888
           9
   5.75295966E-005      0.0000
   2.95310111E-001    123.4192
   6.69227319E-005    223.4287
          10
   5.52077486E-005      0.0000
   2.95302741E-001    123.4204
   6.52864778E-005    223.4237
)";
const std::string golden_extremes = R"(


     THE LARGEST VALUES OF THE RATIO RESYNTHESIZED ELEV TIME SERIES/RAW TIME SERIES:

           AVERAGE ELEVATION RATIO =   0.1000535E+01 AT NODE        1
          VARIANCE ELEVATION RATIO =   0.1001159E+01 AT NODE        9

     THE LOWEST VALUES OF THE RATIO RESYNTHESIZED ELEV TIME SERIES/RAW TIME SERIES:

           AVERAGE ELEVATION RATIO =   0.9880254E+00 AT NODE        9
          VARIANCE ELEVATION RATIO =   0.9999078E+00 AT NODE        1



     THE LARGEST VALUES OF THE RATIO RESYNTHESIZED VEL TIME SERIES/RAW TIME SERIES:

          AVERAGE U VELOCITY RATIO =   0.1000000E+01 AT NODE        9
         VARIANCE U VELOCITY RATIO =   0.1000000E+01 AT NODE        9
          AVERAGE V VELOCITY RATIO =   0.1000000E+01 AT NODE        1
         VARIANCE V VELOCITY RATIO =   0.1000000E+01 AT NODE        1


     THE LOWEST VALUES OF THE RATIO RESYNTHESIZED VEL TIME SERIES/RAW TIME SERIES:

          AVERAGE U VELOCITY RATIO =   0.9741804E+00 AT NODE        7
         VARIANCE U VELOCITY RATIO =   0.9110890E+00 AT NODE        7
          AVERAGE V VELOCITY RATIO =   0.1000000E+01 AT NODE        1
         VARIANCE V VELOCITY RATIO =   0.1000000E+01 AT NODE        1
)";

TEST(HarmonicRun, ResultFilesOfASmallChannelInTheirExactLayouts) {
    HarmonicRunDir run;
    run_basin(run, small, small_rows(small_analysis + "1 1 1 1  ! NHASE NHASV NHAGE NHAGV\n"));
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);

    const std::string table =
        "           3\n"
        "     0.0000000000E+00  1.0000000   0.00000000 STEADY    \n"
        "     0.1405189000E-03  1.0200000 123.40000000 M2        \n"
        "     0.6759774000E-04  0.8300000  45.00000000 O1        \n";
    EXPECT_EQ(run.file("fort.53"), table + golden_53);
    EXPECT_EQ(run.file("fort.51").substr(0, table.size() + 13), table + "           2\n");
    // Stations are labelled by their number.
    const std::vector<std::string> e = lines_of(run.file("fort.51"));
    ASSERT_EQ(e.size(), 5u + 2u * 4u);
    EXPECT_EQ(e[5], "           1");
    EXPECT_EQ(e[9], "           2");

    // fort.52 and fort.54: u and v on one line of 60 columns.
    for (const char* name : {"fort.52", "fort.54"}) {
        const std::vector<std::string> v = lines_of(run.file(name));
        const std::size_t points = std::string(name) == "fort.52" ? 1 : 10;
        ASSERT_EQ(v.size(), 5u + points * 4u) << name;
        for (std::size_t p = 0; p < points; ++p) {
            EXPECT_EQ(std::stoul(v[5 + 4 * p]), p + 1) << name;
            for (std::size_t k = 1; k <= 3; ++k) EXPECT_EQ(v[5 + 4 * p + k].size(), 60u) << name << v[5 + 4 * p + k];
        }
    }

    // fort.55: the node count; per node its number and the elevation line;
    // then per node its number, the u line and the v line, 105 columns
    // (the last 1x of the format writes nothing).
    const std::vector<std::string> mv = lines_of(run.file("fort.55"));
    ASSERT_EQ(mv.size(), 1u + 10u * 2u + 10u * 3u);
    EXPECT_EQ(mv[0], "          10");
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(std::stoul(mv[1 + 2 * i]), i + 1);
        EXPECT_EQ(mv[2 + 2 * i].size(), 105u) << mv[2 + 2 * i];
        EXPECT_EQ(std::stoul(mv[21 + 3 * i]), i + 1);
        EXPECT_EQ(mv[22 + 3 * i].size(), 105u);
        EXPECT_EQ(mv[23 + 3 * i].size(), 105u);
    }

    // The extremes of the resynthesis check in the log.
    EXPECT_TRUE(run.log.ends_with(golden_extremes)) << run.log.substr(run.log.size() - 3000);
}

TEST(HarmonicRun, RunsThatWriteFewerFilesOrNoneSayWhy) {
    const std::string all = "1 1 1 1  ! NHASE NHASV NHAGE NHAGV\n";
    const std::string analysis_every_step = "3  ! NFREQ\nSTEADY\n0.0 1.0 0.0\nM2\n" + number(m2) +
                                            " 1.02 123.4\nO1\n0.6759774e-4 0.83 45.0\n";
    struct Case {
        const char* name;
        std::string analysis;
        int status;
        std::vector<std::string> written;
        std::vector<std::string> messages;  // in this order in the log
    };
    const std::string never = "WARNING: initHarmonicParameters: NHAINC = 0 is not a positive number of time steps: "
                              "no harmonic analysis sample will be taken and no harmonic results will be written.";
    const std::string no_samples =
        "WARNING: solveHarmonicAnalysis: No harmonic analysis samples were taken; harmonic results are not written.";
    const std::vector<Case> cases = {
        {"a selector that no writer has", small_analysis + "1 1 1 4  ! NHASE NHASV NHAGE NHAGV\n", 0,
         {"fort.51", "fort.52", "fort.53", "fort.55"},
         {"WARNING: checkHarmonicParameters: NHAGV = 4 is not an output format this version writes: the full "
          "domain velocity harmonic analysis (\"fort.54\") will not be written.",
          "ERROR: writeOutHarmonicArrays: Invalid harmonic analysis format specifier: 4."}},
        {"FMV of 0.001", analysis_every_step + "0.5 1.5 2 0.001\n" + all, 0,
         {"fort.51", "fort.52", "fort.53", "fort.54"}, {}},
        {"a mean and variance period after the run", analysis_every_step + "0.5 3.0 2 0.2\n" + all, 0,
         {"fort.51", "fort.52", "fort.53", "fort.54"},
         {"WARNING: solveHarmonicAnalysis: No time steps fell in the mean and variance period; the resynthesis "
          "check is skipped and \"fort.55\" is not written."}},
        {"no station of the station analysis", analysis_every_step + "0.5 1.5 2 0.0\n1 0 0 0\n", 0, {"fort.51"},
         {}},
        {"a window that the run does not reach", analysis_every_step + "1.6 2.5 2 0.5\n" + all, 0, {}, {}},
        {"no sample in the window", analysis_every_step + "1.4 1.5 500 0.5\n" + all, 0, {}, {no_samples}},
        {"a sampling interval of no steps", analysis_every_step + "0.5 1.5 0 0.5\n" + all, 0, {},
         {never, no_samples}},
        {"a repeated constituent",
         "3\nSTEADY\n0.0 1.0 0.0\nM2\n" + number(m2) + " 1.0 0.0\nM2 AGAIN\n" + number(m2) +
             " 1.0 0.0\n0.5 1.5 2 0.5\n" + all,
         1, {},
         {"ERROR: solveHarmonicAnalysis: The normal matrix of the harmonic analysis is singular at row 4, the "
          "cosine term of constituent 3 (M2 AGAIN): a repeated or zero frequency, or a window too short to "
          "separate the constituents. No harmonic results are written.",
          "ERROR: harmonicTerminate: HYLOMA terminating."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control_case::Rows r = small_rows(c.analysis);
        // The station analysis without stations.
        if (std::string(c.name) == "no station of the station analysis") {
            const std::string off = "0 0.0 0.0 0                     ! output off\n";
            r.outputs = off + "0\n" + off + "0\n" + off + off;
        }
        HarmonicRunDir run;
        run_basin(run, small, r);
        EXPECT_EQ(run.status, c.status) << run.log.substr(run.log.size() > 2000 ? run.log.size() - 2000 : 0);
        for (const char* name : {"fort.51", "fort.52", "fort.53", "fort.54", "fort.55"}) {
            const bool expected = std::find(c.written.begin(), c.written.end(), name) != c.written.end();
            EXPECT_EQ(run.has(name), expected) << name;
        }
        std::size_t at = 0;
        for (const std::string& m : c.messages) {
            const std::size_t next = run.log.find(m + "\n", at);
            EXPECT_NE(next, std::string::npos) << m << "\n" << run.log.substr(run.log.size() > 2000 ? run.log.size() - 2000 : 0);
            if (next != std::string::npos) at = next;
        }
        if (std::string(c.name) == "no station of the station analysis") {
            EXPECT_EQ(run.file("fort.51"),
                      "           3\n"
                      "     0.0000000000E+00  1.0000000   0.00000000 STEADY    \n"
                      "     0.1405189000E-03  1.0200000 123.40000000 M2        \n"
                      "     0.6759774000E-04  0.8300000  45.00000000 O1        \n"
                      "           0\n");
        }
    }
}

}  // namespace
