// The tidal and boundary forcing rows of the run control file, read from
// in-memory text on a small mesh with an elevation boundary of three nodes
// and two flux boundaries on either side of a land boundary (node labels 11
// to 19, not the node indices 1 to 9): the tidal potential constituents with
// their echo and the NTIF/NTIP check, the load tide file "fort.24", the
// elevation boundary constituents with the verification echo after the
// flow-boundary set-up, the flux constituents walked over the set-up's
// entries, and the faults that end the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "support/mesh_setup.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::stop_and_stderr;
using testing_support::stop_status;
using testing_support::write_file;

constexpr double deg = 0.017453292519943295;
constexpr double two_pi = 6.283185307179586;

// A 3 x 3 grid 100 m apart; label 10 + i is node i, at column (i - 1) % 3
// and row (i - 1) / 3. The elevation boundary runs down the right side (19,
// 16, 13); the flow boundary is a flux segment along the top (19, 18, 17), land
// down the left side (17, 14, 11) and a second flux segment along the bottom
// (11, 12, 13).
std::string grid_mesh(const std::string& flow_part) {
    std::string text = "tides grid\n8 9\n";
    for (int i = 1; i <= 9; ++i)
        text += std::to_string(10 + i) + " " + std::to_string(100 * ((i - 1) % 3)) + ".0 " +
                std::to_string(100 * ((i - 1) / 3)) + ".0 5.0\n";
    const char* elements[] = {"11 12 15", "11 15 14", "12 13 16", "12 16 15",
                              "14 15 18", "14 18 17", "15 16 19", "15 19 18"};
    for (int e = 0; e < 8; ++e) text += std::to_string(e + 1) + " 3 " + elements[e] + "\n";
    return text + "1\n3\n3\n19\n16\n13\n" + flow_part;
}
const std::string flux_boundaries = "3\n9\n3 2\n19\n18\n17\n3 0\n17\n14\n11\n3 22\n11\n12\n13\n";
const std::string land_only = "1\n3\n3 0\n19\n18\n17\n";

const std::string rule = "\n " + std::string(79, '_') + "\n";
const std::string warning_head =
    "\n\n\n\n !!!!!!!!!!  WARNING - NONFATAL INPUT ERROR  !!!!!!!!!\n\n"
    " YOUR SELECTION OF NTIF AND NTIP (UNIT 15 INPUT PARAMETERS) IS INCONSISTENT\n"
    " PLEASE CHECK THESE VALUES\n";
const std::string override_text =
    "\n PROGRAM WILL OVERRIDE THE SPECIFIED INPUT AND NEGLECT TIDAL POTENTIAL TERMS\n"
    "  AND/OR RESET NTIP = 0\n\n"
    " !!!!!! EXECUTION WILL CONTINUE !!!!!!\n\n\n";
const std::string terminated = "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";

// What follows the tidal potential constituents when there are no boundary
// constituents: NBFR 0 and ANGINN 110; and rows 33 to 35 without any
// constituents.
const std::string after_ntif = "0\n110.0\n";
const std::string no_constituents = "0\n" + after_ntif;
const std::string terminating = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";

const std::string two_tidal_potential_constituents =
    "2   ! NTIF\n"
    "M2\n"
    "0.242334 0.000140518902509 0.693 1.0 10.5\n"
    "SA long name\n"
    "0.01 0.0 0.69 0.98 -45.25\n";

class TidalForcing : public testing_support::MeshSetup {
protected:
    void SetUp() override {
        MeshSetup::SetUp();
        sizes::INPUTDIR = dir.path().string();
        global::C2DDI = true;
        global::NFOVER = 1;
    }
    void TearDown() override {
        io::units::close(24);
        MeshSetup::TearDown();
    }

    // Reads the grid mesh and builds its geometry; the log starts afresh.
    void load(const std::string& flow_part = flux_boundaries) {
        ASSERT_EQ(set_up(grid_mesh(flow_part)), -1) << log();
        log_mark_ = log().size();
        screen_mark_ = screen().size();
    }

    // Reads the rows from text with NTIP as given; the stop status, -1 when
    // the reader returned.
    int read(const std::string& text, int ntip = 0) {
        global::NTIP = ntip;
        global::CTIP = ntip != 0;
        in_ = io::TextReader::from_text(text, "fort.15");
        return stop_status([this] { read_input_steps::read_tidal_forcing(in_); });
    }
    std::string rows_log() { return log().substr(log_mark_); }
    std::string rows_screen() { return screen().substr(screen_mark_); }
    // The next line of the text after the rows, "" at its end.
    std::string next_line() {
        std::string_view line;
        return in_.next_line(line) ? std::string(line) : "";
    }

    io::TextReader in_;

private:
    std::size_t log_mark_ = 0;
    std::size_t screen_mark_ = 0;
};

// The echo from the first rule to the tidal potential check.
std::string tidal_potential_echo(const std::string& count, const std::vector<std::string>& lines) {
    std::string text = rule + "\n\n TIDAL POTENTIAL FORCING INFORMATION \n\n\n\n TIDAL POTENTIAL IS FORCED FOR " +
                       count + " CONSTITUENT(S) \n";
    if (lines.empty()) return text;
    text += "\n AMPLITUDE    FREQUENCY         ETRF      NODAL FACTOR  EQU.ARG(DEG) CONSTITUENT\n\n";
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

const std::string elevation_heading = rule + "\n\n ELEVATION SPECIFIED BOUNDARY FORCING INFORMATION \n\n\n";

}  // namespace

// --- Tidal potential constituents -----------------------------------------------------

TEST_F(TidalForcing, TwoConstituentsWithoutTidalPotentialWarnAndContinueWithNfoverOne) {
    load();
    ASSERT_EQ(read(two_tidal_potential_constituents + after_ntif + "0\n"), -1) << rows_log();

    // Both are read and kept, the equilibrium arguments in radians and the
    // periods from the frequencies (0 for the steady one).
    EXPECT_EQ(global::ntif, 2);
    EXPECT_EQ(sizes::MNTIF, 2);
    EXPECT_EQ(global::tipotag(1), "M2   ");
    EXPECT_EQ(global::tipotag(2), "SA lo");
    EXPECT_EQ(global::tpk(2), 0.01);
    EXPECT_EQ(global::etrf(1), 0.693);
    EXPECT_EQ(global::fft(2), 0.98);
    EXPECT_EQ(global::facet(1), 10.5 * deg);
    EXPECT_EQ(global::facet(2), -45.25 * deg);
    EXPECT_EQ(global::pert(1), two_pi / 0.000140518902509);
    EXPECT_EQ(global::pert(2), 0.0);
    EXPECT_EQ(global::saltamp(2, 9), 0.0);
    // The tidal potential stays off.
    EXPECT_EQ(global::NTIP, 0);

    const std::string warnings = warning_head + override_text;
    const std::string echo = tidal_potential_echo(
        "    2", {"  0.2423340  0.000140518903   0.6930000      1.0000000     10.500       M2   ",
                 "  0.0100000  0.000000000000   0.6900000      0.9800000    -45.250       SA lo"});
    EXPECT_EQ(rows_log().substr(0, rows_log().find(elevation_heading)), echo + warnings);
    EXPECT_EQ(rows_screen(), warnings);
}

TEST_F(TidalForcing, TidalPotentialAndConstituentCountsMustAgree) {
    const std::string ntif0 = no_constituents + "0\n";
    const std::string ntif2 = two_tidal_potential_constituents + after_ntif + "0\n";
    struct Case {
        std::string rows;
        int ntip;
        int nfover;
        int status;
        int ntip_after;
        std::string after_echo;  // the log from the end of the echo to the next heading
    } cases[] = {
        // Tidal potential without constituents: corrected with NFOVER 1.
        {ntif0, 1, 1, -1, 0, warning_head + override_text},
        // Otherwise the run ends.
        {ntif2, 0, 0, 1, 0, warning_head + terminated + terminating},
        {ntif0, 1, 0, 1, 1, warning_head + terminated + terminating},
        // Both given: the coordinates note.
        {ntif2, 1, 0, -1, 1,
         "\n     LONGITUDES AND LATITUDES ARE USED TO COMPUTE THE TIDAL POTENTIAL FUNCTION\n"
         "       AND ARE BASED ON INPUT NODAL COORDINATES \n\n"},
        // Neither: nothing.
        {ntif0, 0, 0, -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "NTIP " << c.ntip << ", NFOVER " << c.nfover << "\n" << c.rows);
        TearDown();
        SetUp();
        load();
        global::NFOVER = c.nfover;
        EXPECT_EQ(read(c.rows, c.ntip), c.status);
        EXPECT_EQ(global::NTIP, c.ntip_after);
        const std::string log = rows_log();
        const std::string echo_end = log.find("SA lo\n") != std::string::npos ? "SA lo\n" : " CONSTITUENT(S) \n";
        const std::size_t from = log.find(echo_end) + echo_end.size();
        const std::size_t to = std::min(log.find(elevation_heading), log.size());
        EXPECT_EQ(log.substr(from, to - from), c.after_echo) << log;
    }
}

// --- The load tide file ---------------------------------------------------------------

TEST_F(TidalForcing, LoadTideFileFillsEachNodeByItsLabelInAnyOrder) {
    load();
    // Per constituent four heading lines, then nine node lines by label in a
    // scrambled order, phases in degrees. The second block names node 15
    // twice and node 16 not at all.
    const std::vector<int> order[2] = {{19, 11, 15, 12, 18, 13, 17, 14, 16}, {19, 11, 15, 12, 18, 13, 17, 14, 15}};
    std::string file;
    for (int k = 1; k <= 2; ++k) {
        file += "constituent " + std::to_string(k) + "\nfrequency\nfactor\nnode list\n";
        for (std::size_t line = 0; line < 9; ++line) {
            const int label = order[k - 1][line];
            const int value = k == 2 && line == 8 ? 7 : k * 100 + label;
            file += std::to_string(label) + " " + std::to_string(value) + ".5 " + std::to_string(value - 120) + "\n";
        }
    }
    write_file(dir / "fort.24", file);
    ASSERT_EQ(read(two_tidal_potential_constituents + after_ntif + "0\n", 2), -1) << rows_log();
    for (int k = 1; k <= 2; ++k)
        for (int n = 1; n <= 9; ++n) {
            const int label = 10 + n;
            int value = k * 100 + label;
            if (k == 2 && label == 15) value = 7;  // the later line stands
            if (k == 2 && label == 16) {
                EXPECT_EQ(global::saltamp(k, n), 0.0);
                EXPECT_EQ(global::saltpha(k, n), 0.0);
                continue;
            }
            EXPECT_EQ(global::saltamp(k, n), value + 0.5) << k << " " << n;
            EXPECT_EQ(global::saltpha(k, n), (value - 120) * deg) << k << " " << n;
        }
    EXPECT_FALSE(io::units::is_open(24));
    EXPECT_EQ(global::NTIP, 2);
}

TEST_F(TidalForcing, LoadTideFileFaults) {
    const std::string rows = "1\nM2\n0.24 0.00014 0.69 1.0 0.0\n" + after_ntif + "0\n";
    const std::string head = "a\nb\nc\nd\n";
    const std::string eight_nodes = "11 1 1\n12 1 1\n13 1 1\n14 1 1\n15 1 1\n16 1 1\n17 1 1\n18 1 1\n";
    struct Case {
        const char* what;
        std::string file;  // "fort.24"; none when empty
        int status;
        std::string log_end;
    } cases[] = {
        {"missing", "", 1, "fort.24' was not found.\n" + terminating},
        {"a label that is no mesh node", head + eight_nodes + "21 1 1\n", 1,
         "ERROR: caller: At line 13 of file " + (dir / "fort.24").string() +
             ": the node label 21 is not a node label of the mesh.\n" + terminating},
        // The file ends before the last node line.
        {"a node line short", head + eight_nodes, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        load();
        if (!c.file.empty()) write_file(dir / "fort.24", c.file);
        int status = 0;
        const std::string err = stop_and_stderr([&] { status = read(rows, 2); }).second;
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(rows_log().ends_with(c.log_end)) << rows_log();
        if (c.status == 2) {
            EXPECT_NE(err.find("fort.24"), std::string::npos) << err;
        }
    }
}

// --- Elevation boundary constituents ------------------------------------------------------

TEST_F(TidalForcing, ElevationBoundaryConstituentsAndTheirVerificationEcho) {
    load();
    const std::string rows =
        "0\n"
        "2   ! NBFR\n"
        "M2\n"
        "0.000140518902509 1.02 123.4\n"
        "K1\n"
        "0.0 0.97 -10.0\n"
        "M2 block name\n"
        "0.5 10.0\n0.25 20.0\n0.125 -30.0\n"
        "K1\n"
        "1.5 1.0\n2.5 2.0\n3.5 359.9\n"
        "110.0\n"
        "0\n";
    ASSERT_EQ(read(rows), -1) << rows_log();

    EXPECT_EQ(sizes::MNBFR, 2);
    EXPECT_EQ(global::bountag(2), "K1   ");
    EXPECT_EQ(global::FACE(1), 123.4 * deg);
    EXPECT_EQ(global::per(1), two_pi / 0.000140518902509);
    EXPECT_EQ(global::per(2), 0.0);
    EXPECT_EQ(global::ff(2), 0.97);
    EXPECT_EQ(global::elevalpha(1), "M2 block n");
    EXPECT_EQ(global::elevalpha(2), "K1        ");
    // Amplitudes and phases at the boundary nodes in the mesh file's order.
    const double emo[2][3] = {{0.5, 0.25, 0.125}, {1.5, 2.5, 3.5}};
    const double efa[2][3] = {{10.0, 20.0, -30.0}, {1.0, 2.0, 359.9}};
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(global::emo(k, j), emo[k - 1][j - 1]);
            EXPECT_EQ(global::efa(k, j), efa[k - 1][j - 1] * deg);
        }
    EXPECT_EQ(boundaries::ANGINN, 110.0);
    EXPECT_EQ(boundaries::costset, std::cos(110.0 * deg));

    const std::string log = rows_log();
    const std::string constituents =
        elevation_heading +
        "\n     NUMBER OF PERIODIC, ELEVATION SPECIFIED CONSTITUENTS =    2\n"
        "\n       CONSTITUENT #    FREQUENCY    NODAL FACTOR   EQU.ARG (DEG)  CONSTITUENT\n\n"
        "             1        0.000140518903   1.0200000     123.400          M2   \n"
        "             2        0.000000000000   0.9700000     -10.000          K1   \n" +
        rule +
        "\n\n     ANGINN =   110.00 DEGREES\n"
        "     ALL FLOW BOUNDARY NODES WITH NORMAL FLOW AS AN ESSENTIAL B.C. AND \n"
        "         INNER ANGLES LESS THAN ANGINN WILL HAVE BOTH NORMAL \n"
        "         AND TANGENTIAL VELOCITY COMPONENTS ZEROED\n\n"
        "ECHO: initializeBoundaries: Total number of elevation boundary forcing segments :1.\n";
    EXPECT_NE(log.find(constituents), std::string::npos) << log;
    const std::string verification =
        "\n\n\n\n     ELEVATION BOUNDARY TIDAL FORCING FOR CONSTITUENT NUMBER1 DESIGNATED : M2   \n"
        "         VERIFICATION OF CONSTITUENT : M2 block n\n\n"
        "              NODE           AMPL.         PHASE(DEG)\n\n"
        "                 9           0.50000          10.000\n"
        "                 6           0.25000          20.000\n"
        "                 3           0.12500         -30.000\n"
        "\n\n\n\n     ELEVATION BOUNDARY TIDAL FORCING FOR CONSTITUENT NUMBER2 DESIGNATED : K1   \n"
        "         VERIFICATION OF CONSTITUENT : K1        \n\n"
        "              NODE           AMPL.         PHASE(DEG)\n\n"
        "                 9           1.50000           1.000\n"
        "                 6           2.50000           2.000\n"
        "                 3           3.50000         359.900\n" +
        rule + "\n\n NORMAL FLOW BOUNDARY FORCING INFORMATION \n\n\n";
    // The verification follows the set-up's log and comes before the flux
    // constituents.
    const std::size_t at = log.find(verification);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.rfind("THE TOTAL NUMBER OF FLOW BOUNDARY NODES", at), std::string::npos);
}

TEST_F(TidalForcing, NoElevationBoundaryConstituents) {
    load(land_only);
    ASSERT_EQ(read(no_constituents + "next line\n"), -1) << rows_log();
    EXPECT_EQ(sizes::MNTIF, 1);
    EXPECT_EQ(sizes::MNBFR, 1);
    EXPECT_EQ(global::emo.size(1), 1);
    EXPECT_EQ(global::elevalpha.size(), 0u);
    // No heading, no blocks, no verification; with no flux boundary no NFFR
    // line is read and nothing is allocated for fluxes.
    const std::string log = rows_log();
    EXPECT_EQ(log.substr(0, log.find("ECHO: initializeBoundaries: Total number of elevation")),
              tidal_potential_echo("    0", {}) + elevation_heading +
                  "\n     NUMBER OF PERIODIC, ELEVATION SPECIFIED CONSTITUENTS =    0\n" + rule +
                  "\n\n     ANGINN =   110.00 DEGREES\n"
                  "     ALL FLOW BOUNDARY NODES WITH NORMAL FLOW AS AN ESSENTIAL B.C. AND \n"
                  "         INNER ANGLES LESS THAN ANGINN WILL HAVE BOTH NORMAL \n"
                  "         AND TANGENTIAL VELOCITY COMPONENTS ZEROED\n\n");
    EXPECT_EQ(log.find("VERIFICATION"), std::string::npos);
    EXPECT_EQ(log.find("NORMAL FLOW BOUNDARY FORCING"), std::string::npos);
    EXPECT_EQ(global::nffr, 0);
    EXPECT_FALSE(global::qnam.allocated());
    EXPECT_EQ(next_line(), "next line");
}

// --- Flux boundary constituents ---------------------------------------------------------

TEST_F(TidalForcing, FluxBlocksHoldOneLinePerFluxEntryInEntryOrder) {
    load();
    const std::string rows = no_constituents +
                             "1   ! NFFR\n"
                             "Q1\n"
                             "0.0001 1.0 90.0\n"
                             "river\n"
                             "1.0 10.0\n2.0 20.0\n3.0 30.0\n"
                             "4.0 40.0\n5.0 50.0\n6.0 60.0\n"
                             "next line\n";
    ASSERT_EQ(read(rows), -1) << rows_log();

    // Entries 1-3 the top flux segment, 4-6 the land segment, 7-9 the
    // bottom flux segment.
    ASSERT_EQ(boundaries::NVEL, 9);
    const double amplitudes[] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
    for (int j = 1; j <= 9; ++j) {
        EXPECT_EQ(global::qnam(1, j), amplitudes[j - 1]) << j;
        EXPECT_EQ(global::qnph(1, j), 10.0 * amplitudes[j - 1] * deg) << j;
    }
    EXPECT_EQ(global::nffr, 1);
    EXPECT_EQ(global::fbountag(1), "Q1   ");
    EXPECT_EQ(global::fface(1), 90.0 * deg);
    EXPECT_EQ(global::fper(1), two_pi / 0.0001);
    EXPECT_EQ(global::alpha, "river     ");
    EXPECT_EQ(next_line(), "next line");

    const std::string log = rows_log();
    const std::string flux =
        rule +
        "\n\n NORMAL FLOW BOUNDARY FORCING INFORMATION \n\n\n"
        "\n     NUMBER OF PERIODIC NORMAL FLOW CONSTITUENTS =    1\n"
        "\n       CONSTITUENT #    FREQUENCY    NODAL FACTOR   EQU.ARG (DEG)  CONSTITUENT\n\n"
        "             1        0.000100000000   1.0000000      90.000          Q1   \n"
        "\n\n\n\n     PERIODIC NORMAL FLOW CONSTITUENT NUMBER   1 DESIGNATED : Q1   \n"
        "         VERIFICATION OF CONSTITUENT : river     \n\n"
        "              NODE           AMPL.         PHASE(DEG)\n\n"
        "                 9           1.00000          10.000\n"
        "                 8           2.00000          20.000\n"
        "                 7           3.00000          30.000\n"
        "                 1           4.00000          40.000\n"
        "                 2           5.00000          50.000\n"
        "                 3           6.00000          60.000\n";
    ASSERT_GE(log.size(), flux.size());
    EXPECT_EQ(log.substr(log.size() - flux.size()), flux) << log;
}

TEST_F(TidalForcing, AperiodicFluxesReadNothingMore) {
    for (const char* nffr : {"0", "-1"}) {
        SCOPED_TRACE(nffr);
        TearDown();
        SetUp();
        load();
        ASSERT_EQ(read(no_constituents + nffr + "\nnext line\n"), -1) << rows_log();
        EXPECT_EQ(global::nffr, std::stoi(nffr));
        EXPECT_EQ(sizes::MNFFR, 1);
        EXPECT_TRUE(global::qnam.allocated());
        EXPECT_TRUE(rows_log().ends_with(rule +
                                         "\n\n NORMAL FLOW BOUNDARY FORCING INFORMATION \n\n\n"
                                         "\n     NORMAL FLOW VALUES WILL BE READ FROM UNIT 20 \n"
                                         "         INTERPOLATION IN TIME IS DONE TO SYNC THE FLOW DATA \n"
                                         "         WITH THE MODEL TIME STEP.\n"))
            << rows_log();
        EXPECT_EQ(next_line(), "next line");
    }
}

// --- Counts that cannot size the arrays ------------------------------------------------------

TEST_F(TidalForcing, NegativeCountsAreRefused) {
    struct Case {
        std::string rows;
        std::string label_line;
        std::string name;
    } cases[] = {
        {"-1\n", " NTIF =          -1", "NTIF"},
        {"0\n-2\n", " NBFR =          -2", "NBFR"},
        {no_constituents + "-2\n", " NFFR =          -2", "NFFR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        load();
        EXPECT_EQ(read(c.rows), 1);
        const std::string frame = "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n" + c.label_line +
                                  "\n\n Your selection of " + c.name +
                                  " (a UNIT 15 input parameter) is not an allowable value\n" + terminated;
        EXPECT_TRUE(rows_log().ends_with(frame + terminating)) << rows_log();
        EXPECT_NE(rows_screen().find(frame), std::string::npos) << rows_screen();
    }
}

// A count far beyond what the file holds is a read error before any array
// is sized by it, not an allocation of gigabytes.
TEST_F(TidalForcing, CountsBeyondTheFileAreReadErrors) {
    for (const std::string& rows : {std::string("2147483647\n"), std::string("0\n1000000000\n")}) {
        SCOPED_TRACE(rows);
        TearDown();
        SetUp();
        load();
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(rows), 2);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("lines follow: the file ends before the last line it "
                                                              "needs"),
                  std::string::npos);
    }
}
