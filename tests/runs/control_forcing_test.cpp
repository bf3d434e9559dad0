// Whole runs on the forcing selection of the run control file: the Coriolis
// and tidal potential selectors, the NWS line decoded into the ice, wave
// radiation stress and meteorological selectors, the line of forcing
// intervals in each of its layouts, the time-varying bathymetry switch and
// its record intervals, and the refusal of the forcing this version cannot
// run once the last row is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// The file up to and including the line that ends with the marker.
std::string cut_after(const std::string& file, const std::string& marker) {
    // The first occurrence of the marker counts, and the marker must be in the file. Callers
    // include the newline in it, so the shortened file ends with a complete row.
    return file.substr(0, file.find(marker) + marker.size());
}

// This echo and the next two are written in the order NWS, NRS, NCICE. Tests join them to show
// that nothing else is logged between two selectors, or between the last echo and the ERROR that
// stops the run.
const std::string no_wind_echo =
    "\n     NWS =   0\n"
    "         WIND STRESS OR SURFACE PRESSURE ARE NOT USED TO FORCE THE COMPUTATION\n";
const std::string no_stress_echo =
    "\n     NRS =   0\n"
    "         WAVE RADIATION STRESS IS NOT USED TO FORCE THE COMPUTATION\n";
const std::string no_ice_echo =
    "\n     NCICE =  0\n"
    "         ICE CONCENTRATION FIELDS ARE NOT USED TO ADJUST WIND STRESS COMPUTATIONS\n";

// The padding in front of the number is fixed, so nrs must have one digit: the frames right-align
// their values, and a second digit would need one blank less. The cases use 3 and 4.
std::string coupled_wave_frame(int nrs) {
    return frame(" NRS =           " + std::to_string(nrs),
                 "\n Your selection of NRS (a UNIT 15 input parameter) asks for wave radiation stress from a\n"
                 " coupled wave model: coupled wave radiation stress is not available in this program\n");
}

// The heading is fixed to NCICE = 12, so this fits just the cases whose NWS line starts with 12
// for the ice. The NWS value is the one left after decoding: 12001 gives the line NWS = 1, and
// -12002 gives NWS = -2.
std::string ice_frame(const std::string& nws_line, const std::string& message) {
    return frame(" NCICE =          12", nws_line + "\n" + message);
}

// The spelling and the line breaks belong to the compared text and must stay as the program writes
// them. The message for NWS = 0 is a different one, given in its case below.
const std::string stress_kind_message =
    "\n Your selection of NCICE (a UNIT 15 input parameter) is not compatable\n"
    " with your NWS value. NCICE is not allowed for use with abs(NWS)=1,2, or 7.\n";

}  // namespace

// Each file ends with the row under test. A program that read on would meet the end of the file
// and report that, so the expected frame at the end of the log shows that the value was refused
// before the next read.
TEST(ControlForcing, CoriolisAndTidalPotentialAreRefusedRightAfterTheirLine) {
    struct Case {
        Rows rows;
        std::string line;  // the file ends with this row
        std::string report;
    };
    const std::string not_spherical_ncor =
        "\n Your selection of NCOR (a UNIT 15 input parameter) is inconsistent with your \n"
        " selection of coordinate systems.  Spatially variable Coriolis should be used only with \n"
        " Spherical coordinates\n";
    const std::string not_spherical_ntip =
        "\n Your selection of NTIP (a UNIT 15 input parameter) is inconsistent with your \n"
        " selection of coordinate systems.  Tidalpotential forcing should be used only with \n"
        " Spherical coordinates\n";
    // Two kinds of refusal are told apart. The values 2 and -1 for NCOR, and 3 and -1 for NTIP, do
    // not exist and get the general message. The value 1 exists for both, but is refused because
    // the default rows do not select spherical coordinates.
    const std::vector<Case> cases = {
        {rows_with([](Rows& r) { r.ncor = "2"; }), "! NCOR\n", frame(" NCOR =           2", not_allowable("NCOR"))},
        {rows_with([](Rows& r) { r.ncor = "-1"; }), "! NCOR\n", frame(" NCOR =          -1", not_allowable("NCOR"))},
        {rows_with([](Rows& r) { r.ncor = "1"; }), "! NCOR\n", frame(" NCOR =           1", not_spherical_ncor)},
        {rows_with([](Rows& r) { r.ntip = "3"; }), "! NTIP\n", frame(" NTIP =           3", not_allowable("NTIP"))},
        {rows_with([](Rows& r) { r.ntip = "-1"; }), "! NTIP\n", frame(" NTIP =          -1", not_allowable("NTIP"))},
        {rows_with([](Rows& r) { r.ntip = "1"; }), "! NTIP\n", frame(" NTIP =           1", not_spherical_ntip)},
    };
    for (const Case& c : cases) {
        auto r = run_control(cut_after(control_file(c.rows), c.line));
        EXPECT_EQ(r.status, 1) << c.report;
        // Log and screen must carry the same frame, followed directly by the terminating line.
        EXPECT_TRUE(r.log.ends_with(c.report + terminating)) << c.report << "---\n" << r.log;
        EXPECT_TRUE(r.out.ends_with(c.report + terminating)) << c.report << "---\n" << r.out;
    }
}

TEST(ControlForcing, DecodesTheNwsLineIntoIceWaveAndWindSelectors) {
    struct Case {
        std::string nws;
        std::string met;  // the line of forcing intervals
        std::string shown;  // a stretch of the log
        std::string end;    // how the log ends
    };
    // The number is taken apart by decimal places: the last two digits are the wind type, the
    // hundreds the wave stress, and what stands above them the ice. The sign stays with the wind
    // type. So -12312 gives NCICE = 12, NRS = 3 and NWS = -12, and 430 gives NRS = 4 and NWS = 30.
    // The type check comes after the ice is removed but before the hundreds are, which is why
    // 12530 is reported as 530.
    const std::vector<Case> cases = {
        // Wave radiation stress alone: its interval is the whole line, and no
        // wind interval is echoed.
        {"100", "1800.0\n",
         no_wind_echo +
             "\n     NRS =   1\n"
             "         WAVE RADIATION STRESS IS USED TO FORCE THE COMPUTATION\n"
             "         STRESSES ARE READ AT SELECTED HYLOMA GRID NODES FROM A\n"
             "         PBL TYPE FILE AT UNIT 23.  INTERPOLATION IN TIME IS \n"
             "         DONE TO SYNC THE STRESS DATA WITH THE MODEL TIME STEP.\n"
             "         FOR A COLD START, THE UNIT 23 FILE BEGINS AT THE TIME \n"
             "         OF THE COLD START.  FOR A HOT START, THE UNIT 23 FILE \n"
             "         BEGINS AT THE TIME OF THE HOT START.\n" +
             no_ice_echo,
         unbuilt("The wave radiation stress forcing (NRS = 1)")},
        {"100", "1800.0\n",
         "     Harmonic REFERENCE TIME =       0.000000 DAYS\n\n"
         "     RADIATION STRESS TIME INCREMENT (SEC) =    1800.00\n\n"
         "     TOTAL LENGTH",
         unbuilt("The wave radiation stress forcing (NRS = 1)")},
        // Ice 12, coupled waves 3, wind -12: no echo of NRS 3, and coupled
        // waves are refused.
        {"-12312", "",
         "\n     NWS = -12\n"
         "         WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE\n"
         "          THE COMPUTATION\n"
         "         WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW \n"
         "         OWI DATA FILES (UNIT 221-224).\n"
         "         META DATA IS READ FROM UNIT 220.\n"
         "         INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA \n"
         "         WITH THE MODEL TIME STEP.\n"
         "         THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.\n"
         "         WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET DRAG LAW.\n" +
             coupled_wave_frame(3),
         coupled_wave_frame(3) + terminating},
        // Coupled waves 4 with wind 30, whose echo has a two-column field.
        {"430", "", "\n     NWS = 30\n         HURRICANE PARAMETERS AND THE GENERALIZED ASYMMETRIC \n",
         "\n     NRS =  4\n"
         "         WAVE RADIATION STRESS IS USED TO FORCE THE COMPUTATION\n"
         "         STRESSES ARE COMPUTED ON THE FLY BY STWAVE COMPUTE    \n"
         "         PROCS.\n" +
             coupled_wave_frame(4) + terminating},
        // Ice with a type that supplies surface stress, not wind.
        {"12001", "", "",
         "\n     NWS =   1\n"
         "         WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE\n"
         "          THE COMPUTATION\n"
         "         VALUES ARE READ AT HYLOMA GRID NODES FROM UNIT 22\n"
         "          EVERY MODEL TIME STEP\n" +
             no_stress_echo + ice_frame(" NWS =           1", stress_kind_message) + terminating},
        {"-12002", "", "", ice_frame(" NWS =          -2", stress_kind_message) + terminating},
        {"12007", "", "", ice_frame(" NWS =           7", stress_kind_message) + terminating},
        // Ice with a type whose line carries no ice interval.
        {"12000", "", "",
         no_wind_echo + no_stress_echo +
             ice_frame(" NWS =           0",
                       "\n Your selection of NCICE (a UNIT 15 input parameter) is not compatible\n"
                       " with your NWS value: the meteorological line of abs(NWS)=0, 29 or 30 carries no ice\n"
                       " concentration time increment (CICE_TIMINC).\n") +
             terminating},
        // The remainder 0 passes the type table; ice 1 does not exist.
        {"1000", "", "", no_stress_echo + frame(" NCICE =           1", not_allowable("NCICE")) + terminating},
        {"9", "", "", "ERROR: read_input: NWS=  9 is not an allowable value.\n" + terminating},
        {"530", "", "", "ERROR: read_input: NWS=530 is not an allowable value.\n" + terminating},
        {"12530", "", "", "ERROR: read_input: NWS=530 is not an allowable value.\n" + terminating},
        // Accepted types with a sign that has no reader.
        {"-3", "", "", "ERROR: read_input: NWS= -3 is not an allowable value.\n" + terminating},
        {"-111", "", "", "ERROR: read_input: NWS=-111 is not an allowable value.\n" + terminating},
    };
    for (const Case& c : cases) {
        // The default rows are kept except for the NWS value and the line of intervals behind it.
        // An empty met leaves that line out, as fits a type that reads none or a run refused
        // before it gets there.
        Rows rows;
        rows.nws = c.nws;
        rows.met = c.met;
        auto r = run_control(control_file(rows));
        EXPECT_EQ(r.status, 1) << c.nws;
        // An empty stretch is found in every log, so for those cases the end of the log is the
        // whole check.
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << c.nws << "---\n" << r.log;
        EXPECT_TRUE(r.log.ends_with(c.end)) << c.nws << "---\n" << r.log;
    }
}

// The wind interval comes first, then the interval of the radiation stress or of the ice, and what
// stands before them depends on the type. In the line of 106, 1200.0 is the wind interval and
// 600.0 that of the stress; in the line of 12004, 900.0 is the wind interval and -5.0 that of the
// ice.
TEST(ControlForcing, ReadsTheLineOfForcingIntervalsInTheLayoutOfEachType) {
    struct Case {
        std::string nws;
        std::string met;
        std::string intervals;  // the echo between REFTIM and RNDAY
        int status;
        std::string end;
    };
    // Anchors the echo: the intervals must follow the reference time directly, so an interval line
    // that does not belong to the type makes the search fail.
    const std::string after_reftim = "     Harmonic REFERENCE TIME =       0.000000 DAYS\n\n";
    // Forcing that cannot run is refused after the last row, one ERROR for each request: 129 asks
    // for NWS = 29 and NRS = 1 and gets two. A bad interval or date ends the run at once, behind
    // the echo of the intervals. The echo is expected even then, so the log shows the value that
    // was refused.
    const std::vector<Case> cases = {
        // No line at all; the type fixes its own interval.
        {"11", "", "     WIND TIME INCREMENT (SEC) =   10800.00\n\n", 1,
         unbuilt("The meteorological forcing (NWS = 11)")},
        // The stress interval stands in the middle of the storm line.
        {"129", "2024 9 1 6 5 0.9 3600.0 1800.0 20.0 40.0\n",
         "     WIND TIME INCREMENT (SEC) =    3600.00\n\n"
         "     RADIATION STRESS TIME INCREMENT (SEC) =    1800.00\n\n",
         1, refused("The meteorological forcing (NWS = 29)") + unbuilt("The wave radiation stress forcing (NRS = 1)")},
        // Two lines: the reference time (its year in a two-column field),
        // then the grid.
        {"3", "2024 9 1 6 30 15.5\n10 20 40.0 -80.0 0.5 0.5 1200.0\n",
         "     WIND REFERENCE TIME FOR SIMULATION =  9/ 1/**   6:30:15.5000\n\n"
         "     WIND TIME INCREMENT (SEC) =    1200.00\n\n",
         1, unbuilt("The meteorological forcing (NWS = 3)")},
        {"106", "10 20 40.0 -80.0 0.5 0.5 1200.0 600.0\n",
         "     WIND TIME INCREMENT (SEC) =    1200.00\n\n"
         "     RADIATION STRESS TIME INCREMENT (SEC) =     600.00\n\n",
         1, refused("The meteorological forcing (NWS = 6)") + unbuilt("The wave radiation stress forcing (NRS = 1)")},
        // A storm track without a wind interval, with the ice interval.
        {"12008", "2024 9 1 6 1 0.9 3600.0\n",
         "     WIND REFERENCE TIME FOR SIMULATION =  9/ 1/**   6H\n\n"
         "     WIND TIME INCREMENT (SEC) =       0.00\n\n"
         "     ICE CONCENTRATION FIELD TIME INCREMENT (SEC) =    3600.00\n\n",
         1, unbuilt("The ice concentration forcing (NCICE = 12)")},
        {"-20", "2024 9 1 6 1 0.9 1\n", "     WIND TIME INCREMENT (SEC) =       0.00\n\n", 1,
         unbuilt("The meteorological forcing (NWS = -20)")},
        // A month that does not exist ends the run in the calendar.
        {"8", "2024 13 1 6 1 0.9\n", "     WIND REFERENCE TIME FOR SIMULATION = 13/ 1/**   6H\n\n", 1,
         "ERROR: timeConv: Fatal error in subroutine timeconv: month > 12.\n"
         "ERROR: windTerminate: HYLOMA terminating.\n"},
        // Intervals the forcing divides by.
        {"100", "0.0\n", "     RADIATION STRESS TIME INCREMENT (SEC) =       0.00\n\n", 1,
         frame(" RSTIMINC =   0.0000000000000000     ",
               "\n Your selection of RSTIMINC (a UNIT 15 input parameter) must be a positive number of seconds\n") +
             terminating},
        {"-5", "0.0\n", "     WIND TIME INCREMENT (SEC) =       0.00\n\n", 1,
         frame(" WTIMINC =   0.0000000000000000     ",
               "\n Your selection of WTIMINC (a UNIT 15 input parameter) must be a positive number of seconds\n") +
             terminating},
        {"-12", "0.0\n", "     WIND TIME INCREMENT (SEC) =       0.00\n\n", 1,
         frame(" WTIMINC =   0.0000000000000000     ",
               "\n Your selection of WTIMINC (a UNIT 15 input parameter) must be a positive number of seconds\n") +
             terminating},
        {"12004", "900.0 -5.0\n",
         "     WIND TIME INCREMENT (SEC) =     900.00\n\n"
         "     ICE CONCENTRATION FIELD TIME INCREMENT (SEC) =      -5.00\n\n",
         1,
         frame(" CICE_TIMINC =  -5.0000000000000000     ",
               "\n Your selection of CICE_TIMINC (a UNIT 15 input parameter) must be a positive number of "
               "seconds\n") +
             terminating},
        // A missing interval line: the read goes on over the following rows
        // until a value does not fit.
        {"2", "", "", 2, ""},
    };
    for (const Case& c : cases) {
        Rows rows;
        rows.nws = c.nws;
        rows.met = c.met;
        auto r = run_control(control_file(rows));
        EXPECT_EQ(r.status, c.status) << c.nws;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("At line 26 of file ./fort.15: cannot read '!' as a real"), std::string::npos)
                << r.err;
            continue;
        }
        const std::string rnday = "     TOTAL LENGTH OF NUMERICAL SIMULATION =";
        // An end that begins with this ERROR belongs to a run that read the remaining rows, so the
        // line of the simulation length must follow the intervals. Runs stopped by a frame or by
        // the calendar never get to that line, and for them the search ends with the intervals.
        const bool read_on = c.end.starts_with("ERROR: read_input:");
        EXPECT_NE(r.log.find(after_reftim + c.intervals + (read_on ? rnday : "")), std::string::npos)
            << c.nws << "---\n" << r.log;
        EXPECT_TRUE(r.log.ends_with(c.end)) << c.nws << "---\n" << r.log;
    }
}

// An NWS line that cannot be read ends with status 1 and ERRORs in the log. This differs from the
// other rows, where a failed read ends with status 2, as in the case of the missing interval line
// above.
TEST(ControlForcing, NwsLineMissingOrUnreadable) {
    const std::string whole = control_file(Rows{});
    {
        // NTIP is the last row left, so the read of NWS meets the end of the file. Two ERRORs are
        // expected: one that names the end of the file and the general one for the failed access.
        auto r = run_control(cut_after(whole, "! NTIP\n"));
        EXPECT_EQ(r.status, 1);
        const std::string tail = "ERROR: read_input: Unexpectedly reached end-of-file.\n"
                                 "ERROR: read_input: I/O error during file access.\n" +
                                 terminating;
        EXPECT_TRUE(r.log.ends_with(tail)) << r.log;
        EXPECT_TRUE(r.out.ends_with(tail)) << r.out;
    }
    {
        Rows rows;
        rows.nws = "wind";
        auto r = run_control(control_file(rows));
        EXPECT_EQ(r.status, 1);
        // Here the general ERROR stands alone, directly behind the echo of the tidal potential:
        // the text is present but is no number, so there is no message about the end of the file.
        EXPECT_TRUE(r.log.ends_with("TIDAL POTENTIAL FORCING IS NOT USED IN THE COMPUTATION\n"
                                    "ERROR: read_input: I/O error during file access.\n" +
                                    terminating))
            << r.log;
        // The log does not say where the read failed; the line number is given on the error
        // stream. It is the place of the NWS row in the default file and moves with the rows above
        // it.
        EXPECT_NE(r.err.find("At line 16 of file ./fort.15: "), std::string::npos) << r.err;
    }
}

TEST(ControlForcing, TimeVaryingBathymetrySwitchAndRecordIntervals) {
    struct Case {
        std::string group;  // the TimeBathyControl keys
        std::string shown;
        std::string end;
    };
    const std::string nddt_1 =
        "\n     NDDT =  1\n"
        "         A TIME VARYING BATHYMETRY IS USED DURING THE COMPUTATION\n"
        "         NEW BATHYMETRY VALUES ARE READ AT ALL\n"
        "         HYLOMA GRID NODES FROM A UNIT 141.\n"
        "         THE UNIT 141 FILE BEGINS AT TIME=STATIM+BTIMINC.\n"
        "         INTERPOLATION IN TIME IS DONE TO SYNC THE BATHYMETRY \n"
        "         DATA WITH THE MODEL TIME STEP.\n";
    // Builds the two echo lines up to the line of the simulation length. The numbers come in as
    // text already padded to ten columns, such as three blanks before 3600.00, so a case must
    // supply the blanks.
    auto intervals = [](const std::string& record, const std::string& transition) {
        return "     BATHYMETRY FIELD TIME INCREMENT (SEC) = " + record +
               "\n     BATHYMETRY TRANSITIONING LENGTH (SEC) = " + transition + "\n\n     TOTAL LENGTH";
    };
    // In this test the name stands for a text and hides the function refused() used by the other
    // tests. No case supplies the bathymetry file, so a run whose switch and intervals are
    // accepted, or reset, ends with this message.
    const std::string refused = bathymetry_file_missing;
    // The record length must exceed the time step, or the run stops, as with 30 s against 60 s.
    // The transition length is corrected instead: 4000 s is cut to the record length of 3600 s,
    // and 20 s is raised to one step. With a record of 90 s, 1.5 steps would round up to 120 s,
    // which is longer than the record, so one step of 60 s is used.
    const std::vector<Case> cases = {
        {"nddt = 1, btiminc = 3600.0, bchgtiminc = 600.0", nddt_1, refused},
        {"nddt = 1, btiminc = 3600.0, bchgtiminc = 600.0", "DAYS\n\n" + intervals("   3600.00", "    600.00"), refused},
        {"nddt = 1, btiminc = 3600.0, bchgtiminc = 4000.0",
         " BATHYMETRY TRANSITION LENGTH MUST BE NO GREATER THAN BATHYMETRY FIELD RECORD LENGTHS.  RESETTING.\n" +
             intervals("   3600.00", "   3600.00"),
         refused},
        // 150 s is 2.5 steps of 60 s: three steps.
        {"nddt = 1, btiminc = 3600.0, bchgtiminc = 150.0",
         " BATHYMETRY TRANSITION LENGTH MUST BE AN INTEGER MULTIPLE OF THE TIME STEP SIZE.  RESETTING.\n" +
             intervals("   3600.00", "    180.00"),
         refused},
        {"nddt = 1, btiminc = 3600.0, bchgtiminc = 20.0",
         " BATHYMETRY TRANSITION LENGTH MUST BE NO SMALLER THAN THE TIME STEP SIZE.  RESETTING.\n" +
             intervals("   3600.00", "     60.00"),
         refused},
        // Rounding up a fraction of a step may not pass the record length.
        {"nddt = 1, btiminc = 90.0, bchgtiminc = 90.0",
         " BATHYMETRY TRANSITION LENGTH MUST BE AN INTEGER MULTIPLE OF THE TIME STEP SIZE.  RESETTING.\n" +
             intervals("     90.00", "     60.00"),
         refused},
        {"nddt = 1, btiminc = 30.0", "",
         " BATHYMETRY FIELD RECORD TIME LENGTH    30.000000000000000      MUST BE GREATER THAN TIME STEP SIZE    "
         "60.000000000000000     \n" +
             terminating},
        {"nddt = -2, btiminc = 600.0",
         "\n     NDDT = -2\n"
         "         A TIME VARYING BATHYMETRY IS USED DURING THE COMPUTATION\n"
         "         NEW BATHYMETRY VALUES ARE READ AT SELECTED\n"
         "         HYLOMA GRID NODES FROM A UNIT 141.\n"
         "         THE UNIT 141 FILE BEGINS AT THE TIME OF THE HOT START\n"
         "         PLUS BTIMINC.\n",
         bathymetry_file_missing},
    };
    for (const Case& c : cases) {
        Rows rows;
        // The expected lengths rest on a step of 60 s. With the default of 30 s, a transition of
        // 150 s would be five whole steps and would not be reset.
        rows.dtdp = "60.0";
        auto r = run_control(control_file(rows, "&TimeBathyControl " + c.group + " /\n"));
        EXPECT_EQ(r.status, 1) << c.group;
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << c.group << "---\n" << r.log;
        EXPECT_TRUE(r.log.ends_with(c.end)) << c.group << "---\n" << r.log;
    }
    // A switch outside -2 to 2: the screen labels the value differently.
    auto r = run_control(control_file(Rows{}, "&TimeBathyControl nddt = 3 /\n"));
    EXPECT_EQ(r.status, 1);
    // The frame follows the ice echo directly, so the switch is checked after the three selectors
    // of the NWS line and before the time intervals are echoed.
    EXPECT_TRUE(r.log.ends_with(no_ice_echo + frame(" NDDT =           3", not_allowable("NDDT")) + terminating))
        << r.log;
    // The screen has one blank more in front of the value than the log, so the two texts cannot
    // share one constant.
    EXPECT_TRUE(r.out.ends_with(frame(" NDDT =            3", not_allowable("NDDT")) + terminating)) << r.out;
}
