// Whole runs through the 3D section of the run control file on a 3 x 3 node
// mesh with an elevation boundary along its left side: the echo of a
// baroclinic section line by line, the echoes that depend on the boundary
// option, the equation of state and the eddy viscosity, every refusal of a
// value with its exact text and exit status, and the read failures. A
// baroclinic run read whole goes on past its input: the square mesh's
// elevation boundary then asks for "fort.19", which the case leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// The lines of the 3D section, each a whole line (or lines) of "fort.15";
// the defaults make a baroclinic run with salinity and temperature
// (IDEN 4) that uses every echo of the section.
struct Section {
    // This value must also go to run_3d as its IDEN argument, because the run stops when the
    // section's first line differs from the IDEN given earlier in the file. Changing it usually
    // means changing the boundary, interval, top and equation of state lines with it.
    std::string iden = "4";
    std::string slip = "1 0.002";
    // The surface roughness Z0S comes first, then the bottom roughness Z0B. Only viscosity options
    // 50 and 51 demand that both be positive.
    std::string roughness = "0.0015 0.0025";
    std::string alphas = "0.5 0.45 0.55";
    // Grid code IGC, then the number of levels NFEN. Code 0 reads the levels from the lines that
    // follow, while code 1 generates a uniform grid and needs the levels field empty if the run is
    // to read on.
    std::string grid = "0 5";
    // One value for each of the NFEN levels, rising from exactly -1 to exactly 1. The refusal
    // cases break the first, the last and the ordering in turn.
    std::string levels = "-1.0\n-0.6\n0.0\n0.5\n1.0\n";
    // IEVC, EVMin and EVCon. IEVC decides what viscosity_lines has to hold: with 0 it is a profile
    // of one value per level, with 50 or 51 a single line with the two weights theta1 and theta2.
    std::string viscosity = "0 1.0e-5 0.25";
    std::string viscosity_lines = "1.0e-3\n2.0e-3\n3.0e-3\n4.0e-3\n5.0e-3\n";
    // Six outputs in reading order: density, velocity and turbulence stations, then the same three
    // over the full domain. Each starts with a specifier, a start day, an end day and an interval
    // in time steps. Only the station outputs follow this with a count and that many coordinate
    // lines. The values are chosen to reach different echoes: ASCII, binary, switched off, a time
    // window beyond the run and a count of zero.
    std::string outputs =
        "1 0.1 0.9 10\n2\n30.0 10.0 ! first density\n60.0 30.0 ! second density\n"
        "2 -1.0 2.0 5\n1\n80.0 60.0 ! velocity one\n"
        "1 0.0 0.5 20\n0\n"
        "-2 0.25 0.75 6\n0 0.0 0.0 0\n1 0.0 1.0 120\n";
    // RES_BC_FLAG, BCFLAG_LNM and BCFLAG_TEMP. The first must repeat IDEN, sign included.
    std::string boundary = "4 1 1";
    // Record intervals in seconds on the first line and start times on the second. Both hold one
    // value for elevation, one for salinity if IDEN carries it and one for temperature if IDEN
    // carries it, so IDEN 4 has three columns, 2 and 3 have two and -1 has one.
    std::string intervals = "3600.0 7200.0 10800.0\n0.0 0.5 1.0\n";
    // TTBCTIMEINC and TTBCSTATIM for the top temperature. The line is due only when IDEN includes
    // temperature, BCFLAG_TEMP is not 0 and the mesh has an elevation boundary; otherwise the
    // field must be empty, or its text would be taken for the SPONGEDIST line.
    std::string top = "1800.0 0.25\n";
    std::string sponge = "100.0";
    // Law 3 (UNESCO) and law 2 (McDougall) need both salinity and temperature, so a section with
    // any IDEN other than 4 or -4 has to switch to law 1.
    std::string eqnstate = "3";
    // Lateral and vertical diffusion for salinity, the same pair for temperature, then ALP4.
    std::string transport = "1.5 0.001\n2.5 0.002\n0.6\n";
};

// Joins the fields in the order the program reads them, so the order here is part of the input
// format. Fields that may span several lines (levels, viscosity_lines, outputs, intervals, top,
// transport) are added as they are and must carry their own final newline; the others get one
// here.
std::string section_text(const Section& s) {
    // An empty field adds nothing, not even a blank line, so a case can leave a line out by
    // clearing its field.
    auto line = [](const std::string& v) { return v.empty() ? v : v + "\n"; };
    return line(s.iden) + line(s.slip) + line(s.roughness) + line(s.alphas) + line(s.grid) + s.levels +
           line(s.viscosity) + s.viscosity_lines + s.outputs + line(s.boundary) + s.intervals + s.top +
           line(s.sponge) + line(s.eqnstate) + s.transport;
}

// Applies the change to a fresh default section, so a case states only what differs and no case
// can affect another.
Section section_with(auto change) {
    Section s;
    change(s);
    return s;
}

// The run control file of a 3D run (IM 21, baroclinic) with the given IDEN.
std::string fort15_3d(const std::string& section, const std::string& iden = "4", const std::string& im = "21") {
    Rows rows;
    rows.im = im;
    // This is the earlier IDEN of the file, set separately from the one in the section so that a
    // test can make the two disagree.
    rows.iden = iden;
    return control_file(rows, section);
}

// The run of that file on the square mesh (or another case's mesh).
ControlRun run_3d(const std::string& section, const std::string& iden = "4", const std::string& im = "21",
                  const std::string& mesh = "threed_square") {
    return run_control(fort15_3d(section, iden, im), {}, {}, mesh);
}

// The number of the first line of the IDEN 4 run's file that begins with
// text.
std::string line_of(const Section& s, const std::string& text) {
    // The whole control file is rebuilt, because the program counts lines from the top of
    // "fort.15" and not from the section heading. The file is built with the default IDEN and IM,
    // so the number fits runs that use those defaults.
    const std::string f = fort15_3d(section_text(s));
    // Searching with the newline in front matches only at the start of a line. The first match
    // wins, so the text must be long enough to be unique: "0.0 7200.0" finds the interval line,
    // where "0.0" alone would stop at a vertical level.
    const auto at = f.find("\n" + text);
    return std::to_string(std::count(f.begin(), f.begin() + static_cast<long>(at) + 1, '\n') + 1);
}

// The log from the section heading up to the end of input.
std::string section_echo(const std::string& log) {
    const std::string heading = "\n\n 3D SOLUTION INFORMATION\n";
    const auto start = log.find(heading);
    // Without the heading the whole log comes back, so a failed comparison shows what the run did
    // print, and a check that some text is absent still covers the full log.
    if (start == std::string::npos) return log;
    const auto end = log.find("\n     A SPATIALLY CONSTANT WEIGHTING", start);
    // If the closing text never appears, as in a run that stops inside the section, the echo
    // reaches to the end of the log.
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Builds the log line for one output's schedule. The days come as text already padded to the width
// of the log, while the step counts are padded here. The expected numbers follow from 2880 steps a
// day: a start at day 0.1 is step 288, the first output comes one interval of 10 later at step 298
// (day 0.103), the stop at day 0.9 is step 2592, and (2592 - 288) / 10 gives 230 whole sets.
std::string timing(const std::string& name, int interval, const char* start, const char* shifted, int first,
                   const char* stop, int last, int sets) {
    auto field = [](long v, int width) {
        std::string t = std::to_string(v);
        // Right-aligns the number. It must not be longer than the width, since the unsigned
        // subtraction would wrap round and ask for an enormous string.
        return std::string(width - t.size(), ' ') + t;
    };
    return "INFO: read_input_3D:      " + name + " data output will start" + field(interval, 9) +
           " timesteps after day = " + start + "         This = " + shifted + " days = " + field(first, 9) +
           " timesteps relative to the simulation Start Time.         Output will stop " + stop +
           " days = " + field(last, 9) +
           " timesteps relative to the simulation Start Time.         Data will be written every " +
           field(interval, 7) + " time steps at total of " + field(sets, 7) + " times.\n";
}

// The code is text two characters wide, such as " 1" or "-2", because the log right-aligns it. The
// sign does not change the format named here: 2 and -2 both announce binary.
std::string specifier(const std::string& name, const char* code, const char* format) {
    return "ECHO: checkAndFillIOParameters: " + name + " output specifier = " + code +
           "\nINFO: checkAndFillIOParameters: " + format + "\n";
}

// Common start of the refusals for invalid section values. Each case adds its own reason after it,
// and its leading newlines are part of the exact text compared.
const std::string invalid_3d_entry =
    "\n\n  ***** INVALID ENTRY IN THE 3D INPUT SECTION OF  FILE (UNIT 15) ****\n****** RUN TERMINATED ******\n";

// A run that read its whole input and went on to its forcing files: the
// first it opens is the missing elevation boundary file, a read error.
void expect_past_input(const ControlRun& r) {
    // Status 2 marks a failed read or open, whereas a refused value ends with 1. Seeing 2 together
    // with the "fort.19" message therefore shows that no check of the section stopped the run.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.log.find("ELEVATION SPECIFIED INFORMATION READ FROM UNIT 19"), std::string::npos)
        << r.log.substr(r.log.size() > 1500 ? r.log.size() - 1500 : 0);
    EXPECT_NE(r.err.find("Cannot open the elevation boundary file './fort.19'"), std::string::npos) << r.err;
}

}  // namespace

TEST(Control3DSection, BaroclinicSectionEchoesEveryLine) {
    auto r = run_3d(section_text(Section{}));
    expect_past_input(r);
    // The density station name appears unpadded in its timing line, but the other output names
    // appear in their padded form there and in the warnings, so the expected text has to use both.
    const std::string velocity = padded80("3D velocity station");
    const std::string turbulence = padded80("3D turbulence station");
    // The velocity output asks for days -1 to 2 in a one-day run, so both ends are reset: it
    // counts from step 0 to 2880, and 2880 / 5 gives 576 sets, although the stop day is still
    // echoed as 2.000. Levels are echoed with 17 significant digits, which is why -0.6 shows as
    // -0.59999999999999998.
    const std::string expected =
        "\n\n 3D SOLUTION INFORMATION\n\n\n"
        "     ISlip =   1 KP =  0.20000E-02\n\n"
        "     Z0S =  0.15000E-02 Z0B =  0.25000E-02\n\n"
        "     3D TIME STEPPING COEFFS Alp1 =  0.50E+00 Alp2 =  0.45E+00 Alp3 =  0.55E+00\n\n"
        "     Vertical grid code IGC =   0  Number of vertical nodes (NFEN) =     5\n\n\n"
        "     Vertical Grid Information\n\n"
        "     V. Node #     V. Position\n\n"
        "           1  -1.0000000000000000     \n"
        "           2 -0.59999999999999998     \n"
        "           3   0.0000000000000000     \n"
        "           4  0.50000000000000000     \n"
        "           5   1.0000000000000000     \n\n"
        "     IEVC =   0  EVMin =  0.10000000E-04  EVCon =  0.25000000E+00\n"
        "  Vertical E.V. read in from UNIT 15\n" +
        specifier("3D density station", " 1", "OUTPUT FORMAT WILL BE ASCII.") +
        timing("3D density station", 10, "    0.100", "    0.103", 298, "    0.900", 2592, 230) +
        "\n      Output will be written at       2 stations.\n"
        "          1            1           30.00           10.00\n"
        "          2            4           60.00           30.00\n" +
        specifier("3D velocity station", " 2", "OUTPUT FORMAT WILL BE BINARY.") +
        "WARNING: checkAndFillIOParameters: Start time for output of " + velocity +
        " data =  -0.100000E+01 which is before the start time of the simulation. It has been reset to coincide "
        "with the start time.\n"
        "INFO: checkAndFillIOParameters: End time for output of " + velocity +
        " data =   0.200000E+01 is later than the end of the simulation (RNDAY). It has been reset to coincide with "
        "the end of the simulation.\n" +
        timing(velocity, 5, "    0.000", "    0.002", 5, "    2.000", 2880, 576) +
        "\n      Output will be written at       1 stations.\n"
        "          1            7           80.00           60.00\n" +
        specifier("3D turbulence station", " 1", "OUTPUT FORMAT WILL BE ASCII.") +
        timing(turbulence, 20, "    0.000", "    0.007", 20, "    0.500", 1440, 72) +
        // A station count of 0 with the output on: the count echoed, no
        // station line read.
        "\n     Output will be written at       0 stations\n" +
        specifier("3D fulldomain density", "-2", "OUTPUT FORMAT WILL BE BINARY.") +
        timing(padded80("3D fulldomain density"), 6, "    0.250", "    0.252", 726, "    0.750", 2160, 240) +
        specifier("3D fulldomain velocity", " 0", "OUTPUT WILL NOT BE SPOOLED FOR THIS FILE TYPE.") +
        specifier("3D fulldomain turbulence", " 1", "OUTPUT FORMAT WILL BE ASCII.") +
        timing(padded80("3D fulldomain turbulence"), 120, "    0.000", "    0.042", 120, "    1.000", 2880, 24) +
        "\n     RES_BC_FLAG =   4     BCFLAG_LNM =   1     BCFLAG_TEMP =   1\n\n"
        "     Read in elevation boundary conditions                every 0.36E+04seconds and salinity           "
        "     boundary conditions every 0.72E+04seconds and temperature boundary conditions                every "
        "0.11E+05seconds\n\n"
        "     Read in the top temperature                   boundary condition every 0.18E+04                   "
        "seconds.\n\n"
        "     SPONGEDIST =  0.10E+03\n\n"
        "     Equation of state uses the equation from UNESCO(1980)\n\n"
        "     Salinity Lateral Diffusion Coefficient =  0.15E+01Salinity Vertical Diffusion Coefficient =  "
        "0.10E-02\n\n"
        "     Temperature Lateral Diffusion Coefficient =  0.25E+01Temperature Vertical Diffusion Coefficient =  "
        "0.20E-02\n\n"
        "     3D TIME STEPPING COEFFS ALP4 =  0.60E+00\n";
    // The comparison is for the complete text, so an extra, missing or reordered line fails as
    // surely as a wrong number.
    EXPECT_EQ(section_echo(r.log), expected);
}

TEST(Control3DSection, EchoesThatFollowTheOptions) {
    // The iden here is the one for the earlier part of the file and must equal section.iden, or
    // the run would stop before it echoes anything the case looks for.
    struct Case {
        const char* what;
        std::string iden;
        Section section;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    // The newline right after "seconds" matters: it makes the text match only when no salinity or
    // temperature interval follows on the same echo line.
    const std::string elevation_only =
        "\n     Read in elevation boundary conditions                every 0.36E+04seconds\n";
    const std::string top_line = "Read in the top temperature";
    const std::vector<Case> cases = {
        {"salinity only: one interval pair, Mellor's law",
         "2",
         section_with([](Section& s) {
             s.iden = "2";
             s.boundary = "2 1 1";
             s.intervals = "3600.0 7200.0\n0.0 0.5\n";
             // BCFLAG_TEMP stays 1 in this case, yet no top line is due, because IDEN 2 carries no
             // temperature.
             s.top = "";
             s.eqnstate = "1";
         }),
         {"\n     RES_BC_FLAG =   2     BCFLAG_LNM =   1     BCFLAG_TEMP =   1\n",
          "\n     Read in elevation boundary conditions                every 0.36E+04seconds and salinity         "
          "       boundary conditions every 0.72E+04seconds\n",
          "\n     Equation of state uses the simple equation from Mellor\n"},
         {top_line}},
        {"temperature without a surface flux reads no top line",
         "3",
         section_with([](Section& s) {
             s.iden = "3";
             s.boundary = "3 1 0";
             // The second column is now the temperature interval, 10800 s, echoed as 0.11E+05.
             // With IDEN 2 the same column is salinity.
             s.intervals = "3600.0 10800.0\n0.0 1.0\n";
             s.top = "";
             s.eqnstate = "1";
         }),
         {"\n     Read in elevation boundary conditions                every 0.36E+04seconds and temperature      "
          "          boundary conditions every 0.11E+05seconds\n"},
         {top_line}},
        {"a negative IDEN reads the two lines of option 1; no transport lines",
         "-1",
         section_with([](Section& s) {
             s.iden = "-1";
             s.boundary = "-1 1 1";
             s.intervals = "3600.0\n0.0\n";
             s.top = "";
             s.eqnstate = "1";
             s.transport = "";
         }),
         {elevation_only, "\n     SPONGEDIST =  0.10E+03\n"},
         {top_line, "Salinity Lateral Diffusion"}},
        {"McDougall's law; the turbulence closure reads its weights and no profile",
         "4",
         section_with([](Section& s) {
             s.viscosity = "51 1.0e-6 0.0";
             // The two weights replace the five-line profile. Left in place, the profile would be
             // read as the weights and its remaining lines as the outputs.
             s.viscosity_lines = "0.55 0.65\n";
             s.eqnstate = "2";
         }),
         {"\n     IEVC =  51  EVMin =  0.10000000E-05  EVCon =  0.00000000E+00\n"
          "ECHO: read_input_3D: theta1= 0.55000000E+00 theta2= 0.65000000E+00.\n",
          "\n     Equation of state uses the equation from McDougall et al(2003)\n"},
         {"Vertical E.V. read in"}},
        {"a generated uniform grid of three levels",
         "4",
         section_with([](Section& s) {
             // Code 1 spaces the five levels evenly over -1 to 1, a step of 2 / 4 = 0.5, which
             // differs from the default levels and so shows that they were generated. The level
             // lines must go, as they would otherwise be read as the viscosity line.
             s.grid = "1 5";
             s.levels = "";
         }),
         {"     V. Node #     V. Position\n\n"
          "           1  -1.0000000000000000     \n"
          "           2 -0.50000000000000000     \n"
          "           3   0.0000000000000000     \n"
          "           4  0.50000000000000000     \n"
          "           5   1.0000000000000000     \n\n"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run_3d(section_text(c.section), c.iden);
        expect_past_input(r);
        const std::string echo = section_echo(r.log);
        for (const std::string& text : c.shown) EXPECT_NE(echo.find(text), std::string::npos) << text << "\n" << echo;
        for (const std::string& text : c.absent) EXPECT_EQ(echo.find(text), std::string::npos) << text;
    }
}

TEST(Control3DSection, BarotropicSectionHasNoBoundaryOptions) {
    // IM 1: IDEN 0 is the first line, and after the six outputs nothing of
    // the baroclinic lines is read; the line after them would be refused as
    // an RES_BC_FLAG otherwise.
    // The input is accepted: the cold start follows.
    auto r = run_3d(barotropic_3d_section + "not a parameter line\n", "", "1");
    // If the section heading were missing, this would be the whole log, so the two checks for
    // absent text below hold either way.
    const std::string echo = section_echo(r.log);
    EXPECT_EQ(echo.find("RES_BC_FLAG"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("SPONGEDIST"), std::string::npos) << echo;
    EXPECT_EQ(r.log.find("not available in this version"), std::string::npos) << r.log;
    // Reaching the elevation boundary file proves that the extra line after the section was never
    // read as a parameter.
    EXPECT_NE(r.log.find("ELEVATION SPECIFIED INFORMATION READ FROM UNIT 19"), std::string::npos) << r.log;
}

TEST(Control3DSection, ValuesThatAreNotAllowedStopTheRun) {
    struct Case {
        const char* what;
        std::string iden;
        Section section;
        std::string log_end;
        // A refused value ends with status 1, in contrast to the 2 of a failed read, so the cases
        // can leave this at its default.
        int status = 1;
    };
    const std::string invalid_value = "\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n";
    const std::string closing = "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";
    // These three sections are named because each is needed twice: once for the run and once for
    // line_of, which works out the line number that the message must quote.
    const Section zero_interval = section_with([](Section& s) { s.intervals = "0.0 7200.0 10800.0\n0.0 0.5 1.0\n"; });
    const Section negative_top = section_with([](Section& s) { s.top = "-1800.0 0.25\n"; });
    const Section not_a_number = section_with([](Section& s) { s.sponge = "NaN"; });
    // Each case alters the default section just enough to reach one check. The level counts 0, 1
    // and 3 meet three separate limits, the last of which holds only in a baroclinic run. Some
    // refusals come after the echo of the offending line, and log_end then includes that echo to
    // fix the order. The bottom slip cases end without the terminating text that closes the
    // others.
    const std::vector<Case> cases = {
        {"IDEN differs from the earlier one", "4", section_with([](Section& s) { s.iden = "2"; }),
         "ERROR: read_input_3D: Both IDEN values must be the same.\n" + terminating},
        {"bottom slip code 4 stops without the terminate message", "4",
         section_with([](Section& s) { s.slip = "4 0.002"; }),
         "     ISlip =   4 KP =  0.20000E-02\n" + invalid_3d_entry + "\n      The Bottom Slip Code Must = 0,1,2,OR 3\n"},
        {"bottom slip code -1", "4", section_with([](Section& s) { s.slip = "-1 0.0"; }),
         invalid_3d_entry + "\n      The Bottom Slip Code Must = 0,1,2,OR 3\n"},
        {"grid code 7", "4", section_with([](Section& s) { s.grid = "7 5"; }),
         "     Vertical grid code IGC =   7  Number of vertical nodes (NFEN) =     5\n" + invalid_3d_entry +
             "\n      IGC MUST BE 0, 1, 2, 3, 4, 5, 6\n" + terminating},
        {"no levels", "4", section_with([](Section& s) { s.grid = "1 0"; }),
         invalid_3d_entry + "\n      NFEN MUST BE > 0\n" + terminating},
        {"one level", "4", section_with([](Section& s) { s.grid = "0 1"; }),
         invalid_3d_entry + "\n      NFEN MUST BE > 1\n" + terminating},
        {"three levels in a baroclinic run", "4", section_with([](Section& s) { s.grid = "1 3"; }),
         invalid_3d_entry + "\n      NFEN MUST BE > 3 IN A BAROCLINIC RUN\n" + terminating},
        {"first level not -1", "4", section_with([](Section& s) { s.levels = "-0.99\n-0.6\n0.0\n0.5\n1.0\n"; }),
         invalid_3d_entry + " Error reading in the vertical finite element grid\n The first point in the finite element grid "
                 "must = b (-1) : run terminated\n\n" + terminating},
        {"last level not 1", "4", section_with([](Section& s) { s.levels = "-1.0\n-0.6\n0.0\n0.5\n0.999999\n"; }),
         invalid_3d_entry + " Error reading in the vertical finite element grid\n The last point in the finite element grid "
                 "must = a (1) : run terminated\n\n" + terminating},
        {"levels that do not increase", "4", section_with([](Section& s) { s.levels = "-1.0\n0.2\n0.1\n0.5\n1.0\n"; }),
         invalid_3d_entry + " Error reading in the vertical finite element grid\n Level 3 of the finite element grid "
                            "(0.10000000000000001) must lie above level 2 (0.20000000000000001) : run terminated\n\n" +
             terminating},
        {"eddy viscosity option 12", "4", section_with([](Section& s) { s.viscosity = "12 1.0e-5 0.25"; }),
         "     IEVC =  12  EVMin =  0.10000000E-04  EVCon =  0.25000000E+00\n" + invalid_3d_entry +
             "\n      IEVC MUST BE 0,1,10,11,20,21,22,23,30,31,32,33,40,41,42,43,50,51\n" + terminating},
        {"turbulence closure with a zero bottom roughness", "4",
         section_with([](Section& s) {
             // Roughness lengths are read before the viscosity option is known, so a zero passes
             // its own line and is refused only once IEVC turns out to be 50 or 51. This case and
             // the next cover both options and both roughnesses.
             s.roughness = "0.0015 0.0";
             s.viscosity = "50 1.0e-6 0.0";
         }),
         invalid_3d_entry + "\n      Z0B AND Z0S MUST BE > 0 WITH IEVC = 50 OR 51 (Z0S =  0.15000E-02, Z0B =  0.00000E+00)\n" +
             terminating},
        {"turbulence closure with a negative surface roughness", "4",
         section_with([](Section& s) {
             s.roughness = "-0.001 0.0025";
             s.viscosity = "51 1.0e-6 0.0";
         }),
         invalid_3d_entry + "\n      Z0B AND Z0S MUST BE > 0 WITH IEVC = 50 OR 51 (Z0S = -0.10000E-02, Z0B =  0.25000E-02)\n" +
             terminating},
        {"a negative number of 3D stations", "4",
         section_with([](Section& s) { s.outputs = "1 0.1 0.9 10\n-2\n" + s.outputs.substr(s.outputs.find("30.0")); }),
         "\n      Output will be written at      -2 stations.\n" + invalid_3d_entry +
             "\n      THE NUMBER OF 3D DENSITY STATIONS MUST NOT BE NEGATIVE (-2)\n" + terminating},
        {"a sponge distance that is not a number", "4", not_a_number,
         invalid_value + " SPONGEDIST =                       NaN\n\n Your selection of SPONGEDIST (a UNIT 15 input "
                         "parameter) on line " + line_of(not_a_number, "NaN") + " of file ./fort.15 is not a finite "
                         "number\n" + closing + terminating},
        {"boundary option differs from IDEN", "4", section_with([](Section& s) { s.boundary = "2 1 1"; }),
         "     RES_BC_FLAG =   2     BCFLAG_LNM =   1     BCFLAG_TEMP =   1\n"
         "ERROR: read_input_3D: The value of RES_BC_FLAG must be the same as the value of IDEN.\n" +
             terminating},
        {"a zero elevation record interval", "4", zero_interval,
         invalid_value + " RBCTIMEINC =   0.0000000000000000     \n\n Your selection of RBCTIMEINC (a UNIT 15 input "
                         "parameter) on line " + line_of(zero_interval, "0.0 7200.0") + " of file ./fort.15 is not "
                         "an allowable value: it must be positive (seconds between record sets)\n" + closing +
             terminating},
        {"a negative top temperature record interval", "4", negative_top,
         invalid_value + " TTBCTIMEINC =  -1800.0000000000000     \n\n Your selection of TTBCTIMEINC (a UNIT 15 "
                         "input parameter) on line " + line_of(negative_top, "-1800.0") + " of file ./fort.15 is not "
                         "an allowable value: it must be positive (seconds between record sets)\n" + closing +
             terminating},
        {"equation of state 4, in the log only", "4", section_with([](Section& s) { s.eqnstate = "4"; }),
         "     SPONGEDIST =  0.10E+03\n\n Your selection of Eqnstate (a UNIT 15 input parameter) is not an allowable "
         "value\n" + terminating},
        {"McDougall's law without temperature", "2",
         section_with([](Section& s) {
             s.iden = "2";
             // The boundary and interval lines are cut down to fit IDEN 2, so that the run gets as
             // far as the equation of state and is refused there and nowhere earlier.
             s.boundary = "2 1 0";
             s.intervals = "3600.0 7200.0\n0.0 0.5\n";
             s.top = "";
             s.eqnstate = "2";
         }),
         "ERROR: read_input_3D: Your selection of Eqnstate = 2 is not allowed with your choice of IDEN = 2: "
         "Eqnstate 2 and 3 need both salinity and temperature (IDEN = 4 or -4).\n" + terminating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run_3d(section_text(c.section), c.iden);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Matching the end of the log also proves that nothing more is written after the refusal.
        EXPECT_TRUE(r.log.ends_with(c.log_end)) << r.log.substr(r.log.size() > 1200 ? r.log.size() - 1200 : 0);
    }
}

TEST(Control3DSection, SurfaceHeatFluxNeedsAnElevationBoundary) {
    // Without elevation boundary segments no interval line is read at all;
    // a surface heat flux would then have no record interval.
    Section s;
    s.iden = "-3";
    // BCFLAG_TEMP 2 selects the surface heat flux, which needs a record interval from the top
    // line.
    s.boundary = "-3 1 2";
    s.intervals = "";
    s.top = "";
    s.eqnstate = "1";
    s.transport = "";
    auto r = run_3d(section_text(s), "-3", "21", "control_tiny");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.log.ends_with(
        "ERROR: read_input_3D: BCFLAG_TEMP = 2 asks for the surface heat flux of fort.38, but the mesh has no "
        "elevation boundary segment (NOPE = 0), so the line of its record interval and start (TTBCTIMEINC, "
        "TTBCSTATIM) is not read. Set BCFLAG_TEMP to 0 or give the mesh an elevation boundary.\n" +
        terminating))
        << r.log.substr(r.log.size() > 1200 ? r.log.size() - 1200 : 0);

    // Without the flux the same section reads on: the SPONGEDIST line comes
    // right after the option line.
    s.boundary = "-3 1 0";
    auto fine = run_3d(section_text(s), "-3", "21", "control_tiny");
    // The two echoes must be adjacent: had the program looked for interval lines here, it would
    // have consumed the SPONGEDIST value as one of them.
    EXPECT_NE(section_echo(fine.log).find("BCFLAG_TEMP =   0\n\n     SPONGEDIST =  0.10E+03\n"), std::string::npos)
        << fine.log;
    // The mesh has no boundary: the run goes on to its cold start, which
    // asks for the initial field of "fort.11".
    EXPECT_EQ(fine.status, 2) << fine.err;
    EXPECT_EQ(fine.log.find("ERROR: read_input"), std::string::npos) << fine.log;
    EXPECT_NE(fine.err.find("Cannot open the 3D input file './fort.11'"), std::string::npos) << fine.err;
}

TEST(Control3DSection, GuardedLinesReportTheirReadFailures) {
    // Shared middle part of the guarded read failures. A bad value adds the error flag line after
    // it, while an early end of file puts its own message before it.
    const std::string advice =
        "ERROR: read_input_3D: I/O error during file access.\n"
        "ERROR: read_input_3D: Check the fort.16 file for more information. Also, reducing the value of NABOUT to 0 "
        "will maximize the information written to the fort.16 file, which may aid in troubleshooting this issue.\n";
    {
        // A value that is not a number on the IGC line.
        auto r = run_3d(section_text(section_with([](Section& s) { s.grid = "0 five"; })));
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.log.ends_with(advice + "ERROR: read_input_3D: The value of the i/o error flag was   1.\n" +
                                    terminating))
            << r.log.substr(r.log.size() > 1200 ? r.log.size() - 1200 : 0);
        // The same section is built again so that line_of can find the line that the message on
        // the error stream must name.
        const Section bad = section_with([](Section& s) { s.grid = "0 five"; });
        EXPECT_NE(r.err.find("At line " + line_of(bad, "0 five") + " of file ./fort.15"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("five"), std::string::npos) << r.err;
    }
    {
        // The file ends where the turbulence closure's weights are due.
        Section s;
        s.viscosity = "50 1.0e-6 0.0";
        // The 14 is the length of "50 1.0e-6 0.0" plus its newline, so the text is cut right after
        // the complete viscosity line and the next read finds no data. A cut inside that line
        // would test a different read.
        auto r = run_3d(section_text(s).substr(0, section_text(s).find("50 1.0e-6 0.0\n") + 14));
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.log.ends_with("ERROR: read_input_3D: Unexpectedly reached end-of-file.\n" + advice +
                                    terminating))
            << r.log.substr(r.log.size() > 1200 ? r.log.size() - 1200 : 0);
    }
    {
        // Any other line fails as a plain read of the file does.
        auto r = run_3d(section_text(section_with([](Section& s) { s.sponge = "wide"; })));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("wide"), std::string::npos) << r.err;
        // The echo is written only after a successful read, so its absence shows that the run
        // stopped at the read itself.
        EXPECT_EQ(r.log.find("SPONGEDIST"), std::string::npos);
    }
}
