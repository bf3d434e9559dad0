// Whole runs through the end of the run control file and the start-up: a
// minimal run on a 3 x 3 node mesh that reaches the time-step loop with
// every log section in order, the parameter summary box line by line, the
// echo of the harmonic analysis lines of a run that analyses, the refusal
// of NetCDF requests after the box, one ERROR for each request this version
// cannot run, the 3D run refused once its section is read, and the lines after the
// solver line left unread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// Nine nodes 50 m apart, eight counter-clockwise elements, no boundaries.
const std::string mesh_3x3 =
    "three by three\n8 9\n"
    "1 0.0 0.0 5.0\n2 50.0 0.0 5.0\n3 100.0 0.0 5.0\n"
    "4 0.0 50.0 5.0\n5 50.0 50.0 5.0\n6 100.0 50.0 5.0\n"
    "7 0.0 100.0 5.0\n8 50.0 100.0 5.0\n9 100.0 100.0 5.0\n"
    "1 3 1 2 5\n2 3 1 5 4\n3 3 2 3 6\n4 3 2 6 5\n5 3 4 5 8\n6 3 4 8 7\n7 3 5 6 9\n8 3 5 9 8\n"
    "0\n0\n0\n0\n";

// Puts mesh_3x3 behind the caller's files as fort.14, in a copy since the list comes in as a const
// reference. A case should not bring its own fort.14, or the name would stand in the list twice.
ControlRun run_3x3(const std::string& fort15, const std::vector<std::pair<std::string, std::string>>& files = {}) {
    auto all = files;
    all.emplace_back("fort.14", mesh_3x3);
    return run_control(fort15, {}, all);
}

// The sizes follow the mesh: its second line, 8 9, gives MNE = 8 and MNP = 9, and its closing
// zeros declare no boundaries. The text is compared character for character, so another mesh needs
// a change here. Cases that expect another size replace a single field in a copy.
const std::string box_sizes =
    " *****************************************************\n"
    " *   Based on information extracted from the HYLOMA  *\n"
    " *   UNIT 14 and 15 (grid and horiz run info) files  *\n"
    " *   the following paramter values will be set:      *\n"
    " *                                                   *\n"
    " *       MNPROC =     1      MWPROC =     0          *\n"
    " *       MWPROH =     0                              *\n"
    " *       MNE =        8      MNP  =        9         *\n"
    " *       MNEI =       8                              *\n"
    " *       MNOPE =      0      MNETA =      0          *\n"
    " *       MNBOU =      0      MNVEL =      0          *\n"
    " *       MNTIF =      1      MNBFR =      1          *\n"
    " *       MNSTAE =     1      MNSTAV =     1          *\n"
    " *       MNSTAC =     0      MNSTAM =     0          *\n"
    " *       MNWLAT =     0      MNWLON =     0          *\n"
    " *       MNHARF =     1      MNFFR =      0          *\n"
    " *                                                   *\n";
// The second newline tells the closing border from the opening one, which has the same stars but
// runs straight on to the next line. summary_box relies on this.
const std::string box_end = " *****************************************************\n\n";
// The optional lines stand in the order of the box: wind, means, matrix form, model set-up,
// solver. box() joins them as given, so a case must list them in that order and leave out what its
// run does not print. The blanks before the last star count in the comparison.
const std::string no_wind = " *   Also, NO wind forcing will be used,             *\n";
const std::string no_means = " *   means and variance calculation will NOT be made,*\n";
const std::string consistent = " *   the GWCE matrix will be left in consistent form *\n";
const std::string two_d = " *   the model will be set up for a 2DDI run,        *\n";
const std::string iterative = " *   and an iterative solver will be used            *\n";

const std::string solver = "\n\n SOLVER INFORMATION OUTPUT : \n";
const std::string netcdf_refused =
    "ERROR: read_input: NetCDF input and/or output was indicated in the control parameters of the fort.15 file but "
    "it is not supported by this HYLOMA executable program. This program must be recompiled with NetCDF libraries "
    "in order to enable NetCDF input or output.\n";

// The summary box of a run, from its first line to the empty line after it.
std::string summary_box(const std::string& log) {
    const auto start = log.find(" *****************************************************\n *   Based");
    if (start == std::string::npos) return "";
    // Without a closing border the rest of the log is returned, so the comparison fails and prints
    // what was written in place of the box.
    const auto end = log.find(box_end, start + box_end.size());
    return end == std::string::npos ? log.substr(start) : log.substr(start, end + box_end.size() - start);
}

std::string box(const std::vector<std::string>& lines) {
    std::string text = box_sizes;
    for (const std::string& line : lines) text += line;
    return text + box_end;
}

}  // namespace

// Fills its own directory in place of calling run_3x3, because it also checks which files the run
// leaves there.
TEST(ControlEnd, MinimalRunStartsUpAndReachesTheTimeSteps) {
    TempDir dir;
    write_file(dir / "fort.14", mesh_3x3);
    write_file(dir / "fort.15", control_file(Rows{}));
    const auto r = run_program(dir.path(), {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string log = read_file(dir / "fort.16");

    // Every section, in the order of the file and of the start-up.
    std::size_t at = 0;
    // The search resumes at the last match, so a heading that stands too early in the log counts
    // as missing. ASSERT_NE leaves the test at the first gap, because npos is no use as the next
    // starting point.
    for (const char* heading :
         {" RUN DESCRIPTION : ", " GENERAL RUN INFORMATION", " TIME INTEGRATION INFORMATION", " GRID INFORMATION",
          " BOTTOM FRICTION INFORMATION", " CORIOLIS INFORMATION", " TIDAL POTENTIAL FORCING INFORMATION",
          " ELEVATION SPECIFIED BOUNDARY FORCING INFORMATION", " FLOW BOUNDARY INFORMATION",
          " OUTPUT INFORMATION WILL BE PROVIDED AS FOLLOWS", " HARMONIC ANALYSIS INFORMATION OUTPUT",
          " SOLVER INFORMATION OUTPUT", " *   Based on information extracted",
          " LIMITED RUNTIME INFORMATION SECTION"}) {
        const std::size_t next = log.find(heading, at);
        ASSERT_NE(next, std::string::npos) << heading << "\n" << log;
        at = next;
    }
    // The last rows, the nodal attribute start values, the box, the one
    // warning of the start-up, and the time steps.
    EXPECT_TRUE(log.ends_with(rows_47_to_51 + box({no_wind, no_means, consistent, two_d, iterative}) + started))
        << log.substr(log.find(" HARMONIC ANALYSIS INFORMATION OUTPUT"));
    // On the screen the start-up text follows the version line with nothing between, while in the
    // log the box stands before it.
    EXPECT_TRUE(before(r.out, " TIME STEP =").ends_with(version_line + started)) << r.out;

    // No result file is written.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.insert(entry.path().filename().string());
    // Two of the files are the input written above, so the run itself may add just fort.16 and
    // fort.33. The set removes the order of the directory listing, which the standard leaves open.
    EXPECT_EQ(files, (std::set<std::string>{"fort.14", "fort.15", "fort.16", "fort.33"}));
}

TEST(ControlEnd, SummaryBoxLines) {
    struct Case {
        Rows rows;
        std::string tail;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> lines;  // after the sizes
        int status;
    };
    // Elevation stations from their file, velocity stations in "fort.15".
    const std::string station_outputs =
        "0 0.0 0.0 0   ! NOUTE\n-1   ! NSTAE\n0 0.0 0.0 0   ! NOUTV\n1\n25.0 25.0 ! one\n"
        "0 0.0 0.0 0   ! NOUTGE\n0 0.0 0.0 0   ! NOUTGV\n";
    // IM = 111112 changes the matrix line and also drops the 2DDI line. In the second case NSTAE =
    // -1 sends the elevation stations to elev_stat.151; one station there and one velocity station
    // in fort.15 keep MNSTAE and MNSTAV at 1, so box_sizes still holds. The third case passes its
    // namelist group behind the solver line.
    const std::vector<Case> cases = {
        {rows_with([](Rows& r) { r.im = "111112"; }), "", {},
         {no_wind, no_means, " *   the GWCE matrix will be LUMPED                  *\n", iterative}, 0},
        {rows_with([&](Rows& r) { r.outputs = station_outputs; }), "",
         {{"elev_stat.151", "1\n75.0 75.0 ! from the file\n"}},
         {no_wind, no_means, consistent, two_d, iterative, " *   An external elevation station file is used      *\n"},
         0},
        {Rows{}, "&wetDryControl StatPartWetFix = T /\n", {},
         {no_wind, no_means, consistent, two_d, iterative, " *   Special Wet/Dry consideration used at stations  *\n"},
         0},
        // The summary is written before the cold start, which then finds no
        // fort.22.
        {rows_with([](Rows& r) { r.nws = "1"; }), "", {},
         {" *   Also, Standard wind stress and pres will be used,*\n", no_means, consistent, two_d, iterative}, 2},
    };
    for (const Case& c : cases) {
        auto r = run_3x3(control_file(c.rows, c.tail), c.files);
        EXPECT_EQ(r.status, c.status) << c.lines.back() << r.err;
        std::string expected = box(c.lines);
        // A run with meteorological forcing has its (empty) group of
        // meteorological stations.
        if (c.rows.nws != "0") expected.replace(expected.find("MNSTAM =     0"), 14, "MNSTAM =     1");
        EXPECT_EQ(summary_box(r.log), expected) << c.lines.back();
    }
}

TEST(ControlEnd, HarmonicConstituentsAndWindowEchoThenTheAnalysisRuns) {
    const Rows rows = rows_with([](Rows& r) {
        // The echo turns days into steps. THAS = 0.5 gives 1440 steps, so the default step is
        // 43200 / 1440 = 30 s, and THAF = 1.0 gives 2880. FMV = 0.25 takes the last quarter of the
        // 1440 analysed steps, 360, so the means start after 2880 - 360 = 2520. Another default
        // step in Rows would change these numbers.
        r.end_rows = "2  ! NFREQ\nSTEADY\n0.0 1.0 0.0\nM2\n0.000140518902509 1.02 123.4\n"
                     "0.5 1.0 10 0.25  ! THAS THAF NHAINC FMV\n1 0 0 0\n0 0\n1 0 1.0e-5 25\n";
    });
    auto r = run_3x3(control_file(rows));
    EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 1500 ? r.log.size() - 1500 : 0);
    const std::string echo =
        "\n\n\n\n HARMONIC ANALYSIS INFORMATION OUTPUT : \n\n     HARMONIC ANALYSIS PERFORMED FOR    2 CONSTITUENTS\n\n"
        "\n       FREQUENCY    NODAL FACTOR      EQU.ARG(DEG) CONSTITUENT\n\n"
        "     0.000000000000   1.0000000          0.000       STEADY    \n"
        "     0.000140518903   1.0200000        123.400       M2        \n"
        "\n     HARMONIC ANALYSIS WILL START AFTER THAS =   0.500 DAY(S) RELATIVE\n"
        "         TO THE STARTING TIME OR     1440 TIME STEPS INTO THE SIMULATION\n\n"
        "     HARMONIC ANALYSIS WILL STOP AFTER THAF =   1.000 DAY(S) RELATIVE\n"
        "         TO THE STARTING TIME OR     2880 TIME STEPS INTO THE SIMULATION\n\n"
        "     INFORMATION WILL BE ANALYZED EVERY NHAINC =      10 TIME STEPS.\n"
        "\n     MEANS AND VARIANCES WILL BE COMPUTED FOR THE FINAL   25.00000 %\n"
        "         OF THE HARMONIC ANALYSIS PERIOD OR AFTER      2520 TIME STEPS INTO THE SIMULATION.\n"
        "          RESULTS ARE WRITTEN TO UNIT 55.\n"
        "ECHO: read_input: NHASE=1 NHASV=0 NHAGE=0 NHAGV=0.\n"
        "INFO: checkHarmonicParameters: STATION ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 51 IN ASCII "
        "FORMAT.\n";
    EXPECT_NE(r.log.find(echo), std::string::npos) << r.log.substr(r.log.find(" HARMONIC ANALYSIS INFORMATION"));
    const std::string sizes_with_harmonics =
        box({no_wind, " *   means and variance calculation will be made,    *\n", consistent, two_d, iterative});
    std::string expected = sizes_with_harmonics;
    // MNHARF is 2 here for the constituents STEADY and M2. Old and new text are both 14 characters
    // long, which keeps the frame of the box aligned.
    expected.replace(expected.find("MNHARF =     1"), 14, "MNHARF =     2");
    EXPECT_EQ(summary_box(r.log), expected);
    EXPECT_NE(r.log.find("INFO: HYLOMA_Run: Begin timestepping.\n", r.log.find(expected)), std::string::npos)
        << r.log;
}

TEST(ControlEnd, NetCdfRequestsAreRefusedAfterTheSummaryBox) {
    struct Case {
        Rows rows;
        std::vector<std::string> then;  // the ERRORs after the NetCDF one
    };
    // NetCDF is asked for in three places: NOUTGE = 5 in the output rows, 367 in the row before
    // the solver row, and NHAGE = 3 in the harmonic output row. The refusal is the same for the
    // three, and their lists of further ERRORs are empty, so the run must terminate right after
    // it.
    const std::vector<Case> cases = {
        {rows_with([](Rows& r) {
             r.outputs = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n5 0.0 1.0 10   ! NOUTGE\n0 0.0 0.0 0\n";
         }),
         {}},
        {rows_with([](Rows& r) { r.end_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n367 10\n1 0 1.0e-5 25\n"; }), {}},
        {rows_with([](Rows& r) { r.end_rows = "0\n0.0 0.0 0 0.0\n0 0 3 0\n0 0\n1 0 1.0e-5 25\n"; }), {}},
    };
    for (const Case& c : cases) {
        auto r = run_3x3(control_file(c.rows));
        EXPECT_EQ(r.status, 1) << r.err;
        std::string end = box_end + netcdf_refused;
        for (const std::string& feature : c.then) end += refused(feature);
        EXPECT_TRUE(r.log.ends_with(end + terminating)) << r.log.substr(r.log.size() > 1500 ? r.log.size() - 1500 : 0);
        EXPECT_TRUE(r.out.ends_with(end.substr(box_end.size()) + terminating)) << r.out;
        // Both searches should stop at the newline that ends the box, so equal positions mean that
        // no line of the log before it begins with ERROR.
        EXPECT_EQ(r.log.find("\nERROR: "), r.log.find("\n" + netcdf_refused)) << "an ERROR before the box";
    }
}

// Combines IM = 20 and IDEN = -2 with four namelist groups. The expected log has one refusal, for
// IDEN = -2, straight after the box, so an ERROR for one of the groups at that place would fail
// the test.
TEST(ControlEnd, EveryRequestThisVersionCannotRunIsNamedBeforeTheRunStops) {
    const Rows rows = rows_with([](Rows& r) {
        r.end_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n1 360\n1 0 1.0e-5 25\n";
        r.im = "20";
        r.iden = "-2";
    });
    const std::string groups = "&TimeBathyControl nddt = 1, btiminc = 3600.0, bchgtiminc = 600.0 /\n"
                               "&tvwControl use_tvw = .true. /\n&subdomainModeling subdomainOn = T /\n"
                               "&dynamicWaterLevelCorrectionControl\n"
                               "  dynamicWaterLevelCorrectionFileName = 'offsets.dat' /\n";
    // The nine rows of fort.11 match the nine nodes of the mesh. No bathymetry file is given
    // although nddt = 1: the refusal is expected to end the run without an ERROR about that file.
    auto r = run_3x3(control_file(rows, groups), {{"fort.11", "salinity\n\n9\n1 30\n2 31\n3 32\n4 33\n5 34\n6 35\n7 36\n8 37\n9 38\n"}});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string refusals =
        "ERROR: read_input: The 2D baroclinic pressure gradient with IDEN = -2 (only the diagnostic sigma-t forcing, "
        "IDEN = 1, is built) is not available in this version of the program; the run stops.\n" +
        terminating;
    EXPECT_TRUE(r.log.ends_with(box_end + refusals)) << r.log.substr(r.log.size() > 1500 ? r.log.size() - 1500 : 0);
    EXPECT_TRUE(r.out.ends_with(refusals)) << r.out;
}

TEST(ControlEnd, ThreeDimensionalRunsNotBuiltAreRefusedAtTheEndOfInput) {
    // The whole 3D section is read first; the run stops after the summary
    // with the ERROR that names what it asked for.
    struct Case {
        std::string im, ihot, end_rows, summary_line, refusal;
    };
    // IM = 11 expects no set-up line, hence the empty string, which adds nothing to the box. IM =
    // 2 prints the 3D-DSS line where a 2DDI run has its own.
    const std::vector<Case> cases = {
        {"11", "0", default_end_rows, "", "The three-dimensional passive scalar transport (IM = 11)"},
        {"2", "0", default_end_rows, " *   the model will be set up for a 3D-DSS run,      *\n",
         "The stress-based three-dimensional solution (IM = 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        auto r = run_3x3(control_file(rows_with([&](Rows& r) {
                                          r.im = c.im;
                                          r.ihot = c.ihot;
                                          r.end_rows = c.end_rows;
                                      }),
                                      barotropic_3d_section));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(r.log.ends_with(box({no_wind, no_means, consistent, c.summary_line, iterative}) +
                                    unbuilt(c.refusal)))
            << r.log.substr(r.log.size() > 1500 ? r.log.size() - 1500 : 0);
        // The heading shows that the run went through the 3D section before it refused, and did
        // not stop at the IM row.
        EXPECT_NE(r.log.find("\n 3D SOLUTION INFORMATION\n"), std::string::npos);
    }
}

// The text behind the solver line is not read as rows, but it can still hold namelist groups, as
// the wetDryControl case of SummaryBoxLines shows.
TEST(ControlEnd, ReadingStopsAtTheSolverLine) {
    {
        // Whatever follows the solver line is not read.
        auto r = run_3x3(control_file(Rows{}, "not a parameter line\n1 2 3\n"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.log.ends_with(started));
    }
    {
        // A file that ends before it is a read error.
        std::string f = control_file(Rows{});
        // Cuts from the solver row to the end of the file. The search runs backwards because the
        // last occurrence is the one wanted, and the text must match the default row in
        // control_file exactly: if it is not found, erase throws std::out_of_range.
        f.erase(f.rfind("1 0 1.0e-5 25"));
        auto r = run_3x3(f);
        EXPECT_EQ(r.status, 2);
        // The row cut off began a line, so the text still ends with a newline and the count is the
        // number of complete lines. The message names the last of these, not the line where the
        // solver row was expected.
        const auto lines = std::count(f.begin(), f.end(), '\n');
        EXPECT_EQ(r.err, "At line " + std::to_string(lines) +
                             " of file ./fort.15: end of file reached while reading values\n");
    }
}
