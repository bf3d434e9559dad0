// Whole runs on the tidal and boundary forcing rows of the run control file,
// on a small longitude/latitude grid with an elevation boundary of three
// nodes, a flux boundary and a land boundary: the echo of a tidal potential
// constituent with its load tide file, an elevation boundary constituent
// with its verification after the flow-boundary set-up and a flux
// constituent, compared line for line; and the faults that end the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// The node numbers in the expected texts, and the label error, hold for this mesh alone.
const std::string mesh_case = "control_tides_sphere";

// The grid's node labels 11 to 19 are the nodes 1 to 9; the elevation
// boundary lists 19, 16, 13, the flux boundary 19, 18, 17.
const std::string load_tide_file = "M2 load tide\nfrequency\nnodal factor\nnodes\n"
                                   "15 0.005 50.0\n11 0.001 10.0\n12 0.002 20.0\n13 0.003 30.0\n14 0.004 40.0\n"
                                   "19 0.009 90.0\n16 0.006 60.0\n17 0.007 70.0\n18 0.008 80.0\n";

// Rows are read strictly in order: the potential constituents, the elevation constituents with one
// amplitude and phase per boundary node, ANGINN, then the flux constituents in the same form. The
// three elevation rows belong to labels 19, 16, 13 and so come back as nodes 9, 6, 3; the flux
// rows come back as 9, 8, 7. The phases differ from row to row, so a swapped node shows even where
// two amplitudes agree. The verification prints ten characters of each name row: "M2 at the open
// boundary" becomes "M2 at the ".
const std::string tides =
    "1                 ! NTIF\n"
    "M2\n"
    "0.242334 0.000140518902509 0.693 1.0 10.5\n"
    "1                 ! NBFR\n"
    "M2\n"
    "0.000140518902509 1.0 20.25\n"
    "M2 at the open boundary\n"
    "0.5 100.0\n"
    "0.45 110.5\n"
    "0.4 121.0\n"
    "95.0              ! ANGINN\n"
    "1                 ! NFFR\n"
    "M2\n"
    "0.000140518902509 1.0 20.25\n"
    "M2 flux\n"
    "-0.25 180.0\n"
    "-0.5 185.0\n"
    "-0.25 190.0\n";

// The tidal settings go in before change runs, so a case can still override them; the first fault
// case relies on this when it puts default_tides back.
Rows tidal_rows(auto change) {
    return rows_with([&](Rows& r) {
        r.ics = "2";
        r.ntip = "2";
        r.tides = tides;
        change(r);
    });
}

// The last echo before the tidal rows. The comparison starts at the character after it, so its
// closing blank line has to be part of the marker.
const std::string coriolis_echo = "     CONSTANT CORIOLIS COEFFICIENT = 0.10000000E-03     1/SEC\n\n";

}  // namespace

// Two stretches of one log are compared: the first must follow the Coriolis echo at once, the
// second is searched for, since the log of the boundary set-up lies between them.
TEST(ControlTides, ConstituentsAreEchoedAndVerifiedAfterTheBoundarySetUp) {
    auto r = run_control(control_file(tidal_rows([](Rows&) {})), {}, {{"fort.24", load_tide_file}}, mesh_case);
    const std::string rows = after(r.log, coriolis_echo);

    // The load tide file is opened before the potential is echoed. The frequency is rounded to
    // twelve decimals, so 0.000140518902509 appears as 0.000140518903.
    const std::string tidal_potential =
        "INFO: openFileForRead: Searching for file to open on unit 24...\n"
        "INFO: openFileForRead: The file './fort.24' was found. The file will be opened.\n"
        "INFO: openFileForRead: The file './fort.24' was opened successfully.\n" +
        rule +
        "\n\n TIDAL POTENTIAL FORCING INFORMATION \n\n\n"
        "\n TIDAL POTENTIAL IS FORCED FOR     1 CONSTITUENT(S) \n"
        "\n AMPLITUDE    FREQUENCY         ETRF      NODAL FACTOR  EQU.ARG(DEG) CONSTITUENT\n\n"
        "  0.2423340  0.000140518903   0.6930000      1.0000000     10.500       M2   \n"
        "\n     LONGITUDES AND LATITUDES ARE USED TO COMPUTE THE TIDAL POTENTIAL FUNCTION\n"
        "       AND ARE BASED ON INPUT NODAL COORDINATES \n\n" +
        rule +
        "\n\n ELEVATION SPECIFIED BOUNDARY FORCING INFORMATION \n\n\n"
        "\n     NUMBER OF PERIODIC, ELEVATION SPECIFIED CONSTITUENTS =    1\n"
        "\n       CONSTITUENT #    FREQUENCY    NODAL FACTOR   EQU.ARG (DEG)  CONSTITUENT\n\n"
        "             1        0.000140518903   1.0000000      20.250          M2   \n" +
        rule +
        "\n\n     ANGINN =    95.00 DEGREES\n"
        "     ALL FLOW BOUNDARY NODES WITH NORMAL FLOW AS AN ESSENTIAL B.C. AND \n"
        "         INNER ANGLES LESS THAN ANGINN WILL HAVE BOTH NORMAL \n"
        "         AND TANGENTIAL VELOCITY COMPONENTS ZEROED\n\n"
        "ECHO: initializeBoundaries: Total number of elevation boundary forcing segments :1.\n";
    // A log that stops early gives a shorter substr and a plain mismatch, with the whole remainder
    // printed.
    EXPECT_EQ(rows.substr(0, tidal_potential.size()), tidal_potential) << rows;

    // After the set-up's log: the boundary nodes in the order of the mesh
    // file, then the flux entries of the flux segment only.
    const std::string verification =
        "\n\n\n\n     ELEVATION BOUNDARY TIDAL FORCING FOR CONSTITUENT NUMBER1 DESIGNATED : M2   \n"
        "         VERIFICATION OF CONSTITUENT : M2 at the \n\n"
        "              NODE           AMPL.         PHASE(DEG)\n\n"
        "                 9           0.50000         100.000\n"
        "                 6           0.45000         110.500\n"
        "                 3           0.40000         121.000\n" +
        rule +
        "\n\n NORMAL FLOW BOUNDARY FORCING INFORMATION \n\n\n"
        "\n     NUMBER OF PERIODIC NORMAL FLOW CONSTITUENTS =    1\n"
        "\n       CONSTITUENT #    FREQUENCY    NODAL FACTOR   EQU.ARG (DEG)  CONSTITUENT\n\n"
        "             1        0.000140518903   1.0000000      20.250          M2   \n"
        "\n\n\n\n     PERIODIC NORMAL FLOW CONSTITUENT NUMBER   1 DESIGNATED : M2   \n"
        "         VERIFICATION OF CONSTITUENT : M2 flux   \n\n"
        "              NODE           AMPL.         PHASE(DEG)\n\n"
        "                 9          -0.25000         180.000\n"
        "                 8          -0.50000         185.000\n"
        "                 7          -0.25000         190.000\n";
    const std::size_t at = rows.find(verification);
    // This must end the test on failure, because the next check uses the position as the limit of
    // its backward search.
    ASSERT_NE(at, std::string::npos) << rows;
    // Searching backwards from the verification shows that the set-up wrote its heading earlier in
    // the log, not just somewhere in it.
    EXPECT_NE(rows.rfind(" FLOW BOUNDARY INFORMATION \n", at), std::string::npos) << rows;
}

TEST(ControlTides, FaultsEndTheRun) {
    struct Case {
        const char* what;
        Rows rows;
        std::vector<std::pair<std::string, std::string>> files;
        std::string log_end;
        std::string screen;  // a stretch of the screen
    };
    // The text calls itself nonfatal, yet the run ends with it in the case that sets nfover to
    // "0". That case keeps NTIP 2 but takes away the constituents.
    const std::string inconsistent =
        "\n\n\n\n !!!!!!!!!!  WARNING - NONFATAL INPUT ERROR  !!!!!!!!!\n\n"
        " YOUR SELECTION OF NTIF AND NTIP (UNIT 15 INPUT PARAMETERS) IS INCONSISTENT\n"
        " PLEASE CHECK THESE VALUES\n"
        "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";
    const std::string unknown_label =
        "ERROR: read_input: At line 7 of file ./fort.24: the node label 20 is not a node label of the mesh.\n";
    std::string bad_file = load_tide_file;
    // The newline and the blank tie the match to a whole label at the start of a row. Both strings
    // have four characters, and the line count stays as it was.
    bad_file.replace(bad_file.find("\n12 "), 4, "\n20 ");
    // The last case starts from rows_with, without the tidal settings, so it can reach the NBFR
    // row although it supplies no load tide file.
    const std::vector<Case> cases = {
        {"tidal potential without constituents",
         tidal_rows([](Rows& r) {
             r.nfover = "0";
             r.tides = default_tides;
         }),
         {{"fort.24", ""}},
         inconsistent + terminating,
         inconsistent},
        {"a load tide label that is no mesh node", tidal_rows([](Rows&) {}), {{"fort.24", bad_file}},
         unknown_label + terminating, unknown_label},
        {"no load tide file", tidal_rows([](Rows&) {}), {},
         "INFO: openFileForRead: The file './fort.24' was not found.\n" + terminating,
         "INFO: openFileForRead: The file './fort.24' was not found.\n"},
        {"a negative number of boundary constituents",
         rows_with([](Rows& r) { r.tides = "0 ! NTIF\n-1 ! NBFR\n"; }),
         {},
         frame(" NBFR =          -1", not_allowable("NBFR")) + terminating,
         frame(" NBFR =          -1", not_allowable("NBFR"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run_control(control_file(c.rows), {}, c.files, mesh_case);
        EXPECT_EQ(r.status, 1);
        // The log has to end with the report, which shows that nothing ran on after the fault; on
        // the screen the message may stand anywhere.
        EXPECT_TRUE(r.log.ends_with(c.log_end)) << r.log;
        EXPECT_NE(r.out.find(c.screen), std::string::npos) << r.out;
    }
}
