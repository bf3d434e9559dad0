// The output controls of the run control file read from in-memory lines on
// a small mesh: the exact log of a 2D section and of one with the
// concentration and meteorological lines, the format codes each line
// accepts, days turned into steps, the refusal of an output that is on with
// no spool interval, station groups from "fort.15" and from station files
// (with the file's count replacing the control file's), counts larger than
// the file, the time-varying weir output timing, and the output line check
// of the 3D section.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "KDTREE2/kdtree2.hpp"
#include "global/global.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "support/mesh_setup.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::MeshNode;
using testing_support::write_file;

const std::string rule = "\n _______________________________________________________________________________\n";
const std::string section_start = rule + "\n\n OUTPUT INFORMATION WILL BE PROVIDED AS FOLLOWS :\n";
const std::string terminating = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";

// The timing echo of an output line: start and stop day and step, then the
// line's own spool sentence (each line words it a little differently).
std::string timing(const std::string& start_name, const std::string& start_day, int start_step,
                   const std::string& stop_name, const std::string& stop_day, int stop_step,
                   const std::string& spool_sentence) {
    char steps[2][16];
    std::snprintf(steps[0], sizeof steps[0], "%9d", start_step);
    std::snprintf(steps[1], sizeof steps[1], "%9d", stop_step);
    return "\n     DATA RECORDS WILL START AFTER " + start_name + " =" + start_day +
           " DAY(S) RELATIVE\n         TO THE STARTING TIME OR" + steps[0] +
           " TIME STEPS INTO THE SIMULATION\n\n     DATA RECORDS WILL STOP AFTER " + stop_name + " =" + stop_day +
           " DAY(S) RELATIVE\n         TO THE STARTING TIME OR" + steps[1] +
           " TIME STEPS INTO THE SIMULATION\n\n     " + spool_sentence + " TIME STEPS\n";
}

// The text before the first line at every node.
std::string before_all_node(const std::string& text) {
    return text.substr(0, text.find("\n\n\n\n GLOBAL NODAL ELEVATION"));
}

const std::string plane_heading = "\n       STATION #   ELEMENT         X             Y\n\n";

std::string plane_echo(int station, int element, double x, double y) {
    char line[96];
    std::snprintf(line, sizeof line, "%11d%13d%16.2f%16.2f\n", station, element, x, y);
    return line;
}

class OutputControls : public testing_support::MeshSetup {
protected:
    void SetUp() override {
        MeshSetup::SetUp();
        sizes::INPUTDIR = dir.path().string();
        // A day of 30-second steps from day 0.
        global::dtdp = 30.0;
        global::nt = 2880;
    }
    void TearDown() override {
        io::units::close(151);
        kdtree2_module::kdtree2_destroy(global::tree);
        MeshSetup::TearDown();
    }

    // A 200 m square of 3 x 3 nodes, each cell cut along its diagonal from
    // lower left to upper right: elements 1 and 2 in the lower left cell
    // (below and above the diagonal), 3 and 4 lower right, 5 and 6 upper
    // left, 7 and 8 upper right. With the tree of element centres, as the
    // run control reader builds it.
    void grid(int ics = 1, double x0 = 0.0, double y0 = 0.0, double step = 100.0) {
        std::vector<MeshNode> nodes;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) nodes.push_back({x0 + step * i, y0 + step * j, 5.0});
        std::vector<std::array<int, 3>> elements;
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const int a = 3 * j + i + 1, b = a + 1, c = a + 4, d = a + 3;
                elements.push_back({a, b, c});
                elements.push_back({a, c, d});
            }
        }
        ASSERT_EQ(set_up(nodes, elements, ics, x0 + step, y0 + step), -1) << log();
        if (mesh::NE < global::srchdp) global::srchdp = mesh::NE;
        global::tree = kdtree2_module::kdtree2_create(mesh::bcxy.data(), 2, mesh::NE, std::nullopt, true, true);
        hyloma::allocate(global::kdresults, "kdresults", global::srchdp, kdtree2_module::Kdtree2_result{});
        mark_state();
    }

    // Back to the grid and the settings made before mark_state, for the next
    // case of a table.
    void next_case() {
        io::units::close(151);
        back_to_mark();
    }

    // Reads the output rows from text as the stretch of read_input does; the
    // stop status (-1 when it returned). What it logged is kept in out_log.
    int read(const std::string& text) {
        const std::size_t start = log().size();
        in_ = io::TextReader::from_text(text, "fort.15");
        const int status = testing_support::stop_status([&] {
            global::ScopedSource source("read_input");
            read_input_steps::read_output_controls(in_);
        });
        out_log = log().substr(start);
        return status;
    }
    std::pair<int, std::string> read_with_stderr(const std::string& text) {
        testing::internal::CaptureStderr();
        const int status = read(text);
        return {status, testing::internal::GetCapturedStderr()};
    }

    io::TextReader in_;
    std::string out_log;

};

// The four always-present lines with every output off and no stations.
const std::string quiet_rows = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n";

}  // namespace

TEST_F(OutputControls, TwoDimensionalSectionLogAndSettings) {
    grid();
    const std::string rows = "1 0.5 2.0 30        ! NOUTE TOUTSE TOUTFE NSPOOLE\n"
                             "2                   ! NSTAE\n"
                             "50.0 40.0 ! North pier\n"
                             "150.0 160.0\n"
                             "0 0.0 0.0 0         ! NOUTV ...\n"
                             "0                   ! NSTAV\n"
                             "-4 0.25 0.75 60     ! NOUTGE ...\n"
                             "0 0.0 0.0 0         ! NOUTGV ...\n"
                             "0                   ! NFREQ, not read here\n";
    ASSERT_EQ(read(rows), -1) << out_log;
    EXPECT_EQ(out_log,
              section_start +
                  "\n\n\n ELEVATION RECORDING STATION OUTPUT : \n\n     NOUTE =  1\n"
                  "INFO: read_input: UNIT 61 FORMAT WILL BE ASCII.\n" +
                  timing("TOUTSE", "   0.500", 1440, "TOUTFE", "   2.000", 2880,
                         "INFORMATION WILL BE SPOOLED TO UNIT 61 EVERY NSPOOLE =      30") +
                  "\n\n\n     NUMBER OF INPUT ELEVATION RECORDING STATIONS =     2\n"
                  " ELEVATION STATION LOCATIONS WILL BE READ FROM FORT.15\n" +
                  plane_heading + plane_echo(1, 1, 50.0, 40.0) + plane_echo(2, 8, 150.0, 160.0) +
                  "\n\n\n\n VELOCITY RECORDING STATION OUTPUT : \n\n     NOUTV =  0\n"
                  "INFO: read_input: NO OUTPUT WILL BE SPOOLED AT VELOCITY RECORDING STATIONS\n"
                  "\n\n\n\n     NUMBER OF INPUT VELOCITY RECORDING STATIONS =     0\n"
                  "\n\n\n\n GLOBAL NODAL ELEVATION INFORMATION OUTPUT: \n\n     NOUTGE = -4\n"
                  "INFO: read_input: UNIT 63 FORMAT WILL BE COMPACT ASCII.\n" +
                  timing("TOUTSGE", "   0.250", 720, "TOUTFGE", "   0.750", 2160,
                         "INFORMATION WILL BE SPOOLED TO UNIT 63 EVERY NSPOOLGE =      60") +
                  "\n\n\n\n GLOBAL NODAL VELOCITY INFORMATION OUTPUT : \n\n     NOUTGV =  0\n"
                  "INFO: read_input: NO GLOBAL VELOCITY OUTPUT WILL BE SPOOLED.\n");
    // The stop beyond the run is limited to it; the sign of NOUTGE is kept.
    EXPECT_EQ((std::array{global::ntcyse, global::ntcyfe, global::ntrspe}), (std::array{1440, 2880, 48}));
    EXPECT_EQ((std::array{global::NOUTGE, global::ntcysge, global::ntcyfge, global::ndsetse}),
              (std::array{-4, 720, 2160, 24}));
    EXPECT_EQ(global::NSTAE, 2);
    EXPECT_EQ(sizes::MNSTAE, 2);
    EXPECT_EQ(global::statname(1), "North pier" + std::string(40, ' '));
    // No velocity stations: one entry of each array all the same.
    EXPECT_EQ(global::NSTAV, 0);
    EXPECT_EQ(sizes::MNSTAV, 1);
    EXPECT_EQ(global::nnv.size(), 1u);
    EXPECT_EQ(global::statnamev.size(), 1u);
    // The lines of a 2D run without meteorology stop at the velocity line.
    EXPECT_EQ(in_.line_number(), 8);
    EXPECT_FALSE(global::usenetcdf);
    EXPECT_FALSE(read_input_steps::station_files.elevation);
}

TEST_F(OutputControls, ConcentrationAndMeteorologicalLinesInTheirPlaces) {
    grid();
    global::IM = 10;
    global::NWS = 1;
    // A start 0.6 of a step after STATIM: rounded to step 1 for the
    // concentration stations, truncated to step 0 for the meteorological.
    const std::string tiny = "2.0833333333333335e-4";
    const std::string rows = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n"
                             "2 " + tiny + " 1.0 10      ! NOUTC\n"
                             "1\n150 40\n"
                             "1 " + tiny + " 0.5 20      ! NOUTM\n"
                             "0\n"
                             "0 0.0 0.0 0\n0 0.0 0.0 0\n"
                             "1 0.5 1.0 5        ! NOUTGC\n"
                             "2 0.0 1.0 30       ! NOUTGW\n";
    ASSERT_EQ(read(rows), -1) << out_log;
    const std::string after_velocity = out_log.substr(out_log.find("VELOCITY RECORDING STATIONS =     0\n") + 36);
    EXPECT_EQ(before_all_node(after_velocity),
              "\n\n\n CONCENTRATION RECORDING STATION OUTPUT : \n\n     NOUTC =  2\n"
              "INFO: read_input: UNIT 81 FORMAT WILL BE BINARY.\n" +
                  timing("TOUTSC", "   0.000", 1, "TOUTFC", "   1.000", 2880,
                         "INFORMATION WILL BE SPOOLED TO UNIT 81 EVERY NSPOOLC =      10") +
                  "\n\n\n     NUMBER OF INPUT CONCENTRATION RECORDING STATIONS =     1\n"
                  " CONC. STATION LOCATIONS WILL BE READ FROM FORT.15\n" +
                  plane_heading + plane_echo(1, 3, 150.0, 40.0) +
                  "\n\n\n METEOROLOGICAL RECORDING STATION OUTPUT : \n\n     NOUTM =  1\n"
                  "INFO: read_input: UNIT 71 AND 72 FORMATS WILL BE ASCII.\n" +
                  timing("TOUTSM", "   0.000", 0, "TOUTFM", "   0.500", 1440,
                         "INFORMATION WILL BE SPOOLED TO UNITS 71&72 EVERY NSPOOLM =      20") +
                  "\n\n\n     NUMBER OF INPUT METEOROLOGICAL RECORDING STATIONS =     0\n");
    EXPECT_TRUE(out_log.ends_with(
        "\n\n\n\n GLOBAL NODAL CONCENTRATION INFORMATION OUTPUT:\n\n     NOUTGC =  1\n"
        "INFO: read_input: UNIT 83 FORMAT WILL BE ASCII.\n" +
        timing("TOUTSGC", "   0.500", 1440, "TOUTFGC", "   1.000", 2880,
               "INFORMATION WILL BE SPOOLED TO UNIT 83 EVERY NSPOOLGC =       5") +
        "\n\n\n\n GLOBAL WIND STRESS INFORMATION OUTPUT : \n\n     NOUTGW =  2\n"
        "INFO: read_input: UNIT 73 AND 74 FORMATS WILL BE BINARY.\n" +
        timing("TOUTSGW", "   0.000", 0, "TOUTFGW", "   1.000", 2880,
               "INFORMATION WILL BE SPOOLED TO UNIT 74 EVERY NSPOOLGW =      30")))
        << out_log;
    EXPECT_EQ((std::array{global::ntcysc, global::ntcysm, global::ntrspc, global::ntrspm}),
              (std::array{1, 0, 287, 72}));
    EXPECT_EQ((std::array{global::nstac, sizes::MNSTAC, global::nstam, sizes::MNSTAM}), (std::array{1, 1, 0, 1}));
    EXPECT_EQ(global::nnc(1), 3);
    EXPECT_EQ((std::array{global::ndsetsc, global::ndsetsw}), (std::array{288, 96}));
    EXPECT_EQ(in_.line_number(), 13);
}

TEST_F(OutputControls, RunsWithoutConcentrationOrMeteorologyReadNeitherLine) {
    grid();
    // IM 11 has no passive scalar lines; NWS 0 leaves the meteorological
    // settings reset even when they held values before.
    global::IM = 11;
    global::NOUTC = global::NOUTM = global::noutgc = 1;
    global::nstam = 4;
    ASSERT_EQ(read(quiet_rows + "this line is not read\n"), -1) << out_log;
    EXPECT_EQ((std::array{global::NOUTC, global::NOUTM, global::noutgc, global::nstam}), (std::array{0, 0, 0, 0}));
    EXPECT_EQ(in_.line_number(), 6);
    EXPECT_EQ(out_log.find("CONCENTRATION"), std::string::npos);
    EXPECT_EQ(out_log.find("METEOROLOGICAL"), std::string::npos);
    EXPECT_FALSE(global::nnm.allocated());
}

TEST_F(OutputControls, FormatCodesEachLineAccepts) {
    struct Case {
        std::string rows;
        int status;
        std::string message;  // the last message logged about the code
        bool netcdf = false;
    };
    const std::string stations_off = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n";
    const std::vector<Case> cases = {
        // Compact ASCII (4) belongs to the lines at every node only.
        {"4 0.0 1.0 10\n", 1, "ERROR: read_input: This NOUTE value is invalid.\n" + terminating},
        {"6 0.0 1.0 10\n", 1, "ERROR: read_input: This NOUTE value is invalid.\n" + terminating},
        {"-2147483648 0.0 1.0 10\n", 1, "ERROR: read_input: This NOUTE value is invalid.\n" + terminating},
        {"0 0.0 0.0 0\n0\n5 0.0 1.0 10\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n", -1,
         "INFO: read_input: UNIT 62 WILL BE NETCDF CLASSIC MODEL / NETCDF4 (HDF5) FORMAT.\n", true},
        {stations_off + "4 0.0 1.0 10\n0 0.0 0.0 0\n", -1,
         "INFO: read_input: UNIT 63 FORMAT WILL BE COMPACT ASCII.\n"},
        {stations_off + "-1 0.0 1.0 10\n0 0.0 0.0 0\n", -1, "INFO: read_input: UNIT 63 FORMAT WILL BE ASCII.\n"},
        {stations_off + "0 0.0 0.0 0\n3 0.0 1.0 10\n", -1,
         "INFO: read_input: UNIT 64 FORMAT WILL BE NETCDF CLASSIC MODEL / NETCDF3 FORMAT.\n", true},
        {stations_off + "6 0.0 1.0 10\n", 1, "ERROR: read_input: This NOUTGE value is invalid.\n" + terminating},
        {stations_off + "0 0.0 0.0 0\n8 0.0 1.0 10\n", 1,
         "ERROR: read_input: This NOUTGV value is invalid.\n" + terminating},
        // XDMF is accepted by the file but cannot be written by this program.
        {stations_off + "7 0.0 1.0 10\n", 1,
         "INFO: read_input: UNIT 63 FORMAT WILL BE XDMF.\n"
         "ERROR: read_input: The XDMF form of the global elevation output (NOUTGE = 7) was requested on line 5 of "
         "file fort.15.\n"
         "ERROR: read_input: This HYLOMA executable was not compiled with XDMF support.\n" +
             terminating},
    };
    grid();
    for (const Case& c : cases) {
        global::usenetcdf = false;
        next_case();
        EXPECT_EQ(read(c.rows), c.status) << c.rows << out_log;
        if (c.status == -1) {
            EXPECT_NE(out_log.find(c.message), std::string::npos) << c.rows << out_log;
        } else {
            EXPECT_TRUE(out_log.ends_with(c.message)) << c.rows << out_log;
        }
        EXPECT_EQ(global::usenetcdf, c.netcdf) << c.rows;
    }
    // The concentration line at every node takes only 0, 1 and 2.
    next_case();
    global::IM = 10;
    EXPECT_EQ(read(stations_off + "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n3 0.0 1.0 10\n"), 1);
    EXPECT_TRUE(out_log.ends_with("ERROR: read_input: This NOUTGC value is invalid.\n" + terminating)) << out_log;
}

TEST_F(OutputControls, DaysBecomeStepsOfTheRun) {
    struct Case {
        std::string line;                   // on the clock of STATIM = 10
        std::array<std::int32_t, 3> steps;  // NTCYSE, NTCYFE, NTRSPE
    };
    const std::vector<Case> cases = {
        // Half a step rounds up; the stop beyond the run is limited to NT.
        {"1 10.5 10009.0 100", {1440, 2880, 14}},
        // A start before STATIM stays before it, truncated toward zero:
        // -720 + 0.5 steps is step -719.
        {"1 9.75 10.5 60", {-719, 1440, 35}},
        // A stop before the start gives a negative count of data sets.
        {"1 10.5 10.25 60", {1440, 720, -12}},
        // A stop so far beyond the run that its step number would overflow.
        {"1 10.0 1.0e30 30", {0, 2880, 96}},
    };
    grid();
    global::STATIM = 10.0;
    mark_state();
    for (const Case& c : cases) {
        next_case();
        ASSERT_EQ(read(c.line + "\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n"), -1) << c.line << out_log;
        EXPECT_EQ((std::array{global::ntcyse, global::ntcyfe, global::ntrspe}), c.steps) << c.line;
    }
}

TEST_F(OutputControls, StepNumbersBeyondAnIntegerEndTheRun) {
    grid();
    EXPECT_EQ(read("1 1.0e12 2.0e12 30\n"), 1);
    EXPECT_TRUE(out_log.ends_with("ERROR: read_input: TOUTSE = 1000000000000 days on line 1 of file fort.15 lies "
                                  "too far from the start of the run for its time step: its time step number does "
                                  "not fit a 32-bit integer.\n" +
                                  terminating))
        << out_log;
}

TEST_F(OutputControls, OutputOnWithoutSpoolIntervalIsRefused) {
    struct Case {
        std::string rows;
        std::string messages;
    };
    const std::vector<Case> cases = {
        {"1 0.0 1.0 0\n",
         "ERROR: read_input: ***** INVALID ENTRY on line 1 of file fort.15 (UNIT 15): NSPOOLE = 0 ****\n"
         "ERROR: read_input:  Time step increment for elevation recording station output data was 0, but it must be "
         "greater than zero.\n"},
        {"0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n-5 0.0 1.0 -10\n",
         "ERROR: read_input: ***** INVALID ENTRY on line 5 of file fort.15 (UNIT 15): NSPOOLGE = -10 ****\n"
         "ERROR: read_input:  Time step increment for global elevation output data was -10, but it must be greater "
         "than zero.\n"},
    };
    grid();
    for (const Case& c : cases) {
        next_case();
        EXPECT_EQ(read(c.rows), 1) << c.rows;
        EXPECT_TRUE(out_log.ends_with(c.messages + terminating)) << out_log;
        EXPECT_NE(screen().find(c.messages), std::string::npos);
    }
    // With the output off the interval is not looked at.
    next_case();
    EXPECT_EQ(read(quiet_rows), -1) << out_log;
}

TEST_F(OutputControls, StationsFromStationFilesCountedByTheFile) {
    grid();
    // "fort.15" gives -3; the file's first line holds 5, and its five
    // stations are read. The velocity file's count is negative too.
    write_file(dir / "elev_stat.151", "5 stations\n20 10\n190 10\n10 190 ! corner\n190 180\n110 60\n");
    write_file(dir / "vel_stat.151", "-2\n60 50\n20 80\n");
    const std::string rows = "0 0.0 0.0 0\n-3\n0 0.0 0.0 0\n-1\n0 0.0 0.0 0\n0 0.0 0.0 0\n";
    ASSERT_EQ(read(rows), -1) << out_log;
    EXPECT_NE(out_log.find("INFO: read_input: NO OUTPUT WILL BE SPOOLED AT ELEVATION RECORDING STATIONS.\n"
                           "     ELEVATION RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
                           "\n\n\n     NUMBER OF INPUT ELEVATION RECORDING STATIONS =     5\n" +
                           plane_heading + plane_echo(1, 1, 20.0, 10.0) + plane_echo(2, 3, 190.0, 10.0) +
                           plane_echo(3, 6, 10.0, 190.0) + plane_echo(4, 7, 190.0, 180.0) +
                           plane_echo(5, 4, 110.0, 60.0) +
                           "\n\n\n\n VELOCITY RECORDING STATION OUTPUT"),
              std::string::npos)
        << out_log;
    EXPECT_NE(out_log.find("    VELOCITY RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
                           "\n\n\n\n     NUMBER OF INPUT VELOCITY RECORDING STATIONS =     2\n" +
                           plane_heading + plane_echo(1, 1, 60.0, 50.0) + plane_echo(2, 2, 20.0, 80.0)),
              std::string::npos)
        << out_log;
    EXPECT_EQ((std::array{global::NSTAE, sizes::MNSTAE, global::NSTAV, sizes::MNSTAV}), (std::array{5, 5, 2, 2}));
    EXPECT_EQ(global::statname(3), "corner" + std::string(44, ' '));
    EXPECT_TRUE(read_input_steps::station_files.elevation);
    EXPECT_TRUE(read_input_steps::station_files.velocity);
    EXPECT_FALSE(io::units::is_open(151));
    // The control file goes on right after the count lines.
    EXPECT_EQ(in_.line_number(), 6);
}

TEST_F(OutputControls, StationFileThatCannotBeOpenedEndsTheRun) {
    struct Case {
        std::string rows;
        std::string log_end;
    };
    const std::string stations_off = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n";
    const std::vector<Case> cases = {
        {"0 0.0 0.0 0\n0\n0 0.0 0.0 0\n-4\n",
         "    VELOCITY RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
         " ERROR IN READING VELOCITY STATION FILE: vel_stat.151\n"
         "  STOPPING EXECUTION\n"
         "ERROR: read_input: Problem Reading Velocity Station File.\n"},
        // The meteorological kind has no error line of its own.
        {stations_off + "0 0.0 0.0 0\n-1\n",
         " MET RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
         "  Stopping Execution\n"
         "ERROR: read_input: Problem Reading Met Station File.\n"},
    };
    grid();
    global::NWS = 1;
    mark_state();
    for (const Case& c : cases) {
        next_case();
        EXPECT_EQ(read(c.rows), 1);
        EXPECT_TRUE(out_log.ends_with(c.log_end + terminating)) << out_log;
    }
}

TEST_F(OutputControls, StationCountBeyondTheFileIsAReadError) {
    grid();
    write_file(dir / "elev_stat.151", "99\n10 10\n");
    struct Case {
        std::string rows;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"0 0.0 0.0 0\n1000\n50 40\n0 0.0 0.0 0\n",
         "At line 2 of file fort.15: NSTAE is 1000, but only 2 lines follow: the file ends before the last line "
         "it needs\n"},
        {"0 0.0 0.0 0\n-1\n",
         "At line 1 of file " + (dir / "elev_stat.151").string() +
             ": the station count is 99, but only 1 lines follow: the file ends before the last line it needs\n"},
    };
    for (const Case& c : cases) {
        next_case();
        const auto [status, err] = read_with_stderr(c.rows);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, c.error);
    }
}

TEST_F(OutputControls, LongitudeLatitudeStationsGetTheirOwnHeading) {
    grid(2, -75.0, 35.0, 0.01);
    ASSERT_EQ(read("0 0.0 0.0 0\n1\n-74.995 35.004 ! buoy\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n"), -1)
        << out_log;
    char echo[64];
    std::snprintf(echo, sizeof echo, "%9d%11d%15.8f%15.8f", 1, 1, -74.995, 35.004);
    EXPECT_NE(out_log.find("\n     STATION   ELEMENT   LAMBDA(DEG)    FEA(DEG)          XCP            YCP\n\n" +
                           std::string(echo)),
              std::string::npos)
        << out_log;
}

TEST_F(OutputControls, WeirOutputTakesTheElevationSettingsLeftOut) {
    grid();
    // The elevation output starts 0.29 of a 30 s step before step 720.
    const std::string rows = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n1 0.2499 0.75 60\n0 0.0 0.0 0\n";
    // Only the stop day given in the namelist: the start is the elevation
    // output's, on its nearest step.
    global::use_tvw = true;
    global::nout_tvw = global::missing_int;
    global::touts_tvw = global::missing_real;
    global::toutf_tvw = 0.5;
    global::nspool_tvw = global::missing_int;
    ASSERT_EQ(read(rows), -1) << out_log;
    EXPECT_EQ(global::nout_tvw, 1);
    EXPECT_EQ(global::touts_tvw, 0.2499);
    EXPECT_EQ(global::toutf_tvw, 0.5);
    EXPECT_EQ((std::array{global::nspool_tvw, global::ntcys_tvw, global::ntcyf_tvw, global::ndsets_tvw}),
              (std::array{60, 720, 1440, 12}));
    ASSERT_TRUE(global::tvw.allocated());
    EXPECT_EQ(global::tvw.size(), 9u);

    // Weir output on with the elevation output off and no interval of its
    // own: nothing would ever be written.
    next_case();
    global::use_tvw = true;
    global::nout_tvw = 1;
    global::touts_tvw = global::toutf_tvw = global::missing_real;
    global::nspool_tvw = global::missing_int;
    EXPECT_EQ(read(quiet_rows), 1);
    EXPECT_TRUE(out_log.ends_with(
        "ERROR: read_input: ***** INVALID ENTRY in the tvwControl namelist of file fort.15 (UNIT 15): nspool_tvw = "
        "0, taken from NSPOOLGE ****\n"
        "ERROR: read_input:  Time step increment for time-varying weir output data was 0, but it must be greater "
        "than zero.\n" +
        terminating))
        << out_log;

    // Weirs off: no weir output, whatever the elevation output.
    next_case();
    global::nout_tvw = global::missing_int;
    ASSERT_EQ(read(rows), -1);
    EXPECT_FALSE(global::tvw.allocated());
    EXPECT_EQ(global::ntcys_tvw, 0);
}

// The output line check of the 3D section.
class OutputLineCheck : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::dtdp = 30.0;
        global::nt = 2880;
    }
    struct Result {
        int status;
        double touts, toutf;
        std::array<std::int32_t, 5> counts;  // NTCYS, NTCYF, NDSETS, COUNTER, RECORD
        std::string log;
    };
    Result check(std::int32_t nout, double touts, double toutf, std::int32_t nspool) {
        const std::size_t start = log().size();
        Result r{-1, touts, toutf, {-7, -7, -7, -7, -7}, ""};
        r.status = testing_support::stop_status([&] {
            checkAndFillIOParameters(nout, "3D density", 10.0, nspool, r.touts, r.toutf, r.counts[0], r.counts[1],
                                     r.counts[2], r.counts[3], r.counts[4]);
        });
        r.log = log().substr(start);
        return r;
    }
};

const std::string label80 = "3D density" + std::string(70, ' ');
std::string specifier_echo(int code) {
    char field[16];
    std::snprintf(field, sizeof field, "%2d", code);
    return "ECHO: checkAndFillIOParameters: 3D density output specifier = " + std::string(field) + "\n";
}

TEST_F(OutputLineCheck, StartAndStopBeforeTheRunAreMovedToItsStart) {
    const Result r = check(1, 9.5, 9.75, 10);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.touts, 10.0);
    EXPECT_EQ(r.toutf, 10.0);
    EXPECT_EQ(r.counts, (std::array<std::int32_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(r.log, specifier_echo(1) +
                         "INFO: checkAndFillIOParameters: OUTPUT FORMAT WILL BE ASCII.\n"
                         "WARNING: checkAndFillIOParameters: Start time for output of " + label80 +
                         " data =   0.950000E+01 which is before the start time of the simulation. It has been reset "
                         "to coincide with the start time.\n"
                         "WARNING: checkAndFillIOParameters: End time for output of " + label80 +
                         " data =   0.975000E+01 which is before the start time for output of these data. It has "
                         "been reset to coincide with the start time.\n");
    // Warnings reach the screen too, the end-of-run note below does not.
    EXPECT_NE(screen().find("reset to coincide with the start time."), std::string::npos);
}

// Start and stop days between steps fall on the nearest step: 0.29 of a
// step before step 1440 and 0.4 after step 1450.
TEST_F(OutputLineCheck, StartAndStopTakeTheNearestStep) {
    const Result r = check(1, 10.5 - 8.7 / 86400.0, 10.5 + 312.0 / 86400.0, 10);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.counts[0], 1440);
    EXPECT_EQ(r.counts[1], 1450);
}

TEST_F(OutputLineCheck, StopBeyondTheRunIsLimitedToIt) {
    const Result r = check(-2, 10.5, 12.0, 30);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.toutf, 12.0);
    EXPECT_EQ(r.counts, (std::array<std::int32_t, 5>{1440, 2880, 48, 0, 0}));
    EXPECT_EQ(r.log, specifier_echo(-2) +
                         "INFO: checkAndFillIOParameters: OUTPUT FORMAT WILL BE BINARY.\n"
                         "INFO: checkAndFillIOParameters: End time for output of " + label80 +
                         " data =   0.120000E+02 is later than the end of the simulation (RNDAY). It has been reset to "
                         "coincide with the end of the simulation.\n");
    EXPECT_EQ(screen().find("later than the end"), std::string::npos);
}

TEST_F(OutputLineCheck, CodesAndSpoolIntervals) {
    // Output off: only the messages and the counters.
    Result r = check(0, 1.0e30, 0.0, 0);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.counts, (std::array<std::int32_t, 5>{-7, -7, -7, 0, 0}));
    EXPECT_EQ(r.log, specifier_echo(0) +
                         "INFO: checkAndFillIOParameters: OUTPUT WILL NOT BE SPOOLED FOR THIS FILE TYPE.\n");

    r = check(5, 10.0, 11.0, 10);
    EXPECT_EQ(r.status, -1);
    EXPECT_TRUE(global::usenetcdf);

    const std::string invalid = "ERROR: checkAndFillIOParameters: ***** INVALID ENTRY IN THE 3D INPUT SECTION OF "
                                "FILE (UNIT 15) ****\n";
    r = check(4, 10.0, 11.0, 10);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.log, specifier_echo(4) + invalid +
                         "ERROR: checkAndFillIOParameters: YOUR SETTING OF  4 FOR THE 3D density OUTPUT PARAMETER IS "
                         "NOT VALID. CHECK YOUR INPUT!!\n" + terminating);

    r = check(1, 10.0, 11.0, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.log.ends_with(invalid + "ERROR: checkAndFillIOParameters:  Time step increment for " + label80 +
                                " output data was 0, but it must be greater than zero.\n" + terminating))
        << r.log;
}
