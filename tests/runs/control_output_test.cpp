// Whole runs through the output controls of the run control file: stations
// read from station files whose counts replace those of "fort.15", the
// exact echo of the section and the station files noted in the parameter
// summary; the format codes a station line refuses and a line at every node
// accepts; and the runs that end at these rows (an output on with no spool
// interval, a station file that is missing).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

std::string with_outputs(const std::string& outputs) {
    Rows rows;
    rows.outputs = outputs;
    return control_file(rows);
}

// The output section of a log: from its heading to the harmonic analysis.
std::string output_section(const std::string& log) {
    return before(after(log, rows_33_to_36), "\n\n\n\n HARMONIC ANALYSIS INFORMATION OUTPUT");
}

std::string station_echo(int station, int element, double x, double y) {
    char line[96];
    std::snprintf(line, sizeof line, "%11d%13d%16.2f%16.2f\n", station, element, x, y);
    return line;
}

std::string timing(const std::string& start, int start_step, const std::string& stop, int stop_step,
                   const std::string& spool_sentence) {
    char steps[2][16];
    std::snprintf(steps[0], sizeof steps[0], "%9d", start_step);
    std::snprintf(steps[1], sizeof steps[1], "%9d", stop_step);
    return "\n     DATA RECORDS WILL START AFTER " + start + " DAY(S) RELATIVE\n         TO THE STARTING TIME OR" +
           steps[0] + " TIME STEPS INTO THE SIMULATION\n\n     DATA RECORDS WILL STOP AFTER " + stop +
           " DAY(S) RELATIVE\n         TO THE STARTING TIME OR" + steps[1] +
           " TIME STEPS INTO THE SIMULATION\n\n     " + spool_sentence + " TIME STEPS\n";
}

const std::string station_heading = "\n       STATION #   ELEMENT         X             Y\n\n";

}  // namespace

TEST(ControlOutput, StationFilesGiveTheirOwnCounts) {
    // "fort.15" asks for 3 elevation and 1 velocity stations from files
    // that hold 5 and 2.
    const std::string outputs = "1 0.0 1.0 30          ! NOUTE TOUTSE TOUTFE NSPOOLE\n"
                                "-3                    ! NSTAE: elev_stat.151\n"
                                "-1 0.5 1.0 60         ! NOUTV TOUTSV TOUTFV NSPOOLV\n"
                                "-1                    ! NSTAV: vel_stat.151\n"
                                "4 0.0 1.0 360         ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n"
                                "-1 0.0 1.0 360        ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV\n";
    auto r = run_control(with_outputs(outputs), {}, {}, "control_output_stations");
    EXPECT_EQ(r.status, 0) << r.log << r.err;
    EXPECT_EQ(output_section(r.log),
              rule + "\n\n OUTPUT INFORMATION WILL BE PROVIDED AS FOLLOWS :\n"
                     "\n\n\n ELEVATION RECORDING STATION OUTPUT : \n\n     NOUTE =  1\n"
                     "INFO: read_input: UNIT 61 FORMAT WILL BE ASCII.\n" +
                  timing("TOUTSE =   0.000", 0, "TOUTFE =   1.000", 2880,
                         "INFORMATION WILL BE SPOOLED TO UNIT 61 EVERY NSPOOLE =      30") +
                  "     ELEVATION RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
                  "\n\n\n     NUMBER OF INPUT ELEVATION RECORDING STATIONS =     5\n" +
                  station_heading + station_echo(1, 1, 20.0, 10.0) + station_echo(2, 3, 190.0, 10.0) +
                  station_echo(3, 6, 10.0, 190.0) + station_echo(4, 7, 190.0, 180.0) +
                  station_echo(5, 4, 110.0, 60.0) +
                  "\n\n\n\n VELOCITY RECORDING STATION OUTPUT : \n\n     NOUTV = -1\n"
                  "INFO: read_input: UNIT 62 FORMAT WILL BE ASCII.\n" +
                  timing("TOUTSV =   0.500", 1440, "TOUTFV =   1.000", 2880,
                         "INFORMATION WILL BE SPOOLED TO UNIT 62 EVERY  NSPOOLV =      60") +
                  "    VELOCITY RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
                  "\n\n\n\n     NUMBER OF INPUT VELOCITY RECORDING STATIONS =     2\n" +
                  station_heading + station_echo(1, 1, 60.0, 50.0) + station_echo(2, 2, 20.0, 80.0) +
                  "\n\n\n\n GLOBAL NODAL ELEVATION INFORMATION OUTPUT: \n\n     NOUTGE =  4\n"
                  "INFO: read_input: UNIT 63 FORMAT WILL BE COMPACT ASCII.\n" +
                  timing("TOUTSGE =   0.000", 0, "TOUTFGE =   1.000", 2880,
                         "INFORMATION WILL BE SPOOLED TO UNIT 63 EVERY NSPOOLGE =     360") +
                  "\n\n\n\n GLOBAL NODAL VELOCITY INFORMATION OUTPUT : \n\n     NOUTGV = -1\n"
                  "INFO: read_input: UNIT 64 FORMAT WILL BE ASCII.\n" +
                  timing("TOUTSGV =   0.000", 0, "TOUTFGV =   1.000", 2880,
                         "INFORMATION WILL BE SPOOLED TO UNIT 64 EVERY NSPOOLGV =     360"));
    // The summary at the end of input counts the stations of the files and
    // says where they came from.
    EXPECT_NE(r.log.find(" *       MNSTAE =     5      MNSTAV =     2          *\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" *   An external elevation station file is used      *\n"
                         " *   An external velocity station file is used       *\n"),
              std::string::npos)
        << r.log;
}

TEST(ControlOutput, FormatCodesOfStationAndAllNodeLines) {
    const std::string stations_off = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n";
    struct Case {
        std::string outputs;
        int status;
        std::string expected;  // in the log; at its end for a run that stops
    };
    const std::vector<Case> cases = {
        {"4 0.0 1.0 30\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n", 1,
         "\n     NOUTE =  4\nERROR: read_input: This NOUTE value is invalid.\n" + terminating},
        {stations_off + "4 0.0 1.0 360\n0 0.0 0.0 0\n", 0,
         "\n     NOUTGE =  4\nINFO: read_input: UNIT 63 FORMAT WILL BE COMPACT ASCII.\n"},
        {stations_off + "-1 0.0 1.0 360\n0 0.0 0.0 0\n", 0,
         "\n     NOUTGE = -1\nINFO: read_input: UNIT 63 FORMAT WILL BE ASCII.\n"},
    };
    for (const Case& c : cases) {
        auto r = run_control(with_outputs(c.outputs));
        EXPECT_EQ(r.status, c.status) << c.outputs << r.log << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.log.find(c.expected), std::string::npos) << c.outputs << r.log;
        } else {
            EXPECT_TRUE(r.log.ends_with(c.expected)) << c.outputs << r.log;
            EXPECT_NE(r.out.find("ERROR: read_input: This NOUTE value is invalid.\n"), std::string::npos);
        }
    }
}

TEST(ControlOutput, RunsThatEndAtTheOutputRows) {
    const std::string stations_off = "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n";
    // The velocity line at every node is the last of the rows 37 to 46,
    // right before the five rows 47 to 51 that end the file.
    const std::string velocity_line = std::to_string(first_tail_line() - 6);
    struct Case {
        std::string outputs;
        std::string log_end;
    };
    const std::vector<Case> cases = {
        // Output at every node switched on without a spool interval.
        {stations_off + "0 0.0 0.0 0\n1 0.0 1.0 0\n",
         "ERROR: read_input: ***** INVALID ENTRY on line " + velocity_line +
             " of file ./fort.15 (UNIT 15): NSPOOLGV = 0 ****\n"
             "ERROR: read_input:  Time step increment for global velocity output data was 0, but it must be greater "
         "than zero.\n"},
        // Stations in a file that is not there.
        {"0 0.0 0.0 0\n-5\n",
         "     ELEVATION RECORDING STATIONS WILL BE READ FROM AN EXTERNAL FILE.\n"
         " ERROR IN READING ELEVATION STATION FILE: elev_stat.151\n"
         "  Stopping Execution\n"
         "ERROR: read_input: Problem Reading Elevation Station File.\n"},
    };
    for (const Case& c : cases) {
        auto r = run_control(with_outputs(c.outputs));
        EXPECT_EQ(r.status, 1) << c.outputs << r.err;
        EXPECT_TRUE(r.log.ends_with(c.log_end + terminating)) << c.outputs << r.log;
    }
}
